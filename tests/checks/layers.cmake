# Folders under src/ import one way only:
#   support <- protocol <- servers <- fleet <- admin, map, video, session, events
#   <- their ui/ folders (in the same order: support/ui, servers/ui, then the areas' ui/) <- app.
# A file may include from its own layer or a lower one, so nothing outside app/ includes app/:
# app/ is the composition root that builds the areas and hands each one what it needs.
#
# The areas' ui/ folders share one layer but do not include each other, except these pairs,
# where one area's windows work on another's:
#   admin/ui   -> video/ui  the tree's double-click opens grid and viewer windows (VideoDesk)
#   admin/ui   -> map/ui    the tree's map node opens the map window (MasterMap)
#   session/ui -> video/ui  sessions, window sets and viewer files save and reopen video windows
#   session/ui -> map/ui    a session records and reopens map windows (WinMap)
#
# No object is found by its name: findChild/findChildren under src/ take no name, or a literal
# name starting with "qt_" (the names Qt gives the parts of its own widgets, such as
# "qt_msgbox_informativelabel"). Anything else after "(" on the call's line (a name, a variable)
# is refused; what one part needs of another is handed to it by app/.
#
# Run: cmake -DSRC=<src folder> -P layers.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT SRC)
    message(FATAL_ERROR "SRC (the src folder) is not set")
endif()

set(areas "admin|map|video|session|events")
set(allowed_ui_pairs
    "admin/ui>video/ui" "admin/ui>map/ui"
    "session/ui>video/ui" "session/ui>map/ui")

function(core_layer_of folder out)
    if(folder MATCHES "^(${areas})$")
        set(${out} 4 PARENT_SCOPE)
    elseif(folder STREQUAL "fleet")
        set(${out} 3 PARENT_SCOPE)
    elseif(folder STREQUAL "servers")
        set(${out} 2 PARENT_SCOPE)
    elseif(folder STREQUAL "protocol")
        set(${out} 1 PARENT_SCOPE)
    elseif(folder STREQUAL "support")
        set(${out} 0 PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()

# Core folders 0..4, their ui/ folders 5..9 above every core folder, app/ on top.
function(layer_of folder out)
    if(folder STREQUAL "app")
        set(${out} 10 PARENT_SCOPE)
    elseif(folder MATCHES "^([a-z]+)/ui$")
        core_layer_of("${CMAKE_MATCH_1}" core)
        if(core STREQUAL "")
            set(${out} "" PARENT_SCOPE)
        else()
            math(EXPR ui "${core} + 5")
            set(${out} ${ui} PARENT_SCOPE)
        endif()
    else()
        core_layer_of("${folder}" core)
        set(${out} "${core}" PARENT_SCOPE)
    endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SRC} ${SRC}/*.cpp ${SRC}/*.h)
set(faults "")
foreach(source ${sources})
    get_filename_component(folder ${source} DIRECTORY)
    layer_of("${folder}" own)
    if(own STREQUAL "")
        string(APPEND faults "\n  ${source}: folder ${folder} has no layer")
        continue()
    endif()
    file(STRINGS ${SRC}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
        if(NOT line MATCHES "\"([a-z]+(/ui)?)/[^/\"]+\"")
            continue()
        endif()
        set(target ${CMAKE_MATCH_1})
        layer_of("${target}" theirs)
        if(theirs STREQUAL "")
            string(APPEND faults "\n  ${source}: ${target} has no layer")
        elseif(theirs GREATER own)
            string(APPEND faults "\n  ${source} (${folder}) includes from ${target}, a higher layer")
        elseif(folder MATCHES "/ui$" AND target MATCHES "/ui$" AND NOT target STREQUAL folder
               AND theirs EQUAL own AND NOT "${folder}>${target}" IN_LIST allowed_ui_pairs)
            string(APPEND faults "\n  ${source} (${folder}) includes from ${target}, another area's ui/")
        endif()
    endforeach()

    file(STRINGS ${SRC}/${source} lookups REGEX "findChild(ren)?<")
    foreach(line ${lookups})
        string(REGEX REPLACE ".*findChild(ren)?<[^(]*\\([ \t]*" "" argument "${line}")
        if(NOT argument MATCHES "^(\\)|QString\\(\\)|Qt::|(QStringLiteral\\(|QLatin1String\\(|u)?\"qt_)")
            string(STRIP "${line}" line)
            string(APPEND faults "\n  ${source}: finds an object by name: ${line}")
        endif()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "Includes against the layer order, or lookups by name:${faults}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files import in one direction and find no object by name")
