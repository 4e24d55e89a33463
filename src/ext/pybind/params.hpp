// SPDX-License-Identifier: MIT
#pragma once

// Parameter tables: every Python callable (constructor, method, function) describes its
// parameters once, in one constexpr table; the docstring's text signature and the reading of the
// arguments both come from it.
//
//   constexpr Params kDepositParams{"PyDeposit", {
//       required("effective"), required("termination"), with_float("rate", 0.0),
//       with_float("notional", 1000000.0), with_str("convention", "act360")}};
//
//   // gives the text signature
//   //   PyDeposit(effective, termination, rate=0.0, notional=1000000.0, convention="act360")
//   const Arguments a = bind(kDepositParams, args, kwargs);  // TypeError as CPython words it
//   d.start = a.as_date("effective");
//   d.rate = a.as_float("rate");            // left out: the table's default
//   a.as_float("rate", NumberRule::Finite);  // NaN: ValueError "rate must be finite, got NaN"
//   a.as_str("convention");                 // None is refused (TypeError), like any non-str
//   a.optional_str("calendar");             // default None: None or left out -> nullopt
//   a.as_int<int32_t>("fixing_lag");        // TypeError for a non-int, OverflowError off range
//   a.as_uint<std::size_t>("max_iter");     // the same, negative ints refused too
//   a.object("curves");                     // the object itself (None when left out)
//   a.read("date", read_date);              // any reader(handle, name) of the readers
//
// Entries: `required(name)`, `with_none(name)`, `with_str(name, text)`,
// `with_float(name, x)`, `with_int(name, n)`, `with_bool(name, b)`, `positional_only` after
// the last positional-only parameter (shown as "/"), and `keyword_only` before the first
// keyword-only parameter (shown as "*"). Required parameters come first.
// The readers raise TypeError naming the parameter, so read the arguments in signature order
// (the order of conversion) and parse option texts afterwards, in the order the class needs.
// A reader called with a name the table lacks, or a typed reader whose default is of another
// type, is a programming error and raises the internal error. Classes are bound with
// `pybind/classes.hpp`, which builds the docstrings from these tables.

#include <nanobind/nanobind.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/date.hpp"
#include "pybind/convert.hpp"

namespace korb::py {

namespace nb = nanobind;

/// What a parameter takes when left out.
enum class DefaultKind : std::uint8_t {
  Required,
  None,
  Str,
  Float,
  Int,
  Bool,
  PositionalOnly,
  KeywordOnly
};

/// One entry of a parameter table.
struct Param {
  const char* name = nullptr;
  DefaultKind kind = DefaultKind::Required;
  const char* text = nullptr;  ///< the default of a Str parameter
  double number = 0.0;         ///< the default of a Float parameter
  std::int64_t integer = 0;    ///< the default of an Int or Bool parameter
  std::size_t text_size = 0;   ///< the length of `text`
};

constexpr Param required(const char* name) { return {name, DefaultKind::Required}; }
constexpr Param with_none(const char* name) { return {name, DefaultKind::None}; }
constexpr Param with_str(const char* name, const char* text) {
  return {name, DefaultKind::Str, text, 0.0, 0, std::char_traits<char>::length(text)};
}
constexpr Param with_float(const char* name, double x) {
  return {name, DefaultKind::Float, nullptr, x};
}
constexpr Param with_int(const char* name, std::int64_t n) {
  return {name, DefaultKind::Int, nullptr, 0.0, n};
}
constexpr Param with_bool(const char* name, bool b) {
  return {name, DefaultKind::Bool, nullptr, 0.0, b ? 1 : 0};
}
/// Marks the parameters before it as positional-only ("/" in the text signature).
inline constexpr Param positional_only{"/", DefaultKind::PositionalOnly};
/// Marks the parameters after it as keyword-only ("*" in the text signature).
inline constexpr Param keyword_only{"*", DefaultKind::KeywordOnly};

/// The most parameters one callable may have.
inline constexpr std::size_t kMaxParams = 32;

/// A view of a parameter table, without its size in the type.
struct ParamTable {
  const char* func;  ///< the callable's name, as messages and the text signature show it
  const Param* params;
  std::size_t size;               ///< parameters, the marker not counted
  std::size_t n_required;         ///< leading required parameters
  std::size_t n_positional_only;  ///< leading positional-only parameters
  const char* const* names;       ///< the parameter names in order
  std::size_t n_positional;       ///< leading parameters that may be given by position

