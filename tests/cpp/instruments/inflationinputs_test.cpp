// Inputs that have no inflation meaning are refused where they enter, with
// the value in the message: a zero-coupon swap's nominal and fixed rate, a
// price index's level, and an infinite time on an inflation curve. A refused
// call leaves nothing behind (no swap, no stored level, no notification) and
// the objects it touched keep pricing as before.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "format.hpp"
#include "handle.hpp"
#include "indexes/inflationindex.hpp"
#include "instruments/zerocouponinflationswap.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "termstructures/inflation/interpolatedyoyinflationcurve.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/inflation_market.hpp"

namespace kestrone {
namespace {

using testing::CountingObserver;
using testing::error_text;
using testing::InflationMarket;

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();
const DayCounter act365 = DayCounter::actual365_fixed();
const Period three_months(3, TimeUnit::Months);
const Date maturity(15, 1, 2029);

// The market of InflationMarket: RPI 100, 100.3 and 100.5 for October to
// December 2023, a flat 2.5 % zero curve with nodes on 1 December 2023, 2028
// and 2033, evaluation date 15 January 2024. A year-on-year curve with the
// same nodes stands beside it.
struct Market : InflationMarket {
    std::shared_ptr<ZeroCouponInflationSwap> swap(double nominal, double fixed_rate,
                                                  Period lag = three_months) const {
        return ZeroCouponInflationSwap::make(SwapType::Payer, nominal, today, maturity, Calendar::null_calendar(),
                                             BusinessDayConvention::Following, act365, fixed_rate, rpi, lag,
                                             CpiInterpolationType::Flat, std::nullopt, std::nullopt, settings);
    }

