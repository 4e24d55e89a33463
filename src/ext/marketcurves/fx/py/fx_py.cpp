// SPDX-License-Identifier: MIT
// Python classes FXPair and FXRates.

#include "marketcurves/fx/py/fx_py.hpp"

#include "pybind/classes.hpp"
#include "pybind/convert.hpp"
#include "pybind/errors.hpp"
#include "pybind/instance.hpp"
#include "pybind/params.hpp"

namespace korb::fx::py {

using namespace korb::py;

// A bad pair text reaches Python through value_or_raise as the error from_str returns.
FXPair read_pair(nb::handle h, const char* name) {
  return value_or_raise(FXPair::from_str(read_str_view(h, name)));
}

// The reference points into the wrapped Python object and stays valid only while that object does.
const FXRates& read_fx_rates(nb::handle h, const char* name) {
  return read_instance<PyFXRates>(h, name, "FXRates").value;
}

void check_dual_kinds(std::span<const NamedCurve> curves, const FXRates* fx_rates) {
  // Slot k holds the name of the first argument whose numbers are of kind k; per the error text,
  // slot 1 is Dual and slot 2 is Dual2, and slot 0 is never tested.
  std::string_view first_of_kind[3];
  for (const NamedCurve& c : curves) {
    // A null curve is skipped, so it never claims a slot.
    if (c.curve == nullptr) continue;
    const std::size_t k = c.curve->number_kind();
    if (first_of_kind[k].empty()) first_of_kind[k] = c.name;
  }
  // The rates are visited after the curves, so a curve name keeps a slot that "fx_rates" would
  // also fill; r.index() shares the slots with number_kind, so the two must number the kinds
  // alike.
  if (fx_rates != nullptr) {
    for (const Number& r : fx_rates->rates()) {
      if (first_of_kind[r.index()].empty()) first_of_kind[r.index()] = "fx_rates";
    }
  }
  // Example: a Dual2 curve "curves['eur']" with Dual fx_rates raises "Cannot mix Dual and Dual2
  // types: curves['eur'] is Dual2 and fx_rates is Dual".
  if (!first_of_kind[1].empty() && !first_of_kind[2].empty()) {
    raise_type_error("Cannot mix Dual and Dual2 types: " + std::string(first_of_kind[2]) +
                     " is Dual2 and " + std::string(first_of_kind[1]) + " is Dual");
  }
}

// Example: {"eur", "usd"} gives ["eur", "usd"], and an empty vector gives []; the codes are
// written without escaping.
std::string currency_list_form(const std::vector<std::string>& codes) {
  std::string s = "[";
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (i) s += ", ";
    s += "\"" + codes[i] + "\"";
  }
  return s + "]";
}

