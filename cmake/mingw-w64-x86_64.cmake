# Cross build for Windows x86-64 with Debian's MinGW-w64 (posix thread model, for std::thread).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SIRVANE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SIRVANE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SIRVANE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${SIRVANE_MINGW}-windres)
set(CMAKE_AR ${SIRVANE_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${SIRVANE_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

# Windows x64 keeps the stack 16-byte aligned, yet GCC may spill 32-byte AVX values with
# aligned moves (GCC bug 54412); the engine's AVX2 loops would then fault at random. The
# assembler writes every aligned vector move as an unaligned one, which costs nothing on
# aligned data.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")

# Target libraries from the MinGW sysroot (and prefixes appended by the project);
# programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${SIRVANE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's JUCE lives outside the target root; juceaide in it runs on the build machine.
set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")

# No MinGW runtime DLL beside the module: everything but Windows' own DLLs linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests of the cross build run under Wine, in a prefix of the build's own, quietly, and
# without the Mono and Gecko installers a new prefix would offer.
find_program(SIRVANE_WINE wine)
if(SIRVANE_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
        WINEDLLOVERRIDES=mscoree,mshtml= ${SIRVANE_WINE})
endif()
