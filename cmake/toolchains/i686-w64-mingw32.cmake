# Windows 32-bit x86 console program, cross-built with MinGW-w64 (Debian
# package g++-mingw-w64-i686-posix). ctest runs the cross-built tests under
# 32-bit Wine (Debian: wine32:i386); where the kernel runs no 32-bit code,
# Wine's loader needs qemu-i386 registered with binfmt_misc, which
# .ci/setup-wine32 sets up.
#   cmake -S . -B build-win32 --toolchain cmake/toolchains/i686-w64-mingw32.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# /usr/lib/wine/wine, with Wine's session started apart from ctest's pipes.
set(CMAKE_CROSSCOMPILING_EMULATOR /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine32-run.sh)
