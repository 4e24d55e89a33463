// SPDX-License-Identifier: MIT
// Python classes Dual and Dual2 with their arithmetic operators.

#include "autodiff/py/dual_py.hpp"

#include <nanobind/ndarray.h>
#include <nanobind/stl/string.h>
#include <nanobind/stl/vector.h>

#include <algorithm>
#include <string>

#include "autodiff/number.hpp"
#include "core/format.hpp"
#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/params.hpp"

namespace korb::autodiff::py {

namespace nb = nanobind;
using namespace korb::py;

namespace {

// Raised whenever a Dual and a Dual2 meet in any operator, whatever their order.
constexpr const char* kMixTypes = "Cannot mix Dual and Dual2 types";

enum class Arith { Add, Sub, Mul, Div };

// Returns Python's NotImplemented with a new reference, so Python goes on to try the other
// operand's method or raises TypeError itself.
PyObject* not_implemented() { Py_RETURN_NOTIMPLEMENTED; }

template <class D>
PyObject* wrap(D&& value) {
  return new_instance(std::forward<D>(value));
}

// Declared ahead so that is_dual and is_dual2 can compare against their addresses before their
// definitions.
PyObject* dual_nb_add(PyObject* a, PyObject* b);
PyObject* dual2_nb_add(PyObject* a, PyObject* b);

// A final class is recognised by the handler in its addition slot: a pointer comparison.
bool is_dual(PyObject* o) {
  return PyType_GetSlot(Py_TYPE(o), Py_nb_add) == reinterpret_cast<void*>(&dual_nb_add);
}
bool is_dual2(PyObject* o) {
  return PyType_GetSlot(Py_TYPE(o), Py_nb_add) == reinterpret_cast<void*>(&dual2_nb_add);
}

// The native value of an object known to be of class D; one made by `__new__` alone raises.
template <class D>
const D& native(PyObject* o) {
  return instance_value<D>(o);
}

// The other operand of an operator: a Dual, a Dual2 or a float, borrowed for the call.
struct Operand {
  const Dual* d = nullptr;
  const Dual2* d2 = nullptr;
  double f = 0.0;
  bool ok = false;
};

// Dual is tested first, then Dual2, and only then a float conversion. Anything else leaves ok
// false, and the handler then returns NotImplemented.
Operand convert_operand(PyObject* o) {
  Operand r;
  if (is_dual(o)) {
    r.d = &native<Dual>(o);
  } else if (is_dual2(o)) {
    r.d2 = &native<Dual2>(o);
  } else if (auto v = try_float(nb::handle(o))) {
    r.f = *v;
  } else {
    return r;
  }
  r.ok = true;
  return r;
}

// ---- operator handlers ---------------------------------------------------------------------
// Every rule is a named operation of autodiff (dual.hpp); the handlers only dispatch.

template <class D>
D same_kind(Arith op, const D& a, const D& b) {
  switch (op) {
    case Arith::Add:
      return a + b;
    case Arith::Sub:
      return a - b;
    case Arith::Mul:
      return a * b;
    case Arith::Div:
      return a / b;
  }
  // Reached only for a value outside the four enumerators.
  return a;
}

// self op f
template <class D>
D with_float(Arith op, const D& self, double f) {
  switch (op) {
    case Arith::Add:
      return add(self, f);
    case Arith::Sub:
      return sub(self, f);
    case Arith::Mul:
      return mul(self, f);
    case Arith::Div:
      return div(self, f);
  }
  return self;
}

// f op self
template <class D>
D float_with(Arith op, double f, const D& self) {
  // Add and Mul commute, so they reuse the self-first operations. Sub and Div need the reversed
  // forms. Example: 10 / x with x at 2 uses div(10, x) and gives 5.
  switch (op) {
    case Arith::Add:
      return add(self, f);
    case Arith::Sub:
      return f - self;
    case Arith::Mul:
      return mul(self, f);
    case Arith::Div:
      return div(f, self);
  }
  return self;
}

// Traits per class: is tests the class, same picks the operand of the same class, and other
// reports an operand of the other dual class.
template <class D>
struct Kind;

template <>
struct Kind<Dual> {
  static bool is(PyObject* o) { return is_dual(o); }
  static const Dual* same(const Operand& x) { return x.d; }
  static bool other(const Operand& x) { return x.d2 != nullptr; }
};

template <>
struct Kind<Dual2> {
  static bool is(PyObject* o) { return is_dual2(o); }
  static const Dual2* same(const Operand& x) { return x.d2; }
  static bool other(const Operand& x) { return x.d != nullptr; }
};

template <class D>
PyObject* arith(Arith op, PyObject* a, PyObject* b) {
  // CPython calls the same slot for x - 2.0 and for 2.0 - x and passes the operands in source
  // order. The first branch handles a dual on the left, and the second handles a dual on the right
  // only. Example: 2.0 - x fails the first test and reaches float_with(Sub, 2.0, x). When both
  // operands are duals of the same class, the first branch always handles them.
  return guarded([&]() -> PyObject* {
    using K = Kind<D>;
    if (K::is(a)) {
      const Operand other = convert_operand(b);
      if (other.ok) {
        const D& self = native<D>(a);
        if (const D* y = K::same(other)) return wrap(same_kind(op, self, *y));
        // A Dual2 on the other side raises here instead of returning NotImplemented, so the other
        // class's slot is never tried.
        if (K::other(other)) raise_type_error(kMixTypes);
        return wrap(with_float(op, self, other.f));
      }
    }
    if (K::is(b)) {
      const Operand other = convert_operand(a);
      if (other.ok) {
        const D& self = native<D>(b);
        if (const D* x = K::same(other)) return wrap(same_kind(op, *x, self));
        if (K::other(other)) raise_type_error(kMixTypes);
        return wrap(float_with(op, other.f, self));
      }
    }
    // Reached when neither side is of this class or the other side converts to nothing, for
    // example a string.
    return not_implemented();
  });
}

// One slot per class and operation, each fixing both template choices for arith.
PyObject* dual_nb_add(PyObject* a, PyObject* b) { return arith<Dual>(Arith::Add, a, b); }
PyObject* dual_nb_sub(PyObject* a, PyObject* b) { return arith<Dual>(Arith::Sub, a, b); }
PyObject* dual_nb_mul(PyObject* a, PyObject* b) { return arith<Dual>(Arith::Mul, a, b); }
PyObject* dual_nb_div(PyObject* a, PyObject* b) { return arith<Dual>(Arith::Div, a, b); }
PyObject* dual2_nb_add(PyObject* a, PyObject* b) { return arith<Dual2>(Arith::Add, a, b); }
PyObject* dual2_nb_sub(PyObject* a, PyObject* b) { return arith<Dual2>(Arith::Sub, a, b); }
PyObject* dual2_nb_mul(PyObject* a, PyObject* b) { return arith<Dual2>(Arith::Mul, a, b); }
PyObject* dual2_nb_div(PyObject* a, PyObject* b) { return arith<Dual2>(Arith::Div, a, b); }

// Python's own words for a modulus with a float operand: a dual has no modulus either.
constexpr const char* kNoModulus =
    "pow() 3rd argument not allowed unless all arguments are integers";

// A dual exponent is a dual of the base's class, whose derivatives enter the result; one of the
// other class is refused as in every other operator. Anything else is read as a float. A third
// argument (a modulus) is refused, as floats refuse it.
template <class D>
PyObject* pow_handler(PyObject* a, PyObject* n, PyObject* m) {
  // Only a dual base is handled: for 2.0 ** x the slot receives 2.0 as a and returns
  // NotImplemented, which leaves that form unsupported.
  return guarded([&]() -> PyObject* {
    using K = Kind<D>;
    if (!K::is(a)) return not_implemented();
    const D& self = native<D>(a);
    // The modulus is refused before the exponent is examined, so pow(x, y, m) raises whatever y
    // is.
    if (m != Py_None) raise_type_error(kNoModulus);
    Operand other;
    // Numbers first: the common float and int exponents pay for no class test.
    if (PyFloat_Check(n) || PyLong_Check(n)) {
      const auto e = try_float(nb::handle(n));
      // other.f is read only when ok is true; a failed conversion leads to NotImplemented below.
      other.f = e.value_or(0.0);
      other.ok = e.has_value();
    } else {
      other = convert_operand(n);
    }
    if (!other.ok) return not_implemented();
    // A dual exponent of the same class takes the power overload that adds the exponent's
    // derivatives.
    if (const D* y = K::same(other)) return wrap(power(self, *y));
    if (K::other(other)) raise_type_error(kMixTypes);
    return wrap(power(self, other.f));
  });
}

PyObject* dual_nb_pow(PyObject* a, PyObject* n, PyObject* m) { return pow_handler<Dual>(a, n, m); }
PyObject* dual2_nb_pow(PyObject* a, PyObject* n, PyObject* m) {
  return pow_handler<Dual2>(a, n, m);
}

// ---- members -------------------------------------------------------------------------------

using Array1 = nb::ndarray<nb::numpy, double, nb::ndim<1>>;
using Array2 = nb::ndarray<nb::numpy, double, nb::ndim<2>>;

// Returns a new array of `count` entries that `fill(data)` writes.
template <class A, class Fill>
A new_array(std::size_t count, std::initializer_list<std::size_t> shape, Fill fill) {
  // At least one double is allocated, so a zero-length array still gets a real buffer for the
  // capsule. The capsule frees the buffer when the array is collected.
  double* data = new double[count == 0 ? 1 : count];
  fill(data);
  nb::capsule owner(data, [](void* p) noexcept { delete[] static_cast<double*>(p); });
  return A(data, shape, owner);
}

template <class D>
std::string repr(const char* kind, const D& x) {
  // Yields text of the form Dual(real=R, vars=['x', 'y'], dual=[G0, G1]), with numbers formatted
  // by format_positional.
  std::string s = kind;
  s += "(real=" + format_positional(x.real) + ", vars=[";
  for (std::size_t i = 0; i < x.vars->size(); ++i) {
    if (i) s += ", ";
    s += "'" + x.vars->name(i) + "'";
  }
  s += "], dual=[";
  for (std::size_t i = 0; i < x.dual.size(); ++i) {
    if (i) s += ", ";
    s += format_positional(x.dual[i]);
  }
  return s + "])";
}

template <class D>
nb::object vars_list(const D& x) {
  // Builds a new list on each access; each name is passed with its length rather than relying on a
  // terminator.
  nb::list out;
  for (const auto& n : x.vars->names()) out.append(nb::str(n.c_str(), n.size()));
  return out;
}

template <class D>
double real_of(const D& x) {
  return x.real;
}

// The arrays own fresh buffers (held by their capsules), so they are returned as they are.
template <class D>
nb::object gradient(const D& x, const Arguments&) {
  // Copies into a new buffer, so changing the returned array leaves the Dual unchanged.
  return nb::cast(new_array<Array1>(x.dual.size(), {x.dual.size()}, [&](double* out) {
    std::copy(x.dual.begin(), x.dual.end(), out);
  }));
}

// The buffer holds dual2.size() entries, shaped as an n x n array where n is x.size(), and
// write_hessian fills it.
nb::object gradient2(const Dual2& x, const Arguments&) {
  return nb::cast(new_array<Array2>(x.dual2.size(), {x.size(), x.size()},
                                    [&](double* out) { write_hessian(x, out); }));
}

template <class D>
PyObject* exp_of(const D& x, const Arguments&) {
  return wrap(exp(x));
}

template <class D>
PyObject* log_of(const D& x, const Arguments&) {
  return wrap(log(x));
}

template <class D>
PyObject* negated(const D& x) {
  return wrap(-x);
}

template <class D>
D make_variable(const Arguments& a) {
  std::string name = a.as_str("var");
  const double r = a.as_float("real");
  return D::variable(std::move(name), r);
}

// A missing or None argument yields an empty vector, which Dual::try_new reads as every derivative
// being 1.0.
std::vector<double> optional_floats(const Arguments& a, const char* name) {
  return a.optional(name, read_float_list).value_or(std::vector<double>{});
}

// A failed try_new, such as a dual whose length differs from the deduplicated variable count,
// becomes a Python TypeError.
PyObject* new_multi_dual(const Arguments& a) {
  const double r = a.as_float("real");
  auto names = a.read("vars", read_str_list);
  std::vector<double> g = optional_floats(a, "dual");
  auto result = Dual::try_new(names, std::move(g), r);
  if (!result) raise_type_error(result.error());
  return wrap(std::move(result).value());
}

PyObject* new_multi_dual2(const Arguments& a) {
  const double r = a.as_float("real");
  auto names = a.read("vars", read_str_list);
  std::vector<double> g = optional_floats(a, "dual");
  std::vector<double> h = optional_floats(a, "dual2");
  auto result = Dual2::try_new(names, std::move(g), std::move(h), r);
  if (!result) raise_type_error(result.error());
  return wrap(std::move(result).value());
}

std::string dual_repr(const Dual& x) { return repr("Dual", x); }
std::string dual2_repr(const Dual2& x) { return repr("Dual2", x); }

constexpr Params kVariableParams{"Dual", {required("var"), required("real")}};
constexpr Params kVariable2Params{"Dual2", {required("var"), required("real")}};
// Both multi-variable constructors report the same name in argument errors.
constexpr Params kNewMultiParams{"new_multi_py",
                                 {required("real"), required("vars"), with_none("dual")}};
constexpr Params kNewMulti2Params{
    "new_multi_py", {required("real"), required("vars"), with_none("dual"), with_none("dual2")}};
constexpr Params kGradientParams{"gradient"};
constexpr Params kGradient2Params{"gradient2"};
constexpr Params kExpParams{"exp"};
constexpr Params kLogParams{"log"};

// The operator slots of class D, dispatching to the handlers above.
template <class D, binaryfunc Add, binaryfunc Sub, binaryfunc Mul, binaryfunc Div, ternaryfunc Pow>
ClassBuilder<D>& with_operators(ClassBuilder<D>& cls) {
  return cls.slot(Py_nb_add, reinterpret_cast<void*>(Add))
      .slot(Py_nb_subtract, reinterpret_cast<void*>(Sub))
      .slot(Py_nb_multiply, reinterpret_cast<void*>(Mul))
      .slot(Py_nb_true_divide, reinterpret_cast<void*>(Div))
      .slot(Py_nb_power, reinterpret_cast<void*>(Pow));
}

}  // namespace

const Dual* as_dual(nb::handle h) { return is_dual(h.ptr()) ? &native<Dual>(h.ptr()) : nullptr; }
const Dual2* as_dual2(nb::handle h) {
  return is_dual2(h.ptr()) ? &native<Dual2>(h.ptr()) : nullptr;
}

void register_module(nb::handle module) {
  // Members in the order the classes define them; each docstring is the text signature of its
  // table, followed by the text given here.
  ClassBuilder<Dual> dual(module, "Dual",
                          "A dual number data type supporting first order derivatives.\n\n"
                          "A value and its gradient by named variables; `Dual(var, real)` is the\n"
                          "variable `var` at `real`, derivative 1. A Dual never meets a Dual2.\n"
                          "`x ** y` takes a float y or a Dual y, whose derivatives enter the\n"
                          "result (a float base with a dual exponent is not supported).");
  // final() keeps the class from being subclassed, which is what lets is_dual rely on the addition
  // slot alone. float(x) returns the value through the Py_nb_float slot.
  dual.final()
      .static_method<kNewMultiParams, new_multi_dual>(
          "A Dual of value `real` on the variables `vars`, in their order.\n`dual` gives one "
          "first derivative per variable (left out or None: every one 1.0).")
      .getter<real_of<Dual>>("real", "The value.")
      .getter<vars_list<Dual>>("vars", "The variable names, in the order of the gradient.")
      .method<kGradientParams, gradient<Dual>>(
          "The first derivatives by `vars`, in their order, as a 1-d float64 array.")
      .method<kExpParams, exp_of<Dual>>("e to the power of the value, as a Dual.")
      .method<kLogParams, log_of<Dual>>("The natural logarithm of the value, as a Dual.")
      .init<kVariableParams, make_variable<Dual>>()
      .unary<Py_nb_negative, negated<Dual>>()
      .unary<Py_nb_float, real_of<Dual>>()
      .repr<dual_repr>();
  // finish() comes last, after every member and operator slot has been added.
  with_operators<Dual, dual_nb_add, dual_nb_sub, dual_nb_mul, dual_nb_div, dual_nb_pow>(dual)
      .finish();

  ClassBuilder<Dual2> dual2(module, "Dual2",
                            "A dual number data type supporting second order derivatives.\n\n"
                            "A value, its gradient and its second derivatives by named variables;\n"
                            "`Dual2(var, real)` is the variable `var` at `real`, no curvature.\n"
                            "`x ** y` takes a float y or a Dual2 y, whose derivatives enter the\n"
                            "result (a float base with a dual exponent is not supported).");
  dual2.final()
      .static_method<kNewMulti2Params, new_multi_dual2>(
          "A Dual2 of value `real` on the variables `vars`; `dual` as for Dual (left out: all\n"
          "1.0). `dual2`: n x n row-major, half of each second derivative (left out: zeros);\n"
          "gradient2() returns twice these.")
      .getter<real_of<Dual2>>("real", "The value.")
      .getter<vars_list<Dual2>>("vars", "The variable names, in the order of the gradient.")
      .method<kGradientParams, gradient<Dual2>>(
          "The first derivatives by `vars`, in their order, as a 1-d float64 array.")
      .method<kGradient2Params, gradient2>(
          "The second derivatives by `vars` (the full Hessian, not halved), as an n x n float64 "
          "array.")
      .method<kExpParams, exp_of<Dual2>>("e to the power of the value, as a Dual2.")
      .method<kLogParams, log_of<Dual2>>("The natural logarithm of the value, as a Dual2.")
      .init<kVariable2Params, make_variable<Dual2>>()
      .unary<Py_nb_negative, negated<Dual2>>()
      .unary<Py_nb_float, real_of<Dual2>>()
      .repr<dual2_repr>();
  with_operators<Dual2, dual2_nb_add, dual2_nb_sub, dual2_nb_mul, dual2_nb_div, dual2_nb_pow>(dual2)
      .finish();
}

}  // namespace korb::autodiff::py
