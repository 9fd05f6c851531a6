# The package's documentation as Debian wants it, made when the build is configured (again whenever
# one of its sources changes) and installed by cmake/Install.cmake:
#
#   packaging/copyright     the copyright file in Debian's machine-readable form: the stanzas of
#                           packaging/copyright.in with the licence texts of LICENSE and of the
#                           typeface (assets/fonts/LICENSE.txt) filled in, as the form writes them
#   *.gz                    the changelog (CHANGELOG) and the manual pages (packaging/man),
#                           compressed with gzip -9n: no file name or time in the header, so the
#                           same text always gives the same file
set(TOLVANE_PACKAGE_DOCS "${CMAKE_BINARY_DIR}/packaging")

# A licence's text as the body of a "License:" stanza: from the line that starts with `first` to the
# end, each line indented by one space, an empty line written as " .", no blanks at line ends.
function(tolvane_licence_body file first out)
  file(READ "${file}" text)
  string(FIND "${text}" "${first}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${file} has no line starting with \"${first}\"")
  endif()
  string(SUBSTRING "${text}" ${at} -1 text)
  string(REGEX REPLACE "[ \t\r]+\n" "\n" text "${text}")
  string(STRIP "${text}" text)
  string(REPLACE "\n" "\n " text " ${text}")
  # An empty line is now " " alone; the matches cannot overlap, so runs of them take more passes.
  set(before "")
  while(NOT before STREQUAL text)
    set(before "${text}")
    string(REPLACE "\n \n" "\n .\n" text "${text}")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

tolvane_licence_body(${PROJECT_SOURCE_DIR}/LICENSE "Permission is hereby granted" EXPAT_TEXT)
tolvane_licence_body(${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE.txt "SIL OPEN FONT LICENSE" OFL_TEXT)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${TOLVANE_PACKAGE_DOCS}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/assets/fonts/LICENSE.txt)

function(tolvane_gzip source target)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  execute_process(COMMAND gzip -9n -c ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${source}")
  endif()
endfunction()

tolvane_gzip(${PROJECT_SOURCE_DIR}/CHANGELOG ${TOLVANE_PACKAGE_DOCS}/changelog.gz)
foreach(page tolvane.1 tolvane-sound.1)
  tolvane_gzip(${PROJECT_SOURCE_DIR}/packaging/man/${page} ${TOLVANE_PACKAGE_DOCS}/${page}.gz)
endforeach()
