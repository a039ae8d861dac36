# Cross-building for 64-bit Windows with Debian's mingw-w64 (POSIX threads).
# Everything links statically, so the executables need only system DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(SSAVER_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SSAVER_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SSAVER_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SSAVER_MINGW_TRIPLET}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

# The cross root, then whatever the build adds (the cross-built libraries).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${SSAVER_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib from libz.a, not its import library; the C and C++ runtimes and
# winpthreads linked in too.
set(ZLIB_USE_STATIC_LIBS ON)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
