# 32-bit x86 Linux build of the same source (Debian: g++-multilib), linked
# statically so that qemu-i386 (Debian: qemu-user) runs it, and so its tests,
# without 32-bit libraries installed for the loader.
#   cmake -S . -B build-linux32 --toolchain cmake/toolchains/linux-i686.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32 -static")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-i386)
