// SPDX-License-Identifier: MIT
#include "json/documents/parametric_documents.hpp"

#include <string>

namespace korb::json {

namespace {

constexpr auto smith_wilson_record() {
  using curves::SmithWilson;
  return record(
      "SmithWilson", required("ufr", &SmithWilson::ufr), required("alpha", &SmithWilson::alpha),
      required("maturities", &SmithWilson::maturities), required("zeta", &SmithWilson::zeta),
      required("convention", &SmithWilson::convention),
      required("base_date", &SmithWilson::base_date), required("id", &SmithWilson::id));
}

}  // namespace

void Codec<curves::SmithWilson>::write(Writer& w, const curves::SmithWilson& v) {
  write_record(w, v, smith_wilson_record());
}

Status Codec<curves::SmithWilson>::read(Reader& r, curves::SmithWilson& v) {
  if (auto s = read_record(r, v, smith_wilson_record(), Expected("struct ", "SmithWilson")); !s) {
    return s;
  }
  // The curve sums one kernel term per (maturity, weight) pair: a count that differs leaves
  // maturities without a weight or weights without a maturity.
  if (v.zeta.size() != v.maturities.size()) {
    return r.error("invalid length " + std::to_string(v.zeta.size()) +
                   ", expected one zeta for each of the " + std::to_string(v.maturities.size()) +
                   " maturities");
  }
  return {};
}

}  // namespace korb::json
