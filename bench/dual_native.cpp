// Native dual arithmetic beside plain-double loops of the same size.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "autodiff/number.hpp"

using namespace korb::autodiff;
using Clock = std::chrono::steady_clock;

// Warms up with a tenth of the repetitions, then returns the mean time of one call.
template <class F>
double ns_per_op(F f, int reps) {
  for (int i = 0; i < reps / 10; ++i) f();
  const auto t0 = Clock::now();
  for (int i = 0; i < reps; ++i) f();
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / reps;
}

template <class T>
void keep(T&& x) {
  asm volatile("" : : "g"(&x) : "memory");
}

int main() {
  constexpr int n = 35;
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("v" + std::to_string(i));
  const Dual a = Dual::try_new(names, {}, 1.5).value();
  // A copy of `a` with a new real part, so both operands share one variable set.
  Dual b = a;
  b.real = 0.75;
  const int reps = 2'000'000;

  const double dual_mul = ns_per_op(
      [&] {
        Dual c = a * b;
        keep(c);
      },
      reps);
  std::vector<double> ga(a.dual), gb(b.dual);
  // The product rule by hand: each gradient entry is a'·b + a·b' with b = 0.75 and a = 1.5,
  // written into a freshly allocated array as the Dual product allocates its result.
  const double ref = ns_per_op(
      [&] {
        auto out = std::make_unique<double[]>(n);
        for (int i = 0; i < n; ++i) out[i] = ga[i] * 0.75 + gb[i] * 1.5;
        keep(out);
      },
      reps);
  std::printf(
      "Dual*Dual, 35 shared vars: %7.1f ns   reference (alloc + loop of 35): %6.1f ns   ratio "
      "%.2f\n",
      dual_mul, ref, dual_mul / ref);

  // Numbers holding plain doubles, timed against raw doubles; accumulating into `acc` keeps each
  // result live.
  Number x = 1.0001, y = 0.9999;
  double acc = 0.0;
  const double num = ns_per_op(
      [&] {
        Number z = x * y + x;
        acc += std::get<double>(z);
        keep(acc);
      },
      reps * 10);
  double px = 1.0001, py = 0.9999;
  const double dbl = ns_per_op(
      [&] {
        double z = px * py + px;
        acc += z;
        keep(acc);
      },
      reps * 10);
  std::printf(
      "Number float x*y+x:        %7.2f ns   plain double:                     %6.2f ns   ratio "
      "%.2f\n",
      num, dbl, num / dbl);
  return 0;
}
