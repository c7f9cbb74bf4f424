#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "format.hpp"
#include "handle.hpp"
#include "termstructures/inflation/yoycapfloortermpricesurface.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/yoy_market.hpp"
#include "testing/yoy_price_grid.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;
using kestrone::testing::parity_grid;
using kestrone::testing::bachelier_price;

const Date today(15, 1, 2025);
const DayCounter act365 = DayCounter::actual365_fixed();
const Period three_months(3, TimeUnit::Months);

std::vector<Period> years(int first, int last) {
    std::vector<Period> out;
    for (int n = first; n <= last; ++n) out.emplace_back(n, TimeUnit::Years);
    return out;
}

// Fixture A's market: a quoted monthly index on a flat 2.5 % year-on-year
// curve, a flat 3 % nominal curve, lag 3 months, Flat observation, TARGET.
class PriceSurfaceTest : public ::testing::Test {
  protected:
    PriceSurfaceTest() {
        index->with_curve_handle(Handle<YoYInflationTermStructure>(std::make_shared<InterpolatedYoYInflationCurve>(
            today, std::vector<Date>{Date(1, 10, 2024), Date(1, 10, 2040)}, std::vector<double>{0.025, 0.025},
            Frequency::Monthly, act365)));
    }

    std::shared_ptr<YoYCapFloorTermPriceSurface> surface(std::vector<double> caps, std::vector<double> floors,
                                                         std::vector<Period> maturities, Matrix cap_prices,
                                                         Matrix floor_prices) const {
        return YoYCapFloorTermPriceSurface::make(0, three_months, index, CpiInterpolationType::Flat, nominal, act365,
                                                 calendars::target(), BusinessDayConvention::ModifiedFollowing,
                                                 std::move(caps), std::move(floors), std::move(maturities),
                                                 std::move(cap_prices), std::move(floor_prices), market.settings);
    }

    // Strikes 1, 2 and 3 % on both sides, crossing at atm(n) in year n.
    std::shared_ptr<YoYCapFloorTermPriceSurface> parity_surface(const std::function<double(std::size_t)>& atm,
                                                                int last_year = 5) const {
        const std::vector<double> k{0.01, 0.02, 0.03};
        const auto n = [](std::size_t i) { return static_cast<double>(i + 1); };
        const auto count = static_cast<std::size_t>(last_year);
        return surface(k, k, years(1, last_year), parity_grid(true, k, count, n, atm),
                       parity_grid(false, k, count, n, atm));
    }

    // Floors 1 % [5, 8] and 2 % [10, 16], caps 3 % [300, 500] and 4 %
    // [200, 400]: bilinear in strike, the floors far below the caps, so the
    // prices never cross and every maturity takes the fallback rate.
    std::shared_ptr<YoYCapFloorTermPriceSurface> fallback_surface(std::vector<Period> maturities) const {
        return surface({0.03, 0.04}, {0.01, 0.02}, std::move(maturities),
                       Matrix::from_rows({{300, 500}, {200, 400}}), Matrix::from_rows({{5, 8}, {10, 16}}));
    }

    kestrone::testing::YoYMarketQuoted market{today};
    std::shared_ptr<YoYInflationIndex> index = market.index;
    Handle<YieldTermStructure> nominal{std::make_shared<FlatForward>(today, 0.03, act365)};
};

