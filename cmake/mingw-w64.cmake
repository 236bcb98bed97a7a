# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread needs); test programs run under Wine.
#   cmake --toolchain cmake/mingw-w64.cmake -S . -B build-win -G Ninja
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELKARI_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELKARI_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELKARI_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VELKARI_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VELKARI_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program stands alone: no libstdc++, libgcc or winpthread DLLs to ship beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(VELKARI_WINE NAMES wine wine64)
if(VELKARI_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELKARI_WINE})
endif()
