# The widgets call no service: no file under app/screens or app/widgets names the API client
# (RadaApi), the order watcher (Watcher), the print queue (PrintQueue), the start-with-the-computer
# entry (Autostart), the update check (Updater), the link opener (platform::urlOpener) or this
# computer's settings object itself (LocalSettings::i). A screen reaches them through its board
# (app/boards), which the tests check without a widget.
#
#   cmake -DSOURCES=<folder> [-DSOURCES=...] -P widgets_call_no_service.cmake
#
# SOURCES: the folders to read (a list). Every use found is printed as "file:line: name"; the
# script fails when there is one. Comments are not read.

set(FORBIDDEN
  "RadaApi"
  "(^|[^A-Za-z0-9_])Watcher(::|\\.h)"
  "PrintQueue"
  "Autostart"
  "Updater"
  "urlOpener"
  "LocalSettings::i[ (]")

if(NOT SOURCES)
  message(FATAL_ERROR "SOURCES not given")
endif()

set(found 0)
foreach(folder IN LISTS SOURCES)
  if(NOT IS_DIRECTORY "${folder}")
    message(FATAL_ERROR "no folder ${folder}")
  endif()
  file(GLOB_RECURSE files "${folder}/*.h" "${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(READ "${file}" text)
    # One list element per line: the list separator is kept out of the lines first.
    string(REPLACE ";" ":" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      string(REGEX REPLACE "//.*$" "" code "${line}")
      foreach(pattern IN LISTS FORBIDDEN)
        if(code MATCHES "${pattern}")
          string(REGEX MATCH "${pattern}" what "${code}")
          string(REGEX REPLACE "^[^A-Za-z]" "" what "${what}")
          message("${file}:${number}: ${what}")
          math(EXPR found "${found} + 1")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(found GREATER 0)
  message(FATAL_ERROR "${found} call(s) of a service from a widget: call it from the screen's board instead")
endif()
message("no widget calls a service")
