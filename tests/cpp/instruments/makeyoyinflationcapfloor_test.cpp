// The year-on-year cap/floor builder on the test market: dates from the
// evaluation date, trimming, the strike rules and their order.

#include "instruments/makeyoyinflationcapfloor.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pricingengines/inflation/inflationcapfloorengines.hpp"
#include "testing/error_text.hpp"
#include "testing/yoy_capfloor_market.hpp"

namespace kestrone {
namespace {

using namespace testing;

// A five-year cap by default, on TARGET with a three-month period and flat CPI interpolation,
// using the market's index and settings.
MakeYoYInflationCapFloor builder(const YoYCapFloorMarket& market, CapFloorType type = CapFloorType::Cap,
                                 std::int32_t length = 5) {
    return MakeYoYInflationCapFloor(type, market.index, length, calendars::target(), Period(3, TimeUnit::Months),
                                    CpiInterpolationType::Flat, market.settings);
}

// Collects each coupon's accrual start in order.
std::vector<Date> start_dates(const YoYInflationCapFloor& instrument) {
    std::vector<Date> dates;
    for (const auto& coupon : instrument.coupons()) dates.push_back(coupon->accrual_start_date());
    return dates;
}

TEST(MakeYoYInflationCapFloor, StartsOnTheSpotDateAndTrims) {
    const YoYCapFloorMarket market;
    // Two TARGET days after Wednesday 15 January 2025.
    const auto full = builder(market).with_fixing_days(2).with_strike(0.02).build();
    // Yearly coupons from the spot date of 17 January 2025, with one strike of 0.02 for each of
    // the five caplets.
    EXPECT_EQ(start_dates(*full), (std::vector<Date>{Date(17, 1, 2025), Date(17, 1, 2026), Date(17, 1, 2027),
                                                     Date(17, 1, 2028), Date(17, 1, 2029)}));
    EXPECT_EQ(full->maturity_date(), Date(17, 1, 2030));
    EXPECT_EQ(full->cap_rates(), std::vector<double>(5, 0.02));
    // The defaults: 1,000,000 on 30/360 (Bond Basis), paid ModifiedFollowing.
    for (const auto& coupon : full->coupons()) {
        EXPECT_EQ(coupon->nominal(), 1e6);
        EXPECT_EQ(coupon->day_counter(), DayCounter::thirty360(Thirty360Convention::BondBasis));
    }
    // Saturday 17 January 2026 is paid on Monday the 19th.
    EXPECT_EQ(full->coupons()[0]->date(), Date(19, 1, 2026));

    // Dropping the first caplet leaves four, starting in 2026.
    const auto trimmed = builder(market).with_fixing_days(2).with_strike(0.02).with_first_caplet_excluded().build();
    EXPECT_EQ(start_dates(*trimmed).front(), Date(17, 1, 2026));
    EXPECT_EQ(trimmed->optionlet_count(), 4u);
    // as_optionlet keeps only the last period.
    const auto last = builder(market).with_fixing_days(2).with_strike(0.02).with_as_optionlet().build();
    EXPECT_EQ(start_dates(*last), std::vector<Date>{Date(17, 1, 2029)});
    EXPECT_EQ(error_text([&] {
                  // A one-year cap with its single caplet excluded has no coupons left, so
                  // building fails.
                  builder(market, CapFloorType::Cap, 1)
                      .with_strike(0.02)
                      .with_first_caplet_excluded(true)
                      .with_as_optionlet(true)
                      .build();
              }),
              "no coupons given");

    // A forward start moves the spot date by plain date arithmetic; an
    // effective date replaces the whole derivation.
    const auto forward = builder(market).with_forward_start(Period(1, TimeUnit::Months)).with_strike(0.02).build();
    // Without fixing days, one month after 15 January is Saturday 15 February 2025, and this date
    // is used without a business-day roll.
    EXPECT_EQ(forward->start_date(), Date(15, 2, 2025));
    // These settings have no evaluation date; the explicit effective date alone is enough to
    // build.
    const auto settings = std::make_shared<Settings>();
    const auto given = MakeYoYInflationCapFloor(CapFloorType::Floor, market.index, 2, calendars::target(),
                                                Period(3, TimeUnit::Months), CpiInterpolationType::Flat, settings)
                           .with_effective_date(Date(1, 3, 2025))
                           .with_fixing_days(2)
                           .with_nominal(100.0)
                           .with_payment_day_counter(DayCounter::actual365_fixed())
                           .with_strike(0.01)
                           .build();
    EXPECT_EQ(start_dates(*given), (std::vector<Date>{Date(1, 3, 2025), Date(1, 3, 2026)}));
    EXPECT_EQ(given->cap_floor_type(), CapFloorType::Floor);
    EXPECT_EQ(given->coupons().front()->nominal(), 100.0);
    EXPECT_EQ(given->coupons().front()->day_counter(), DayCounter::actual365_fixed());
}

TEST(MakeYoYInflationCapFloor, StrikeRulesComeAfterTheDates) {
    const YoYCapFloorMarket market;
    // At the money on the flat curves: the forecast 2.5 %.
    const auto atm = builder(market).with_at_the_money(market.nominal).build();
    EXPECT_NEAR(atm->cap_rates().front(), 0.025, 1e-17);
    const auto undated = std::make_shared<Settings>();
    const auto no_date = [&] {
        return MakeYoYInflationCapFloor(CapFloorType::Cap, market.index, 5, calendars::target(),
                                        Period(3, TimeUnit::Months), CpiInterpolationType::Flat, undated);
    };
    const std::string no_evaluation_date =
        "no evaluation date set: MakeYoYInflationCapFloor needs a reference date to derive the start date";
    EXPECT_EQ(error_text([&] { no_date().build(); }), no_evaluation_date);
    // The missing date is reported even when the strike inputs also conflict, so dates are checked
    // before strikes.
    EXPECT_EQ(error_text([&] { no_date().with_strike(0.02).with_at_the_money(market.nominal).build(); }),
              no_evaluation_date);
    EXPECT_EQ(error_text([&] { builder(market).with_strike(0.02).with_at_the_money(market.nominal).build(); }),
              "explicit strike and ATM curve both given");
    EXPECT_EQ(error_text([&] { builder(market).build(); }), "no strike and no ATM curve given");
    // An empty handle is no curve.
    EXPECT_EQ(error_text([&] { builder(market).with_at_the_money({}).build(); }), "no strike and no ATM curve given");
    // This builder accepts only Cap and Floor; a Collar is refused even with a valid strike.
    EXPECT_EQ(error_text([&] { builder(market, CapFloorType::Collar).with_strike(0.02).build(); }),
              "only Cap/Floor types allowed in this constructor");
    // The curve's failure passes through.
    const Handle<YieldTermStructure> undated_curve(FlatForward::with_settlement_days(
        0, calendars::target(), 0.03, DayCounter::actual365_fixed(), Compounding::Continuous, Frequency::Annual,
        undated));
    EXPECT_EQ(error_text([&] { builder(market).with_at_the_money(undated_curve).build(); }),
              "no evaluation date set: a moving term structure needs one");
}

TEST(MakeYoYInflationCapFloor, InstallsTheEngine) {
    const YoYCapFloorMarket market;
    const auto engine = YoYInflationCapFloorEngine::black(market.index, market.volatility, market.nominal);
    const auto cap = builder(market).with_strike(0.02).with_pricing_engine(engine).build();
    // This pins the Black engine's NPV on the test market.
    EXPECT_NEAR(cap->npv(), 28084.432485425189, 1e-10);
    // The builder is a value: building again gives a new instrument.
    auto again = builder(market).with_strike(0.02).with_pricing_engine(engine);
    // Each build() gives a distinct instrument, so one builder can be reused.
    EXPECT_NE(again.build(), again.build());
}

}  // namespace
}  // namespace kestrone
