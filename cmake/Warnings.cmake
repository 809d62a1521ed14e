# One place for warning flags: every target of ours links this.
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wpedantic)
if(EMSCRIPTEN)
  # Emscripten's C++ library has coroutines only as <experimental/coroutine> (engine/coroutine.h), which its
  # compiler calls deprecated; the JavaScript of an EM_ASM block names its arguments $0, $1, which pedantic
  # C++ calls an extension.
  target_compile_options(project_warnings INTERFACE -Wno-deprecated-experimental-coroutine
    -Wno-dollar-in-identifier-extension)
endif()
if(BUBBLEQUIZ_WARNINGS_AS_ERRORS)
  target_compile_options(project_warnings INTERFACE -Werror)
endif()

# A game layer: one static library per folder of src/, linking only the layers below it, so that the
# direction engine <- content <- shared <- menus/quiz/market holds at link time too (a test checks the
# includes as well).
function(bubblequiz_layer name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN} PRIVATE project_warnings)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()
