# Renders one demo scene with the 64-bit vela-host and with this build's 32-bit one, as
# scripts/demo renders it, and compares the frames byte for byte; where they differ it names the
# pixels. -D: SCENE (relative to the source folder), SOURCE, REFERENCE (the 64-bit vela-host),
# HOST (this build's), EMULATOR, DIFFERENCE (png_difference), WORK (a folder of the test's own).
if(NOT EXISTS "${REFERENCE}")
    message(FATAL_ERROR "no 64-bit vela-host at ${REFERENCE}: build native-debug first, or "
                        "configure this build with -DVELA_REFERENCE_HOST=<a 64-bit vela-host>")
endif()
get_filename_component(name "${SCENE}" NAME_WE)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/64" "${WORK}/32")

function(render label)
    execute_process(COMMAND ${ARGN} render "${SCENE}" -o "${WORK}/${label}/${name}.png"
                    WORKING_DIRECTORY "${SOURCE}" RESULT_VARIABLE result OUTPUT_VARIABLE out
                    ERROR_VARIABLE out)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "the ${label}-bit vela-host failed on ${SCENE} (${result}):\n${out}")
    endif()
endfunction()
render(64 "${REFERENCE}")
render(32 ${EMULATOR} "${HOST}")

file(GLOB frames64 RELATIVE "${WORK}/64" "${WORK}/64/*.png")
file(GLOB frames32 RELATIVE "${WORK}/32" "${WORK}/32/*.png")
list(SORT frames64)
list(SORT frames32)
if(NOT frames64 STREQUAL frames32 OR frames64 STREQUAL "")
    message(FATAL_ERROR "different frames: 64-bit [${frames64}], 32-bit [${frames32}]")
endif()
set(differing "")
foreach(frame IN LISTS frames64)
    file(SHA256 "${WORK}/64/${frame}" hash64)
    file(SHA256 "${WORK}/32/${frame}" hash32)
    if(hash64 STREQUAL hash32)
        continue()
    endif()
    execute_process(COMMAND ${EMULATOR} "${DIFFERENCE}" "${WORK}/64/${frame}" "${WORK}/32/${frame}"
                    OUTPUT_VARIABLE report ERROR_VARIABLE report)
    if(report STREQUAL "")
        set(report "the same pixels in other PNG bytes\n")
    endif()
    string(APPEND differing "${frame}, 64-bit against 32-bit: ${report}")
endforeach()
if(NOT differing STREQUAL "")
    message(FATAL_ERROR "${SCENE}: the 32-bit render differs\n${differing}")
endif()
list(LENGTH frames64 count)
message(STATUS "${SCENE}: ${count} frame(s), the same bytes")
file(REMOVE_RECURSE "${WORK}")
