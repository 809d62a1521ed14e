// The coroutine names the engine uses, from <coroutine> where the C++ library has it. Emscripten's C++
// library (Debian's, of clang 14) has them only in <experimental/coroutine>, in std::experimental, which
// is also where that compiler looks for them.
#pragma once

#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
}  // namespace engine::co
#else
#include <experimental/coroutine>
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
}  // namespace engine::co
#endif
