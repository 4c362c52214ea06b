# Cross-builds the Qt-free core and its tests for 64-bit Windows with Debian's mingw-w64
# (g++-mingw-w64-x86-64-posix, whose threads are the POSIX ones std::thread needs), linked
# statically so that the programs run with nothing beside them, and runs them under wine:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# CTest starts every test through wine. The wine prefix is the build folder's own, made anew by
# ./run test; WINEDEBUG=-all keeps wine's own notes out of the tests' output.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
