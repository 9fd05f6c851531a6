# Installing the program like any desktop program, and its Debian package.
#
#   cmake --install build --prefix /opt/tolvane     the program, its libraries, the desktop entry and
#                                                    the icons under the prefix
#   cmake --build build --target package              build/tolvane_<version>_<arch>.deb (or: cpack)
#
# Layout under the prefix: bin/tolvane and its sound helper bin/tolvane-sound (the program starts the
# helper from its own folder), the program's own libraries in lib/tolvane/ (found through the run
# path, so nothing else needs to know where they are), share/applications/tolvane.desktop and
# share/icons/hicolor/<n>x<n>/apps/tolvane.png, the typeface in share/tolvane/fonts, the sounds the
# helper plays in share/tolvane/sounds, the AppStream metainfo
# share/metainfo/com.pindumart.tolvane.metainfo.xml, the manual pages share/man/man1/tolvane.1.gz and
# tolvane-sound.1.gz, and share/doc/tolvane/copyright and changelog.gz.
include(GNUInstallDirs)
include(${PROJECT_SOURCE_DIR}/cmake/PackageDocs.cmake)

set(TOLVANE_PRIVATE_LIBDIR "${CMAKE_INSTALL_LIBDIR}/tolvane")
# Installed, the programs' libraries are in lib/tolvane; in the build tree they sit beside them (the
# libraries themselves look beside themselves, CMAKE_INSTALL_RPATH).
set_target_properties(tolvane tolvane-sound PROPERTIES INSTALL_RPATH "$ORIGIN/../${TOLVANE_PRIVATE_LIBDIR}:$ORIGIN")

install(TARGETS tolvane tolvane-sound RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS App AppCore AppPrint AppKeychain LIBRARY DESTINATION ${TOLVANE_PRIVATE_LIBDIR} NAMELINK_SKIP)

# The desktop entry names the program by its full path under the prefix given at install time (the
# package's /usr, or the --prefix of cmake --install), so it starts from the menu wherever it went.
configure_file(${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake.in
               ${CMAKE_BINARY_DIR}/packaging/InstallDesktopEntry.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/packaging/InstallDesktopEntry.cmake)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# The typeface, as files the program maps (found from its bin folder: ../share/tolvane/fonts).
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/fonts/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvane/fonts)
# What software centres read of the program (its id is the reverse-DNS name; the desktop entry it
# launches keeps the name tolvane.desktop, which the window and the autostart entry use too).
install(FILES ${PROJECT_SOURCE_DIR}/packaging/com.pindumart.tolvane.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TOLVANE_PACKAGE_DOCS}/tolvane.1.gz ${TOLVANE_PACKAGE_DOCS}/tolvane-sound.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian's names: a native package's changelog is changelog.gz.
install(FILES ${TOLVANE_PACKAGE_DOCS}/copyright ${TOLVANE_PACKAGE_DOCS}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The sounds, as files the helper plays (found from its bin folder: ../share/tolvane/sounds).
install(FILES ${PROJECT_SOURCE_DIR}/assets/sounds/new_order.wav DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvane/sounds)

# The Debian package: its dependencies are computed from the shared libraries the program links
# (cmake/DebDepends.cmake, run by CPack once the files are staged; CPack's own computation is off,
# since with it CPack adds maintainer scripts that call ldconfig for the libraries in lib/tolvane).
# lintian reads the package without an error or a warning (tests/whole/install_check.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pindumart")
set(CPACK_PACKAGE_CONTACT "Pindumart counter app team <counter-app@pindumart.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Delivery orders at the mart's counter (핀두마트 사장님)")
# The extended description's lines stay within 80 characters (Debian's control files show them as
# written).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Keeps the mart signed in to the delivery service, rings and speaks for every"
  "new order, and lets the owner accept, send out and finish orders, manage the"
  "products and read the sales. The interface is Korean.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebDepends.cmake)
set(CPACK_TOLVANE_PRIVATE_LIBDIR ${TOLVANE_PRIVATE_LIBDIR})
# The sound helper's libraries (libcanberra, libspeechd) are linked and so computed; libcanberra
# reaches PulseAudio or PipeWire's Pulse service through a driver it loads, named here. Speech needs
# a speech-dispatcher with espeak-ng's voices.
if(NOT TOLVANE_SOUND_QT)
  set(CPACK_TOLVANE_LOADED_DEPENDS "libcanberra-pulse")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "speech-dispatcher, speech-dispatcher-espeak-ng, fonts-noto-cjk")
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-speech-speechd-plugin, speech-dispatcher, fonts-noto-cjk")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
