# TAVRINE_CCACHE=ON compiles through ccache with the settings that let it serve this project:
# - most objects are compiled with a precompiled header, which ccache refuses unless it may
#   ignore the header's defines and time macros (and clang leaves the time stamp out of it);
# - paths are hashed relative to the source folder and without the working folder that the
#   debug information names, so a second clone in another folder reuses the first one's cache.
# The settings travel with the compiler's command line, so a build started by hand with ninja
# uses them as the scripts' builds do.
option(TAVRINE_CCACHE "Compile through ccache (with the settings precompiled headers need)" OFF)
if(NOT TAVRINE_CCACHE)
  return()
endif()
find_program(TAVRINE_CCACHE_PROGRAM ccache)
if(NOT TAVRINE_CCACHE_PROGRAM)
  message(STATUS "ccache not found: compiling without a compiler cache")
  return()
endif()
set(CMAKE_CXX_COMPILER_LAUNCHER
  env
  "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
  CCACHE_NOHASHDIR=1
  CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  ${TAVRINE_CCACHE_PROGRAM})
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()
