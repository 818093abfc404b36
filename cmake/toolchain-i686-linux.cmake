# 32-bit Linux code with the deliverables' arithmetic (SSE2, as in the 32-bit Windows build), so
# the modules, the stand-in host and the tests run as the host's instruction set and pointer size.
# This machine's kernel runs no 32-bit process, so every program of the build runs under qemu's
# user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -mstackrealign")
# The i386 packages' libraries (OpenGL, EGL), not the 64-bit ones beside them.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386)
