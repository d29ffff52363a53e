# Windows resources of the staged programs and libraries: a VERSIONINFO in each (the version of
# project(), the publisher, a description), and in each program the application icon
# images/tvq.ico and a manifest (Windows 10/11, per-monitor DPI awareness v2, long paths).
enable_language(RC)
set(TABULON_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/windows)
set(TABULON_ICON ${CMAKE_SOURCE_DIR}/app/installation/images/tvq.ico)

# tabulon_windows_resources(TARGET DESCRIPTION)
function(tabulon_windows_resources target description)
    get_target_property(type ${target} TYPE)
    set(TABULON_RC_TARGET ${target})
    set(TABULON_RC_DESCRIPTION ${description})
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)
    if(type STREQUAL "EXECUTABLE")
        set(TABULON_RC_FILETYPE VFT_APP)
        set(TABULON_MANIFEST_NAME ${target})
        configure_file(${TABULON_RESOURCE_DIR}/tabulon.manifest.in ${dir}/${target}.manifest @ONLY)
        set(TABULON_RC_EXTRA "1 ICON \"${TABULON_ICON}\"\n1 RT_MANIFEST \"${dir}/${target}.manifest\"")
        set_property(SOURCE ${dir}/resources.rc APPEND PROPERTY OBJECT_DEPENDS ${TABULON_ICON}
                                                                             ${dir}/${target}.manifest)
    else()
        set(TABULON_RC_FILETYPE VFT_DLL)
        set(TABULON_RC_EXTRA "")
    endif()
    configure_file(${TABULON_RESOURCE_DIR}/resources.rc.in ${dir}/resources.rc.in @ONLY)
    file(GENERATE OUTPUT ${dir}/resources.rc INPUT ${dir}/resources.rc.in)
    target_sources(${target} PRIVATE ${dir}/resources.rc)
    target_link_libraries(${target} PRIVATE tabulon_version)
endfunction()
