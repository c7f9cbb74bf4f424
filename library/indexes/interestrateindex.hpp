#pragma once
// The interface of every interest-rate index, and the rule by which an index
// answers a fixing: a stored past fixing or a forecast from its curve.

#include <cstdint>
#include <string>

#include "indexes/index.hpp"

namespace kestrone {

class InterestRateIndex : public Index {
  public:
    // End of the deposit that starts on `value_date`.
    virtual Date maturity_date(Date value_date) const = 0;
    // The rate the index's curve implies for a fixing date.
    virtual double forecast_fixing(Date fixing_date) const = 0;

    // The family name, not the composed one.
    const std::string& family_name() const noexcept { return core().family_name(); }
    Period tenor() const noexcept { return core().tenor(); }
    std::int32_t fixing_days() const noexcept { return core().fixing_days(); }
    const Currency& currency() const noexcept { return core().currency(); }
    const DayCounter& day_counter() const noexcept { return core().day_counter(); }

    // By default `value_date` moved back `fixing_days` business days on the
    // fixing calendar (Following, no end-of-month rule).
    virtual Date fixing_date(Date value_date) const;
    // By default `fixing_date` moved forward `fixing_days` business days on
    // the fixing calendar; fails for a date that is not a fixing-calendar
    // business day.
    virtual Date value_date(Date fixing_date) const;

    // The fixing for a fixing-calendar business day. Dates after the
    // evaluation date are forecast; earlier dates must be stored. On the
    // evaluation date itself the curve is used when `forecast_todays_fixing`
    // is set; otherwise a stored fixing wins and, with none stored, the curve
    // is used unless the settings' `todays_fixings_historic` demands a stored
    // one. Needs an evaluation date; an invalid date is reported first.
    double fixing(Date fixing_date, bool forecast_todays_fixing = false) const;

  protected:
    using Index::Index;
};

}  // namespace kestrone
