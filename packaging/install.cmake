# Installation (cmake --install, make install PREFIX=...) and the Debian
# package (make deb, CPack): the programs, their man pages, the desktop entry
# and icon of orvn, the docs and the demo game as an example for authors.
include(GNUInstallDirs)

set(ORVN_PROGRAMS orvn orvn-install orvn-arc orvn-post orvn-scramble)
if(TARGET orvn-check)
  list(APPEND ORVN_PROGRAMS orvn-check)
endif()
install(TARGETS ${ORVN_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(program IN LISTS ORVN_PROGRAMS)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/packaging/orvn.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/orvn.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

file(GLOB ORVN_DOCS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${ORVN_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The demo, as built: a complete small game to read and to play.
# What a play of the built demo left beside it (saves, the player's files) stays out.
install(DIRECTORY ${CMAKE_BINARY_DIR}/demo/ DESTINATION ${CMAKE_INSTALL_DATADIR}/orvn/demo
        PATTERN "save*.dat" EXCLUDE PATTERN "gloval.sav" EXCLUDE PATTERN "kidoku.dat" EXCLUDE
        PATTERN "envdata" EXCLUDE PATTERN "Orvn*log.dat" EXCLUDE PATTERN "orvn-settings.ini" EXCLUDE
        PATTERN ".*" EXCLUDE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvn)
set(CPACK_PACKAGE_VERSION 0.1.0)
set(CPACK_PACKAGE_CONTACT "orvn developers <orvn@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "visual-novel engine for Shift-JIS script games")
set(CPACK_PACKAGE_DESCRIPTION
    "orvn plays visual-novel games written as plain-text Shift-JIS scripts with their pictures,\n sounds and videos, and offers authors a checker, an archive packer and a script scrambler.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The shared libraries' packages come from dpkg-shlibdeps; fonts and the
# soundfont are found at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, timgm6mb-soundfont")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
