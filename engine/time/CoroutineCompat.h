#pragma once
// The coroutine library types under one name, eng::coro, for both standard libraries the game is
// built with: GCC's libstdc++ has <coroutine>; the libc++ of the browser build (13) still has them
// only as <experimental/coroutine> (the compiler, clang 14, finds them there in C++20 mode).
// Include this instead of <coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace eng::coro
#else
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace eng::coro
#endif
