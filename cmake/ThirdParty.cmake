# Header-only libraries from the system's packages, reachable from every build, the Windows
# cross builds included (their compilers must not see the rest of /usr/include).
set(VELA_THIRD_PARTY ${CMAKE_BINARY_DIR}/third_party)
file(MAKE_DIRECTORY ${VELA_THIRD_PARTY})
foreach(dir nlohmann stb)
    if(NOT EXISTS /usr/include/${dir})
        message(FATAL_ERROR "/usr/include/${dir} is missing: install nlohmann-json3-dev and libstb-dev")
    endif()
    file(CREATE_LINK /usr/include/${dir} ${VELA_THIRD_PARTY}/${dir} SYMBOLIC)
endforeach()
add_library(vela_third_party INTERFACE)
target_include_directories(vela_third_party SYSTEM INTERFACE ${VELA_THIRD_PARTY})

include(${CMAKE_CURRENT_LIST_DIR}/Png.cmake)

set(VELA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(gtest_disable_pthreads ${WIN32} CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${VELA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
