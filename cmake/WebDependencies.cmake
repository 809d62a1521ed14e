# The web build's libraries: SDL2 and its companions and Box2D as scripts/web-deps.sh installed them under
# build/web-deps/prefix (the web preset points CMAKE_PREFIX_PATH there), and Debian's header-only JSON
# reader. Requests go through the browser's fetch, so there is no libcurl; tests, benchmarks and tools are
# desktop programs and are not built here.
find_package(SDL2 REQUIRED CONFIG)
# The stored settings' checksums are zlib's CRC-32: Debian's zlib built for the browser, in the same prefix.
find_package(ZLIB REQUIRED)
# libpng, through which FreeType reads the colour emoji font's pictures.
find_package(PNG REQUIRED)
# SDL2_image's package file asks for libjpeg even when stb_image decodes that format, as here: its library
# does not link it, so an empty stand-in answers the question.
add_library(JPEG::JPEG INTERFACE IMPORTED)
find_package(SDL2_image REQUIRED CONFIG)
# HarfBuzz links the thread library by name (a browser build without threads links its empty stand-in).
find_package(Threads REQUIRED)
find_package(Freetype REQUIRED CONFIG)
find_package(harfbuzz REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(box2d 2.4 REQUIRED CONFIG)
# SDL2_ttf links FreeType through CMake's own Freetype::Freetype, which does not know that this one needs
# libpng.
target_link_libraries(Freetype::Freetype INTERFACE PNG::PNG)

# Static builds name their targets "-static"; the engine links the plain names.
foreach(library SDL2_image SDL2_ttf SDL2_mixer)
  if(NOT TARGET ${library}::${library})
    add_library(${library}::${library} INTERFACE IMPORTED)
    target_link_libraries(${library}::${library} INTERFACE ${library}::${library}-static)
  endif()
endforeach()

# Only nlohmann's own folder of Debian's headers is seen, never the rest of the desktop's /usr/include.
set(web_json_include ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${web_json_include})
file(CREATE_LINK /usr/include/nlohmann ${web_json_include}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${web_json_include})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
