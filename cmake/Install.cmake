# Installing the program like any desktop program, and its Debian package.
#
#   cmake --install build --prefix /opt/tolvane     the program, its libraries, the desktop entry and
#                                                    the icons under the prefix
#   cmake --build build --target package              build/tolvane_<version>_<arch>.deb (or: cpack)
#
# Layout under the prefix: bin/tolvane and its sound helper bin/tolvane-sound (the program starts the
# helper from its own folder), the program's own libraries in lib/tolvane/ (found through the run
# path, so nothing else needs to know where they are), share/applications/tolvane.desktop and
# share/icons/hicolor/<n>x<n>/apps/tolvane.png, the typeface in share/tolvane/fonts and the sounds the
# helper plays in share/tolvane/sounds.
include(GNUInstallDirs)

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
# The sounds, as files the helper plays (found from its bin folder: ../share/tolvane/sounds).
install(FILES ${PROJECT_SOURCE_DIR}/assets/sounds/new_order.wav DESTINATION ${CMAKE_INSTALL_DATADIR}/tolvane/sounds)

# The Debian package: its dependencies are computed from the shared libraries the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Pindumart")
set(CPACK_PACKAGE_CONTACT "Pindumart counter app team <counter-app@pindumart.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Delivery orders at the mart's counter (핀두마트 사장님)")
set(CPACK_PACKAGE_DESCRIPTION "Keeps the mart signed in to the delivery service, rings and speaks for every new \
order, and lets the owner accept, send out and finish orders, manage the products and read the sales.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/bin")
# The sound helper's libraries (libcanberra, libspeechd) are linked and so computed; libcanberra
# reaches PulseAudio or PipeWire's Pulse service through a driver it loads, named here. Speech needs
# a speech-dispatcher with espeak-ng's voices.
if(NOT TOLVANE_SOUND_QT)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcanberra-pulse")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "speech-dispatcher, speech-dispatcher-espeak-ng, fonts-noto-cjk")
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-speech-speechd-plugin, speech-dispatcher, fonts-noto-cjk")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
