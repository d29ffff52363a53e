# ISA-L (deflate and inflate): through its pkg-config file where one exists (Debian's
# libisal-dev, the Windows library build), else by its header and library. Defines the target
# Isal::Isal when found.
pkg_check_modules(ISAL QUIET IMPORTED_TARGET GLOBAL libisal)
if(ISAL_FOUND)
    add_library(Isal::Isal ALIAS PkgConfig::ISAL)
else()
    find_path(ISAL_INCLUDE_DIR isa-l/igzip_lib.h)
    find_library(ISAL_LIBRARY isal)
    if(ISAL_INCLUDE_DIR AND ISAL_LIBRARY)
        add_library(Isal::Isal UNKNOWN IMPORTED GLOBAL)
        set_target_properties(Isal::Isal PROPERTIES IMPORTED_LOCATION ${ISAL_LIBRARY}
                                                    INTERFACE_INCLUDE_DIRECTORIES ${ISAL_INCLUDE_DIR})
    endif()
endif()
