// The year-on-year inflation classes where Python cannot see what they share:
// the one pricer object that capped_floored_coupons installs on every coupon,
// the library coupons a cap/floor holds (those of the Python coupons it was
// given), the surface an engine links, and the one engine that every
// instrument of a builder carries.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cashflows/pyyoyinflation.hpp"
#include "instruments/pyyoycapfloor.hpp"
#include "interpreter.hpp"
#include "termstructures/pyinflation.hpp"

namespace zelmar::testing {
namespace {

// The schedule runs annually from 15 January 2025 to 15 January 2028: four dates and three
// periods, hence three coupons per leg. The builder is called twice so the test can compare two
// instruments made from one engine.
constexpr const char* market_code =
    "import zelmar\n"
    "from zelmar.cashflows import YoYInflationLeg, YoYInflationOptionletCouponPricer\n"
    "from zelmar.indexes import CpiInterpolationType, YoYInflationIndex\n"
    "from zelmar.instruments import CapFloorType, MakeYoYInflationCapFloor, YoYInflationCapFloor\n"
    "from zelmar.pricingengines import YoYInflationCapFloorEngine\n"
    "Date, Period, F = time.Date, time.Period, time.Frequency\n"
    "today = Date(15, 1, 2025)\n"
    "settings = zelmar.Settings()\n"
    "settings.set_evaluation_date(today)\n"
    "act365 = time.DayCounter.actual365_fixed()\n"
    "index = YoYInflationIndex('YOY', 'UK', 'UK', False, F.Monthly, Period(1, 'Months'), 'British pound sterling',\n"
    "                          'GBP', 826, 'p', 'p', 100, settings)\n"
    "index.link_to(termstructures.InterpolatedYoYInflationCurve(today, [Date(1, 10, 2024), Date(1, 10, 2040)],\n"
    "                                                           [0.025, 0.025], F.Monthly, act365))\n"
    "nominal = termstructures.FlatForward(today, 0.03, act365)\n"
    "target = time.Calendar.target()\n"
    "lag = Period(3, 'Months')\n"
    "vol = termstructures.ConstantYoYOptionletVolatility(0.2, 0, target, time.BusinessDayConvention.Following,\n"
    "                                                    act365, lag, F.Monthly, False, -1.0, 100.0, settings)\n"
    "schedule = time.Schedule(today, Date(15, 1, 2028), F.Annual, target, time.BusinessDayConvention.Unadjusted,\n"
    "                         time.DateGeneration.Backward)\n"
    "leg = YoYInflationLeg(schedule, target, index, lag, CpiInterpolationType.Flat,\n"
    "                      time.DayCounter.thirty360_bond_basis(), notional=1e6, caps=[0.03])\n"
    "pricer = YoYInflationOptionletCouponPricer.black(vol)\n"
    "capped = leg.capped_floored_coupons(pricer)\n"
    "plain = leg.coupons()\n"
    "cap = YoYInflationCapFloor.cap(plain, [0.02], settings)\n"
    "engine = YoYInflationCapFloorEngine.black(index, vol, nominal)\n"
    "builder = MakeYoYInflationCapFloor(CapFloorType.Cap, index, 3, target, lag, CpiInterpolationType.Flat,\n"
    "                                   settings, engine=engine, strike=0.02)\n"
    "built = [builder.build(), builder.build()]\n";

TEST(YoYInflation, OnePricerServesEveryCappedCouponInLegOrder) {
    nb::dict scope = run(market_code);
    // An ASSERT that fails inside the lambda returns from the lambda only. raised_by then reports
    // whether any Python error escaped it.
    EXPECT_FALSE(raised_by([&](Call& call) {
        const auto& pricer =
            extract_value<cashflows::PyYoYInflationOptionletCouponPricer>(call, scope["pricer"], "pricer");
        const nb::list capped = nb::cast<nb::list>(scope["capped"]);
        // Three entries, one for each annual period of the schedule.
        ASSERT_EQ(capped.size(), 3u);
        for (nb::handle item : capped) {
            const auto& coupon = extract_value<cashflows::PyCappedFlooredYoYInflationCoupon>(call, item, "coupon");
            // Raw pointers are compared, so this passes only if every coupon holds the very pricer
            // object that the Python pricer wraps, not a copy of it.
            EXPECT_EQ(coupon->underlying()->pricer().get(), pricer.get());
        }
    }));
}

TEST(YoYInflation, CapFloorHoldsTheCouponsItWasGivenAndEnginesShareTheirObjects) {
    nb::dict scope = run(market_code);
    EXPECT_FALSE(raised_by([&](Call& call) {
        const auto& cap = extract_value<inflation::PyYoYInflationCapFloor>(call, scope["cap"], "cap");
        // The two sequences are compared index by index, which checks both their order and the
        // identity of each coupon.
        const auto plain = extract_yoy_inflation_coupons(call, scope["plain"], "plain");
        ASSERT_EQ(cap->coupons().size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(cap->coupons()[i].get(), plain[i].get());
        // The engine reads the very surface of the Python volatility.
        const auto& engine = extract_yoy_inflation_cap_floor_engine(call, scope["engine"], "engine");
        const auto& vol = extract_constant_yoy_optionlet_volatility(call, scope["vol"], "vol");
        // The engine's volatility handle must currently link to the same object that the Python
        // vol wraps.
        EXPECT_EQ(engine->volatility().current_link().get(), vol.get());
        // Every instrument the builder made carries that one engine.
        const nb::list built = nb::cast<nb::list>(scope["built"]);
        std::vector<const kestrone::YoYInflationCapFloor*> instruments;
        for (nb::handle item : built) {
            const auto& instrument = extract_value<inflation::PyYoYInflationCapFloor>(call, item, "built");
            instruments.push_back(instrument.get());
            // Each instrument must hold the one engine object the builder was given.
            EXPECT_EQ(instrument->pricing_engine().get(), engine.get());
        }
        // The engine is shared, but each build() must produce a separate instrument.
        EXPECT_NE(instruments[0], instruments[1]);
    }));
}

}  // namespace
}  // namespace zelmar::testing