  /// Returns the index of parameter `name`; a name the table lacks raises the internal error.
  std::size_t index(std::string_view name) const;
  /// The same for a name as the readers pass it (without measuring it first).
  std::size_t index(const char* name) const {
    // Readers pass the same literal the table holds, which the compiler stores once: the
    // pointers match in the common case, and the texts are compared only when they do not.
    for (std::size_t i = 0; i < size; ++i)
      if (params[i].name == name) return i;
    return index_by_text(name);
  }
  /// `index` by comparing the texts.
  std::size_t index_by_text(const char* name) const;
  /// Whether the table has a parameter `name`.
  bool has(std::string_view name) const;
  /// Whether parameter `name` has no default.
  bool is_required(std::string_view name) const {
    return params[index(name)].kind == DefaultKind::Required;
  }
};

/// The parameter table of one callable: its name and its parameters in order.
template <std::size_t N>
class Params {
 public:
  /// A callable without parameters: `Params{"cashflow"}`.
  consteval explicit Params(const char* func) : func_(func) {}
  consteval Params(const char* func, const Param (&entries)[N]) : func_(func) { add(entries); }
  consteval Params(const char* func, const std::array<Param, N>& entries) : func_(func) {
    add(entries);
  }

  constexpr ParamTable table() const {
    return {func_,
            params_.data(),
            size_,
            n_required_,
            n_positional_only_,
            names_.data(),
            n_positional_ == kAll ? size_ : n_positional_};
  }
  constexpr operator ParamTable() const { return table(); }  // NOLINT: a view of the table
  constexpr const char* func() const { return func_; }
  constexpr std::size_t size() const { return size_; }

 private:
  template <class Entries>
  consteval void add(const Entries& entries) {
    static_assert(N <= kMaxParams + 1, "too many parameters");
    bool optional_seen = false;
    for (std::size_t i = 0; i < N; ++i) {
      const Param& p = entries[i];
      if (p.kind == DefaultKind::PositionalOnly) {
        if (n_positional_only_ != 0 || size_ != i || n_positional_ != kAll) {
          throw "misplaced positional-only marker";
        }
        n_positional_only_ = size_;
        continue;
      }
      if (p.kind == DefaultKind::KeywordOnly) {
        if (n_positional_ != kAll) throw "two keyword-only markers";
        n_positional_ = size_;
        continue;
      }
      if (p.kind == DefaultKind::Required) {
        if (optional_seen) throw "a required parameter follows an optional one";
        ++n_required_;
      } else {
        optional_seen = true;
      }
      params_[size_] = p;
      names_[size_] = p.name;
      ++size_;
    }
    if (size_ > kMaxParams) throw "too many parameters";
  }

  static constexpr std::size_t kAll = static_cast<std::size_t>(-1);

