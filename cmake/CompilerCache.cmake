# Compiles go through ccache where the machine has it (scripts/setup.sh installs it): CI and developers
# build the same sources in fresh clones again and again, and the cache lives outside the clone
# (~/.cache/ccache). Paths inside the source tree are hashed relative to it, so a clone in another folder
# hits too. The web build's compiler is left alone.
option(BUBBLEQUIZ_CCACHE "Compile through ccache when it is installed" ON)
find_program(BUBBLEQUIZ_CCACHE_PROGRAM ccache)
if(BUBBLEQUIZ_CCACHE AND BUBBLEQUIZ_CCACHE_PROGRAM AND NOT EMSCRIPTEN)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true ${BUBBLEQUIZ_CCACHE_PROGRAM})
endif()
