// SPDX-License-Identifier: MIT
#pragma once

// Which dates of a credit default swap's arguments make its schedule.

#include <cstdint>
#include <optional>

#include "calendar/adjuster.hpp"
#include "calendar/frequency.hpp"
#include "calendar/schedule.hpp"
#include "core/date.hpp"
#include "core/result.hpp"

namespace korb::instruments::credit {

/// The dates a swap may be given, with the schedule options read as each way needs them: the
/// tenor (in months) with a trade date, the frequency, adjuster and stub with an effective and
/// a termination date. An option the chosen way does not read may hold a failure.
struct CdsDates {
  std::optional<Date> effective;
  std::optional<Date> termination;
  std::optional<Date> trade_date;
  std::optional<Result<int32_t>> tenor_months;
  Result<calendar::Frequency> frequency = calendar::Frequency::Quarterly;
  Result<calendar::Adjuster> adjuster = calendar::Adjuster::ModifiedFollowing;
  Result<calendar::StubInference> stub = calendar::StubInference::ShortFront;
};

/// Returns the schedule of the dates given: the standard schedule of a trade date and a tenor,
/// else the schedule from an effective to a termination date. A trade date with either of those
/// dates, one of a trade date and a tenor without the other, or neither way complete is the
/// error, as is the failure of an option the chosen way reads.
Result<calendar::Schedule> cds_schedule_of(const CdsDates& dates);

}  // namespace korb::instruments::credit
