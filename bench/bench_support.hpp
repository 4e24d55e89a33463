// SPDX-License-Identifier: MIT
#pragma once

// Timing helpers shared by the native benchmarks.

#include <chrono>

namespace korb::bench {

using Clock = std::chrono::steady_clock;

/// Keeps the optimiser from discarding the computation of `x`.
template <class T>
void keep(T&& x) {
  asm volatile("" : : "g"(&x) : "memory");
}

/// Returns the mean nanoseconds of one call of `f` over `reps` calls, after a short warm-up.
template <class F>
double ns_per_call(F f, int reps) {
  for (int i = 0; i < reps / 10 + 1; ++i) f();
  const auto t0 = Clock::now();
  for (int i = 0; i < reps; ++i) f();
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps;
}

}  // namespace korb::bench
