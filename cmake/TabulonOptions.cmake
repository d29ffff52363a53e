# Compile options shared by every target of our own: C++20, warnings as errors, and no silent
# byte/text conversions in Qt code (every conversion names its encoding).
function(tabulon_target_options target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF POSITION_INDEPENDENT_CODE ON)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /WX /utf-8)
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion
                                                 -Wno-sign-conversion -Werror)
    endif()
endfunction()

# Places a target's output in the staged installation folder.
function(tabulon_stage target)
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${TABULON_STAGE_DIR}
        LIBRARY_OUTPUT_DIRECTORY ${TABULON_STAGE_DIR}
        BUILD_RPATH "$ORIGIN"
        INSTALL_RPATH "$ORIGIN")
endfunction()
