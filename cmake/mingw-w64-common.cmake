# What both MinGW-w64 cross builds share; the toolchain file that includes
# this sets CMAKE_SYSTEM_PROCESSOR and QOM_MINGW_TRIPLE first.  The posix
# threading variant of the compiler is preferred (it has the whole C++ thread
# library); the win32 variant serves where that one is not installed.
set(CMAKE_SYSTEM_NAME Windows)

find_program(QOM_MINGW_CXX NAMES ${QOM_MINGW_TRIPLE}-g++-posix ${QOM_MINGW_TRIPLE}-g++-win32 ${QOM_MINGW_TRIPLE}-g++ REQUIRED)
find_program(QOM_MINGW_RC NAMES ${QOM_MINGW_TRIPLE}-windres)
set(CMAKE_CXX_COMPILER ${QOM_MINGW_CXX})
if(QOM_MINGW_RC)
  set(CMAKE_RC_COMPILER ${QOM_MINGW_RC})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${QOM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
