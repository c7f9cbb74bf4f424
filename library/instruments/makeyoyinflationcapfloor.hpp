#pragma once
// The market-convention year-on-year inflation cap or floor: an annual,
// unadjusted schedule of a whole number of years, one year-on-year coupon
// per period, trimmed to the optionlets asked for, every optionlet struck at
// one strike, given or filled at the money off a nominal curve.
//
// Without an effective date the leg starts on the spot date (the evaluation
// date advanced by the fixing days on the calendar), moved by the forward
// start. Trimming comes before the at-the-money fill, so that strike
// reprices the optionlets that remain, not the whole leg. A collar has no
// path here: the builder carries one strike.
//
// The builder is a value; `build` may be called again, and each call derives
// the dates from the evaluation date afresh.

#include <cstdint>
#include <memory>
#include <optional>

#include "handle.hpp"
#include "indexes/inflationindex.hpp"
#include "instruments/inflationcapfloor.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

class MakeYoYInflationCapFloor {
  public:
    // Nominal 1,000,000, 30/360 (Bond Basis), no fixing days, no forward
    // start, payments ModifiedFollowing, every optionlet kept, no strike and
    // no at-the-money curve. Never fails.
    MakeYoYInflationCapFloor(CapFloorType type, std::shared_ptr<YoYInflationIndex> index, std::int32_t length,
                             Calendar calendar, Period observation_lag, CpiInterpolationType interpolation,
                             std::shared_ptr<Settings> settings);

    // Each replaces an earlier setting.
    MakeYoYInflationCapFloor& with_strike(double strike);
    // The curve the at-the-money strike is filled off; an empty handle is no
    // curve.
    MakeYoYInflationCapFloor& with_at_the_money(Handle<YieldTermStructure> curve);
    MakeYoYInflationCapFloor& with_pricing_engine(std::shared_ptr<PricingEngine> engine);
    MakeYoYInflationCapFloor& with_payment_day_counter(DayCounter day_counter);
    MakeYoYInflationCapFloor& with_nominal(double nominal);
    MakeYoYInflationCapFloor& with_fixing_days(std::int32_t fixing_days);
    // The start date itself: the evaluation date, fixing days and forward
    // start then play no part.
    MakeYoYInflationCapFloor& with_effective_date(Date effective_date);
    MakeYoYInflationCapFloor& with_first_caplet_excluded(bool excluded = true);
    // Keeps only the last optionlet.
    MakeYoYInflationCapFloor& with_as_optionlet(bool as_optionlet = true);
    MakeYoYInflationCapFloor& with_forward_start(Period forward_start);
    MakeYoYInflationCapFloor& with_payment_adjustment(BusinessDayConvention convention);

    // In this order: "no evaluation date set: MakeYoYInflationCapFloor needs
    // a reference date to derive the start date" (without an effective
    // date), the schedule's and the leg's failures, then "explicit strike
    // and ATM curve both given", "no strike and no ATM curve given", the
    // at-the-money failures ("null bps: impossible atm rate", the curve's),
    // then the instrument's ("only Cap/Floor types allowed in this
    // constructor", "no coupons given").
    std::shared_ptr<YoYInflationCapFloor> build() const;

  private:
    std::optional<double> strike_;
    std::optional<Date> effective_date_;
    Period observation_lag_;
    Period forward_start_{0, TimeUnit::Days};
    std::shared_ptr<YoYInflationIndex> index_;
    Calendar calendar_;
    DayCounter payment_day_counter_;
    Handle<YieldTermStructure> at_the_money_;
    std::shared_ptr<Settings> settings_;
    std::shared_ptr<PricingEngine> pricing_engine_;
    double nominal_ = 1'000'000.0;
    std::int32_t length_;
    std::int32_t fixing_days_ = 0;
    CpiInterpolationType interpolation_;
    bool first_caplet_excluded_ = false;
    bool as_optionlet_ = false;
    CapFloorType type_;
    BusinessDayConvention payment_adjustment_ = BusinessDayConvention::ModifiedFollowing;
};

}  // namespace kestrone
