// What a function of one of the program's modules returns in place of throwing: its value or
// the failure that stopped it. Both sides are built together, so C++ types cross unchanged.
#pragma once

#include <utility>
#include <variant>

#include "base/error.h"
#include "base/failure.h"

namespace zpx::app {

template <typename T>
using ModuleResult = std::variant<T, Failure>;

// The value of a module function's result. Fails with zpx::Error carrying the message of the
// failure it holds instead.
template <typename T>
T value_of(ModuleResult<T> result) {
  if (const Failure* failed = std::get_if<Failure>(&result)) throw Error(failed->message);
  return std::get<T>(std::move(result));
}

// Runs `run` on the module's side of the boundary: what it throws becomes the failure.
template <typename Run>
auto guarded(Run run) -> ModuleResult<decltype(run())> {
  using Value = decltype(run());
  try {
    return ModuleResult<Value>(std::in_place_index<0>, run());
  } catch (...) {
    return ModuleResult<Value>(std::in_place_index<1>, failure_of(std::current_exception()));
  }
}

}  // namespace zpx::app

// How a module shows its one entry point.
#if defined(_WIN32)
#define ZPX_MODULE_EXPORT __declspec(dllexport)
#else
#define ZPX_MODULE_EXPORT __attribute__((visibility("default")))
#endif
