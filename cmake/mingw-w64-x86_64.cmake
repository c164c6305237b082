# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# LORVANE_WIN_PREFIX (environment or cache) names the folder of the
# cross-built libraries, searched before the MinGW root.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
if(NOT LORVANE_WIN_PREFIX AND DEFINED ENV{LORVANE_WIN_PREFIX})
  set(LORVANE_WIN_PREFIX "$ENV{LORVANE_WIN_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH ${LORVANE_WIN_PREFIX} /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Tests built here run under wine64.
set(CMAKE_CROSSCOMPILING_EMULATOR wine64)
