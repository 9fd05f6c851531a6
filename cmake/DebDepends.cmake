# Run by CPack once the package's files are staged, before the Debian package is made
# (CPACK_PRE_BUILD_SCRIPTS): the package's Depends, computed by dpkg-shlibdeps from the libraries
# that the staged programs and the project's own libraries link.
#
# CPack can compute them itself (CPACK_DEBIAN_PACKAGE_SHLIBDEPS), but then it also writes a postinst
# and a postrm that call ldconfig for any shared library under usr/lib, the project's own in
# usr/lib/tolvane among them. Those are found through the programs' run paths and never through the
# dynamic linker's cache, and Debian's triggers run ldconfig where a package needs it: the package
# has no maintainer scripts.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(private "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_TOLVANE_PRIVATE_LIBDIR}")
file(GLOB programs "${root}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
file(GLOB libraries "${private}/*.so.*")
if(NOT programs OR NOT libraries)
  message(FATAL_ERROR "DebDepends: no programs or libraries staged in ${root}")
endif()

# dpkg-shlibdeps reads the package's name from debian/control, and takes the folder holding DEBIAN
# for the package's root when it resolves $ORIGIN; both are made for it and removed after it.
file(MAKE_DIRECTORY "${root}/debian" "${root}/DEBIAN")
file(WRITE "${root}/debian/control" "")
# --ignore-missing-info: the project's libraries belong to no installed package (they are found in
# the private folder given with -l and need no dependency).
execute_process(COMMAND dpkg-shlibdeps "-l${private}" --ignore-missing-info -O ${programs} ${libraries}
                WORKING_DIRECTORY "${root}"
                OUTPUT_VARIABLE found
                ERROR_VARIABLE problems
                RESULT_VARIABLE failed
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${root}/debian" "${root}/DEBIAN")
if(failed OR NOT found MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "DebDepends: dpkg-shlibdeps failed: ${problems}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
# What the programs load by name rather than link (libcanberra's Pulse driver).
if(CPACK_TOLVANE_LOADED_DEPENDS)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${CPACK_TOLVANE_LOADED_DEPENDS}")
endif()
message(STATUS "DebDepends: Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
