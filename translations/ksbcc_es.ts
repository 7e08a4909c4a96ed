<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="en">
<context>
    <name>ksbcc</name>
    <message>
        <source>Servers</source>
        <comment>toolbar</comment>
        <translation>Servidores</translation>
    </message>
    <message>
        <source>See Cameras</source>
        <comment>toolbar</comment>
        <translation>Cámaras</translation>
    </message>
    <message>
        <source>Refresh</source>
        <comment>toolbar</comment>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Video Windows</source>
        <comment>toolbar</comment>
        <translation>Ventanas</translation>
    </message>
    <message>
        <source>Arrange</source>
        <comment>toolbar</comment>
        <translation>Organizar</translation>
    </message>
    <message>
        <source>Password</source>
        <comment>toolbar</comment>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Help</source>
        <comment>toolbar</comment>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Add server</source>
        <comment>toolbar</comment>
        <translation>Añadir</translation>
    </message>
    <message>
        <source>Edit server</source>
        <comment>toolbar</comment>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Remove</source>
        <comment>toolbar</comment>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>See Cameras</source>
        <translation>Ver cámaras</translation>
    </message>
    <message>
        <source>Video Windows</source>
        <translation>Ventanas de vídeo</translation>
    </message>
    <message>
        <source>Arrange</source>
        <translation>Organizar</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Add server</source>
        <translation>Añadir servidor</translation>
    </message>
    <message>
        <source>Edit server</source>
        <translation>Editar servidor</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Quitar</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Kelvarok Sorbelin Control Center</source>
        <translation>Kelvarok Sorbelin Control Center</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Servidores</translation>
    </message>
    <message>
        <source>Multiple Viewers</source>
        <translation>Vistas múltiples</translation>
    </message>
    <message>
        <source>cameras</source>
        <translation>cámaras</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Supervisando</translation>
    </message>
    <message>
        <source>servers</source>
        <translation>servidores</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Conectando...</translation>
    </message>
    <message>
        <source>Show selected cameras</source>
        <translation>Mostrar cámaras seleccionadas</translation>
    </message>
    <message>
        <source>Tile Horizontal</source>
        <translation>Mosaico horizontal</translation>
    </message>
    <message>
        <source>Tile Vertical</source>
        <translation>Mosaico vertical</translation>
    </message>
    <message>
        <source>Cascade</source>
        <translation>Cascada</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Acerca de...</translation>
    </message>
    <message>
        <source>Connection report...</source>
        <translation>Informe de conexiones...</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Reconectar</translation>
    </message>
    <message>
        <source>New Remote Window</source>
        <translation>Nueva ventana remota</translation>
    </message>
    <message>
        <source>Do you want to save all windows state to the next session ?</source>
        <translation>¿Desea guardar el estado de todas las ventanas para la próxima sesión?</translation>
    </message>
    <message>
        <source>Do you want to remove</source>
        <translation>¿Desea quitar el servidor</translation>
    </message>
    <message>
        <source>server ?</source>
        <translation>de la lista?</translation>
    </message>
    <message>
        <source>Could not save the server list</source>
        <translation>No se pudo guardar la lista de servidores</translation>
    </message>
    <message>
        <source>The server list could not be read:</source>
        <translation>No se pudo leer la lista de servidores:</translation>
    </message>
    <message>
        <source>Another instance changed the same servers in the server list; its version was kept:</source>
        <translation>Otra instancia cambió los mismos servidores en la lista de servidores; se conservó su versión:</translation>
    </message>
    <message>
        <source>Another instance of the program is using this program folder: this one will not save its windows for the next session.</source>
        <translation>Otra instancia del programa está usando esta carpeta del programa: esta no guardará sus ventanas para la próxima sesión.</translation>
    </message>
    <message>
        <source>Another instance holds the session: this one will not save it</source>
        <translation>Otra instancia tiene la sesión: esta no la guardará</translation>
    </message>
    <message>
        <source>The window set %1 was changed by another instance of the program since this one opened or saved it. Save over that change?</source>
        <translation>Otra instancia del programa cambió el conjunto de ventanas %1 desde que esta lo abrió o lo guardó. ¿Sobrescribir ese cambio?</translation>
    </message>
    <message>
        <source>the file is larger than %1</source>
        <translation>el archivo es mayor que %1</translation>
    </message>
    <message>
        <source>Dismiss this message</source>
        <translation>Descartar este mensaje</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versión</translation>
    </message>
    <message>
        <source>Find in the tree</source>
        <translation>Buscar en el árbol</translation>
    </message>
    <message>
        <source>%1 of %2 servers online</source>
        <translation>%1 de %2 servidores en línea</translation>
    </message>
    <message>
        <source>%1 of %2 servers online, checking...</source>
        <translation>%1 de %2 servidores en línea, comprobando...</translation>
    </message>
    <message>
        <source>Checking servers...</source>
        <translation>Comprobando servidores...</translation>
    </message>
    <message>
        <source>Enter password:</source>
        <translation>Introduzca la contraseña:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>New Password:</source>
        <translation>Nueva contraseña:</translation>
    </message>
    <message>
        <source>Current Password:</source>
        <translation>Contraseña actual:</translation>
    </message>
    <message>
        <source>Repeat Password:</source>
        <translation>Repita la contraseña:</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Contraseña incorrecta</translation>
    </message>
    <message>
        <source>The passwords do not match</source>
        <translation>Las contraseñas no coinciden</translation>
    </message>
    <message>
        <source>The stored password is damaged</source>
        <translation>La contraseña guardada está dañada</translation>
    </message>
    <message>
        <source>Password sucessfully changed.</source>
        <translation>La contraseña se ha cambiado correctamente.</translation>
    </message>
    <message>
        <source>Error: Password not changed.</source>
        <translation>Error: no se ha cambiado la contraseña.</translation>
    </message>
    <message>
        <source>Created and Programmed by:</source>
        <translation>Creado y programado por:</translation>
    </message>
    <message>
        <source>Internet:</source>
        <translation>Internet:</translation>
    </message>
    <message>
        <source>Licence:</source>
        <translation>Licencia:</translation>
    </message>
    <message>
        <source>GNU General Public License, version 3 or later (GPL-3.0-or-later), without any warranty</source>
        <translation>Licencia Pública General de GNU, versión 3 o posterior (GPL-3.0-or-later), sin ninguna garantía</translation>
    </message>
    <message>
        <source>Add server...</source>
        <translation>Añadir servidor...</translation>
    </message>
    <message>
        <source>Edit server...</source>
        <translation>Editar servidor...</translation>
    </message>
    <message>
        <source>Server address:</source>
        <translation>Dirección del servidor:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Usuario:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Contraseña:</translation>
    </message>
    <message>
        <source>Example: 192.168.12.1:1001</source>
        <translation>Ejemplo: 192.168.12.1:1001</translation>
    </message>
    <message>
        <source>Test:</source>
        <translation>Prueba:</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Probar</translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation>Espere...</translation>
    </message>
    <message>
        <source>Test failed</source>
        <translation>La prueba ha fallado</translation>
    </message>
    <message>
        <source>the dynamic-address service does not know this account</source>
        <translation>el servicio de direcciones dinámicas no conoce esta cuenta</translation>
    </message>
    <message>
        <source>the dynamic address could not be looked up</source>
        <translation>no se pudo consultar la dirección dinámica</translation>
    </message>
    <message>
        <source>the dynamic address could not be looked up: %1</source>
        <translation>no se pudo consultar la dirección dinámica: %1</translation>
    </message>
    <message>
        <source>host not found</source>
        <translation>no se encontró el host</translation>
    </message>
    <message>
        <source>connection refused: nothing answers at this address and port</source>
        <translation>conexión rechazada: nada responde en esta dirección y puerto</translation>
    </message>
    <message>
        <source>time-out while connecting</source>
        <translation>tiempo agotado al conectar</translation>
    </message>
    <message>
        <source>time-out waiting for the reply</source>
        <translation>tiempo agotado esperando la respuesta</translation>
    </message>
    <message>
        <source>time-out: the reply stopped coming</source>
        <translation>tiempo agotado: la respuesta dejó de llegar</translation>
    </message>
    <message>
        <source>time-out: the reply came too slowly</source>
        <translation>tiempo agotado: la respuesta llegaba demasiado despacio</translation>
    </message>
    <message>
        <source>the server closed the connection before its reply was complete</source>
        <translation>el servidor cerró la conexión antes de completar su respuesta</translation>
    </message>
    <message>
        <source>wrong user name or password (401)</source>
        <translation>usuario o contraseña incorrectos (401)</translation>
    </message>
    <message>
        <source>access denied for this user (403)</source>
        <translation>acceso denegado para este usuario (403)</translation>
    </message>
    <message>
        <source>not a status report (HTTP %1)</source>
        <translation>no es un informe de estado (HTTP %1)</translation>
    </message>
    <message>
        <source>not a status report</source>
        <translation>no es un informe de estado</translation>
    </message>
    <message>
        <source>reply too large</source>
        <translation>respuesta demasiado grande</translation>
    </message>
    <message>
        <source>redirect loop</source>
        <translation>bucle de redirecciones</translation>
    </message>
    <message>
        <source>aborted</source>
        <translation>cancelado</translation>
    </message>
    <message>
        <source>Not answering since %1: %2</source>
        <translation>Sin respuesta desde %1: %2</translation>
    </message>
    <message>
        <source>Connection report</source>
        <translation>Informe de conexiones</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Servidor</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Dirección</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Motivo</translation>
    </message>
    <message>
        <source>Round trip</source>
        <translation>Tiempo de respuesta</translation>
    </message>
    <message>
        <source>Last answer</source>
        <translation>Última respuesta</translation>
    </message>
    <message>
        <source>Not checked yet</source>
        <translation>Aún no comprobado</translation>
    </message>
    <message>
        <source>Answering</source>
        <translation>Responde</translation>
    </message>
    <message>
        <source>Not answering since %1</source>
        <translation>Sin respuesta desde %1</translation>
    </message>
    <message>
        <source>never</source>
        <translation>nunca</translation>
    </message>
    <message>
        <source>%1 s ago</source>
        <translation>hace %1 s</translation>
    </message>
    <message>
        <source>%1 min ago</source>
        <translation>hace %1 min</translation>
    </message>
    <message>
        <source>%1 h ago</source>
        <translation>hace %1 h</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>hace %1 días</translation>
    </message>
    <message>
        <source>Enter the server address.</source>
        <translation>Introduzca la dirección del servidor.</translation>
    </message>
    <message>
        <source>Enter the password.</source>
        <translation>Introduzca la contraseña.</translation>
    </message>
    <message>
        <source>Enter the user name.</source>
        <translation>Introduzca el usuario.</translation>
    </message>
    <message>
        <source>This server is already in the list: it is selected now.</source>
        <translation>Este servidor ya está en la lista; ahora está seleccionado.</translation>
    </message>
    <message>
        <source>Test OK</source>
        <translation>Prueba correcta</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versión:</translation>
    </message>
    <message>
        <source>New server</source>
        <translation>Nuevo servidor</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Mapa</translation>
    </message>
    <message>
        <source>Cameras</source>
        <translation>Cámaras</translation>
    </message>
    <message>
        <source>Alerts</source>
        <translation>Alertas</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Estado:</translation>
    </message>
    <message>
        <source>Armed</source>
        <translation>Armado</translation>
    </message>
    <message>
        <source>Disarmed</source>
        <translation>Desarmado</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>System Time:</source>
        <translation>Hora del sistema:</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Reiniciar</translation>
    </message>
    <message>
        <source>Power Off</source>
        <translation>Apagar</translation>
    </message>
    <message>
        <source>Exit Application</source>
        <translation>Cerrar la aplicación</translation>
    </message>
    <message>
        <source>Inputs</source>
        <translation>Entradas</translation>
    </message>
    <message>
        <source>Outputs</source>
        <translation>Salidas</translation>
    </message>
    <message>
        <source>GPS Receiver</source>
        <translation>Receptor GPS</translation>
    </message>
    <message>
        <source>Latitude:</source>
        <translation>Latitud:</translation>
    </message>
    <message>
        <source>Longitude:</source>
        <translation>Longitud:</translation>
    </message>
    <message>
        <source>Altitude:</source>
        <translation>Altitud:</translation>
    </message>
    <message>
        <source>KELVAROK-IP.NET (Dynamic IP)</source>
        <translation>KELVAROK-IP.NET (IP dinámica)</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Puerto:</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Usuarios</translation>
    </message>
    <message>
        <source>Administrator permissions:</source>
        <translation>Permisos de administrador:</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Sí</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Change Administrator password</source>
        <translation>Cambiar la contraseña de administrador</translation>
    </message>
    <message>
        <source>Software &amp; Hardware</source>
        <translation>Software y hardware</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>Modelo:</translation>
    </message>
    <message>
        <source>Memory (RAM):</source>
        <translation>Memoria (RAM):</translation>
    </message>
    <message>
        <source>Available Memory (RAM):</source>
        <translation>Memoria disponible (RAM):</translation>
    </message>
    <message>
        <source>System Resources:</source>
        <translation>Recursos del sistema:</translation>
    </message>
    <message>
        <source>Processor:</source>
        <translation>Procesador:</translation>
    </message>
    <message>
        <source>Processor Speed:</source>
        <translation>Velocidad del procesador:</translation>
    </message>
    <message>
        <source>Power:</source>
        <translation>Alimentación:</translation>
    </message>
    <message>
        <source>AC</source>
        <translation>Red eléctrica</translation>
    </message>
    <message>
        <source>Batery/UPS</source>
        <translation>Batería/SAI</translation>
    </message>
    <message>
        <source>Start-Up Log</source>
        <translation>Registro de arranque</translation>
    </message>
    <message>
        <source>Send Message</source>
        <translation>Enviar mensaje</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Apagado</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Encendido</translation>
    </message>
    <message>
        <source>Adjust clock...</source>
        <translation>Ajustar el reloj...</translation>
    </message>
    <message>
        <source>Select the date and time to set on remote machine.</source>
        <translation>Seleccione la fecha y la hora para el equipo remoto.</translation>
    </message>
    <message>
        <source>Use system time</source>
        <translation>Usar la hora del sistema</translation>
    </message>
    <message>
        <source>Set clock</source>
        <translation>Ajustar el reloj</translation>
    </message>
    <message>
        <source>Enter the message you want to send to remote machine screen:</source>
        <translation>Escriba el mensaje que desea mostrar en la pantalla del equipo remoto:</translation>
    </message>
    <message>
        <source>Are you sure you want to activate alert</source>
        <translation>¿Seguro que desea activar la alerta</translation>
    </message>
    <message>
        <source>Alert activated.</source>
        <translation>Alerta activada.</translation>
    </message>
    <message>
        <source>Arm</source>
        <translation>Armar</translation>
    </message>
    <message>
        <source>Disarm</source>
        <translation>Desarmar</translation>
    </message>
    <message>
        <source>Alert System Engine:</source>
        <translation>Sistema de alertas:</translation>
    </message>
    <message>
        <source>Switch output</source>
        <translation>Conmutar la salida</translation>
    </message>
    <message>
        <source>Are you sure you want to reboot this server ?</source>
        <translation>¿Seguro que desea reiniciar este servidor?</translation>
    </message>
    <message>
        <source>Are you sure you want to shutdown this server ?</source>
        <translation>¿Seguro que desea apagar este servidor?</translation>
    </message>
    <message>
        <source>Are you sure you want to stop the software on this server ?</source>
        <translation>¿Seguro que desea detener el software de este servidor?</translation>
    </message>
    <message>
        <source>Rebooting...</source>
        <translation>Reiniciando...</translation>
    </message>
    <message>
        <source>Shutting down...</source>
        <translation>Apagando...</translation>
    </message>
    <message>
        <source>Application will be terminated...</source>
        <translation>La aplicación se cerrará...</translation>
    </message>
    <message>
        <source>Start-up log</source>
        <translation>Registro de arranque</translation>
    </message>
    <message>
        <source>Device is reconnected.</source>
        <translation>El dispositivo se ha reconectado.</translation>
    </message>
    <message>
        <source>Device is now connected.</source>
        <translation>El dispositivo ya está conectado.</translation>
    </message>
    <message>
        <source>No signal</source>
        <translation>Sin señal</translation>
    </message>
    <message>
        <source>Window frame rate</source>
        <translation>Fotogramas por segundo de la ventana</translation>
    </message>
    <message>
        <source>Enter the frame rate for this window matrix.</source>
        <translation>Indique los fotogramas por segundo de esta cuadrícula.</translation>
    </message>
    <message>
        <source>Auto Format (recommended)</source>
        <translation>Formato automático (recomendado)</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Ancho:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Alto:</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Calidad:</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Personalizado</translation>
    </message>
    <message>
        <source>Picture quality...</source>
        <translation>Calidad de imagen...</translation>
    </message>
    <message>
        <source>Window frame rate...</source>
        <translation>Fotogramas por segundo...</translation>
    </message>
    <message>
        <source>Open Viewer File...</source>
        <translation>Abrir archivo de visor...</translation>
    </message>
    <message>
        <source>Save to Viewer File...</source>
        <translation>Guardar en archivo de visor...</translation>
    </message>
    <message>
        <source>Save this window...</source>
        <translation>Guardar esta ventana...</translation>
    </message>
    <message>
        <source>Remove this window</source>
        <translation>Quitar esta ventana</translation>
    </message>
    <message>
        <source>Window Bandwidth:</source>
        <translation>Ancho de banda de la ventana:</translation>
    </message>
    <message>
        <source>Are you sure you want to delete </source>
        <translation>¿Seguro que desea eliminar </translation>
    </message>
    <message>
        <source>Enter a title to this window:</source>
        <translation>Escriba un título para esta ventana:</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Sin título</translation>
    </message>
    <message>
        <source>Loading %1/%2...</source>
        <translation>Cargando %1/%2...</translation>
    </message>
    <message>
        <source>Retrieving map information...</source>
        <translation>Obteniendo la información del mapa...</translation>
    </message>
    <message>
        <source>Could not reach the server:</source>
        <translation>No se pudo contactar con el servidor:</translation>
    </message>
    <message>
        <source>The server refused the request:</source>
        <translation>El servidor rechazó la petición:</translation>
    </message>
    <message>
        <source>its dynamic address could not be looked up</source>
        <translation>no se pudo averiguar su dirección dinámica</translation>
    </message>
    <message>
        <source>no reply</source>
        <translation>sin respuesta</translation>
    </message>
    <message>
        <source>The start-up log could not be read:</source>
        <translation>No se pudo leer el registro de arranque:</translation>
    </message>
    <message>
        <source>Choose the Viewer File...</source>
        <translation>Elegir el archivo de visor...</translation>
    </message>
    <message>
        <source>Enter a description:</source>
        <translation>Escriba una descripción:</translation>
    </message>
    <message>
        <source>Sample Window</source>
        <translation>Ventana de ejemplo</translation>
    </message>
    <message>
        <source>Back to all cells</source>
        <translation>Volver a todas las celdas</translation>
    </message>
    <message>
        <source>Show this cell alone</source>
        <translation>Mostrar solo esta celda</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Pantalla completa</translation>
    </message>
    <message>
        <source>Shown full screen (F11 or Esc returns)</source>
        <translation>Pantalla completa (F11 o Esc para volver)</translation>
    </message>
    <message>
        <source>No signal for %1 s</source>
        <translation>Sin señal desde hace %1 s</translation>
    </message>
    <message>
        <source>No signal for %1 min</source>
        <translation>Sin señal desde hace %1 min</translation>
    </message>
    <message>
        <source>No signal for %1 h</source>
        <translation>Sin señal desde hace %1 h</translation>
    </message>
    <message>
        <source>Save picture</source>
        <translation>Guardar imagen</translation>
    </message>
    <message>
        <source>Save picture...</source>
        <translation>Guardar imagen...</translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation>Imagen PNG (*.png)</translation>
    </message>
    <message>
        <source>JPEG picture (*.jpg *.jpeg)</source>
        <translation>Imagen JPEG (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>There is no picture to save.</source>
        <translation>No hay ninguna imagen que guardar.</translation>
    </message>
    <message>
        <source>The picture could not be saved to %1:
%2</source>
        <translation>No se pudo guardar la imagen en %1:
%2</translation>
    </message>
    <message>
        <source>A viewer file to open.</source>
        <translation>Un archivo de visor que abrir.</translation>
    </message>
    <message>
        <source>Opens the window set &lt;name&gt; after the start.</source>
        <translation>Abre el conjunto de ventanas &lt;name&gt; después de iniciar.</translation>
    </message>
    <message>
        <source>Writes more to ksbcc.log in the per-user data folder: &lt;level&gt; is debug, info or warning (the default).</source>
        <translation>Escribe más en ksbcc.log de la carpeta de datos del usuario: &lt;level&gt; es debug, info o warning (por defecto).</translation>
    </message>
    <message>
        <source>Not a log level: %1 (debug, info or warning)</source>
        <translation>No es un nivel de registro: %1 (debug, info o warning)</translation>
    </message>
    <message>
        <source>Shows the window set before it on monitor &lt;n&gt; (1 is the first); before any window set, the main window or the viewer file.</source>
        <translation>Muestra el conjunto de ventanas anterior en el monitor &lt;n&gt; (1 es el primero); antes de cualquier conjunto de ventanas, la ventana principal o el archivo de visor.</translation>
    </message>
    <message>
        <source>Shows the window set before it full screen; before any window set, the first grid window. Several --window-set groups fill several monitors.</source>
        <translation>Muestra el conjunto de ventanas anterior a pantalla completa; antes de cualquier conjunto de ventanas, la primera ventana de cuadrícula. Varios grupos --window-set llenan varios monitores.</translation>
    </message>
    <message>
        <source>Not a screen number: %1 (1 is the first screen)</source>
        <translation>No es un número de pantalla: %1 (1 es la primera pantalla)</translation>
    </message>
    <message>
        <source>Each --screen needs a --window-set of its own before it: %1</source>
        <translation>Cada --screen necesita delante un --window-set propio: %1</translation>
    </message>
    <message>
        <source>There is no screen %1: this display has %2 screen(s).</source>
        <translation>No existe la pantalla %1: esta pantalla tiene %2 monitor(es).</translation>
    </message>
    <message>
        <source>Move to its own window</source>
        <translation>Mover a una ventana propia</translation>
    </message>
    <message>
        <source>Return to the main window</source>
        <translation>Volver a la ventana principal</translation>
    </message>
    <message>
        <source>Show on screen %1</source>
        <translation>Mostrar en la pantalla %1</translation>
    </message>
    <message>
        <source>Show on screen %1, full screen</source>
        <translation>Mostrar en la pantalla %1 a pantalla completa</translation>
    </message>
    <message>
        <source>%1 (own window)</source>
        <translation>%1 (ventana propia)</translation>
    </message>
    <message>
        <source>Return all windows to the main window</source>
        <translation>Devolver todas las ventanas a la ventana principal</translation>
    </message>
    <message>
        <source>Not a window-set name: %1</source>
        <translation>No es un nombre de conjunto de ventanas válido: %1</translation>
    </message>
    <message>
        <source>Try --help.</source>
        <translation>Pruebe --help.</translation>
    </message>
    <message>
        <source>Tour of window sets</source>
        <translation>Recorrido por conjuntos de ventanas</translation>
    </message>
    <message>
        <source>Tour of window sets...</source>
        <translation>Recorrido por conjuntos de ventanas...</translation>
    </message>
    <message>
        <source>Window sets shown in turn in this window:</source>
        <translation>Conjuntos de ventanas que esta ventana muestra por turnos:</translation>
    </message>
    <message>
        <source>Show each set for:</source>
        <translation>Mostrar cada conjunto durante:</translation>
    </message>
    <message>
        <source>Start tour</source>
        <translation>Iniciar recorrido</translation>
    </message>
    <message>
        <source>Pause tour</source>
        <translation>Pausar recorrido</translation>
    </message>
    <message>
        <source>Resume tour</source>
        <translation>Reanudar recorrido</translation>
    </message>
    <message>
        <source>Stop tour</source>
        <translation>Detener recorrido</translation>
    </message>
    <message>
        <source>%1 (tour %2 of %3)</source>
        <translation>%1 (recorrido %2 de %3)</translation>
    </message>
    <message>
        <source>%1 (tour %2 of %3, paused)</source>
        <translation>%1 (recorrido %2 de %3, en pausa)</translation>
    </message>
    <message>
        <source>There are no window sets yet. Save a window first.</source>
        <translation>Aún no hay conjuntos de ventanas. Guarde primero una ventana.</translation>
    </message>
    <message>
        <source>None of the chosen window sets could be opened.</source>
        <translation>No se pudo abrir ninguno de los conjuntos de ventanas elegidos.</translation>
    </message>
    <message>
        <source>The window set %1 could not be opened.</source>
        <translation>No se pudo abrir el conjunto de ventanas %1.</translation>
    </message>
    <message>
        <source>The window arrangement could not be saved.</source>
        <translation>No se pudo guardar la disposición de las ventanas.</translation>
    </message>
    <message>
        <source>The viewer file could not be saved.</source>
        <translation>No se pudo guardar el archivo de visor.</translation>
    </message>
    <message>
        <source>A window set name cannot contain / or \.</source>
        <translation>El nombre de un conjunto de ventanas no puede contener / ni \.</translation>
    </message>
    <message>
        <source>The window set could not be saved.</source>
        <translation>No se pudo guardar el conjunto de ventanas.</translation>
    </message>
    <message>
        <source>Server checks off</source>
        <translation>Comprobación de servidores desactivada</translation>
    </message>
    <message>
        <source>Check now</source>
        <translation>Comprobar ahora</translation>
    </message>
    <message>
        <source>Check every 30 seconds</source>
        <translation>Comprobar cada 30 segundos</translation>
    </message>
    <message>
        <source>Check every minute</source>
        <translation>Comprobar cada minuto</translation>
    </message>
    <message>
        <source>Check every 5 minutes</source>
        <translation>Comprobar cada 5 minutos</translation>
    </message>
    <message>
        <source>Check every 15 minutes</source>
        <translation>Comprobar cada 15 minutos</translation>
    </message>
    <message>
        <source>Do not check</source>
        <translation>No comprobar</translation>
    </message>
    <message>
        <source>Right-click to choose how often the servers are checked</source>
        <translation>Clic derecho: elegir con qué frecuencia se comprueban los servidores</translation>
    </message>
    <message>
        <source>The server did not answer; the command may have been carried out:</source>
        <translation>El servidor no respondió; puede que la orden se haya ejecutado:</translation>
    </message>
    <message>
        <source>Operator&apos;s guide</source>
        <translation>Guía del operador</translation>
    </message>
    <message>
        <source>The operator&apos;s guide is not installed.</source>
        <translation>La guía del operador no está instalada.</translation>
    </message>
    <message>
        <source>No program could open the operator&apos;s guide:</source>
        <translation>Ningún programa pudo abrir la guía del operador:</translation>
    </message>
    <message>
        <source>The width must be from %1 to %2 pixels.</source>
        <translation>El ancho debe estar entre %1 y %2 píxeles.</translation>
    </message>
    <message>
        <source>The height must be from %1 to %2 pixels.</source>
        <translation>El alto debe estar entre %1 y %2 píxeles.</translation>
    </message>
    <message>
        <source>The quality must be from %1 to %2.</source>
        <translation>La calidad debe estar entre %1 y %2.</translation>
    </message>
    <message>
        <source>A window set named %1 already exists. Replace it with this window?</source>
        <translation>Ya existe un conjunto de ventanas llamado %1. ¿Reemplazarlo por esta ventana?</translation>
    </message>
    <message>
        <source>This window is not saved as a window set, so there is nothing to delete. Close the window?</source>
        <translation>Esta ventana no está guardada como conjunto de ventanas, así que no hay nada que borrar. ¿Cerrar la ventana?</translation>
    </message>
    <message>
        <source>Send to window</source>
        <translation>Enviar a ventana</translation>
    </message>
    <message>
        <source>No video window is open</source>
        <translation>No hay ninguna ventana de vídeo abierta</translation>
    </message>
    <message>
        <source>Cell %1 (empty)</source>
        <translation>Celda %1 (vacía)</translation>
    </message>
    <message>
        <source>Cell %1: %2</source>
        <translation>Celda %1: %2</translation>
    </message>
    <message>
        <source>It is held by</source>
        <translation>La ocupa el</translation>
    </message>
    <message>
        <source>process %1 of %2 on host %3</source>
        <translation>proceso %1 de %2 en el equipo %3</translation>
    </message>
    <message>
        <source>Try again in %1 s.</source>
        <translation>Inténtelo de nuevo en %1 s.</translation>
    </message>
    <message>
        <source>A viewer file holds the user name and password of every server in it, and anyone who gets the file can read them.</source>
        <translation>Un archivo de visor contiene el usuario y la contraseña de cada servidor que incluye, y cualquiera que reciba el archivo puede leerlos.</translation>
    </message>
    <message>
        <source>Keep Passwords</source>
        <translation>Conservar contraseñas</translation>
    </message>
    <message>
        <source>Leave Passwords Out</source>
        <translation>Omitir contraseñas</translation>
    </message>
    <message>
        <source>Leave the passwords out? Whoever opens the file is then asked for each server&apos;s password, unless it is in their own server list.</source>
        <translation>¿Omitir las contraseñas? Quien abra el archivo deberá indicar la contraseña de cada servidor, salvo que figure en su propia lista de servidores.</translation>
    </message>
    <message>
        <source>Open it only if you trust whoever gave it to you. Open it?</source>
        <translation>Ábralo solo si confía en quien se lo dio. ¿Abrirlo?</translation>
    </message>
    <message>
        <source>This viewer file was not saved by this program on this computer. Opening it sends the user names and passwords it holds to these servers:</source>
        <translation>Este archivo de visor no lo guardó este programa en este equipo. Al abrirlo se envían los usuarios y contraseñas que contiene a estos servidores:</translation>
    </message>
    <message>
        <source>This viewer file was saved without passwords. Password of %1 at %2:</source>
        <translation>Este archivo de visor se guardó sin contraseñas. Contraseña de %1 en %2:</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>y %1 más</translation>
    </message>
    <message>
        <source>The folder %1 cannot keep files private: its file system ignores permissions, so other users may read the server names and passwords in it.</source>
        <translation>La carpeta %1 no puede mantener archivos privados: su sistema de archivos no respeta los permisos, así que otros usuarios pueden leer los nombres y contraseñas de servidores que contiene.</translation>
    </message>
    <message>
        <source>The server list was saved without waiting for its lock any longer; the lock is held by</source>
        <translation>La lista de servidores se guardó sin esperar más a su bloqueo; el bloqueo lo tiene el</translation>
    </message>
    <message>
        <source>1 alarm</source>
        <translation>1 alarma</translation>
    </message>
    <message>
        <source>%1 alarms</source>
        <translation>%1 alarmas</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Eventos</translation>
    </message>
    <message>
        <source>Events</source>
        <comment>toolbar</comment>
        <translation>Eventos</translation>
    </message>
    <message>
        <source>Alarms not acknowledged yet (events panel)</source>
        <translation>Alarmas aún sin confirmar (panel de eventos)</translation>
    </message>
    <message>
        <source>Journal offline</source>
        <translation>Registro sin conexión</translation>
    </message>
    <message>
        <source>The shared event journal cannot be reached; events are kept here and sent when it is back:</source>
        <translation>No se puede acceder al registro de eventos compartido; los eventos se guardan aquí y se envían cuando vuelva:</translation>
    </message>
    <message>
        <source>The event journal asked for cannot be used; this workstation keeps its own:</source>
        <translation>No se puede usar el registro de eventos indicado; este puesto lleva el suyo propio:</translation>
    </message>
    <message>
        <source>The shared event journal cannot be used; events are kept in this workstation's journal:</source>
        <translation>No se puede usar el registro de eventos compartido; los eventos se guardan en el registro de este puesto:</translation>
    </message>
    <message>
        <source>acknowledged by %1 at %2</source>
        <translation>confirmado por %1 el %2</translation>
    </message>
    <message>
        <source>Keeps the event journal in &lt;url&gt;: sqlite (this workstation's own, the default) or postgresql://user@host:port/database, shared by a control room. The password comes from ~/.pgpass, PGPASSWORD or a service file.</source>
        <translation>Guarda el registro de eventos en &lt;url&gt;: sqlite (el propio de este puesto, por omisión) o postgresql://usuario@host:puerto/base, compartido por una sala de control. La contraseña viene de ~/.pgpass, PGPASSWORD o un archivo de servicio.</translation>
    </message>
    <message>
        <source>The event journal cannot be used; events are kept in memory until the program ends:</source>
        <translation>No se puede usar el registro de eventos; los eventos se guardan en memoria hasta que el programa termine:</translation>
    </message>
    <message>
        <source>%1 servers stopped answering</source>
        <translation>%1 servidores dejaron de responder</translation>
    </message>
    <message>
        <source>%1 inputs switched on</source>
        <translation>%1 entradas activadas</translation>
    </message>
    <message>
        <source>%1 servers on battery</source>
        <translation>%1 servidores con batería</translation>
    </message>
    <message>
        <source>%1 cameras lost their picture</source>
        <translation>%1 cámaras perdieron la imagen</translation>
    </message>
    <message>
        <source>%1 alarms: %2</source>
        <translation>%1 alarmas: %2</translation>
    </message>
    <message>
        <source>%1 events: %2</source>
        <translation>%1 eventos: %2</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtro</translation>
    </message>
    <message>
        <source>Export events</source>
        <translation>Exportar eventos</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>Archivos CSV (*.csv)</translation>
    </message>
    <message>
        <source>The events could not be written:</source>
        <translation>No se pudieron escribir los eventos:</translation>
    </message>
    <message>
        <source>on</source>
        <translation>activada</translation>
    </message>
    <message>
        <source>off</source>
        <translation>desactivada</translation>
    </message>
    <message>
        <source>The camera was not reconnected:</source>
        <translation>La cámara no se volvió a conectar:</translation>
    </message>
    <message>
        <source>the dynamic-address service answered "%1", which is not one host and port: nothing was sent there</source>
        <translation>el servicio de direcciones dinámicas respondió "%1", que no es un host y puerto: no se envió nada allí</translation>
    </message>
    <message>
        <source>the server's certificate is not trusted: no authority known here vouches for it (compare its fingerprint and accept it in the server editor's test, or with ksbcc-cli trust)</source>
        <translation>el certificado del servidor no es de confianza: ninguna autoridad conocida aquí lo avala (compare su huella y acéptelo en la prueba del editor de servidores o con ksbcc-cli trust)</translation>
    </message>
    <message>
        <source>the server's certificate changed: it is not the one accepted for this server, nothing was sent</source>
        <translation>el certificado del servidor cambió: no es el aceptado para este servidor, no se envió nada</translation>
    </message>
    <message>
        <source>not an address</source>
        <translation>no es una dirección</translation>
    </message>
    <message>
        <source>%1 (looked up: %2)</source>
        <translation>%1 (consultada: %2)</translation>
    </message>
    <message>
        <source>Cameras not shown</source>
        <translation>Cámaras no mostradas</translation>
    </message>
    <message>
        <source>the server names no stream address for this camera</source>
        <translation>el servidor no indica ninguna dirección de flujo para esta cámara</translation>
    </message>
    <message>
        <source>the camera's stream address is not an http or https address</source>
        <translation>la dirección de flujo de la cámara no es una dirección http o https</translation>
    </message>
    <message>
        <source>the server's own address is not known yet</source>
        <translation>la dirección propia del servidor aún no se conoce</translation>
    </message>
    <message>
        <source>the camera's stream address is plain HTTP, the server is reached over HTTPS: its credentials are not sent there</source>
        <translation>la dirección de flujo de la cámara es HTTP simple y al servidor se llega por HTTPS: sus credenciales no se envían allí</translation>
    </message>
    <message>
        <source>the camera's stream address names another host (%1) than the server (%2): its credentials are not sent there unless the server editor allows other hosts</source>
        <translation>la dirección de flujo de la cámara indica otro host (%1) que el servidor (%2): sus credenciales no se envían allí salvo que el editor de servidores permita otros hosts</translation>
    </message>
    <message>
        <source>Example: 192.168.12.1:1001 or https://192.168.12.1:1443</source>
        <translation>Ejemplo: 192.168.12.1:1001 o https://192.168.12.1:1443</translation>
    </message>
    <message>
        <source>Camera pictures may come from other hosts (they get this user name and password)</source>
        <translation>Las imágenes de cámara pueden venir de otros hosts (reciben este usuario y contraseña)</translation>
    </message>
    <message>
        <source>Server certificate</source>
        <translation>Certificado del servidor</translation>
    </message>
    <message>
        <source>No certificate authority known to this computer vouches for the certificate of %1. Servers often come with a certificate of their own: accept it only if its fingerprint is the one the server's administrator gives you.</source>
        <translation>Ninguna autoridad de certificación conocida por este equipo avala el certificado de %1. Los servidores suelen traer un certificado propio: acéptelo solo si su huella es la que le da el administrador del servidor.</translation>
    </message>
    <message>
        <source>SHA-256 fingerprint:
%1

Issued to: %2
Issued by: %3
Valid until: %4

Trust this certificate for this server?</source>
        <translation>Huella SHA-256:
%1

Emitido para: %2
Emitido por: %3
Válido hasta: %4

¿Confiar en este certificado para este servidor?</translation>
    </message>
    <message>
        <source>The certificate could not be kept: %1 cannot be written.</source>
        <translation>No se pudo guardar el certificado: no se puede escribir %1.</translation>
    </message>
    <message>
        <source>Stream address refused</source>
        <translation>Dirección de flujo rechazada</translation>
    </message>
    <message>
        <source>Acknowledge</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Acknowledge all</source>
        <translation>Confirmar todas</translation>
    </message>
    <message>
        <source>Administrator permission</source>
        <translation>Permiso de administrador</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Alarmas</translation>
    </message>
    <message>
        <source>Alert engine</source>
        <translation>Motor de alertas</translation>
    </message>
    <message>
        <source>All events</source>
        <translation>Todos los eventos</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Comandos</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Evento</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportar...</translation>
    </message>
    <message>
        <source>Go to</source>
        <translation>Ir a</translation>
    </message>
    <message>
        <source>Names</source>
        <translation>Nombres</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Imágenes</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Alimentación</translation>
    </message>
    <message>
        <source>Server answered again</source>
        <translation>El servidor volvió a responder</translation>
    </message>
    <message>
        <source>Server stopped answering</source>
        <translation>El servidor dejó de responder</translation>
    </message>
    <message>
        <source>Servers answering</source>
        <translation>Servidores que responden</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Hora</translation>
    </message>
    <message>
        <source>Unacknowledged alarms</source>
        <translation>Alarmas sin confirmar</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valor</translation>
    </message>
    <message>
        <source>Versions</source>
        <translation>Versiones</translation>
    </message>
    <message>
        <source>Event severities</source>
        <translation>Gravedad de los eventos</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarma</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorar</translation>
    </message>
    <message>
        <source>Severities...</source>
        <translation>Gravedad...</translation>
    </message>
    <message>
        <source>The severities could not be saved in the settings.</source>
        <translation>No se pudo guardar la gravedad en la configuración.</translation>
    </message>
    <message>
        <source>Which events are alarms, which are information and which are ignored</source>
        <translation>Qué eventos son alarmas, cuáles información y cuáles se ignoran</translation>
    </message>
    <message>
        <source>Alarms raise a notification and wait for acknowledgement; ignored events are not kept.</source>
        <translation>Las alarmas avisan y esperan confirmación; los eventos ignorados no se guardan.</translation>
    </message>
    <message>
        <source>Input switched on</source>
        <translation>Entrada activada</translation>
    </message>
    <message>
        <source>Input switched off</source>
        <translation>Entrada desactivada</translation>
    </message>
    <message>
        <source>Input added</source>
        <translation>Entrada añadida</translation>
    </message>
    <message>
        <source>Input removed</source>
        <translation>Entrada eliminada</translation>
    </message>
    <message>
        <source>Output switched on</source>
        <translation>Salida activada</translation>
    </message>
    <message>
        <source>Output switched off</source>
        <translation>Salida desactivada</translation>
    </message>
    <message>
        <source>Output added</source>
        <translation>Salida añadida</translation>
    </message>
    <message>
        <source>Output removed</source>
        <translation>Salida eliminada</translation>
    </message>
    <message>
        <source>Alert engine armed</source>
        <translation>Motor de alertas armado</translation>
    </message>
    <message>
        <source>Alert engine disarmed</source>
        <translation>Motor de alertas desarmado</translation>
    </message>
    <message>
        <source>Power on battery</source>
        <translation>Alimentación por batería</translation>
    </message>
    <message>
        <source>Power back on mains</source>
        <translation>Alimentación de red restablecida</translation>
    </message>
    <message>
        <source>Camera added</source>
        <translation>Cámara añadida</translation>
    </message>
    <message>
        <source>Camera removed</source>
        <translation>Cámara eliminada</translation>
    </message>
    <message>
        <source>Alert added</source>
        <translation>Alerta añadida</translation>
    </message>
    <message>
        <source>Alert removed</source>
        <translation>Alerta eliminada</translation>
    </message>
    <message>
        <source>Server name changed</source>
        <translation>Nombre del servidor cambiado</translation>
    </message>
    <message>
        <source>Version changed</source>
        <translation>Versión cambiada</translation>
    </message>
    <message>
        <source>Administrator permission changed</source>
        <translation>Permiso de administrador cambiado</translation>
    </message>
    <message>
        <source>Camera lost its picture</source>
        <translation>La cámara perdió la imagen</translation>
    </message>
    <message>
        <source>Camera picture back</source>
        <translation>Imagen de la cámara restablecida</translation>
    </message>
    <message>
        <source>Remote command sent</source>
        <translation>Comando remoto enviado</translation>
    </message>
    <message>
        <source>armed</source>
        <translation>armado</translation>
    </message>
    <message>
        <source>disarmed</source>
        <translation>desarmado</translation>
    </message>
    <message>
        <source>mains</source>
        <translation>red</translation>
    </message>
    <message>
        <source>battery</source>
        <translation>batería</translation>
    </message>
    <message>
        <source>online</source>
        <translation>en línea</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>sin conexión</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>sí</translation>
    </message>
    <message>
        <source>no</source>
        <translation>no</translation>
    </message>
    <message>
        <source>absent</source>
        <translation>ausente</translation>
    </message>
    <message>
        <source>present</source>
        <translation>presente</translation>
    </message>
    <message>
        <source>picture</source>
        <translation>imagen</translation>
    </message>
    <message>
        <source>no signal</source>
        <translation>sin señal</translation>
    </message>
    <message>
        <source>delivered</source>
        <translation>entregado</translation>
    </message>
    <message>
        <source>not delivered</source>
        <translation>no entregado</translation>
    </message>
</context>
</TS>
