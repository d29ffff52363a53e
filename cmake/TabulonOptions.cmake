# Warnings are errors in CI and in the test script; a user's build does not fail on a warning
# that a newer or older compiler adds.
option(TABULON_WERROR "Treat compiler warnings as errors on the project's own targets" OFF)

# Compile options shared by every target of our own: C++20, the warnings we keep clean (errors
# with TABULON_WERROR), and no silent byte/text conversions in Qt code (every conversion names
# its encoding).
function(tabulon_target_options target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF POSITION_INDEPENDENT_CODE ON)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /utf-8 $<$<BOOL:${TABULON_WERROR}>:/WX>)
    else()
        # Not for the resource compiler (Windows), which reads no compiler options.
        target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:
                               -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion
                               $<$<BOOL:${TABULON_WERROR}>:-Werror>>)
        # GCC 12 at -O3 reports a string built as "text" + std::string as an overlapping
        # memcpy inside libstdc++: a known false positive of that compiler (GCC bug 105651).
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
            target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-Wno-restrict>)
        endif()
    endif()
endfunction()

if(WIN32)
    include(WindowsResources)
endif()

# Places a target's output in the staged installation folder. The staged files find each other
# through their own folder only ($ORIGIN), never through the build tree, so a copied folder runs
# on its own and a module missing from it stops the program. On Windows each gets its
# resources, described by DESCRIPTION (default: the program's name).
function(tabulon_stage target)
    cmake_parse_arguments(PARSE_ARGV 1 stage "" "DESCRIPTION" "")
    if(NOT stage_DESCRIPTION)
        set(stage_DESCRIPTION "${TABULON_DISPLAY_NAME} ${PROJECT_VERSION}")
    endif()
    if(WIN32)
        tabulon_windows_resources(${target} "${stage_DESCRIPTION}")
    endif()
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${TABULON_STAGE_DIR}
        LIBRARY_OUTPUT_DIRECTORY ${TABULON_STAGE_DIR}
        BUILD_WITH_INSTALL_RPATH ON
        INSTALL_RPATH "$ORIGIN")
endfunction()
