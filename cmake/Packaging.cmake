# The Debian package, built by CPack (scripts/package). Its dependencies come from the shared
# libraries the programs link (dpkg-shlibdeps) plus the Qt Quick modules App loads at run
# time, which no library links.
set(TAVRINE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tavrine)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/copyright DESTINATION ${TAVRINE_DOC_DIR})
# Debian's changelog of a package without a Debian revision, compressed without a time stamp.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/linux/changelog ${CMAKE_BINARY_DIR}/dist/changelog
  COMMAND ${GZIP_EXECUTABLE} -9 -n -f ${CMAKE_BINARY_DIR}/dist/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/linux/changelog
  VERBATIM)
add_custom_target(tavrine_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/dist/changelog.gz DESTINATION ${TAVRINE_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrine)
set(CPACK_PACKAGE_VENDOR "Tavrine")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tavrine developers <tavrine@tavrine.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prompter for live musicians")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tavrine shows one song at a time on stage, lyrics with chords in large type,
and scrolls it by itself at the pace written into the song file. It moves
through setlists, books and the whole library hands-free: from MIDI foot
controllers, the computer keyboard or a page-turner pedal, from the live host
Cantabile, and from a second Tavrine acting as master over the local network.
.
Songs stay plain text files in a folder of your own. The package also holds
tavrine-tool, which checks, renders and syncs songs from the command line.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/src)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-dialogs, qml6-module-qt-labs-platform, fonts-roboto-unhinted")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "avahi-daemon")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