TEST_F(PriceSurfaceTest, ConstructionChecksInOrder) {
    const Matrix two = Matrix::from_rows({{5, 8}, {10, 16}});
    const Matrix caps = Matrix::from_rows({{300, 500}, {200, 400}});
    const std::vector<Period> y12 = years(1, 2);
    struct Case {
        std::vector<double> caps;
        std::vector<double> floors;
        std::vector<Period> maturities;
        Matrix cap_prices;
        Matrix floor_prices;
        std::string expected;
    };
    const std::vector<Case> cases{
        {{0.03}, {0.01, 0.02}, y12, Matrix::from_rows({{1, 1}}), two, "not enough cap strikes"},
        {{0.03, 0.04}, {0.01}, y12, caps, Matrix::from_rows({{1, 1}}), "not enough floor strikes"},
        {{0.03, 0.04}, {0.01, 0.02}, {Period(1, TimeUnit::Years)}, caps, two, "not enough maturities"},
        {{0.03, 0.04}, {0.01, 0.02}, y12, caps, Matrix::from_rows({{5, 8}}),
         "floor strikes vs floor price rows not equal"},
        {{0.03, 0.04, 0.05}, {0.01, 0.02}, y12, caps, two, "cap strikes vs cap price rows not equal"},
        {{0.03, 0.04}, {0.01, 0.02}, y12, caps, Matrix::from_rows({{5, 8, 9}, {10, 16, 17}}),
         "maturities vs floor price columns not equal"},
        {{0.03, 0.04}, {0.01, 0.02}, {Period(1, TimeUnit::Years), Period(12, TimeUnit::Months)}, caps, two,
         "non-increasing maturities"},
        {{0.03, 0.04}, {0.01, 0.02}, {Period(1, TimeUnit::Months), Period(30, TimeUnit::Days)}, caps, two,
         "non-increasing maturities"},
        {{0.03, 0.04}, {0.01, 0.02}, {Period(0, TimeUnit::Days), Period(1, TimeUnit::Years)}, caps, two,
         "non-positive maturities"},
        {{0.03, 0.04}, {0.01, 0.02}, y12, caps, Matrix::from_rows({{5, 8}, {4, 16}}), "non-increasing floor prices"},
        {{0.03, 0.04}, {0.01, 0.02}, y12, Matrix::from_rows({{300, 500}, {400, 400}}), two,
         "non-decreasing cap prices"},
        {{0.03, 0.04}, {0.01, 0.02}, y12, caps, Matrix::from_rows({{5, 8}, {10, 0}}), "non-positive floor price: 0"},
        {{0.03, 0.04}, {0.01, 0.02}, y12, Matrix::from_rows({{300, 500}, {200, 0}}), two,
         "non-positive cap price: 0"},
        // The union checks come after every grid check.
        {{0.01, 0.02}, {0.01, 0.02}, y12, caps, two, "overall not enough strikes"},
        {{0.03, 0.04}, {0.02, 0.01}, y12, caps, Matrix::from_rows({{5, 8}, {5, 8}}), "cfStrikes not increasing"},
        // Equal neighbours pass in both grids.
        {{0.03, 0.04}, {0.01, 0.02}, y12, Matrix::from_rows({{300, 500}, {300, 500}}),
         Matrix::from_rows({{5, 8}, {5, 8}}), "<no error>"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(error_text([&] { surface(c.caps, c.floors, c.maturities, c.cap_prices, c.floor_prices); }),
                  c.expected)
            << i;
    }

    const auto s = surface({0.02, 0.03}, {0.01, 0.02}, y12, caps, two);
    EXPECT_EQ(s->strikes(), (std::vector<double>{0.01, 0.02, 0.03}));
    EXPECT_EQ(s->cap_strikes(), (std::vector<double>{0.02, 0.03}));
    EXPECT_EQ(s->min_strike(), 0.01);
    EXPECT_EQ(s->max_strike(), 0.03);
    EXPECT_TRUE(s->is_in_strike_range(0.03));
    EXPECT_FALSE(s->is_in_strike_range(0.0301));
    EXPECT_EQ(s->last_maturity_date(), Date(15, 1, 2027));
    EXPECT_TRUE(s->is_in_date_range(Date(15, 1, 2026)));
    EXPECT_FALSE(s->is_in_date_range(Date(14, 1, 2026)));
}

TEST_F(PriceSurfaceTest, ParityGridCrossesAtTheForward) {
    const auto s = parity_surface([](std::size_t) { return 0.025; });
    const auto [dates, rates] = s->atm_yoy_swap_date_rates();
    const auto [times, time_rates] = s->atm_yoy_swap_time_rates();
    ASSERT_EQ(dates.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(dates[i], Date(15, 1, 2026 + static_cast<int>(i)));
        EXPECT_NEAR(rates[i], 0.025, 1e-6) << i;
        EXPECT_EQ(time_rates[i], rates[i]);
        EXPECT_NEAR(s->atm_yoy_swap_rate(dates[i], false), 0.025, 1e-6);
    }
    // 2028 holds a 29 February.
    EXPECT_EQ(times, (std::vector<double>{1.0, 2.0, 3.0, 1461.0 / 365.0, 1826.0 / 365.0}));

    // The splines go through their nodes; `price` reads the side out of the
    // money.
    for (int n = 1; n <= 5; ++n) {
        const Date d = today + Period(n, TimeUnit::Years);
        for (double k : {0.01, 0.02, 0.03}) {
            const double cap = 1e4 * n * bachelier_price(true, 0.025, k, 0.01 * std::sqrt(n));
            const double floor = 1e4 * n * bachelier_price(false, 0.025, k, 0.01 * std::sqrt(n));
            EXPECT_NEAR(s->cap_price(d, k), cap, 1e-9 * cap);
            EXPECT_NEAR(s->floor_price(d, k), floor, 1e-9 * floor);
            EXPECT_NEAR(s->price(d, k), k > 0.025 ? cap : floor, 1e-9 * cap);
        }
    }
    EXPECT_NEAR(s->cap_price(Period(2, TimeUnit::Years), 0.03), s->cap_price(Date(15, 1, 2027), 0.03), 0.0);

    EXPECT_EQ(error_text([&] { s->atm_yoy_swap_rate(Date(15, 1, 2031), false); }),
              format("atm yoy swap rate time ({}) outside the curve range [{}, {}]: extrapolation not allowed",
                     2191.0 / 365.0, 1.0, 1826.0 / 365.0));
    EXPECT_NO_THROW(s->atm_yoy_swap_rate(Date(15, 1, 2031), true));

    // The fitted curve: base date the index period holding the reference
    // date less the lag, one node per year, each helper at its quote.
    EXPECT_EQ(s->base_date(), Date(1, 10, 2024));
    const auto curve = s->yoy_term_structure();
    EXPECT_EQ(curve->reference_date(), today);
    EXPECT_NEAR(curve->base_rate(), 0.025, 1e-6);
    EXPECT_NEAR(s->atm_yoy_rate(Date(15, 1, 2028)), 0.025, 1e-5);
    EXPECT_EQ(s->max_date(), curve->max_date());
}

TEST_F(PriceSurfaceTest, UncrossedGridFallsBackAboveTheLowerBound) {
    const auto s = fallback_surface(years(1, 2));
    // lower = 0.02 - 10 e^0.03 / 10^4 at 1Y, 0.02 - 16 / (10^4 (e^-0.03 +
    // e^-0.06)) at 2Y, the 2 % floor binding; the caps' bounds lie far above.
    const auto check = [&](double r) {
        const auto rates = s->atm_yoy_swap_time_rates().second;
        ASSERT_EQ(rates.size(), 2u);
        const double lower1 = 0.02 - 10.0 / (1e4 * std::exp(-r));
        const double lower2 = 0.02 - 16.0 / (1e4 * (std::exp(-r) + std::exp(-2.0 * r)));
        EXPECT_NEAR(rates[0], lower1 + 0.001, 1e-15);
        EXPECT_NEAR(rates[1], lower2 + 0.001, 1e-15);
    };
    check(0.03);
    {
        const auto rates = s->atm_yoy_swap_time_rates().second;
        EXPECT_NEAR(rates[0], 0.019969545466046483, 1e-15);
        EXPECT_NEAR(rates[1], 0.020163271845755366, 1e-15);
    }

    // Relinking the nominal curve tells the surface's observers and the next
    // read recomputes.
    auto heard = std::make_shared<CountingObserver>();
    s->observable().register_observer(heard);
    nominal.link_to(std::make_shared<FlatForward>(today, 0.05, act365));
    EXPECT_EQ(heard->updates, 1);
    check(0.05);
    const auto rates = s->atm_yoy_swap_time_rates().second;
    EXPECT_NEAR(rates[0], 0.01994872890362398, 1e-15);
    EXPECT_NEAR(rates[1], 0.020137962080173098, 1e-15);
}

TEST_F(PriceSurfaceTest, MaturitiesWithoutAnAnnuityMustCross) {
    // Under half a year there are no bounds to fall back on, whatever the
    // horizon: 3 months is 90 / 365 years.
    const auto s = fallback_surface({Period(3, TimeUnit::Months), Period(1, TimeUnit::Years)});
    const std::string expected =
        "cap/floor intersection finding failed at t = 0.2465753424657534, error msg: no intersection found inside "
        "the admissible range";
    EXPECT_EQ(error_text([&] { s->cap_price(today, 0.02); }), expected);
    EXPECT_EQ(error_text([&] { s->atm_yoy_swap_time_rates(); }), expected);

    // Crossing grids at 1 and 3 months intersect, but no whole year gives a
    // helper; the failure repeats on every read.
    const std::vector<double> k{0.01, 0.02, 0.03};
    const auto one = [](std::size_t) { return 1.0; };
    const auto atm = [](std::size_t) { return 0.025; };
    const auto short_surface = surface(k, k, {Period(1, TimeUnit::Months), Period(3, TimeUnit::Months)},
                                       parity_grid(true, k, 2, one, atm), parity_grid(false, k, 2, one, atm));
    EXPECT_EQ(error_text([&] { short_surface->atm_yoy_swap_rate(today); }), "no bootstrap helpers given");
    EXPECT_EQ(error_text([&] { short_surface->yoy_term_structure(); }), "no bootstrap helpers given");
    EXPECT_EQ(short_surface->max_date(), today);
}

TEST_F(PriceSurfaceTest, PastTheHorizonAMissingOrBoundedCrossingFails) {
    // Columns repeated over 1..last years. The uncrossed grid (floors 1 %
    // and 2 % at 5 and 10, caps 3 % and 4 % at 300 and 200) never crosses;
    // the underpriced one (floors 1 % and 3 % at 1 and 2, caps 1 %, 3 % and
    // 4 % at 100, 1 and 0.5) crosses just below 3 %, under the lower bound
    // 0.03 - 2 / A that the 3 % floor sets.
    const auto repeated = [](const std::vector<double>& column, int last) {
        Matrix m = Matrix::zeros(column.size(), static_cast<std::size_t>(last));
        for (std::size_t j = 0; j < column.size(); ++j)
            for (std::size_t i = 0; i < m.cols(); ++i) m(j, i) = column[j];
        return m;
    };
    const auto uncrossed = [&](int last) {
        return surface({0.03, 0.04}, {0.01, 0.02}, years(1, last), repeated({300, 200}, last),
                       repeated({5, 10}, last));
    };
    const auto underpriced = [&](int last) {
        return surface({0.01, 0.03, 0.04}, {0.01, 0.03}, years(1, last), repeated({100, 1, 0.5}, last),
                       repeated({1, 2}, last));
    };
    // 15 January 2031 is 2191 days on; A = 10^4 (e^-0.03 + ... + e^-0.18).
    const std::string at_six = format("cap/floor intersection finding failed at t = {}, error msg: ", 2191.0 / 365.0);
    EXPECT_EQ(error_text([&] { uncrossed(6)->atm_yoy_swap_time_rates(); }),
              at_six + "no intersection found inside the admissible range");
    const std::string bounded = error_text([&] { underpriced(6)->atm_yoy_swap_time_rates(); });
    const std::string prefix = at_six + "intersection value is below the arbitrage free lower bound ";
    ASSERT_EQ(bounded.rfind(prefix, 0), 0u) << bounded;
    double annuity = 0.0;
    for (int j = 1; j <= 6; ++j) annuity += std::exp(-0.03 * j);
    EXPECT_NEAR(std::stod(bounded.substr(prefix.size())), 0.03 - 2.0 / (1e4 * annuity), 1e-15);

    // Up to five years both fall back. Where the bounds lie closer than
    // 0.001 (upper 0.01 + 100 / A from the 1 % cap, under the lower bound)
    // the rate is their midpoint: at 1Y, A = 10^4 e^-0.03.
    EXPECT_NO_THROW(uncrossed(5)->atm_yoy_swap_time_rates());
    const double a1 = 1e4 * std::exp(-0.03);
    EXPECT_NEAR(underpriced(5)->atm_yoy_swap_time_rates().second.front(),
                0.5 * ((0.03 - 2.0 / a1) + (0.01 + 100.0 / a1)), 1e-15);
}

TEST_F(PriceSurfaceTest, DerivedDataFollowTheEvaluationDate) {
    nominal.link_to(FlatForward::with_settlement_days(0, calendars::target(), 0.03, act365,
                                                      Compounding::Continuous, Frequency::Annual, market.settings));
    const auto s = parity_surface([](std::size_t) { return 0.025; });
    EXPECT_EQ(s->yoy_term_structure()->reference_date(), today);
    auto heard = std::make_shared<CountingObserver>();
    s->observable().register_observer(heard);

    market.settings->set_evaluation_date(Date(15, 1, 2026));
    EXPECT_GE(heard->updates, 1);
    const auto curve = s->yoy_term_structure();
    EXPECT_EQ(curve->reference_date(), Date(15, 1, 2026));
    EXPECT_EQ(curve->base_date(), Date(1, 10, 2025));
    EXPECT_EQ(s->atm_yoy_swap_date_rates().first.front(), Date(15, 1, 2027));
    EXPECT_EQ(s->reference_date(), Date(15, 1, 2026));
}

TEST_F(PriceSurfaceTest, EachHelperRepricesItsOwnQuote) {
    // The nominal curve starts two days after the surface: the helpers are
    // quoted at 17 January, where a 0.4 %-a-year slope differs by about
    // 2.2e-5 from the surface's own anniversaries.
    nominal.link_to(std::make_shared<FlatForward>(Date(17, 1, 2025), 0.03, act365));
    const auto s = parity_surface([](std::size_t i) { return 0.016 + 0.004 * static_cast<double>(i + 1); });
    const auto rates = s->atm_yoy_swap_time_rates().second;
    for (std::size_t i = 0; i < rates.size(); ++i)
        EXPECT_NEAR(rates[i], 0.016 + 0.004 * static_cast<double>(i + 1), 1e-6);
    const auto curve = s->yoy_term_structure();
    EXPECT_EQ(curve->reference_date(), Date(17, 1, 2025));
    EXPECT_EQ(curve->base_date(), Date(1, 10, 2024));
    EXPECT_GT(std::fabs(s->atm_yoy_swap_rate(Date(17, 1, 2026)) - s->atm_yoy_swap_rate(Date(15, 1, 2026))), 2e-5);
}

}  // namespace
