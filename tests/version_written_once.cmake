# cmake -DSOURCE_DIR=... -DVERSION=... -P version_written_once.cmake
# The version is written in project() alone: no source, resource or installer script of the
# program spells it out again (each reads the generated tabulon_version.h or CMake's variable).
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/app/* ${SOURCE_DIR}/cli/* ${SOURCE_DIR}/convert/* ${SOURCE_DIR}/platform/*
     ${SOURCE_DIR}/ui/* ${SOURCE_DIR}/cmake/* ${SOURCE_DIR}/scripts/*)
string(REPLACE "." "[.,]" pattern "${VERSION}")
set(found "")
foreach(file IN LISTS files)
    if(file MATCHES "\\.(cpp|h|in|rc|nsi|nsh|cmake|desktop|sh|txt|manifest)$")
        file(STRINGS ${SOURCE_DIR}/${file} hits REGEX "[\"' =(]${pattern}[\"')]")
        foreach(hit IN LISTS hits)
            list(APPEND found "${file}: ${hit}")
        endforeach()
    endif()
endforeach()
if(found)
    list(JOIN found "\n  " text)
    message(FATAL_ERROR "the version ${VERSION} is written again outside project():\n  ${text}")
endif()
