# Installation and the packages. On Windows: the installer script, which
# scripts/windows/build.sh hands to makensis with the staged folder. Elsewhere: `cmake --install`
# lays out the staged installation folder as it is under lib/tabulon/ (its files find each
# other through $ORIGIN) and puts launcher links in bin/: `tabulon` (the window) and
# `tabulon-convert`. CPack makes a .deb of the same layout whose dependencies dpkg-shlibdeps
# computes from the installed programs.
if(WIN32)
    set(TABULON_INSTALLER_NAME Tabulon-${PROJECT_VERSION}-win64-setup.exe)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/windows/installer.nsi.in
                   ${CMAKE_BINARY_DIR}/installer/installer.nsi @ONLY)
    file(WRITE ${CMAKE_BINARY_DIR}/installer/name ${TABULON_INSTALLER_NAME})
    return()
endif()

set(TABULON_INSTALL_FOLDER lib/tabulon)
install(DIRECTORY ${TABULON_STAGE_DIR}/ DESTINATION ${TABULON_INSTALL_FOLDER} USE_SOURCE_PERMISSIONS)
# `cmake --install --strip` and CPack (CPACK_STRIP_FILES) strip the folder's programs and
# modules, which install(DIRECTORY) alone would leave with their debugging information.
install(CODE "set(tabulon_strip \"${CMAKE_STRIP}\")
    set(tabulon_folder \"${TABULON_INSTALL_FOLDER}\")")
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        file(GLOB files "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${tabulon_folder}/*")
        foreach(file IN LISTS files)
            if(NOT IS_DIRECTORY "${file}" AND NOT IS_SYMLINK "${file}")
                file(READ "${file}" magic LIMIT 4 HEX)
                if(magic STREQUAL "7f454c46")
                    execute_process(COMMAND "${tabulon_strip}" --strip-unneeded "${file}"
                                    COMMAND_ERROR_IS_FATAL ANY)
                endif()
            endif()
        endforeach()
    endif()
]])
# Marks the installed copy, which keeps every user's choices in the user's own settings folder.
file(WRITE ${CMAKE_BINARY_DIR}/${TABULON_INSTALLED_MARKER} "")
install(FILES ${CMAKE_BINARY_DIR}/${TABULON_INSTALLED_MARKER} DESTINATION ${TABULON_INSTALL_FOLDER})

set(launchers ${CMAKE_BINARY_DIR}/launchers)
file(MAKE_DIRECTORY ${launchers})
file(CREATE_LINK ../${TABULON_INSTALL_FOLDER}/Tabulon ${launchers}/tabulon SYMBOLIC)
file(CREATE_LINK ../${TABULON_INSTALL_FOLDER}/tabulon-convert ${launchers}/tabulon-convert SYMBOLIC)
install(DIRECTORY ${launchers}/ DESTINATION bin)

# The menu entry and its icon in the sizes of the hicolor theme, and as SVG.
set(TABULON_INSTALLATION_SOURCES ${CMAKE_SOURCE_DIR}/app/installation)
configure_file(${TABULON_INSTALLATION_SOURCES}/tabulon.desktop.in
               ${CMAKE_BINARY_DIR}/tabulon.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tabulon.desktop DESTINATION share/applications)
foreach(size 16 22 24 32 48 64 128 256)
    install(FILES ${TABULON_INSTALLATION_SOURCES}/icons/tabulon-${size}.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME tabulon.png)
endforeach()
install(FILES ${TABULON_INSTALLATION_SOURCES}/icons/tabulon.svg
        DESTINATION share/icons/hicolor/scalable/apps)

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
# What no library link names: LibreOffice Calc for XLS to XLSX, Qt's platform plugins (the X11
# one) for the window; a font with Chinese letters for the window's texts.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libreoffice-calc-nogui | libreoffice-calc, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
# Without debugging information: the .deb ships the stripped programs only.
set(CPACK_STRIP_FILES ON)
# CPack adds postinst and postrm scripts that run ldconfig for any library under /usr/lib,
# although lib/tabulon is no folder of the loader's: removed from the built package, so that
# `dpkg -r` leaves nothing behind (no "rc" state).
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebWithoutLdconfig.cmake)
include(CPack)
