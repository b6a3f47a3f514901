# Installation and the Debian package.
#
# Both helpers install to libexec/dictation-helper/ (/usr/libexec/... from the
# package): neither is a command for a person to type, since each speaks the
# protocol on pipes to the parent that starts it, and libexec is where a
# program kept for other programs goes. A parent's developer then finds them
# side by side at one fixed path, named after the project.
include(GNUInstallDirs)

set(DICTATION_HELPER_INSTALL_DIR "${CMAKE_INSTALL_LIBEXECDIR}/dictation-helper")

install(TARGETS dictation-helper RUNTIME DESTINATION "${DICTATION_HELPER_INSTALL_DIR}"
  COMPONENT desktop)
install(FILES "${PROJECT_SOURCE_DIR}/docs/protocol.md" DESTINATION "${CMAKE_INSTALL_DOCDIR}"
  COMPONENT desktop)

# The test desktop's helper is for black-box tests, a parent's CI among them,
# so it comes with the contract of its control channel.
install(TARGETS dictation-helper-testdesktop RUNTIME
  DESTINATION "${DICTATION_HELPER_INSTALL_DIR}" COMPONENT testdesktop)
install(FILES "${PROJECT_SOURCE_DIR}/docs/test-desktop.md" DESTINATION "${CMAKE_INSTALL_DOCDIR}"
  COMPONENT testdesktop)

# The Debian package holds the desktop helper alone. A sanitizer build makes
# none: it would ship the sanitizers' runtime in place of jemalloc.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT SANITIZE)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL desktop)
  set(CPACK_PACKAGE_NAME dictation-helper)
  set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
  set(CPACK_PACKAGE_CONTACT "dictation-helper developers")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "keyboard, accessibility and spelling helper of a dictation application")
  set(CPACK_STRIP_FILES ON)

  set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME dictation-helper)
  set(CPACK_DEBIAN_DESKTOP_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION utils)
  # CPack puts the summary above this as the description's first line.
  set(CPACK_DEBIAN_DESKTOP_DESCRIPTION
    "A background process that a desktop dictation application starts as its
child and drives over standard input and output. On an X11 desktop it reports
keys and mouse buttons, swallows the application's hotkeys, types paste and
Return, reads the focused text field over AT-SPI and checks words with
nuspell. Installs /usr/libexec/dictation-helper/dictation-helper; the
protocol is in /usr/share/doc/dictation-helper/protocol.md.")
  # The shared libraries come from dpkg-shlibdeps. What it cannot see: the
  # Hunspell dictionaries nuspell reads (en_US is the language a request
  # without one gets), and the accessibility bus, which the session bus
  # starts through at-spi2-core's bus launcher.
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "hunspell-en-us | hunspell-dictionary, at-spi2-core")
  include(CPack)
endif()
