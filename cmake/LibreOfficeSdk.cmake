# The LibreOffice SDK (Debian's libreoffice-dev): the UNO headers and libraries that the helper
# tabulon-office is built with. Sets TABULON_HAVE_LIBREOFFICE_SDK; without it the program is
# built without the helper and the XLS conversion reports LibreOffice as missing.
set(TABULON_OFFICE_DIR /usr/lib/libreoffice CACHE PATH "LibreOffice installation folder")
set(TABULON_OFFICE_PROGRAM_DIR ${TABULON_OFFICE_DIR}/program)

find_program(TABULON_CPPUMAKER cppumaker PATHS ${TABULON_OFFICE_DIR}/sdk/bin NO_DEFAULT_PATH)
find_path(TABULON_UNO_INCLUDE_DIR cppuhelper/implbase1.hxx PATHS ${TABULON_OFFICE_DIR}/sdk/include
          NO_DEFAULT_PATH)
foreach(lib uno_cppuhelpergcc3 uno_cppu uno_sal)
    find_library(TABULON_LIB_${lib} ${lib} PATHS ${TABULON_OFFICE_DIR}/sdk/lib NO_DEFAULT_PATH)
endforeach()
set(TABULON_OFFICE_TYPE_LIBRARIES ${TABULON_OFFICE_PROGRAM_DIR}/types.rdb
                                  ${TABULON_OFFICE_PROGRAM_DIR}/types/offapi.rdb)

if(TABULON_CPPUMAKER AND TABULON_UNO_INCLUDE_DIR AND TABULON_LIB_uno_cppuhelpergcc3
   AND TABULON_LIB_uno_cppu AND TABULON_LIB_uno_sal
   AND EXISTS ${TABULON_OFFICE_PROGRAM_DIR}/types/offapi.rdb)
    set(TABULON_HAVE_LIBREOFFICE_SDK ON)
    message(STATUS "LibreOffice SDK found: building tabulon-office")
else()
    set(TABULON_HAVE_LIBREOFFICE_SDK OFF)
    message(STATUS "LibreOffice SDK not found: the XLS conversion reports LibreOffice as missing")
endif()