    std::shared_ptr<InterpolatedYoYInflationCurve> yoy_curve = std::make_shared<InterpolatedYoYInflationCurve>(
        Date(15, 1, 2024), std::vector<Date>{Date(1, 12, 2023), Date(1, 12, 2028), Date(1, 12, 2033)},
        std::vector<double>{0.025, 0.025, 0.025}, Frequency::Monthly, act365);
    std::shared_ptr<YoYInflationIndex> yoy =
        YoYInflationIndex::make("YOY", Region{"EU", "EU"}, false, Frequency::Monthly, Period(1, TimeUnit::Months),
                                Currency::eur(), settings);
};

// Both curves end on 1 December 2033, 3608 days after 15 January 2024.
const std::string past_max_time = format("time (inf) is past max curve time ({})", 3608.0 / 365.0);

struct Refusal {
    const char* what;
    std::function<void(Market&)> call;
    std::string message;  // empty: the call succeeds
};

TEST(InflationInputs, RefusedWithTheValueNamedAndNothingLeftBehind) {
    const Refusal cases[] = {
        // The zero-coupon swap: N ((1 + K)^T - 1) needs a finite N and 1 + K > 0.
        {"swap, NaN nominal", [](Market& m) { m.swap(nan, 0.02); }, "non-finite nominal (NaN)"},
        {"swap, infinite nominal", [](Market& m) { m.swap(inf, 0.02); }, "non-finite nominal (inf)"},
        {"swap, -infinite nominal", [](Market& m) { m.swap(-inf, 0.02); }, "non-finite nominal (-inf)"},
        {"swap, NaN rate", [](Market& m) { m.swap(1e6, nan); },
         "fixed rate is NaN"},
        {"swap, rate -100 %", [](Market& m) { m.swap(1e6, -1.0); },
         "non-positive compounding base (0) for fixed rate -1"},
        {"swap, rate -150 %", [](Market& m) { m.swap(1e6, -1.5); },
         "non-positive compounding base (-0.5) for fixed rate -1.5"},
        {"swap, rate -inf", [](Market& m) { m.swap(1e6, -inf); },
         "non-positive compounding base (-inf) for fixed rate -inf"},
        // The lag is checked first, as before.
        {"swap, early lag and NaN rate", [](Market& m) { m.swap(1e6, nan, Period(0, TimeUnit::Months)); },
         "index tries to observe inflation fixings that do not yet exist: availability lag 1M versus obs lag = 0M"},
        {"swap, rate -99 %, negative nominal",
         [](Market& m) {
             // N (0.01^T - 1) with T = 1827/365.
             const auto swap = m.swap(-1e6, -0.99);
             EXPECT_NEAR(swap->leg(0).front()->amount(), -1e6 * (std::pow(0.01, 1827.0 / 365.0) - 1.0), 1e-9);
         },
         ""},
        // A price level must be positive; the period is computed first.
        {"level 0", [](Market& m) { m.rpi->add_fixing(Date(15, 9, 2023), 0.0); },
         "non-positive fixing 0 for index \"UK RPI\" on 2023-09-15: a price level must be positive"},
        {"level -0", [](Market& m) { m.rpi->add_fixing(Date(1, 9, 2023), -0.0); },
         "non-positive fixing -0 for index \"UK RPI\" on 2023-09-01: a price level must be positive"},
        {"level -302", [](Market& m) { m.rpi->add_fixing(Date(30, 9, 2023), -302.0); },
         "non-positive fixing -302 for index \"UK RPI\" on 2023-09-30: a price level must be positive"},
        // Even where the day already holds a level: nothing is compared.
        {"level 0 over a stored one", [](Market& m) { m.rpi->add_fixing(Date(1, 10, 2023), 0.0); },
         "non-positive fixing 0 for index \"UK RPI\" on 2023-10-01: a price level must be positive"},
        // Non-finite values keep the store's own message, on the period start.
        {"level NaN", [](Market& m) { m.rpi->add_fixing(Date(15, 9, 2023), nan); },
         "non-finite fixing NaN for index \"UK RPI\" on 2023-09-01"},
        {"level -inf", [](Market& m) { m.rpi->add_fixing(Date(15, 9, 2023), -inf); },
         "non-finite fixing -inf for index \"UK RPI\" on 2023-09-01"},
        {"level 0 on a weekly index",
         [](Market& m) {
             ZeroInflationIndex::make("W", Region{"XX", "XX"}, false, Frequency::Weekly, Period(1, TimeUnit::Months),
                                      Currency::gbp(), m.settings)
                 ->add_fixing(Date(1, 9, 2023), 0.0);
         },
         "frequency not handled: Weekly"},
        {"smallest positive level",
         [](Market& m) {
             m.rpi->add_fixing(Date(15, 8, 2023), 5e-324);
             EXPECT_EQ(m.rpi->fixing(Date(31, 8, 2023)), 5e-324);
         },
         ""},
        // Year-on-year fixings are rates: zero and negative ones are stored.
        {"year-on-year rates -1 % and 0",
         [](Market& m) {
             m.yoy->add_fixing(Date(15, 11, 2023), -0.01);
             m.yoy->add_fixing(Date(1, 12, 2023), 0.0);
             EXPECT_EQ(m.yoy->fixing(Date(1, 11, 2023)), -0.01);
             EXPECT_EQ(m.yoy->fixing(Date(31, 12, 2023)), 0.0);
         },
         ""},
        // An infinite time has no rate, extrapolation or not.
        {"zero rate at inf", [](Market& m) { m.curve->zero_rate(inf); }, past_max_time},
        {"zero rate at inf, extrapolating", [](Market& m) { m.curve->zero_rate(inf, true); }, past_max_time},
        {"zero rate at inf, curve extrapolates",
         [](Market& m) {
             m.curve->enable_extrapolation();
             m.curve->zero_rate(inf);
         },
         past_max_time},
        {"zero rate at -inf, extrapolating", [](Market& m) { m.curve->zero_rate(-inf, true); },
         "time (-inf) is before base date"},
        {"yoy rate at inf, extrapolating", [](Market& m) { m.yoy_curve->yoy_rate(inf, true); }, past_max_time},
        {"yoy rate at inf, curve extrapolates",
         [](Market& m) {
             m.yoy_curve->enable_extrapolation();
             m.yoy_curve->yoy_rate(inf);
         },
         past_max_time},
        {"yoy rate at -inf, extrapolating", [](Market& m) { m.yoy_curve->yoy_rate(-inf, true); },
         "time (-inf) is before base date"},
        {"largest finite time, extrapolating",
         [](Market& m) {
             EXPECT_EQ(m.curve->zero_rate(std::numeric_limits<double>::max(), true), 0.025);
             EXPECT_EQ(m.yoy_curve->yoy_rate(std::numeric_limits<double>::max(), true), 0.025);
         },
         ""},
    };

    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        Market market;
        auto observer = std::make_shared<CountingObserver>();
        market.rpi->observable().register_observer(observer);
        EXPECT_EQ(error_text([&] { c.call(market); }), c.message.empty() ? "<no error>" : c.message);
        if (c.message.empty()) continue;

        // Nothing of a refused call is stored and nobody is told.
        EXPECT_EQ(observer->updates, 0);
        for (const Date d : {Date(1, 9, 2023), Date(15, 9, 2023), Date(30, 9, 2023)})
            EXPECT_FALSE(market.settings->fixing("UK RPI", d).has_value()) << d;
        EXPECT_EQ(market.settings->fixing("UK RPI", Date(1, 10, 2023)), 100.0);
        EXPECT_EQ(market.rpi->last_fixing_date(), Date(1, 12, 2023));

        // The index and curves still price as before. The swap observes
        // October 2023 (100) and October 2028, forecast at 100.5 x
        // 1.025^(1766/365); T = 1827/365; discounted at 3 % continuous.
        const auto control = market.swap(1e6, 0.02);
        control->set_pricing_engine(std::make_shared<DiscountingSwapEngine>(
            Handle<YieldTermStructure>(std::make_shared<FlatForward>(market.today, 0.03, act365)), std::nullopt,
            std::nullopt, std::nullopt, market.settings));
        const double t = 1827.0 / 365.0;
        const double fixed = 1e6 * (std::pow(1.02, t) - 1.0);
        const double indexed = 1e6 * (100.5 * std::pow(1.025, 1766.0 / 365.0) / 100.0 - 1.0);
        EXPECT_NEAR(control->npv(), std::exp(-0.03 * t) * (fixed - indexed), 1e-7);
        EXPECT_NEAR(market.curve->zero_rate(4.0, true), 0.025, 1e-16);
        EXPECT_NEAR(market.yoy_curve->yoy_rate(4.0, true), 0.025, 1e-16);
    }
}

}  // namespace
}  // namespace kestrone
