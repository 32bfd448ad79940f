# Cross build for Windows with Debian's mingw-w64 (the -posix variant, which has std::thread
# and std::mutex), linked statically so that the programs run under Wine without DLLs of
# the toolchain. Programs built here run through Wine when ctest or the build runs them.
#   TRIP_MINGW_TRIPLET  i686-w64-mingw32 (the target's 32 bits, default) or x86_64-w64-mingw32
#   TRIP_MINGW_DEPS     a prefix of libraries built for that triplet, searched before the
#                       toolchain's own
set(TRIP_MINGW_TRIPLET "i686-w64-mingw32" CACHE STRING "mingw-w64 target triplet")
set_property(CACHE TRIP_MINGW_TRIPLET PROPERTY STRINGS i686-w64-mingw32 x86_64-w64-mingw32)
set(TRIP_MINGW_DEPS "${CMAKE_SOURCE_DIR}/build/mingw-deps/${TRIP_MINGW_TRIPLET}"
    CACHE PATH "Libraries built for the mingw-w64 target")

if(TRIP_MINGW_TRIPLET STREQUAL "i686-w64-mingw32")
  set(CMAKE_SYSTEM_PROCESSOR x86)
elseif(TRIP_MINGW_TRIPLET STREQUAL "x86_64-w64-mingw32")
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
else()
  message(FATAL_ERROR "TRIP_MINGW_TRIPLET: '${TRIP_MINGW_TRIPLET}' is neither "
                      "i686-w64-mingw32 nor x86_64-w64-mingw32")
endif()
set(CMAKE_SYSTEM_NAME Windows)
# try_compile projects read this file again: they need the same choice.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRIP_MINGW_TRIPLET TRIP_MINGW_DEPS)

set(CMAKE_C_COMPILER ${TRIP_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRIP_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TRIP_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH "${TRIP_MINGW_DEPS}" /usr/${TRIP_MINGW_TRIPLET})
list(PREPEND CMAKE_PREFIX_PATH "${TRIP_MINGW_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C99 printf family (%zu and friends), as the formats of the system use it. GCC 12 for
# this target reports std::string copies at -O3 as overlapping (-Wrestrict, a known false
# alarm), which warnings-as-errors would turn into a failed build.
set(CMAKE_C_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1 -Wno-restrict")
set(CMAKE_CXX_FLAGS_INIT "-D__USE_MINGW_ANSI_STDIO=1 -Wno-restrict")
# Doubles rounded as IEEE doubles, as on the target's ARM and on x86-64: the x87 unit's wider
# intermediates would round some shrink and blend sums differently on the 32-bit build.
if(TRIP_MINGW_TRIPLET STREQUAL "i686-w64-mingw32")
  string(APPEND CMAKE_C_FLAGS_INIT " -msse2 -mfpmath=sse")
  string(APPEND CMAKE_CXX_FLAGS_INIT " -msse2 -mfpmath=sse")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "Runs the Windows programs")
