// SPDX-License-Identifier: MIT
#include "numerical/compounding.hpp"

#include <cmath>
#include <string>

namespace korb::numerical {

double discount_factor(double rate, double time, Compounding c) {
  switch (c) {
    case Compounding::Continuous:
      return std::exp(time * (-rate));
    case Compounding::Annual:
      return std::pow(rate + 1.0, -time);
    case Compounding::SemiAnnual:
      return std::pow(rate * 0.5 + 1.0, time * (-2.0));
    case Compounding::Quarterly:
      return std::pow(rate * 0.25 + 1.0, time * (-4.0));
    case Compounding::Daily:
      return std::pow(rate / 365.0 + 1.0, time * (-365.0));
    case Compounding::Simple:
      return 1.0 / (rate * time + 1.0);
  }
  return NAN;
}

double rate_from_df(double df, double time, Compounding c) {
  switch (c) {
    case Compounding::Continuous:
      return -std::log(df) / time;
    case Compounding::Annual:
      return std::pow(df, -1.0 / time) - 1.0;
    case Compounding::SemiAnnual:
      return (std::pow(df, -1.0 / (time + time)) - 1.0) * 2.0;
    case Compounding::Quarterly:
      return (std::pow(df, -1.0 / (time * 4.0)) - 1.0) * 4.0;
    case Compounding::Daily:
      return (std::pow(df, -1.0 / (time * 365.0)) - 1.0) * 365.0;
    case Compounding::Simple:
      return (1.0 / df - 1.0) / time;
  }
  return NAN;
}

double convert_rate(double rate, double time, Compounding from, Compounding to) {
  return rate_from_df(discount_factor(rate, time, from), time, to);
}

}  // namespace korb::numerical
