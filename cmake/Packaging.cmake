# Installation and the Debian package. `cmake --install` lays out the staged installation folder
# as it is under lib/tabulon/ (its files find each other through $ORIGIN) and puts launcher
# links in bin/: `tabulon` (the window) and `tabulon-convert`. CPack makes a .deb of the same
# layout whose dependencies dpkg-shlibdeps computes from the installed programs.
if(WIN32)
    return()
endif()

set(TABULON_INSTALL_FOLDER lib/tabulon)
install(DIRECTORY ${TABULON_STAGE_DIR}/ DESTINATION ${TABULON_INSTALL_FOLDER} USE_SOURCE_PERMISSIONS)

set(launchers ${CMAKE_BINARY_DIR}/launchers)
file(MAKE_DIRECTORY ${launchers})
file(CREATE_LINK ../${TABULON_INSTALL_FOLDER}/Tabulon ${launchers}/tabulon SYMBOLIC)
file(CREATE_LINK ../${TABULON_INSTALL_FOLDER}/tabulon-convert ${launchers}/tabulon-convert SYMBOLIC)
install(DIRECTORY ${launchers}/ DESTINATION bin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tabulon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Morvane: converts every spreadsheet of a folder tree (XLSX to CSV, CSV to XLSX, XLS to XLSX)")
set(CPACK_PACKAGE_CONTACT "Tabulon developers <tabulon@example.invalid>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's own modules sit beside it; dpkg-shlibdeps finds them there, not in a package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${TABULON_STAGE_DIR})
# XLS to XLSX drives LibreOffice Calc, which no library link names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libreoffice-calc-nogui | libreoffice-calc")
include(CPack)
