# Cross-building the Windows x86-64 plug-in with Debian's MinGW-w64 (posix-thread variant), and
# running what was built under wine64:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TM1_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TM1_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TM1_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TM1_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TM1_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian installs wine64 in the wine library folder, not on PATH.
find_program(TM1_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine
             NO_DEFAULT_PATH)
if(NOT TM1_WINE64)
  find_program(TM1_WINE64 NAMES wine64 wine)
endif()
if(TM1_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TM1_WINE64})
endif()