  const char* func_;
  std::array<Param, N> params_{};
  std::array<const char*, N> names_{};
  std::size_t size_ = 0;
  std::size_t n_required_ = 0;
  std::size_t n_positional_only_ = 0;
  std::size_t n_positional_ = kAll;
};

Params(const char*)->Params<1>;  // one unused entry: no array of size 0
template <std::size_t N>
Params(const char*, const Param (&)[N]) -> Params<N>;
template <std::size_t N>
Params(const char*, const std::array<Param, N>&) -> Params<N>;

/// Joins two lists of entries, for callables that share leading parameters:
/// `Params{"f", join(kShared, {with_none("extra")})}`.
template <std::size_t A, std::size_t B>
consteval std::array<Param, A + B> join(const Param (&a)[A], const Param (&b)[B]) {
  std::array<Param, A + B> out{};
  for (std::size_t i = 0; i < A; ++i) out[i] = a[i];
  for (std::size_t i = 0; i < B; ++i) out[A + i] = b[i];
  return out;
}

/// The text signature line of a table: "func(a, b, /, c=\"x\", d=0.0, e=None)"; with `method`,
/// "$self" leads the parameters.
std::string text_signature(const ParamTable& t, bool method);

/// The docstring that gives the callable its `__text_signature__`: the signature line, "--",
/// a blank line, then `body` (which may be empty).
std::string signature_doc(const ParamTable& t, bool method, std::string_view body);

/// The arguments of one call, bound to the parameters of a table; reads them by name.
/// The objects are borrowed from the call and live as long as it.
class Arguments {
 public:
  /// No arguments: every parameter left out.
  Arguments(const ParamTable& t) : t_(t) {  // NOLINT: a call without arguments
    for (std::size_t i = 0; i < t.size; ++i) values_[i] = nullptr;
  }
  /// Binds vectorcall arguments (METH_FASTCALL | METH_KEYWORDS) to a table.
  Arguments(const ParamTable& t, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames)
      : t_(t) {
    // The common call, every required argument by position and none by keyword, is bound here;
    // the others by the full binder, which also words the errors.
    const auto n = static_cast<std::size_t>(nargs);
    if (kwnames == nullptr && n >= t.n_required && n <= t.n_positional) {
      // One pass over the table's slots (its size is a constant where the table is known), not
      // a copy and a fill of variable lengths.
      for (std::size_t i = 0; i < t.size; ++i) values_[i] = i < n ? args[i] : nullptr;
    } else {
      bind_slow(args, nargs, kwnames);
    }
  }
  /// Binds the tuple and dict of a Py_tp_init slot (`kwargs` may be null).
  Arguments(const ParamTable& t, PyObject* args, PyObject* kwargs);
  // Bound once, read in place: never copied (only the first entries of the slots are set).
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  /// Whether the argument was passed (None counts).
  bool given(const char* name) const { return value(name) != nullptr; }
  /// The object passed for the `i`-th parameter of the table, or null when left out.
  PyObject* at(std::size_t i) const {
    if (i >= t_.size) [[unlikely]]
      out_of_table(i);
    return values_[i];
  }
  /// The object passed; left out, None (default None) or a null handle (any other default).
  nb::handle object(const char* name) const {
    const std::size_t i = slot(name);
    if (values_[i] != nullptr) return values_[i];
    return t_.params[i].kind == DefaultKind::None ? nb::handle(Py_None) : nb::handle();
  }

