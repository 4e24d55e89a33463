// SPDX-License-Identifier: MIT
#include "pybind/params.hpp"

#include <cstring>
#include <span>

#include "core/internal_error.hpp"
#include "pybind/dates.hpp"
#include "pybind/errors.hpp"
#include "pybind/function.hpp"

namespace korb::py {

namespace {

// Whether the parameter name `p` is `name`; stops at the first byte that differs (a name holds
// no zero byte, so a shorter `p` differs at its end).
bool same_name(const char* p, std::string_view name) {
  // Stops at the first mismatch, so a shorter `p` is never read past its end. With `p` "ra" and
  // name "rate", the third step compares '\0' with 't' and gives false. With `p` "rate" and name
  // "rat", the loop ends with `p` at 'e', not '\0', which also gives false.
  for (const char c : name) {
    if (*p != c) return false;
    ++p;
  }
  return *p == '\0';
}

}  // namespace

std::size_t ParamTable::index(std::string_view name) const {
  // A linear search by text; a miss falls through to the internal error.
  for (std::size_t i = 0; i < size; ++i)
    if (same_name(params[i].name, name)) return i;
  internal_error(std::string(func) + "() has no parameter '" + std::string(name) + "'");
}

std::size_t ParamTable::index_by_text(const char* name) const {
  for (std::size_t i = 0; i < size; ++i) {
    const char* p = params[i].name;
    const char* q = name;
    // Walks both texts while they agree and `p` has not ended. Equal bytes where the walk stops
    // can only be the two terminators, which means a match. "rate" against "rates" stops at '\0'
    // against 's', so there is no match.
    while (*p != '\0' && *p == *q) {
      ++p;
      ++q;
    }
    if (*p == *q) return i;
  }
  internal_error(std::string(func) + "() has no parameter '" + name + "'");
}

bool ParamTable::has(std::string_view name) const {
  // Unlike index, a missing name gives false instead of raising.
  for (std::size_t i = 0; i < size; ++i)
    if (same_name(params[i].name, name)) return true;
  return false;
}

namespace {

// Python's repr of a float ("0.0", "1000000.0", "1e-05").
std::string float_repr(double x) {
  // Mode 'r' gives the shortest text that reads back to the same double, and Py_DTSF_ADD_DOT_0
  // keeps integral values looking like floats: "1000000.0", not "1000000". The buffer comes from
  // Python and is freed once copied.
  char* s = PyOS_double_to_string(x, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
  if (s == nullptr) throw nb::python_error();
  std::string out(s);
  PyMem_Free(s);
  return out;
}

std::string default_text(const Param& p) {
  switch (p.kind) {
    case DefaultKind::None:
      return "None";
    case DefaultKind::Str:
      // The text is quoted as it stands, without escaping.
      return std::string("\"") + p.text + "\"";
    case DefaultKind::Float:
      return float_repr(p.number);
    case DefaultKind::Int:
      return std::to_string(p.integer);
    case DefaultKind::Bool:
      return p.integer != 0 ? "True" : "False";
    // Required is handled by the caller, and markers never reach the stored parameters because add
    // skips them.
    default:
      return "";
  }
}

}  // namespace

std::string text_signature(const ParamTable& t, bool method) {
  // With positional-only count 2, positional count 3 and parameters a, b, c, d=0.0, this gives
  // "f(a, b, /, c, *, d=0.0)". No "/" appears when the positional-only count is 0, and no "*"
  // appears when every parameter is positional.
  std::string out = std::string(t.func) + "(";
  bool first = true;
  auto add = [&](const std::string& item) {
    if (!first) out += ", ";
    out += item;
    first = false;
  };
  if (method) add("$self");
  for (std::size_t i = 0; i < t.size; ++i) {
    const Param& p = t.params[i];
    if (i == t.n_positional) add("*");
    add(p.kind == DefaultKind::Required ? std::string(p.name)
                                        : std::string(p.name) + "=" + default_text(p));
    if (i + 1 == t.n_positional_only) add("/");
  }
  return out + ")";
}

std::string signature_doc(const ParamTable& t, bool method, std::string_view body) {
  // CPython takes the text before "\n--\n\n" as the `__text_signature__` and leaves the rest as
  // the docstring.
  return text_signature(t, method) + "\n--\n\n" + std::string(body);
}

std::size_t Arguments::find_slot(const char* name) const {
  const std::size_t i = t_.index(name);
  // The following slot becomes the next guess, so a later read in table order takes slot's fast
  // pointer comparison again.
  next_ = i + 1;
  return i;
}

void Arguments::out_of_table(std::size_t i) const {
  internal_error(std::string(t_.func) + "() has no parameter " + std::to_string(i));
}

void Arguments::no_value(const char* name) const {
  internal_error(std::string(t_.func) + "(): parameter '" + name + "' has no value");
}

void Arguments::wrong_default(std::size_t i) const {
  internal_error(std::string(t_.func) + "(): parameter '" + t_.params[i].name +
                 "' has no default of the type read");
}

std::string Arguments::default_str(std::size_t i) const {
  const Param& p = default_of(i, DefaultKind::Str);
  // Uses the length measured when the table was built.
  return std::string(p.text, p.text_size);
}

// Goes through present, so a left-out date always raises the internal error, even with a default
// in the table.
Date Arguments::as_date(const char* name) const { return read_date(present(name), name); }

std::int64_t Arguments::as_int(const char* name, std::int64_t lo, std::int64_t hi) const {
  const std::size_t i = slot(name);
  if (PyObject* o = values_[i]) return read_int(o, name, lo, hi);
  const std::int64_t v = default_of(i, DefaultKind::Int).integer;
  // A default outside [lo, hi] is a table error, not a caller's, so it raises the internal error
  // rather than OverflowError.
  if (v < lo || v > hi) internal_error(std::string("default of '") + name + "' out of range");
  return v;
}

std::uint64_t Arguments::as_uint(const char* name, std::uint64_t hi) const {
  const std::size_t i = slot(name);
  if (PyObject* o = values_[i]) return read_uint(o, name, hi);
  // Int defaults are stored signed; a negative default, or one above `hi`, is a table error.
  const std::int64_t v = default_of(i, DefaultKind::Int).integer;
  if (v < 0 || static_cast<std::uint64_t>(v) > hi)
    internal_error(std::string("default of '") + name + "' out of range");
  return static_cast<std::uint64_t>(v);
}

std::optional<std::string> Arguments::optional_str(const char* name) const {
  // None or left out give nullopt whatever default the table holds, so a with_str default is never
  // returned here.
  return optional(name, [](nb::handle h, const char* n) { return read_str(h, n); });
}

std::optional<double> Arguments::optional_float(const char* name) const {
  return optional(name, [](nb::handle h, const char* n) { return read_float(h, n); });
}

std::optional<double> Arguments::optional_float(const char* name, NumberRule rule) const {
  return optional(name,
                  [rule](nb::handle h, const char* n) { return read_checked_float(h, n, rule); });
}

std::optional<bool> Arguments::optional_bool(const char* name) const {
  return optional(name, [](nb::handle h, const char* n) { return read_bool(h, n); });
}

std::optional<Date> Arguments::optional_date(const char* name) const {
  return optional(name, [](nb::handle h, const char* n) { return read_date(h, n); });
}

std::optional<std::int64_t> Arguments::optional_int(const char* name, std::int64_t lo,
                                                    std::int64_t hi) const {
  return optional(name, [&](nb::handle h, const char* n) { return read_int(h, n, lo, hi); });
}

std::optional<std::uint64_t> Arguments::optional_uint(const char* name, std::uint64_t hi) const {
  return optional(name, [&](nb::handle h, const char* n) { return read_uint(h, n, hi); });
}

void Arguments::bind_slow(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  // Covers keywords and wrong counts of positionals, and fills the first `t_.size` slots of
  // values_.
  bind_arguments(t_.func, std::span<const char* const>(t_.names, t_.size), t_.n_required, args,
                 nargs, kwnames, std::span<PyObject*>(values_.data(), t_.size),
                 t_.n_positional_only, t_.n_positional);
}

Arguments::Arguments(const ParamTable& t, PyObject* args, PyObject* kwargs) : t_(t) {
  // Tuple calls have no fast path; every call goes through the full binder.
  bind_tuple_arguments(t.func, std::span<const char* const>(t.names, t.size), t.n_required, args,
                       kwargs, std::span<PyObject*>(values_.data(), t.size), t.n_positional_only,
                       t.n_positional);
}

}  // namespace korb::py
