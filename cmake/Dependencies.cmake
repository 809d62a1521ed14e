# Every third-party library comes from Debian's packages (scripts/setup.sh installs them). The web build
# links the same libraries built for the browser from Debian's source packages (scripts/web-deps.sh).
if(EMSCRIPTEN)
  include(cmake/WebDependencies.cmake)
  return()
endif()

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(box2d 2.4 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)

# Debian builds cpp-httplib as a shared library whose header only declares; its pkg-config file gives the
# library and the feature macros the library was built with (they change the classes' layout).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(httplib INTERFACE)
target_link_libraries(httplib INTERFACE PkgConfig::CPP_HTTPLIB Threads::Threads)
