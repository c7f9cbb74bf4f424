#pragma once
// The year-on-year cap/floor market the tests and benchmarks price on.
//
// Evaluation and reference date 15 January 2025. A quoted monthly index
// (one month of availability) forecast from a flat 2.5 % year-on-year curve
// with nodes on 1 October 2024 and 2040; a flat 3 % continuously compounded
// nominal curve; a constant optionlet volatility on a live quote (TARGET,
// ModifiedFollowing, lag 3 months, strikes in [-1, 100]), whose base date is
// 1 October 2024. All under Actual/365 (Fixed).
//
// The leg: annual coupons from 15 January 2025 to 15 January 2030, observed
// with a 3-month lag (Flat), accruing 30/360 (Bond Basis) on 1,000,000 and
// paid ModifiedFollowing on TARGET (15 January 2028 is a Saturday: paid on
// the 17th). Its fixing dates fall on 15 October 2025 to 2029, which observe
// the first of each October: 1, 2, 3, 1461/365 and 1826/365 years after the
// base date. The sum of its discount factors is 4.5734758078416846.

#include <memory>
#include <vector>

#include "cashflows/yoyinflationleg.hpp"
#include "currency.hpp"
#include "handle.hpp"
#include "indexes/inflationindex.hpp"
#include "quotes/simplequote.hpp"
#include "settings.hpp"
#include "termstructures/inflation/interpolatedyoyinflationcurve.hpp"
#include "termstructures/volatility/inflation/constantyoyoptionletvol.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "time/calendars/target.hpp"
#include "time/dategeneration.hpp"
#include "time/daycounter.hpp"
#include "time/schedule.hpp"

namespace kestrone::testing {

struct YoYCapFloorMarket {
    YoYCapFloorMarket() {
        settings->set_evaluation_date(today);
        index->with_curve_handle(yoy_curve);
    }

    static std::shared_ptr<YoYInflationTermStructure> flat_yoy_curve(Date reference, double rate) {
        return std::make_shared<InterpolatedYoYInflationCurve>(
            reference, std::vector<Date>{Date(1, 10, 2024), Date(1, 10, 2040)}, std::vector<double>{rate, rate},
            Frequency::Monthly, DayCounter::actual365_fixed());
    }

    // The constant volatility on `quote`, with `lag` as its own lag.
    std::shared_ptr<ConstantYoYOptionletVolatility> constant_vol(
        QuoteHandle quote, Period lag = Period(3, TimeUnit::Months)) const {
        return ConstantYoYOptionletVolatility::from_parts(
            std::move(quote), 0, calendars::target(), BusinessDayConvention::ModifiedFollowing,
            DayCounter::actual365_fixed(), lag, Frequency::Monthly, false, -1.0, 100.0, settings);
    }

    YoYInflationLeg leg_builder() const {
        const Schedule schedule(Date(15, 1, 2025), Date(15, 1, 2030), Period(1, TimeUnit::Years), calendars::target(),
                                BusinessDayConvention::Unadjusted, BusinessDayConvention::Unadjusted,
                                DateGeneration::Forward, false);
        YoYInflationLeg leg(schedule, calendars::target(), index, Period(3, TimeUnit::Months),
                            CpiInterpolationType::Flat);
        leg.with_payment_day_counter(DayCounter::thirty360(Thirty360Convention::BondBasis)).with_notional(1e6);
        return leg;
    }
    std::vector<std::shared_ptr<YoYInflationCoupon>> coupons() const { return leg_builder().coupons(); }

    const Date today{15, 1, 2025};
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<YoYInflationIndex> index =
        YoYInflationIndex::make("YOY", Region{"EU", "EU"}, false, Frequency::Monthly, Period(1, TimeUnit::Months),
                                Currency::eur(), settings);
    Handle<YoYInflationTermStructure> yoy_curve{flat_yoy_curve(today, 0.025)};
    Handle<YieldTermStructure> nominal{
        std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed())};
    std::shared_ptr<SimpleQuote> sigma = std::make_shared<SimpleQuote>(0.2);
    YoYOptionletVolatilityHandle volatility{constant_vol(QuoteHandle(sigma))};
};

}  // namespace kestrone::testing
