<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>ksbcc</name>
    <message>
        <source>Servers</source>
        <comment>toolbar</comment>
        <translation>Server</translation>
    </message>
    <message>
        <source>See Cameras</source>
        <comment>toolbar</comment>
        <translation>Kameras</translation>
    </message>
    <message>
        <source>Refresh</source>
        <comment>toolbar</comment>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Video Windows</source>
        <comment>toolbar</comment>
        <translation>Videofenster</translation>
    </message>
    <message>
        <source>Arrange</source>
        <comment>toolbar</comment>
        <translation>Anordnen</translation>
    </message>
    <message>
        <source>Password</source>
        <comment>toolbar</comment>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Help</source>
        <comment>toolbar</comment>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Add server</source>
        <comment>toolbar</comment>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Edit server</source>
        <comment>toolbar</comment>
        <translation>Ändern</translation>
    </message>
    <message>
        <source>Remove</source>
        <comment>toolbar</comment>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>See Cameras</source>
        <translation>Kameras anzeigen</translation>
    </message>
    <message>
        <source>Video Windows</source>
        <translation>Videofenster</translation>
    </message>
    <message>
        <source>Arrange</source>
        <translation>Anordnen</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Add server</source>
        <translation>Server hinzufügen</translation>
    </message>
    <message>
        <source>Edit server</source>
        <translation>Server bearbeiten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Kelvarok Sorbelin Control Center</source>
        <translation>Kelvarok Sorbelin Control Center</translation>
    </message>
    <message>
        <source>Servers</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Multiple Viewers</source>
        <translation>Mehrfachansichten</translation>
    </message>
    <message>
        <source>cameras</source>
        <translation>Kameras</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <translation>Überwachung von</translation>
    </message>
    <message>
        <source>servers</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbinden...</translation>
    </message>
    <message>
        <source>Show selected cameras</source>
        <translation>Ausgewählte Kameras anzeigen</translation>
    </message>
    <message>
        <source>Tile Horizontal</source>
        <translation>Untereinander anordnen</translation>
    </message>
    <message>
        <source>Tile Vertical</source>
        <translation>Nebeneinander anordnen</translation>
    </message>
    <message>
        <source>Cascade</source>
        <translation>Überlappend</translation>
    </message>
    <message>
        <source>About...</source>
        <translation>Info...</translation>
    </message>
    <message>
        <source>Connection report...</source>
        <translation>Verbindungsbericht...</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Neu verbinden</translation>
    </message>
    <message>
        <source>New Remote Window</source>
        <translation>Neues Fernfenster</translation>
    </message>
    <message>
        <source>Do you want to save all windows state to the next session ?</source>
        <translation>Sollen alle Fenster für die nächste Sitzung gespeichert werden?</translation>
    </message>
    <message>
        <source>Do you want to remove</source>
        <translation>Möchten Sie den Server</translation>
    </message>
    <message>
        <source>server ?</source>
        <translation>entfernen?</translation>
    </message>
    <message>
        <source>Could not save the server list</source>
        <translation>Die Serverliste konnte nicht gespeichert werden</translation>
    </message>
    <message>
        <source>The server list could not be read:</source>
        <translation>Die Serverliste konnte nicht gelesen werden:</translation>
    </message>
    <message>
        <source>Another instance changed the same servers in the server list; its version was kept:</source>
        <translation>Eine andere Instanz hat dieselben Server in der Serverliste geändert; ihre Fassung wurde behalten:</translation>
    </message>
    <message>
        <source>Another instance of the program is using this program folder: this one will not save its windows for the next session.</source>
        <translation>Eine andere Instanz des Programms verwendet diesen Programmordner: Diese Instanz speichert ihre Fenster nicht für die nächste Sitzung.</translation>
    </message>
    <message>
        <source>Another instance holds the session: this one will not save it</source>
        <translation>Eine andere Instanz hält die Sitzung: diese speichert sie nicht</translation>
    </message>
    <message>
        <source>The window set %1 was changed by another instance of the program since this one opened or saved it. Save over that change?</source>
        <translation>Die Fensteranordnung %1 wurde von einer anderen Instanz des Programms geändert, seit diese sie geöffnet oder gespeichert hat. Die Änderung überschreiben?</translation>
    </message>
    <message>
        <source>the file is larger than %1</source>
        <translation>die Datei ist größer als %1</translation>
    </message>
    <message>
        <source>Dismiss this message</source>
        <translation>Diese Meldung ausblenden</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Find in the tree</source>
        <translation>Im Baum suchen</translation>
    </message>
    <message>
        <source>%1 of %2 servers online</source>
        <translation>%1 von %2 Servern erreichbar</translation>
    </message>
    <message>
        <source>%1 of %2 servers online, checking...</source>
        <translation>%1 von %2 Servern erreichbar, Prüfung läuft...</translation>
    </message>
    <message>
        <source>Checking servers...</source>
        <translation>Server werden geprüft...</translation>
    </message>
    <message>
        <source>Enter password:</source>
        <translation>Passwort eingeben:</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>New Password:</source>
        <translation>Neues Passwort:</translation>
    </message>
    <message>
        <source>Current Password:</source>
        <translation>Aktuelles Passwort:</translation>
    </message>
    <message>
        <source>Repeat Password:</source>
        <translation>Passwort wiederholen:</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Falsches Passwort</translation>
    </message>
    <message>
        <source>The passwords do not match</source>
        <translation>Die Passwörter stimmen nicht überein</translation>
    </message>
    <message>
        <source>The stored password is damaged</source>
        <translation>Das gespeicherte Passwort ist beschädigt</translation>
    </message>
    <message>
        <source>Password sucessfully changed.</source>
        <translation>Das Passwort wurde geändert.</translation>
    </message>
    <message>
        <source>Error: Password not changed.</source>
        <translation>Fehler: Das Passwort wurde nicht geändert.</translation>
    </message>
    <message>
        <source>Created and Programmed by:</source>
        <translation>Entwickelt und programmiert von:</translation>
    </message>
    <message>
        <source>Internet:</source>
        <translation>Internet:</translation>
    </message>
    <message>
        <source>Licence:</source>
        <translation>Lizenz:</translation>
    </message>
    <message>
        <source>GNU General Public License, version 3 or later (GPL-3.0-or-later), without any warranty</source>
        <translation>GNU General Public License, Version 3 oder neuer (GPL-3.0-or-later), ohne jede Gewährleistung</translation>
    </message>
    <message>
        <source>Add server...</source>
        <translation>Server hinzufügen...</translation>
    </message>
    <message>
        <source>Edit server...</source>
        <translation>Server bearbeiten...</translation>
    </message>
    <message>
        <source>Server address:</source>
        <translation>Serveradresse:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Example: 192.168.12.1:1001</source>
        <translation>Beispiel: 192.168.12.1:1001</translation>
    </message>
    <message>
        <source>Test:</source>
        <translation>Test:</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Testen</translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>Test failed</source>
        <translation>Test fehlgeschlagen</translation>
    </message>
    <message>
        <source>the dynamic-address service does not know this account</source>
        <translation>der Dienst für dynamische Adressen kennt dieses Konto nicht</translation>
    </message>
    <message>
        <source>the dynamic address could not be looked up</source>
        <translation>die dynamische Adresse konnte nicht abgefragt werden</translation>
    </message>
    <message>
        <source>the dynamic address could not be looked up: %1</source>
        <translation>die dynamische Adresse konnte nicht abgefragt werden: %1</translation>
    </message>
    <message>
        <source>host not found</source>
        <translation>Host nicht gefunden</translation>
    </message>
    <message>
        <source>connection refused: nothing answers at this address and port</source>
        <translation>Verbindung abgelehnt: unter dieser Adresse und diesem Port antwortet nichts</translation>
    </message>
    <message>
        <source>time-out while connecting</source>
        <translation>Zeitüberschreitung beim Verbindungsaufbau</translation>
    </message>
    <message>
        <source>time-out waiting for the reply</source>
        <translation>Zeitüberschreitung beim Warten auf die Antwort</translation>
    </message>
    <message>
        <source>time-out: the reply stopped coming</source>
        <translation>Zeitüberschreitung: die Antwort brach ab</translation>
    </message>
    <message>
        <source>time-out: the reply came too slowly</source>
        <translation>Zeitüberschreitung: die Antwort kam zu langsam</translation>
    </message>
    <message>
        <source>the server closed the connection before its reply was complete</source>
        <translation>der Server hat die Verbindung vor dem Ende seiner Antwort geschlossen</translation>
    </message>
    <message>
        <source>wrong user name or password (401)</source>
        <translation>falscher Benutzername oder falsches Passwort (401)</translation>
    </message>
    <message>
        <source>access denied for this user (403)</source>
        <translation>Zugriff für diesen Benutzer verweigert (403)</translation>
    </message>
    <message>
        <source>not a status report (HTTP %1)</source>
        <translation>kein Statusbericht (HTTP %1)</translation>
    </message>
    <message>
        <source>not a status report</source>
        <translation>kein Statusbericht</translation>
    </message>
    <message>
        <source>reply too large</source>
        <translation>Antwort zu groß</translation>
    </message>
    <message>
        <source>redirect loop</source>
        <translation>Weiterleitungsschleife</translation>
    </message>
    <message>
        <source>aborted</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>Not answering since %1: %2</source>
        <translation>Keine Antwort seit %1: %2</translation>
    </message>
    <message>
        <source>Connection report</source>
        <translation>Verbindungsbericht</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Grund</translation>
    </message>
    <message>
        <source>Round trip</source>
        <translation>Antwortzeit</translation>
    </message>
    <message>
        <source>Last answer</source>
        <translation>Letzte Antwort</translation>
    </message>
    <message>
        <source>Not checked yet</source>
        <translation>Noch nicht geprüft</translation>
    </message>
    <message>
        <source>Answering</source>
        <translation>Antwortet</translation>
    </message>
    <message>
        <source>Not answering since %1</source>
        <translation>Keine Antwort seit %1</translation>
    </message>
    <message>
        <source>never</source>
        <translation>nie</translation>
    </message>
    <message>
        <source>%1 s ago</source>
        <translation>vor %1 s</translation>
    </message>
    <message>
        <source>%1 min ago</source>
        <translation>vor %1 min</translation>
    </message>
    <message>
        <source>%1 h ago</source>
        <translation>vor %1 h</translation>
    </message>
    <message>
        <source>%1 days ago</source>
        <translation>vor %1 Tagen</translation>
    </message>
    <message>
        <source>Enter the server address.</source>
        <translation>Bitte die Serveradresse eingeben.</translation>
    </message>
    <message>
        <source>Enter the password.</source>
        <translation>Bitte das Passwort eingeben.</translation>
    </message>
    <message>
        <source>Enter the user name.</source>
        <translation>Bitte den Benutzernamen eingeben.</translation>
    </message>
    <message>
        <source>This server is already in the list: it is selected now.</source>
        <translation>Dieser Server ist schon in der Liste; er ist jetzt ausgewählt.</translation>
    </message>
    <message>
        <source>Test OK</source>
        <translation>Test erfolgreich</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>New server</source>
        <translation>Neuer Server</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>Cameras</source>
        <translation>Kameras</translation>
    </message>
    <message>
        <source>Alerts</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Armed</source>
        <translation>Scharf</translation>
    </message>
    <message>
        <source>Disarmed</source>
        <translation>Unscharf</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>System Time:</source>
        <translation>Systemzeit:</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Neu starten</translation>
    </message>
    <message>
        <source>Power Off</source>
        <translation>Ausschalten</translation>
    </message>
    <message>
        <source>Exit Application</source>
        <translation>Anwendung beenden</translation>
    </message>
    <message>
        <source>Inputs</source>
        <translation>Eingänge</translation>
    </message>
    <message>
        <source>Outputs</source>
        <translation>Ausgänge</translation>
    </message>
    <message>
        <source>GPS Receiver</source>
        <translation>GPS-Empfänger</translation>
    </message>
    <message>
        <source>Latitude:</source>
        <translation>Breitengrad:</translation>
    </message>
    <message>
        <source>Longitude:</source>
        <translation>Längengrad:</translation>
    </message>
    <message>
        <source>Altitude:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>KELVAROK-IP.NET (Dynamic IP)</source>
        <translation>KELVAROK-IP.NET (dynamische IP)</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Users</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Administrator permissions:</source>
        <translation>Administratorrechte:</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Change Administrator password</source>
        <translation>Administratorpasswort ändern</translation>
    </message>
    <message>
        <source>Software &amp; Hardware</source>
        <translation>Software und Hardware</translation>
    </message>
    <message>
        <source>Model:</source>
        <translation>Modell:</translation>
    </message>
    <message>
        <source>Memory (RAM):</source>
        <translation>Arbeitsspeicher (RAM):</translation>
    </message>
    <message>
        <source>Available Memory (RAM):</source>
        <translation>Freier Arbeitsspeicher (RAM):</translation>
    </message>
    <message>
        <source>System Resources:</source>
        <translation>Systemauslastung:</translation>
    </message>
    <message>
        <source>Processor:</source>
        <translation>Prozessor:</translation>
    </message>
    <message>
        <source>Processor Speed:</source>
        <translation>Prozessortakt:</translation>
    </message>
    <message>
        <source>Power:</source>
        <translation>Stromversorgung:</translation>
    </message>
    <message>
        <source>AC</source>
        <translation>Netz</translation>
    </message>
    <message>
        <source>Batery/UPS</source>
        <translation>Akku/USV</translation>
    </message>
    <message>
        <source>Start-Up Log</source>
        <translation>Startprotokoll</translation>
    </message>
    <message>
        <source>Send Message</source>
        <translation>Nachricht senden</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Adjust clock...</source>
        <translation>Uhr stellen...</translation>
    </message>
    <message>
        <source>Select the date and time to set on remote machine.</source>
        <translation>Wählen Sie Datum und Uhrzeit für das entfernte Gerät.</translation>
    </message>
    <message>
        <source>Use system time</source>
        <translation>Systemzeit verwenden</translation>
    </message>
    <message>
        <source>Set clock</source>
        <translation>Uhr stellen</translation>
    </message>
    <message>
        <source>Enter the message you want to send to remote machine screen:</source>
        <translation>Geben Sie die Nachricht für den Bildschirm des entfernten Geräts ein:</translation>
    </message>
    <message>
        <source>Are you sure you want to activate alert</source>
        <translation>Diesen Alarm wirklich auslösen:</translation>
    </message>
    <message>
        <source>Alert activated.</source>
        <translation>Alarm ausgelöst.</translation>
    </message>
    <message>
        <source>Arm</source>
        <translation>Scharf schalten</translation>
    </message>
    <message>
        <source>Disarm</source>
        <translation>Unscharf schalten</translation>
    </message>
    <message>
        <source>Alert System Engine:</source>
        <translation>Alarmanlage:</translation>
    </message>
    <message>
        <source>Switch output</source>
        <translation>Ausgang schalten:</translation>
    </message>
    <message>
        <source>Are you sure you want to reboot this server ?</source>
        <translation>Möchten Sie diesen Server wirklich neu starten?</translation>
    </message>
    <message>
        <source>Are you sure you want to shutdown this server ?</source>
        <translation>Möchten Sie diesen Server wirklich ausschalten?</translation>
    </message>
    <message>
        <source>Are you sure you want to stop the software on this server ?</source>
        <translation>Möchten Sie die Software auf diesem Server wirklich beenden?</translation>
    </message>
    <message>
        <source>Rebooting...</source>
        <translation>Neustart...</translation>
    </message>
    <message>
        <source>Shutting down...</source>
        <translation>Wird ausgeschaltet...</translation>
    </message>
    <message>
        <source>Application will be terminated...</source>
        <translation>Die Anwendung wird beendet...</translation>
    </message>
    <message>
        <source>Start-up log</source>
        <translation>Startprotokoll</translation>
    </message>
    <message>
        <source>Device is reconnected.</source>
        <translation>Das Gerät ist neu verbunden.</translation>
    </message>
    <message>
        <source>Device is now connected.</source>
        <translation>Das Gerät ist jetzt verbunden.</translation>
    </message>
    <message>
        <source>No signal</source>
        <translation>Kein Signal</translation>
    </message>
    <message>
        <source>Window frame rate</source>
        <translation>Bildrate des Fensters</translation>
    </message>
    <message>
        <source>Enter the frame rate for this window matrix.</source>
        <translation>Geben Sie die Bildrate für dieses Fensterraster ein.</translation>
    </message>
    <message>
        <source>Auto Format (recommended)</source>
        <translation>Automatisches Format (empfohlen)</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>Quality:</source>
        <translation>Qualität:</translation>
    </message>
    <message>
        <source>Custom</source>
        <translation>Benutzerdefiniert</translation>
    </message>
    <message>
        <source>Picture quality...</source>
        <translation>Bildqualität...</translation>
    </message>
    <message>
        <source>Window frame rate...</source>
        <translation>Bildrate des Fensters...</translation>
    </message>
    <message>
        <source>Open Viewer File...</source>
        <translation>Ansichtsdatei öffnen...</translation>
    </message>
    <message>
        <source>Save to Viewer File...</source>
        <translation>In Ansichtsdatei speichern...</translation>
    </message>
    <message>
        <source>Save this window...</source>
        <translation>Dieses Fenster speichern...</translation>
    </message>
    <message>
        <source>Remove this window</source>
        <translation>Dieses Fenster entfernen</translation>
    </message>
    <message>
        <source>Window Bandwidth:</source>
        <translation>Fensterbandbreite:</translation>
    </message>
    <message>
        <source>Are you sure you want to delete </source>
        <translation>Dieses Fenster wirklich löschen: </translation>
    </message>
    <message>
        <source>Enter a title to this window:</source>
        <translation>Geben Sie einen Titel für dieses Fenster ein:</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>Unbenannt</translation>
    </message>
    <message>
        <source>Loading %1/%2...</source>
        <translation>Wird geladen %1/%2...</translation>
    </message>
    <message>
        <source>Retrieving map information...</source>
        <translation>Karteninformationen werden abgerufen...</translation>
    </message>
    <message>
        <source>Could not reach the server:</source>
        <translation>Der Server ist nicht erreichbar:</translation>
    </message>
    <message>
        <source>The server refused the request:</source>
        <translation>Der Server hat die Anfrage abgelehnt:</translation>
    </message>
    <message>
        <source>its dynamic address could not be looked up</source>
        <translation>seine dynamische Adresse konnte nicht ermittelt werden</translation>
    </message>
    <message>
        <source>no reply</source>
        <translation>keine Antwort</translation>
    </message>
    <message>
        <source>The start-up log could not be read:</source>
        <translation>Das Startprotokoll konnte nicht gelesen werden:</translation>
    </message>
    <message>
        <source>Choose the Viewer File...</source>
        <translation>Ansichtsdatei auswählen...</translation>
    </message>
    <message>
        <source>Enter a description:</source>
        <translation>Beschreibung eingeben:</translation>
    </message>
    <message>
        <source>Sample Window</source>
        <translation>Beispielfenster</translation>
    </message>
    <message>
        <source>Back to all cells</source>
        <translation>Zurück zu allen Zellen</translation>
    </message>
    <message>
        <source>Show this cell alone</source>
        <translation>Nur diese Zelle zeigen</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Shown full screen (F11 or Esc returns)</source>
        <translation>Vollbild (F11 oder Esc kehrt zurück)</translation>
    </message>
    <message>
        <source>No signal for %1 s</source>
        <translation>Kein Signal seit %1 s</translation>
    </message>
    <message>
        <source>No signal for %1 min</source>
        <translation>Kein Signal seit %1 min</translation>
    </message>
    <message>
        <source>No signal for %1 h</source>
        <translation>Kein Signal seit %1 h</translation>
    </message>
    <message>
        <source>Save picture</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>Save picture...</source>
        <translation>Bild speichern...</translation>
    </message>
    <message>
        <source>PNG picture (*.png)</source>
        <translation>PNG-Bild (*.png)</translation>
    </message>
    <message>
        <source>JPEG picture (*.jpg *.jpeg)</source>
        <translation>JPEG-Bild (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>There is no picture to save.</source>
        <translation>Es gibt kein Bild zum Speichern.</translation>
    </message>
    <message>
        <source>The picture could not be saved to %1:
%2</source>
        <translation>Das Bild konnte nicht unter %1 gespeichert werden:
%2</translation>
    </message>
    <message>
        <source>A viewer file to open.</source>
        <translation>Eine zu öffnende Ansichtsdatei.</translation>
    </message>
    <message>
        <source>Opens the window set &lt;name&gt; after the start.</source>
        <translation>Öffnet nach dem Start die Fensteranordnung &lt;name&gt;.</translation>
    </message>
    <message>
        <source>Writes more to ksbcc.log in the per-user data folder: &lt;level&gt; is debug, info or warning (the default).</source>
        <translation>Schreibt mehr in ksbcc.log im Datenordner des Benutzers: &lt;level&gt; ist debug, info oder warning (Vorgabe).</translation>
    </message>
    <message>
        <source>Not a log level: %1 (debug, info or warning)</source>
        <translation>Keine Protokollstufe: %1 (debug, info oder warning)</translation>
    </message>
    <message>
        <source>Shows the window set before it on monitor &lt;n&gt; (1 is the first); before any window set, the main window or the viewer file.</source>
        <translation>Zeigt die Fensteranordnung davor auf Monitor &lt;n&gt; (1 ist der erste); vor jeder Fensteranordnung das Hauptfenster oder die Viewer-Datei.</translation>
    </message>
    <message>
        <source>Shows the window set before it full screen; before any window set, the first grid window. Several --window-set groups fill several monitors.</source>
        <translation>Zeigt die Fensteranordnung davor im Vollbild; vor jeder Fensteranordnung das erste Rasterfenster. Mehrere --window-set-Gruppen füllen mehrere Monitore.</translation>
    </message>
    <message>
        <source>Not a screen number: %1 (1 is the first screen)</source>
        <translation>Keine Bildschirmnummer: %1 (1 ist der erste Bildschirm)</translation>
    </message>
    <message>
        <source>Each --screen needs a --window-set of its own before it: %1</source>
        <translation>Jedes --screen braucht davor ein eigenes --window-set: %1</translation>
    </message>
    <message>
        <source>There is no screen %1: this display has %2 screen(s).</source>
        <translation>Es gibt keinen Bildschirm %1: diese Anzeige hat %2 Bildschirm(e).</translation>
    </message>
    <message>
        <source>Move to its own window</source>
        <translation>In ein eigenes Fenster verschieben</translation>
    </message>
    <message>
        <source>Return to the main window</source>
        <translation>Zurück ins Hauptfenster</translation>
    </message>
    <message>
        <source>Show on screen %1</source>
        <translation>Auf Bildschirm %1 zeigen</translation>
    </message>
    <message>
        <source>Show on screen %1, full screen</source>
        <translation>Auf Bildschirm %1 im Vollbild zeigen</translation>
    </message>
    <message>
        <source>%1 (own window)</source>
        <translation>%1 (eigenes Fenster)</translation>
    </message>
    <message>
        <source>Return all windows to the main window</source>
        <translation>Alle Fenster zurück ins Hauptfenster</translation>
    </message>
    <message>
        <source>Not a window-set name: %1</source>
        <translation>Kein gültiger Name einer Fensteranordnung: %1</translation>
    </message>
    <message>
        <source>Try --help.</source>
        <translation>Siehe --help.</translation>
    </message>
    <message>
        <source>Tour of window sets</source>
        <translation>Rundgang durch Fensteranordnungen</translation>
    </message>
    <message>
        <source>Tour of window sets...</source>
        <translation>Rundgang durch Fensteranordnungen...</translation>
    </message>
    <message>
        <source>Window sets shown in turn in this window:</source>
        <translation>Fensteranordnungen, die dieses Fenster nacheinander zeigt:</translation>
    </message>
    <message>
        <source>Show each set for:</source>
        <translation>Jede Anordnung zeigen für:</translation>
    </message>
    <message>
        <source>Start tour</source>
        <translation>Rundgang starten</translation>
    </message>
    <message>
        <source>Pause tour</source>
        <translation>Rundgang anhalten</translation>
    </message>
    <message>
        <source>Resume tour</source>
        <translation>Rundgang fortsetzen</translation>
    </message>
    <message>
        <source>Stop tour</source>
        <translation>Rundgang beenden</translation>
    </message>
    <message>
        <source>%1 (tour %2 of %3)</source>
        <translation>%1 (Rundgang %2 von %3)</translation>
    </message>
    <message>
        <source>%1 (tour %2 of %3, paused)</source>
        <translation>%1 (Rundgang %2 von %3, angehalten)</translation>
    </message>
    <message>
        <source>There are no window sets yet. Save a window first.</source>
        <translation>Es gibt noch keine Fensteranordnungen. Speichern Sie zuerst ein Fenster.</translation>
    </message>
    <message>
        <source>None of the chosen window sets could be opened.</source>
        <translation>Keine der gewählten Fensteranordnungen konnte geöffnet werden.</translation>
    </message>
    <message>
        <source>The window set %1 could not be opened.</source>
        <translation>Die Fensteranordnung %1 konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The window arrangement could not be saved.</source>
        <translation>Die Fensteranordnung konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>The viewer file could not be saved.</source>
        <translation>Die Ansichtsdatei konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>A window set name cannot contain / or \.</source>
        <translation>Der Name einer Fensteranordnung darf weder / noch \ enthalten.</translation>
    </message>
    <message>
        <source>The window set could not be saved.</source>
        <translation>Die Fensteranordnung konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Server checks off</source>
        <translation>Serverprüfung aus</translation>
    </message>
    <message>
        <source>Check now</source>
        <translation>Jetzt prüfen</translation>
    </message>
    <message>
        <source>Check every 30 seconds</source>
        <translation>Alle 30 Sekunden prüfen</translation>
    </message>
    <message>
        <source>Check every minute</source>
        <translation>Jede Minute prüfen</translation>
    </message>
    <message>
        <source>Check every 5 minutes</source>
        <translation>Alle 5 Minuten prüfen</translation>
    </message>
    <message>
        <source>Check every 15 minutes</source>
        <translation>Alle 15 Minuten prüfen</translation>
    </message>
    <message>
        <source>Do not check</source>
        <translation>Nicht prüfen</translation>
    </message>
    <message>
        <source>Right-click to choose how often the servers are checked</source>
        <translation>Rechtsklick: wählen, wie oft die Server geprüft werden</translation>
    </message>
    <message>
        <source>The server did not answer; the command may have been carried out:</source>
        <translation>Der Server hat nicht geantwortet; der Befehl wurde vielleicht ausgeführt:</translation>
    </message>
    <message>
        <source>Operator&apos;s guide</source>
        <translation>Bedienungsanleitung</translation>
    </message>
    <message>
        <source>The operator&apos;s guide is not installed.</source>
        <translation>Die Bedienungsanleitung ist nicht installiert.</translation>
    </message>
    <message>
        <source>No program could open the operator&apos;s guide:</source>
        <translation>Kein Programm konnte die Bedienungsanleitung öffnen:</translation>
    </message>
    <message>
        <source>The width must be from %1 to %2 pixels.</source>
        <translation>Die Breite muss zwischen %1 und %2 Pixeln liegen.</translation>
    </message>
    <message>
        <source>The height must be from %1 to %2 pixels.</source>
        <translation>Die Höhe muss zwischen %1 und %2 Pixeln liegen.</translation>
    </message>
    <message>
        <source>The quality must be from %1 to %2.</source>
        <translation>Die Qualität muss zwischen %1 und %2 liegen.</translation>
    </message>
    <message>
        <source>A window set named %1 already exists. Replace it with this window?</source>
        <translation>Es gibt bereits eine Fensteranordnung namens %1. Durch dieses Fenster ersetzen?</translation>
    </message>
    <message>
        <source>This window is not saved as a window set, so there is nothing to delete. Close the window?</source>
        <translation>Dieses Fenster ist nicht als Fensteranordnung gespeichert, es gibt also nichts zu löschen. Fenster schließen?</translation>
    </message>
    <message>
        <source>Send to window</source>
        <translation>An Fenster senden</translation>
    </message>
    <message>
        <source>No video window is open</source>
        <translation>Kein Videofenster geöffnet</translation>
    </message>
    <message>
        <source>Cell %1 (empty)</source>
        <translation>Zelle %1 (leer)</translation>
    </message>
    <message>
        <source>Cell %1: %2</source>
        <translation>Zelle %1: %2</translation>
    </message>
    <message>
        <source>It is held by</source>
        <translation>Belegt von</translation>
    </message>
    <message>
        <source>process %1 of %2 on host %3</source>
        <translation>Prozess %1 von %2 auf Rechner %3</translation>
    </message>
    <message>
        <source>Try again in %1 s.</source>
        <translation>Neuer Versuch in %1 s.</translation>
    </message>
    <message>
        <source>A viewer file holds the user name and password of every server in it, and anyone who gets the file can read them.</source>
        <translation>Eine Ansichtsdatei enthält Benutzername und Passwort jedes Servers darin, und jeder, der die Datei erhält, kann sie lesen.</translation>
    </message>
    <message>
        <source>Keep Passwords</source>
        <translation>Passwörter behalten</translation>
    </message>
    <message>
        <source>Leave Passwords Out</source>
        <translation>Passwörter weglassen</translation>
    </message>
    <message>
        <source>Leave the passwords out? Whoever opens the file is then asked for each server&apos;s password, unless it is in their own server list.</source>
        <translation>Passwörter weglassen? Wer die Datei öffnet, wird dann nach dem Passwort jedes Servers gefragt, sofern es nicht in der eigenen Serverliste steht.</translation>
    </message>
    <message>
        <source>Open it only if you trust whoever gave it to you. Open it?</source>
        <translation>Öffnen Sie sie nur, wenn Sie dem Absender vertrauen. Öffnen?</translation>
    </message>
    <message>
        <source>This viewer file was not saved by this program on this computer. Opening it sends the user names and passwords it holds to these servers:</source>
        <translation>Diese Ansichtsdatei wurde nicht von diesem Programm auf diesem Computer gespeichert. Beim Öffnen gehen die darin enthaltenen Benutzernamen und Passwörter an diese Server:</translation>
    </message>
    <message>
        <source>This viewer file was saved without passwords. Password of %1 at %2:</source>
        <translation>Diese Ansichtsdatei wurde ohne Passwörter gespeichert. Passwort von %1 auf %2:</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>The folder %1 cannot keep files private: its file system ignores permissions, so other users may read the server names and passwords in it.</source>
        <translation>Der Ordner %1 kann Dateien nicht privat halten: sein Dateisystem beachtet keine Berechtigungen, daher können andere Benutzer die Servernamen und Passwörter darin lesen.</translation>
    </message>
    <message>
        <source>The server list was saved without waiting for its lock any longer; the lock is held by</source>
        <translation>Die Serverliste wurde gespeichert, ohne länger auf ihre Sperre zu warten; die Sperre hält</translation>
    </message>
    <message>
        <source>1 alarm</source>
        <translation>1 Alarm</translation>
    </message>
    <message>
        <source>%1 alarms</source>
        <translation>%1 Alarme</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Events</source>
        <comment>toolbar</comment>
        <translation>Ereignisse</translation>
    </message>
    <message>
        <source>Alarms not acknowledged yet (events panel)</source>
        <translation>Noch nicht quittierte Alarme (Ereignisliste)</translation>
    </message>
    <message>
        <source>Journal offline</source>
        <translation>Protokoll offline</translation>
    </message>
    <message>
        <source>The shared event journal cannot be reached; events are kept here and sent when it is back:</source>
        <translation>Das gemeinsame Ereignisprotokoll ist nicht erreichbar; Ereignisse werden hier aufbewahrt und gesendet, sobald es wieder da ist:</translation>
    </message>
    <message>
        <source>The event journal asked for cannot be used; this workstation keeps its own:</source>
        <translation>Das gewählte Ereignisprotokoll kann nicht verwendet werden; dieser Arbeitsplatz führt sein eigenes:</translation>
    </message>
    <message>
        <source>The shared event journal cannot be used; events are kept in this workstation's journal:</source>
        <translation>Das gemeinsame Ereignisprotokoll kann nicht verwendet werden; Ereignisse kommen in das Protokoll dieses Arbeitsplatzes:</translation>
    </message>
    <message>
        <source>acknowledged by %1 at %2</source>
        <translation>quittiert von %1 am %2</translation>
    </message>
    <message>
        <source>Keeps the event journal in &lt;url&gt;: sqlite (this workstation's own, the default) or postgresql://user@host:port/database, shared by a control room. The password comes from ~/.pgpass, PGPASSWORD or a service file.</source>
        <translation>Führt das Ereignisprotokoll in &lt;url&gt;: sqlite (das eigene dieses Arbeitsplatzes, Vorgabe) oder postgresql://benutzer@host:port/datenbank, von einer Leitstelle gemeinsam genutzt. Das Passwort kommt aus ~/.pgpass, PGPASSWORD oder einer Dienstdatei.</translation>
    </message>
    <message>
        <source>The event journal cannot be used; events are kept in memory until the program ends:</source>
        <translation>Das Ereignisprotokoll kann nicht verwendet werden; Ereignisse bleiben bis zum Programmende im Speicher:</translation>
    </message>
    <message>
        <source>%1 servers stopped answering</source>
        <translation>%1 Server antworten nicht mehr</translation>
    </message>
    <message>
        <source>%1 inputs switched on</source>
        <translation>%1 Eingänge eingeschaltet</translation>
    </message>
    <message>
        <source>%1 servers on battery</source>
        <translation>%1 Server im Batteriebetrieb</translation>
    </message>
    <message>
        <source>%1 cameras lost their picture</source>
        <translation>%1 Kameras ohne Bild</translation>
    </message>
    <message>
        <source>%1 alarms: %2</source>
        <translation>%1 Alarme: %2</translation>
    </message>
    <message>
        <source>%1 events: %2</source>
        <translation>%1 Ereignisse: %2</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Export events</source>
        <translation>Ereignisse exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>The events could not be written:</source>
        <translation>Die Ereignisse konnten nicht geschrieben werden:</translation>
    </message>
    <message>
        <source>on</source>
        <translation>ein</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>The camera was not reconnected:</source>
        <translation>Die Kamera wurde nicht neu verbunden:</translation>
    </message>
    <message>
        <source>the dynamic-address service answered "%1", which is not one host and port: nothing was sent there</source>
        <translation>der Dienst für dynamische Adressen antwortete "%1", das ist nicht ein Host mit Port: dorthin wurde nichts gesendet</translation>
    </message>
    <message>
        <source>the server's certificate is not trusted: no authority known here vouches for it (compare its fingerprint and accept it in the server editor's test, or with ksbcc-cli trust)</source>
        <translation>dem Zertifikat des Servers wird nicht vertraut: keine hier bekannte Stelle bürgt dafür (vergleichen Sie seinen Fingerabdruck und nehmen Sie es im Test des Servereditors oder mit ksbcc-cli trust an)</translation>
    </message>
    <message>
        <source>the server's certificate changed: it is not the one accepted for this server, nothing was sent</source>
        <translation>das Zertifikat des Servers hat sich geändert: es ist nicht das für diesen Server angenommene, es wurde nichts gesendet</translation>
    </message>
    <message>
        <source>not an address</source>
        <translation>keine Adresse</translation>
    </message>
    <message>
        <source>%1 (looked up: %2)</source>
        <translation>%1 (nachgeschlagen: %2)</translation>
    </message>
    <message>
        <source>Cameras not shown</source>
        <translation>Nicht gezeigte Kameras</translation>
    </message>
    <message>
        <source>the server names no stream address for this camera</source>
        <translation>der Server nennt keine Streamadresse für diese Kamera</translation>
    </message>
    <message>
        <source>the camera's stream address is not an http or https address</source>
        <translation>die Streamadresse der Kamera ist keine http- oder https-Adresse</translation>
    </message>
    <message>
        <source>the server's own address is not known yet</source>
        <translation>die eigene Adresse des Servers ist noch nicht bekannt</translation>
    </message>
    <message>
        <source>the camera's stream address is plain HTTP, the server is reached over HTTPS: its credentials are not sent there</source>
        <translation>die Streamadresse der Kamera ist reines HTTP, der Server wird über HTTPS erreicht: seine Zugangsdaten werden dorthin nicht gesendet</translation>
    </message>
    <message>
        <source>the camera's stream address names another host (%1) than the server (%2): its credentials are not sent there unless the server editor allows other hosts</source>
        <translation>die Streamadresse der Kamera nennt einen anderen Host (%1) als den Server (%2): seine Zugangsdaten werden dorthin nur gesendet, wenn der Servereditor andere Hosts erlaubt</translation>
    </message>
    <message>
        <source>Example: 192.168.12.1:1001 or https://192.168.12.1:1443</source>
        <translation>Beispiel: 192.168.12.1:1001 oder https://192.168.12.1:1443</translation>
    </message>
    <message>
        <source>Camera pictures may come from other hosts (they get this user name and password)</source>
        <translation>Kamerabilder dürfen von anderen Hosts kommen (sie erhalten diesen Benutzernamen und dieses Passwort)</translation>
    </message>
    <message>
        <source>Server certificate</source>
        <translation>Serverzertifikat</translation>
    </message>
    <message>
        <source>No certificate authority known to this computer vouches for the certificate of %1. Servers often come with a certificate of their own: accept it only if its fingerprint is the one the server's administrator gives you.</source>
        <translation>Keine diesem Computer bekannte Zertifizierungsstelle bürgt für das Zertifikat von %1. Server bringen oft ein eigenes Zertifikat mit: nehmen Sie es nur an, wenn sein Fingerabdruck der ist, den Ihnen der Administrator des Servers nennt.</translation>
    </message>
    <message>
        <source>SHA-256 fingerprint:
%1

Issued to: %2
Issued by: %3
Valid until: %4

Trust this certificate for this server?</source>
        <translation>SHA-256-Fingerabdruck:
%1

Ausgestellt für: %2
Ausgestellt von: %3
Gültig bis: %4

Diesem Zertifikat für diesen Server vertrauen?</translation>
    </message>
    <message>
        <source>The certificate could not be kept: %1 cannot be written.</source>
        <translation>Das Zertifikat konnte nicht gespeichert werden: %1 kann nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Stream address refused</source>
        <translation>Streamadresse abgelehnt</translation>
    </message>
    <message>
        <source>Acknowledge</source>
        <translation>Quittieren</translation>
    </message>
    <message>
        <source>Acknowledge all</source>
        <translation>Alle quittieren</translation>
    </message>
    <message>
        <source>Administrator permission</source>
        <translation>Administratorrecht</translation>
    </message>
    <message>
        <source>Alarms</source>
        <translation>Alarme</translation>
    </message>
    <message>
        <source>Alert engine</source>
        <translation>Alarmsystem</translation>
    </message>
    <message>
        <source>All events</source>
        <translation>Alle Ereignisse</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Befehle</translation>
    </message>
    <message>
        <source>Event</source>
        <translation>Ereignis</translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportieren...</translation>
    </message>
    <message>
        <source>Go to</source>
        <translation>Gehe zu</translation>
    </message>
    <message>
        <source>Names</source>
        <translation>Namen</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Stromversorgung</translation>
    </message>
    <message>
        <source>Server answered again</source>
        <translation>Server antwortet wieder</translation>
    </message>
    <message>
        <source>Server stopped answering</source>
        <translation>Server antwortet nicht mehr</translation>
    </message>
    <message>
        <source>Servers answering</source>
        <translation>Antwortende Server</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Unacknowledged alarms</source>
        <translation>Nicht quittierte Alarme</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Versions</source>
        <translation>Versionen</translation>
    </message>
    <message>
        <source>Event severities</source>
        <translation>Ereignisstufen</translation>
    </message>
    <message>
        <source>Alarm</source>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignorieren</translation>
    </message>
    <message>
        <source>Severities...</source>
        <translation>Stufen...</translation>
    </message>
    <message>
        <source>The severities could not be saved in the settings.</source>
        <translation>Die Stufen konnten nicht in den Einstellungen gespeichert werden.</translation>
    </message>
    <message>
        <source>Which events are alarms, which are information and which are ignored</source>
        <translation>Welche Ereignisse Alarme sind, welche Informationen und welche ignoriert werden</translation>
    </message>
    <message>
        <source>Alarms raise a notification and wait for acknowledgement; ignored events are not kept.</source>
        <translation>Alarme melden sich und warten auf Bestätigung; ignorierte Ereignisse werden nicht aufbewahrt.</translation>
    </message>
    <message>
        <source>Input switched on</source>
        <translation>Eingang eingeschaltet</translation>
    </message>
    <message>
        <source>Input switched off</source>
        <translation>Eingang ausgeschaltet</translation>
    </message>
    <message>
        <source>Input added</source>
        <translation>Eingang hinzugefügt</translation>
    </message>
    <message>
        <source>Input removed</source>
        <translation>Eingang entfernt</translation>
    </message>
    <message>
        <source>Output switched on</source>
        <translation>Ausgang eingeschaltet</translation>
    </message>
    <message>
        <source>Output switched off</source>
        <translation>Ausgang ausgeschaltet</translation>
    </message>
    <message>
        <source>Output added</source>
        <translation>Ausgang hinzugefügt</translation>
    </message>
    <message>
        <source>Output removed</source>
        <translation>Ausgang entfernt</translation>
    </message>
    <message>
        <source>Alert engine armed</source>
        <translation>Alarmsystem scharf geschaltet</translation>
    </message>
    <message>
        <source>Alert engine disarmed</source>
        <translation>Alarmsystem unscharf geschaltet</translation>
    </message>
    <message>
        <source>Power on battery</source>
        <translation>Batteriebetrieb</translation>
    </message>
    <message>
        <source>Power back on mains</source>
        <translation>Wieder am Stromnetz</translation>
    </message>
    <message>
        <source>Camera added</source>
        <translation>Kamera hinzugefügt</translation>
    </message>
    <message>
        <source>Camera removed</source>
        <translation>Kamera entfernt</translation>
    </message>
    <message>
        <source>Alert added</source>
        <translation>Alarm hinzugefügt</translation>
    </message>
    <message>
        <source>Alert removed</source>
        <translation>Alarm entfernt</translation>
    </message>
    <message>
        <source>Server name changed</source>
        <translation>Servername geändert</translation>
    </message>
    <message>
        <source>Version changed</source>
        <translation>Version geändert</translation>
    </message>
    <message>
        <source>Administrator permission changed</source>
        <translation>Administratorrecht geändert</translation>
    </message>
    <message>
        <source>Camera lost its picture</source>
        <translation>Kamera hat kein Bild mehr</translation>
    </message>
    <message>
        <source>Camera picture back</source>
        <translation>Kamerabild wieder da</translation>
    </message>
    <message>
        <source>Remote command sent</source>
        <translation>Fernbefehl gesendet</translation>
    </message>
    <message>
        <source>armed</source>
        <translation>scharf</translation>
    </message>
    <message>
        <source>disarmed</source>
        <translation>unscharf</translation>
    </message>
    <message>
        <source>mains</source>
        <translation>Netz</translation>
    </message>
    <message>
        <source>battery</source>
        <translation>Batterie</translation>
    </message>
    <message>
        <source>online</source>
        <translation>erreichbar</translation>
    </message>
    <message>
        <source>offline</source>
        <translation>nicht erreichbar</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>absent</source>
        <translation>nicht vorhanden</translation>
    </message>
    <message>
        <source>present</source>
        <translation>vorhanden</translation>
    </message>
    <message>
        <source>picture</source>
        <translation>Bild</translation>
    </message>
    <message>
        <source>no signal</source>
        <translation>kein Signal</translation>
    </message>
    <message>
        <source>delivered</source>
        <translation>zugestellt</translation>
    </message>
    <message>
        <source>not delivered</source>
        <translation>nicht zugestellt</translation>
    </message>
</context>
</TS>
