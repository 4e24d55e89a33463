// SPDX-License-Identifier: MIT
#include "instruments/credit/cds_dates.hpp"

#include "instruments/credit/cds.hpp"

namespace korb::instruments::credit {

Result<calendar::Schedule> cds_schedule_of(const CdsDates& d) {
  if (d.trade_date) {
    if (d.effective || d.termination)
      return unexpected("Cannot specify both trade_date and effective/termination");
    if (!d.tenor_months)
      return unexpected("When trade_date is provided, tenor must also be provided");
    // A tenor that was given but failed to parse passes its own message through before any
    // schedule is built.
    if (!*d.tenor_months) return unexpected(d.tenor_months->error());
    return standard_cds_schedule(*d.trade_date, **d.tenor_months);
  }
  // A tenor without a trade date is refused even when effective and termination are both given,
  // rather than ignored.
  if (d.tenor_months) {
    return unexpected(
        "When tenor is provided for CDS trade_date construction, trade_date must also be provided");
  }
  if (!d.effective || !d.termination)
    return unexpected("Either (effective, termination) or (trade_date, tenor) must be provided");
  // Only this path reads the options, in this order, so the first failing one's message is
  // returned.
  if (!d.frequency) return unexpected(d.frequency.error());
  if (!d.adjuster) return unexpected(d.adjuster.error());
  if (!d.stub) return unexpected(d.stub.error());
  return cds_schedule(*d.effective, *d.termination, *d.frequency, *d.adjuster, *d.stub);
}

}  // namespace korb::instruments::credit
