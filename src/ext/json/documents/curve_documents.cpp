// SPDX-License-Identifier: MIT
#include "json/documents/curve_documents.hpp"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/record.hpp"

namespace korb::json {

namespace {

using curves::Interpolator;

using curves::InterpolationScheme;

/// The fewest nodes from which the tables of a scheme can be built.
std::size_t min_nodes(InterpolationScheme scheme) {
  // Picks the node count a scheme's tables need: the spline needs curves::kSplineMinNodes, the
  // four cubic-family schemes need 2, and every other scheme breaks out to the single node that
  // CurveNodesOf already demands; for example, a Hermite curve with one node is refused by
  // read_node_curve.
  switch (scheme) {
    case InterpolationScheme::Spline:
      return curves::kSplineMinNodes;
    case InterpolationScheme::NaturalCubic:
    case InterpolationScheme::LogCubic:
    case InterpolationScheme::Hermite:
    case InterpolationScheme::MonotoneCubic:
      return 2;
    case InterpolationScheme::LogLinear:
    case InterpolationScheme::Linear:
    case InterpolationScheme::LinearZeroRate:
    case InterpolationScheme::FlatForward:
    case InterpolationScheme::FlatBackward:
    case InterpolationScheme::ConvexMonotone:
      break;
  }
  return 1;
}

/// The fields of the spline's document; `t`, the knot dates it was given, is written only when
/// it has them (a document without `t` lays the knots from the node dates).
struct SplineDocument {
  // The writer always puts "spline" here; the reader takes whatever text is given.
  std::string type;
  curves::SplineEndpoint endpoint = curves::SplineEndpoint::NotAKnot;
  // The name of the fallback scheme; on read it goes through curves::parse_spline_fallback and
  // becomes a plain interpolator.
  std::string local_interp;
  bool log_transform = false;
  std::optional<std::vector<Date>> t;
};

constexpr auto json_record(Tag<SplineDocument>) {
  return record("SplineDocument", required("type", &SplineDocument::type),
                required("endpoint", &SplineDocument::endpoint),
                required("local_interp", &SplineDocument::local_interp),
                required("log_transform", &SplineDocument::log_transform),
                optional("t", &SplineDocument::t));
}

/// The spline's document as written without knot dates.
constexpr auto spline_layout_without_knots() {
  // Used by the writer when the spline has no knot dates, so that the key "t" is left out instead
  // of being written as null.
  return record("SplineDocument", required("type", &SplineDocument::type),
                required("endpoint", &SplineDocument::endpoint),
                required("local_interp", &SplineDocument::local_interp),
                required("log_transform", &SplineDocument::log_transform));
}

// The one message for every value that is neither a string nor a well-formed spline object.
constexpr std::string_view kNotAnInterpolator =
    "data did not match any variant of untagged enum InterpolatorRepr";

/// Reads one well-formed value of any shape, counting its depth like every value that is read.
Status read_any(Reader& r) {
  // `object` chooses between next_key and next_element, and `first` tells the reader that no comma
  // is expected before the first entry.
  struct Level {
    bool object;
    bool first;
  };
  // The open containers are kept on this stack instead of being read by recursion, so deep nesting
  // does not deepen the C++ call stack.
  std::vector<Level> open;
  std::string scratch;
  std::string_view text;
  while (true) {
    Status value;
    // Dispatches on the first character of the value; anything not listed is read as a number, so
    // a stray character fails inside read_float.
    switch (r.peek()) {
      case '[':
        value = r.begin_array("a sequence");
        // A container that was just opened falls into the close loop below, which reads its first
        // key or element, or ends it at once when it is empty.
        open.push_back({false, true});
        break;
      case '{':
        value = r.begin_object("a map");
        open.push_back({true, true});
        break;
      case '"':
        value = r.read_str(text, scratch, "a string");
        break;
      case 't':
      case 'f': {
        bool b = false;
        value = r.read_bool(b);
        break;
      }
      case 'n':
        value = r.read_null("unit");
        break;
      default: {
        double x = 0;
        value = r.read_float(x);
        break;
      }
    }
    if (!value) return value;
    // Close every container that ends here, stopping at the next value to read.
    while (!open.empty()) {
      Level& level = open.back();
      Result<bool> more =
          level.object ? r.next_key(level.first, text, scratch) : r.next_element(level.first);
      if (!more) return status_of(more);
      if (*more) {
        if (level.object) {
          if (auto s = r.colon(); !s) return s;
        }
        break;
      }
      if (auto s = level.object ? r.end_object() : r.end_array(); !s) return s;
      open.pop_back();
    }
    // A scalar at the top level returns right after it is read, because the stack never held
    // anything.
    if (open.empty()) return {};
  }
}

}  // namespace

void Codec<curves::Nodes>::write(Writer& w, const curves::Nodes& v) {
  w.begin_object();
  std::visit(
      [&](const auto& values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
          KeyCodec<Date>::write(w, v.dates()[i]);
          // The visited vector holds either plain doubles or numbers whose `.real` is written, so
          // derivative parts are not written.
          if constexpr (std::is_same_v<std::decay_t<decltype(values[i])>, double>) {
            w.float64(values[i]);
          } else {
            w.float64(values[i].real);
          }
        }
      },
      v.values());
  w.end_object();
}

