// SPDX-License-Identifier: MIT
#include "json/documents/layered_documents.hpp"

namespace korb::json {

Status Codec<curves::ForwardCurve>::read(Reader& r, curves::ForwardCurve& v) {
  if (auto s = read_node_curve(r, v, "ForwardCurve"); !s) return s;
  // No integrals are stored in the document, so they are rebuilt here, and only after the node
  // read succeeds.
  v.rebuild_integrals();
  return {};
}

}  // namespace korb::json
