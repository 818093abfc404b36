# vela_add_module(NAME SOURCES... LIBRARIES ...): one deliverable plug-in module, NAME.p, that
# lets out _mod_descrip and nothing else.
set(VELA_ALL_MODULES "" CACHE INTERNAL "")

function(vela_add_module name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
    add_library(${name} MODULE ${arg_SOURCES})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
    # Products and sums are rounded one by one, never fused: a module's bytes must not depend on
    # the machine.
    target_compile_options(${name} PRIVATE -ffp-contract=off)
    set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".p")
    if(WIN32)
        # The .def file names the one export and the export directory "VelaTools.p".
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/module.def)
        # What a user installs carries no symbol table: the export table is all the host reads.
        target_link_options(${name} PRIVATE -Wl,--exclude-all-symbols -s)
    else()
        target_link_options(${name} PRIVATE
            -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/module.map -Wl,--exclude-libs,ALL)
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/module.map)
    endif()
    set(VELA_ALL_MODULES ${VELA_ALL_MODULES} ${name} CACHE INTERNAL "")
endfunction()
