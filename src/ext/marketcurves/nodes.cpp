// SPDX-License-Identifier: MIT
#include "marketcurves/nodes.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <type_traits>

#include "core/format.hpp"
#include "core/internal_error.hpp"

namespace korb::curves {

namespace {

// Points every value whose variable set names the first value's variables, in the same order, at
// the first value's set object: duals on one object combine without comparing names, and the
// overnight walk prices such nodes without checking each one.
template <class D>
void share_equal_sets(std::vector<D>& values) {
  // An empty vector has no first value to share, so the function returns before `front()` is read.
  if (values.empty()) return;
  const autodiff::VarsPtr& first = values.front().vars;
  // The pointer test comes first, so values already on the first object, the first value included,
  // skip the name comparison.
  for (D& v : values)
    if (v.vars != first && autodiff::vars_cmp(v.vars, first) == autodiff::VarsRelation::Equal)
      v.vars = first;
}

}  // namespace

// `dates_` starts empty and is filled by the loop below, so it ends with one entry per distinct
// date, in order of first appearance.
Nodes::Nodes(std::vector<Date> dates, Values values) : values_(std::move(values)) {
  std::visit(
      [&](auto& vals) {
        // The length check sits inside the visit because each value kind is a different vector
        // type.
        if (vals.size() != dates.size()) internal_error("node dates and values differ in length");
        using V = typename std::decay_t<decltype(vals)>::value_type;
        std::vector<V> kept;
        kept.reserve(vals.size());
        // Ascending dates need no search; an index of the places is built at the first date
        // out of order, so that long node sets read from documents stay linear-logarithmic.
        std::map<Date, std::size_t> index;
        // Example: dates Jan1, Mar1, Feb1, Mar1 with values a, b, c, d. Jan1 and Mar1 ascend and
        // are pushed. Feb1 is not after Mar1, so the index {Jan1:0, Mar1:1} is built and Feb1 is
        // added at 2. The second Mar1 is found at 1 and gives kept[1] = d. The result is Jan1,
        // Mar1, Feb1 with a, d, c, left unsorted.
        for (std::size_t i = 0; i < dates.size(); ++i) {
          // The index is built at most once. After that, every later date goes through the map,
          // including ones that ascend again.
          if (index.empty() && !dates_.empty() && !(dates_.back() < dates[i])) {
            for (std::size_t j = 0; j < dates_.size(); ++j) index.emplace(dates_[j], j);
          }
          if (!index.empty()) {
            // A new date is mapped to the position it is about to take, which is the size of
            // `dates_` before the push below.
            const auto [at, inserted] = index.try_emplace(dates[i], dates_.size());
            if (!inserted) {
              // The repeat is not pushed, so `dates_` and `kept` keep the same length and the
              // value stays at the first entry's position.
              kept[at->second] = std::move(vals[i]);
              continue;
            }
          }
          dates_.push_back(dates[i]);
          kept.push_back(std::move(vals[i]));
        }
        vals = std::move(kept);
        // Only dual kinds carry variable sets to share.
        if constexpr (!std::is_same_v<V, double>) share_equal_sets(vals);
      },
      values_);
  // The full rebuild sets the day numbers and `increasing_`, which `check_ascending` and
  // `sort_keys` rely on.
  rebuild_tables();
}

Result<void> Nodes::check_ascending() const {
  // `increasing_` is the value cached by `rebuild_tables`. The scan runs only to name the first
  // pair out of order, e.g. "Feb1 after Mar1" for Jan1, Mar1, Feb1.
  if (increasing_) return {};
  for (std::size_t i = 1; i < dates_.size(); ++i) {
    if (!(dates_[i - 1] < dates_[i]))
      return unexpected("node dates must ascend: " + dates_[i].to_string() + " after " +
                        dates_[i - 1].to_string());
  }
  return {};
}

namespace {

bool all_finite(const std::vector<double>& xs) {
  return std::all_of(xs.begin(), xs.end(), [](double x) { return std::isfinite(x); });
}

// These overloads let one generic lambda in `check_values` read every value kind. Floats have no
// derivatives, so they always pass the derivative test.
double real_part(double v) { return v; }
double real_part(const Dual& v) { return v.real; }
double real_part(const Dual2& v) { return v.real; }

bool derivatives_finite(double) { return true; }
bool derivatives_finite(const Dual& v) { return all_finite(v.dual); }
bool derivatives_finite(const Dual2& v) { return all_finite(v.dual) && all_finite(v.dual2); }

// Whether `v` meets `rule`, `first` being the first value (the sign the others must share).
bool meets(Nodes::Rule rule, double v, double first) {
  // For OneSign the first value trivially shares its own sign but still fails if it is zero. With
  // first 0.5, a value of -0.2 fails.
  switch (rule) {
    case Nodes::Rule::Finite:
      return std::isfinite(v);
    case Nodes::Rule::AboveZero:
      return std::isfinite(v) && v > 0.0;
    case Nodes::Rule::AtLeastZero:
      return std::isfinite(v) && v >= 0.0;
    case Nodes::Rule::OneSign:
      return std::isfinite(v) && v != 0.0 && (v > 0.0) == (first > 0.0);
  }
  // A value outside the four rules meets nothing.
  return false;
}

// The returned text follows `what` directly, so each phrase begins with a space.
std::string_view rule_words(Nodes::Rule rule) {
  switch (rule) {
    case Nodes::Rule::Finite:
      return " must be finite";
    case Nodes::Rule::AboveZero:
      return " must be finite and above zero";
    case Nodes::Rule::AtLeastZero:
      return " must be finite and at least zero";
    case Nodes::Rule::OneSign:
      return " must be finite, not zero and all of one sign";
  }
  return " must be finite";
}

}  // namespace

Result<void> Nodes::check_values(std::string_view what, Rule rule) const {
  return std::visit(
      [&](const auto& vals) -> Result<void> {
        // `first` is 0.0 only for an empty set, and then the loop does not run.
        const double first = vals.empty() ? 0.0 : real_part(vals.front());
        for (std::size_t i = 0; i < vals.size(); ++i) {
          const double v = real_part(vals[i]);
          // The real part is tested before the derivatives, so a bad real part is reported as
          // itself, not as non-finite derivatives.
          if (meets(rule, v, first)) {
            if (derivatives_finite(vals[i])) continue;
            return unexpected(std::string(what) +
                              " must be finite: the derivatives of the value on " +
                              dates_[i].to_string() + " are not all finite");
          }
          std::string message = std::string(what) + std::string(rule_words(rule)) + ": ";
          // A value of the other sign is wrong only beside the first: both are named.
          if (rule == Rule::OneSign && i > 0 && std::isfinite(v) && v != 0.0) {
            message +=
                "the value on " + dates_[0].to_string() + " is " + format_plain(first) + " and ";
          }
          return unexpected(message + "the value on " + dates_[i].to_string() + " is " +
                            format_plain(v));
        }
        return {};
      },
      values_);
}

Date Nodes::date(std::size_t i) const { return dates_[checked_index(i, dates_.size())]; }

Number Nodes::get_value_at_index(std::size_t i) const {
  // The element of whichever kind is converted to a Number copy.
  return std::visit([&](const auto& vals) -> Number { return vals[checked_index(i, vals.size())]; },
                    values_);
}

void Nodes::set_values_as_f64(const std::vector<double>& values) {
  if (values.size() != dates_.size()) internal_error("values length must match nodes length");
  // If the values are already floats, the existing vector is reused. Otherwise the variant
  // switches to the float alternative.
  if (auto* same = std::get_if<std::vector<double>>(&values_)) {
    same->assign(values.begin(), values.end());
  } else {
    values_ = values;
  }
  // The dates are unchanged, so the day numbers and `increasing_` stay valid and only the value
  // tables are rebuilt.
  rebuild_value_tables();
}

void Nodes::set_values(Values values) {
  std::visit(
      [&](auto& vals) {
        if (vals.size() != dates_.size()) internal_error("values length must match nodes length");
        using V = typename std::decay_t<decltype(vals)>::value_type;
        // The incoming values are checked and their sets shared before they replace `values_`. A
        // length mismatch therefore leaves the node set untouched.
        if constexpr (!std::is_same_v<V, double>) share_equal_sets(vals);
      },
      values);
  values_ = std::move(values);
  rebuild_value_tables();
}

void Nodes::set_real_parts(std::span<const double> reals) {
  std::visit(
      [&](auto& vals) {
        if (vals.size() != reals.size()) internal_error("values length must match nodes length");
        using V = typename std::decay_t<decltype(vals)>::value_type;
        for (std::size_t i = 0; i < vals.size(); ++i) {
          if constexpr (std::is_same_v<V, double>) {
            vals[i] = reals[i];
          } else {
            vals[i].real = reals[i];
          }
        }
      },
      values_);
  // The variable sets and unit gradients stay as they were.
  rebuild_log_table();
}

void Nodes::ensure_first_df_one() {
  // An empty set has no first value.
  if (dates_.empty()) return;
  std::visit(
      [](auto& vals) {
        using V = typename std::decay_t<decltype(vals)>::value_type;
        V& first = vals[0];
        if constexpr (std::is_same_v<V, double>) {
          // A value within the tolerance is left as it is. For example 0.9999999 becomes 1, but 1
          // plus 1e-17 is kept. A replaced dual keeps the first value's variable set.
          if (std::abs(first - 1.0) > 2.220446049250313e-16) first = 1.0;
        } else if constexpr (std::is_same_v<V, Dual>) {
          if (std::abs(first.real - 1.0) > 2.220446049250313e-16)
            first = Dual::constant(first.vars, 1.0);
        } else {
          if (std::abs(first.real - 1.0) > 2.220446049250313e-16)
            first = Dual2::new_from(first.vars, 1.0);
        }
      },
      values_);
  rebuild_tables();
}

void Nodes::sort_keys() {
  // Strictly increasing dates are already sorted and distinct.
  if (increasing_) return;  // already in order (the dates are distinct), tables current
  std::vector<std::size_t> order(dates_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The sort permutes positions, so the dates and values are reordered by one shared `order`.
  // Being stable keeps equal dates in entry order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return dates_[a] < dates_[b]; });
  std::vector<Date> dates(dates_.size());
  for (std::size_t i = 0; i < order.size(); ++i) dates[i] = dates_[order[i]];
  dates_ = std::move(dates);
  std::visit(
      [&](auto& vals) {
        std::decay_t<decltype(vals)> sorted;
        sorted.reserve(vals.size());
        for (std::size_t i : order) sorted.push_back(std::move(vals[i]));
        vals = std::move(sorted);
      },
      values_);
  rebuild_tables();
}

void Nodes::rebuild_tables() {
  x_.resize(dates_.size());
  // Day numbers are the date ordinals as doubles. Dates are compared strictly, so an empty or
  // single-date set counts as increasing.
  for (std::size_t i = 0; i < dates_.size(); ++i) x_[i] = static_cast<double>(dates_[i].ordinal());
  increasing_ = true;
  for (std::size_t i = 1; i < x_.size(); ++i) increasing_ = increasing_ && x_[i - 1] < x_[i];
  rebuild_value_tables();
}

void Nodes::rebuild_value_tables() {
  rebuild_log_table();
  unit_.clear();
  one_set_ = false;
  // Only first-order duals get the unit positions and the one-set flag. For other kinds `unit_`
  // stays empty and the flag stays false.
  if (const auto* duals = std::get_if<std::vector<Dual>>(&values_)) {
    one_set_ = !duals->empty();
    unit_.reserve(duals->size());
    for (const Dual& v : *duals) {
      // The flag requires a non-empty set in which every value shares the first value's pointer,
      // that pointer is not null, and the gradient has one entry per variable.
      one_set_ = one_set_ && v.vars == duals->front().vars && v.vars != nullptr &&
                 v.dual.size() == v.vars->size();
      std::size_t unit = npos;
      for (std::size_t j = 0; j < v.dual.size(); ++j) {
        const double g = v.dual[j];
        // A gradient gets a position only when it holds exactly one 1.0 and zeros elsewhere. For
        // example [0,1,0] gives 1, while [0,1,1] and [0,0,0] give npos.
        if (g == 1.0 && unit == npos) {
          unit = j;
        } else if (g != 0.0) {
          unit = npos;
          break;
        }
      }
      unit_.push_back(unit);
    }
  }
}

void Nodes::rebuild_log_table() {
  ln_.clear();
  // Dual2 values leave the table empty. `std::log` gives -inf for zero and NaN for negative
  // values.
  if (const auto* vals = std::get_if<std::vector<double>>(&values_)) {
    ln_.reserve(vals->size());
    for (double v : *vals) ln_.push_back(std::log(v));
  } else if (const auto* duals = std::get_if<std::vector<Dual>>(&values_)) {
    ln_.reserve(duals->size());
    for (const Dual& v : *duals) ln_.push_back(std::log(v.real));
  }
}

}  // namespace korb::curves