namespace {

// make_rates raises this before try_from_quotes, so that function's own empty-set message is not
// the one reached through this constructor.
constexpr const char* kEmptyRates = "fx_rates dict must not be empty";

constexpr Params kPairParams{"FXPair", {required("pair_str")}};
constexpr Params kInvertParams{"invert"};
constexpr Params kRatesParams{"FXRates", {required("fx_rates"), required("settlement")}};
constexpr Params kRateParams{"rate", {required("pair")}};
constexpr Params kConvertParams{"convert",
                                {required("value"), required("domestic"), required("foreign")}};
constexpr Params kConvertPositionsParams{"convert_positions",
                                         {required("positions"), required("base")}};
constexpr Params kRestateParams{"restate", {required("new_pairs")}};

// ---- FXPair ----

PyFXPair make_pair(const Arguments& a) { return {a.read("pair_str", read_pair)}; }

const std::string& pair_lhs(const PyFXPair& p) { return p.value.lhs(); }
const std::string& pair_rhs(const PyFXPair& p) { return p.value.rhs(); }
PyObject* pair_invert(const PyFXPair& p, const Arguments&) {
  return new_instance(PyFXPair{p.value.inverted()});
}
std::string pair_str(const PyFXPair& p) { return p.value.to_string(); }
std::string pair_repr(const PyFXPair& p) { return "FXPair('" + p.value.to_string() + "')"; }

// ---- FXRates ----

PyFXRates make_rates(const Arguments& a) {
  // The dict is visited in its own order, which fixes the order of the currencies, the pairs
  // and the FX variables.
  const auto entries = read_dict(a.object("fx_rates"), "fx_rates", read_str, read_float);
  // The settlement date is read before any pair text is parsed, so a bad date raises first.
  const Date settle = a.as_date("settlement");
  std::vector<std::pair<FXPair, double>> quotes;
  quotes.reserve(entries.size());
  // Texts are parsed in dict order, and the first bad one raises.
  for (const auto& [text, rate] : entries)
    quotes.emplace_back(value_or_raise(FXPair::from_str(text)), rate);
  // The empty test follows the parsing loop, which has nothing to parse for an empty dict.
  if (quotes.empty()) raise_value_error(kEmptyRates);
  // try_from_quotes enforces the tree and rate rules the class docstring states; any refusal
  // becomes a Python error here.
  return {value_or_raise(FXRates::try_from_quotes(quotes, settle))};
}

Number rates_rate(const PyFXRates& r, const Arguments& a) {
  const FXPair pair = a.read("pair", read_pair);
  // rate treats an unlinked pair as an internal error, so check_rate turns it into a Python error
  // first.
  value_or_raise(r.value.check_rate(pair));
  return r.value.rate(pair);
}

Number rates_convert(const PyFXRates& r, const Arguments& a) {
  const double v = a.as_float("value");
  const std::string dom = a.as_str("domestic");
  const std::string fgn = a.as_str("foreign");
  // The check runs first because convert builds its pair with from_codes and reaches rate, which
  // treats a pair it cannot link as an internal error.
  value_or_raise(r.value.check_convert(dom, fgn));
  return r.value.convert(v, dom, fgn);
}

Number rates_convert_positions(const PyFXRates& r, const Arguments& a) {
  auto amounts = read_dict(a.object("positions"), "positions", read_str, read_float);
  const std::string base = a.as_str("base");
  std::vector<std::pair<std::string, Number>> items;
  items.reserve(amounts.size());
  for (auto& [code, amount] : amounts) {
    // A position already in base skips the check because convert_positions adds it unchanged
    // without converting; every other code is checked before the sum is built.
    if (code != base) value_or_raise(r.value.check_convert(code, base));
    // The amount becomes a Number here, since convert_positions takes Number amounts.
    items.emplace_back(std::move(code), amount);
  }
  return r.value.convert_positions(items, base);
}

PyObject* rates_restate(const PyFXRates& r, const Arguments& a) {
  // Every text is parsed first, then every pair is checked, so no restated set is built unless all
  // pairs pass.
  const auto texts = a.read("new_pairs", read_str_list);
  std::vector<FXPair> pairs;
  pairs.reserve(texts.size());
  for (const std::string& t : texts) pairs.push_back(value_or_raise(FXPair::from_str(t)));
  for (const FXPair& p : pairs) value_or_raise(r.value.check_rate(p));
  // restate does not test that the new pairs form a spanning tree; the result needs only pairs
  // this set can link.
  return new_instance(PyFXRates{r.value.restate(pairs)});
}

nb::object rates_currencies(const PyFXRates& r) {
  nb::list out;
  // The str is built from pointer and size, so each code is copied byte for byte.
  for (const std::string& c : r.value.currencies()) out.append(nb::str(c.c_str(), c.size()));
  return out;
}

Date rates_settlement(const PyFXRates& r) { return r.value.settlement(); }

// Uses the same list form as FXForwards' repr, followed by the settlement date's to_string.
std::string rates_repr(const PyFXRates& r) {
  return "FXRates(currencies=" + currency_list_form(r.value.currencies()) +
         ", settlement=" + r.value.settlement().to_string() + ")";
}

}  // namespace

void add_pair_and_rates(nb::handle module) {
  // The methods' docstrings lead with their signature lines.
  ClassBuilder<PyFXPair>(module, "FXPair",
                         "A currency pair from a six-letter text such as \"eurusd\" (any case):\n"
                         "the price of one unit of the first currency in units of the second.")
      .final()
      .doc_style(DocStyle::Plain)
      .init<kPairParams, make_pair>()
      .getter<pair_lhs>("lhs", "The first (base) currency, lower case.")
      .getter<pair_rhs>("rhs", "The second (quote) currency, lower case.")
      .method<kInvertParams, pair_invert>("The pair with the two currencies exchanged.")
      .str<pair_str>()
      .repr<pair_repr>()
      .finish();

  ClassBuilder<PyFXRates>(
      module, "FXRates",
      "FX spot rates {\"eurusd\": 1.1, ...}: units of the second currency per unit of the first,\n"
      "on pairs that link every currency once (a spanning tree), each finite and above zero\n"
      "with a finite inverse (a rate converts amounts both ways).\n"
      "Each rate is a Dual variable \"fx_\" + pair, so derived rates carry their sensitivities;\n"
      "`settlement` is stored only.")
      .final()
      .doc_style(DocStyle::Plain)
      .init<kRatesParams, make_rates>()
      .method<kRateParams, rates_rate>(
          "The rate of `pair` (a text) through the chain of quoted pairs, a Dual.")
      .method<kConvertParams, rates_convert>(
          "`value` in `domestic` expressed in `foreign`: value x rate(domestic + foreign).")
      .method<kConvertPositionsParams, rates_convert_positions>(
          "The sum of the amounts {currency: amount} expressed in `base`.")
      .method<kRestateParams, rates_restate>(
          "A new FXRates on `new_pairs`, their rates this set's (on this set's variables).")
      .getter<rates_currencies>("currencies", "The currencies, in order of first appearance.")
      .getter<rates_settlement>("settlement", "The settlement date given.")
      .repr<rates_repr>()
      .finish();
}

}  // namespace korb::fx::py
