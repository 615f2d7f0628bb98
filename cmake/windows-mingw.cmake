# Cross-compiles the Windows programs on Debian with mingw-w64, and runs their tests under Wine.
#
# The libraries come from a private prefix that scripts/windows-libs.sh fills; give it as
# -DIMAGESAVER_WINDOWS_LIBS=<prefix> (or in the environment variable of the same name).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The -posix compilers: the -win32 thread model has no std::thread or std::mutex.
set(imagesaver_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${imagesaver_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${imagesaver_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${imagesaver_mingw}-windres)

if(NOT IMAGESAVER_WINDOWS_LIBS AND DEFINED ENV{IMAGESAVER_WINDOWS_LIBS})
  set(IMAGESAVER_WINDOWS_LIBS $ENV{IMAGESAVER_WINDOWS_LIBS})
endif()
# CMake reads this file again for each check it compiles, without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES IMAGESAVER_WINDOWS_LIBS)

# Headers, libraries and packages are found only in the mingw sysroot and the private prefix,
# never in the build machine's own folders; programs run during the build are the machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${imagesaver_mingw} ${IMAGESAVER_WINDOWS_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(IMAGESAVER_WINDOWS_LIBS)
  set(ENV{PKG_CONFIG_LIBDIR} ${IMAGESAVER_WINDOWS_LIBS}/lib/pkgconfig)
endif()

# Statically linked, so that no MinGW runtime library has to sit beside the programs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# ctest, and the discovery of the GoogleTest cases, run the .exe programs under Wine.
find_program(IMAGESAVER_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(IMAGESAVER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${IMAGESAVER_WINE})
endif()
