// SPDX-License-Identifier: MIT
#include "json/documents/calendar_documents.hpp"

#include <cstdint>
#include <vector>

namespace korb::json {

namespace {

CivilDate civil(Date d) {
  const YearMonthDay ymd = d.ymd();
  return {ymd.year, static_cast<uint8_t>(ymd.month), static_cast<uint8_t>(ymd.day)};
}

/// The fields of a calendar's document.
struct CalendarDocument {
  std::vector<Date> holidays;
  uint8_t weekmask = 0;
};

constexpr auto json_record(Tag<CalendarDocument>) {
  return record("BusinessCalendar", required("holidays", &CalendarDocument::holidays),
                required("weekmask", &CalendarDocument::weekmask));
}

}  // namespace

Result<Date> parse_date(std::string_view text) {
  auto civil_date = parse_date_text(text);
  if (!civil_date) return Error{civil_date.error()};
  return Date::try_from_ymd(civil_date->year, civil_date->month, civil_date->day);
}

void Codec<Date>::write(Writer& w, Date v) { w.date(civil(v)); }

Status Codec<Date>::read(Reader& r, Date& v) {
  std::string scratch;
  std::string_view text;
  if (auto s = r.read_str(text, scratch, "a formatted date string"); !s) return s;
  auto date = parse_date(text);
  if (!date) return r.error(date.error());
  v = *date;
  return {};
}

void KeyCodec<Date>::write(Writer& w, Date k) { w.date_key(civil(k)); }

void Codec<calendar::BusinessCalendar>::write(Writer& w, const calendar::BusinessCalendar& v) {
  Codec<CalendarDocument>::write(w, CalendarDocument{v.holidays(), v.weekmask()});
}

// The documents of a solver repeat one calendar in every floating period: each distinct text
// is read once per document and its copies share the business-day index.
Status Codec<calendar::BusinessCalendar>::read(Reader& r, calendar::BusinessCalendar& v) {
  if (const auto* seen = r.recall<calendar::BusinessCalendar>()) {
    v = *seen;
    return {};
  }
  const Reader::Mark start = r.mark();
  CalendarDocument doc;
  if (auto s = Codec<CalendarDocument>::read(r, doc); !s) return s;
  std::vector<uint8_t> weekend;
  for (uint8_t bit = 0; bit < 8; ++bit) {
    if ((doc.weekmask >> bit & 1) != 0) weekend.push_back(bit);
  }
  v = calendar::BusinessCalendar::new_custom(doc.holidays, weekend);
  // Every value that holds a calendar searches it for business days, so its constructor refuses
  // one without any: so does its document.
  if (auto usable = calendar::check_business_weekday(v, "calendar"); !usable)
    return r.error(usable.error());
  r.remember(start, v);
  return {};
}

}  // namespace korb::json