Status Codec<curves::Nodes>::read(Reader& r, curves::Nodes& v) {
  std::vector<std::pair<Date, double>> entries;
  // Collects (date, value) pairs in document order; they are then split into the parallel vectors
  // that the Nodes constructor takes, so the values come back as plain doubles.
  if (auto s = OrderedMapOf<>::read(r, entries); !s) return s;
  std::vector<Date> dates;
  std::vector<double> values;
  dates.reserve(entries.size());
  values.reserve(entries.size());
  for (const auto& [date, value] : entries) {
    dates.push_back(date);
    values.push_back(value);
  }
  v = curves::Nodes(std::move(dates), std::move(values));
  return {};
}

Status CurveNodesOf::read(Reader& r, curves::Nodes& v) {
  if (auto s = Codec<curves::Nodes>::read(r, v); !s) return s;
  if (v.empty()) return r.error("invalid length 0, expected at least one node");
  const auto& dates = v.dates();
  // The order must be strictly ascending: two equal dates fail too, because only `<` continues.
  for (std::size_t i = 1; i < dates.size(); ++i) {
    if (dates[i - 1] < dates[i]) continue;
    return r.error("invalid value: node date " + dates[i].to_string() + " after " +
                   dates[i - 1].to_string() + ", expected node dates in ascending order");
  }
  return {};
}

void Codec<Interpolator>::write(Writer& w, const Interpolator& v) {
  const auto* spline = std::get_if<curves::Spline>(&v);
  // Any scheme other than the spline is written as its bare name string.
  if (spline == nullptr) return w.string(curves::to_string(curves::scheme_of(v)));
  // A spline without a fallback writes LogLinear, so every written spline has local_interp, and
  // reading it back gives a LogLinear fallback.
  const InterpolationScheme fallback = spline->fallback.has_value()
                                           ? curves::scheme_of(*spline->fallback)
                                           : InterpolationScheme::LogLinear;
  const SplineDocument doc{"spline", spline->spline.endpoint,
                           std::string(curves::spline_fallback_name(fallback)), spline->log,
                           spline->knot_dates};
  if (doc.t) return Codec<SplineDocument>::write(w, doc);
  write_record(w, doc, spline_layout_without_knots());
}

Status Codec<Interpolator>::read(Reader& r, Interpolator& v) {
  if (r.peek() == '"') {
    std::string scratch;
    std::string_view name;
    if (auto s = r.read_str(name, scratch, "a string"); !s) return s;
    const Result<InterpolationScheme> scheme = curves::parse_interpolation_scheme(
        name, curves::SchemeAliases::Document, curves::SchemeMessage::Document);
    if (!scheme) return r.error(scheme.error());
    v = curves::plain_interpolator(*scheme);
    return {};
  }
  // Any other value is read whole first: its syntax errors come first, then a mismatch with
  // the spline's object is one message at the value's end, whatever the cause.
  const Reader::Mark start = r.mark();
  if (auto s = read_any(r); !s) return s;
  const Reader::Mark end = r.mark();
  r.rewind(start);
  SplineDocument doc;
  // Any error from the spline read is dropped; only whether it matched is kept, and it must begin
  // with '{'.
  const bool matched = r.peek() == '{' && Codec<SplineDocument>::read(r, doc).has_value();
  r.rewind(end);
  if (!matched) return r.error(kNotAnInterpolator);
  curves::Spline spline;
  spline.log = doc.log_transform;
  spline.fallback = curves::Indirect<Interpolator>(
      curves::plain_interpolator(curves::parse_spline_fallback(doc.local_interp)));
  // The document holds no spline order, so every spline read back gets order 4.
  spline.spline.k = 4;
  spline.spline.endpoint = doc.endpoint;
  spline.knot_dates = std::move(doc.t);
  v = std::move(spline);
  return {};
}

void write_node_curve(Writer& w, const curves::NodeCurveFields& v) {
  Codec<curves::NodeCurveFields>::write(w, v);
}

// Expected("struct ", name) makes a record error name the curve type, such as DiscountCurve.
Status read_node_curve(Reader& r, curves::NodeCurveFields& v, std::string_view name) {
  if (auto s =
          read_record(r, v, json_record(Tag<curves::NodeCurveFields>{}), Expected("struct ", name));
      !s) {
    return s;
  }
  const InterpolationScheme scheme = curves::scheme_of(v.interpolator);
  const std::size_t needed = min_nodes(scheme);
  // For example, a Hermite curve with one node gives "invalid length 1, expected at least 2 nodes
  // for the interpolator " followed by the scheme's name.
  if (v.nodes.size() < needed) {
    return r.error("invalid length " + std::to_string(v.nodes.size()) + ", expected at least " +
                   std::to_string(needed) + " nodes for the interpolator " +
                   std::string(curves::to_string(scheme)));
  }
  return {};
}

}  // namespace korb::json