  // The typed readers find the slot inline (a table known where the arguments are bound makes
  // it a constant) and leave the conversion and the defaults' checks out of line.
  std::string as_str(const char* name) const {
    const std::size_t i = slot(name);
    if (PyObject* o = values_[i]) return read_str(o, name);
    return default_str(i);
  }
  double as_float(const char* name) const {
    const std::size_t i = slot(name);
    if (PyObject* o = values_[i]) return read_float(o, name);
    return default_of(i, DefaultKind::Float).number;
  }
  /// Reads a float that must meet `rule` (ValueError naming the parameter otherwise); a left
  /// out parameter gives the table's default, which is not checked.
  double as_float(const char* name, NumberRule rule) const {
    const std::size_t i = slot(name);
    if (PyObject* o = values_[i]) return read_checked_float(o, name, rule);
    return default_of(i, DefaultKind::Float).number;
  }
  bool as_bool(const char* name) const {
    const std::size_t i = slot(name);
    if (PyObject* o = values_[i]) return read_bool(o, name);
    return default_of(i, DefaultKind::Bool).integer != 0;
  }
  Date as_date(const char* name) const;
  std::int64_t as_int(const char* name, std::int64_t lo, std::int64_t hi) const;
  /// Reads an int within the range of T.
  template <class T>
  T as_int(const char* name) const {
    return static_cast<T>(
        as_int(name, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  }
  /// Reads a non-negative int up to `hi` (OverflowError for a negative one or one above `hi`).
  std::uint64_t as_uint(const char* name, std::uint64_t hi) const;
  /// Reads a non-negative int within the range of the unsigned T.
  template <class T>
  T as_uint(const char* name) const {
    return static_cast<T>(as_uint(name, std::numeric_limits<T>::max()));
  }

  /// None or left out give nothing; anything else is read like the typed reader.
  std::optional<std::string> optional_str(const char* name) const;
  std::optional<double> optional_float(const char* name) const;
  std::optional<double> optional_float(const char* name, NumberRule rule) const;
  std::optional<bool> optional_bool(const char* name) const;
  std::optional<Date> optional_date(const char* name) const;
  std::optional<std::int64_t> optional_int(const char* name, std::int64_t lo,
                                           std::int64_t hi) const;
  template <class T>
  std::optional<T> optional_int(const char* name) const {
    auto v = optional_int(name, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    return v ? std::optional<T>(static_cast<T>(*v)) : std::nullopt;
  }
  std::optional<std::uint64_t> optional_uint(const char* name, std::uint64_t hi) const;
  template <class T>
  std::optional<T> optional_uint(const char* name) const {
    auto v = optional_uint(name, std::numeric_limits<T>::max());
    return v ? std::optional<T>(static_cast<T>(*v)) : std::nullopt;
  }

  /// Reads the argument with `reader(handle, name)`; the parameter must be required or passed.
  /// A reader that returns a reference (to the native value of an argument, which lives as long
  /// as the call) gives that reference, not a copy.
  template <class F>
  decltype(auto) read(const char* name, F reader) const {
    return reader(nb::handle(present(name)), name);
  }
  /// Reads the argument with `reader(handle, name)`, or gives nothing for None or left out (a
  /// reader that returns a reference gives a copy).
  template <class F>
  auto optional(const char* name, F reader) const
      -> std::optional<std::remove_cvref_t<decltype(reader(nb::handle(), name))>> {
    PyObject* o = value(name);
    if (o == nullptr || o == Py_None) return std::nullopt;
    return reader(nb::handle(o), name);
  }

  const ParamTable& table() const { return t_; }

 private:
  // The slot of parameter `name`. Readers mostly read in table order, so the parameter after
  // the one read last is tried first: one comparison of pointers (readers pass the literal the
  // table holds); any other read searches the table.
  std::size_t slot(const char* name) const {
    const std::size_t i = next_;
    if (i < t_.size && t_.params[i].name == name) [[likely]] {
      next_ = i + 1;
      return i;
    }
    return find_slot(name);
  }
  std::size_t find_slot(const char* name) const;
  PyObject* value(const char* name) const { return values_[slot(name)]; }
  [[noreturn]] void out_of_table(std::size_t i) const;
  void bind_slow(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
  // The object passed; a parameter that is neither required nor passed raises the internal
  // error (its reader has no default to give).
  PyObject* present(const char* name) const {
    PyObject* o = value(name);
    if (o == nullptr) [[unlikely]]
      no_value(name);
    return o;
  }
  [[noreturn]] void no_value(const char* name) const;
  // The parameter in slot `i` when left out, checked to have a default of `kind`.
  const Param& default_of(std::size_t i, DefaultKind kind) const {
    const Param& p = t_.params[i];
    if (p.kind != kind) [[unlikely]]
      wrong_default(i);
    return p;
  }
  [[noreturn]] void wrong_default(std::size_t i) const;
  std::string default_str(std::size_t i) const;

  ParamTable t_;
  mutable std::size_t next_ = 0;              // the slot after the one read last
  std::array<PyObject*, kMaxParams> values_;  // the first t_.size entries are set
};

/// Binds vectorcall arguments (METH_FASTCALL | METH_KEYWORDS) to a table.
inline Arguments bind(const ParamTable& t, PyObject* const* args, Py_ssize_t nargs,
                      PyObject* kwnames) {
  return Arguments(t, args, nargs, kwnames);
}
/// Binds the tuple and dict of a Py_tp_init slot (`kwargs` may be null).
inline Arguments bind(const ParamTable& t, PyObject* args, PyObject* kwargs) {
  return Arguments(t, args, kwargs);
}

}  // namespace korb::py
