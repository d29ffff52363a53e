# The program's name as its users see it, its publisher, its version, and the names of the
# installation's files that the code and the installers share. The version of project() is the
# only one written down: tabulon_version.h carries it to the code (window title, --version)
# and the Windows resources, CPack and the Windows installer script take it from here.
set(TABULON_DISPLAY_NAME "Morvane")
set(TABULON_PUBLISHER "Tabulon developers")
# Put by `cmake --install` and the Windows installer beside the program: an installed copy keeps
# every choice in the user's own settings folder.
set(TABULON_INSTALLED_MARKER "Tabulon.installed")
# In the user's settings folder: the choices that GBK cannot hold, in UTF-8.
set(TABULON_COMPANION_NAME "Tabulon-utf8.tvq")

configure_file(${CMAKE_CURRENT_LIST_DIR}/tabulon_version.h.in
               ${CMAKE_BINARY_DIR}/generated/tabulon_version.h @ONLY)
add_library(tabulon_version INTERFACE)
target_include_directories(tabulon_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
