# libpng for the stand-in host's image files. The Linux builds take the system's (libpng-dev).
# Debian packages no libpng for mingw, so the Windows host builds Debian's libpng sources, which
# scripts/install-dependencies fetches, over the packaged mingw zlib; the fuzzing build builds
# them too, so that its coverage and sanitizers reach into the decoder.
if(WIN32 OR VELA_FUZZ)
    set(from_source ON)
else()
    set(from_source OFF)
endif()
option(VELA_PNG_FROM_SOURCE "Build libpng from VELA_LIBPNG_SOURCE, not the system's" ${from_source})
if(VELA_PNG_FROM_SOURCE)
    set(VELA_LIBPNG_SOURCE /usr/local/src/vela-libpng CACHE PATH "libpng's sources")
    if(NOT EXISTS ${VELA_LIBPNG_SOURCE}/png.c)
        message(FATAL_ERROR "${VELA_LIBPNG_SOURCE} holds no libpng sources: run scripts/install-dependencies")
    endif()
    # The host machine needs no zlib DLL.
    set(ZLIB_USE_STATIC_LIBS ON)
    find_package(ZLIB REQUIRED)
    set(config ${CMAKE_BINARY_DIR}/libpng)
    configure_file(${VELA_LIBPNG_SOURCE}/scripts/pnglibconf.h.prebuilt ${config}/pnglibconf.h COPYONLY)
    set(sources png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset
                pngtrans pngwio pngwrite pngwtran pngwutil)
    list(TRANSFORM sources PREPEND ${VELA_LIBPNG_SOURCE}/)
    list(TRANSFORM sources APPEND .c)
    add_library(vela_png STATIC ${sources})
    target_include_directories(vela_png SYSTEM PUBLIC ${VELA_LIBPNG_SOURCE} ${config})
    # Plain C everywhere: the same decoder on every machine.
    target_compile_definitions(vela_png PRIVATE PNG_ARM_NEON_OPT=0 PNG_INTEL_SSE_OPT=0
                                                PNG_MIPS_MSA_OPT=0 PNG_POWERPC_VSX_OPT=0)
    target_compile_options(vela_png PRIVATE -w)
    target_link_libraries(vela_png PUBLIC ZLIB::ZLIB)
    add_library(PNG::PNG ALIAS vela_png)
else()
    find_package(PNG REQUIRED)
endif()
