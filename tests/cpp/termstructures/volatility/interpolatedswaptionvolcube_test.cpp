#include "termstructures/volatility/swaption/interpolatedswaptionvolatilitycube.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "testing/error_text.hpp"
#include "testing/probe_quote.hpp"
#include "testing/swaptioncube.hpp"
#include "testing/volatility.hpp"

namespace kestrone {
namespace {

using namespace testing;
using enum TimeUnit;

class InterpolatedSwaptionVolatilityCubeTest : public ::testing::Test {
  protected:
    std::shared_ptr<InterpolatedSwaptionVolatilityCube> cube(SwaptionQuoteRows vol_spreads,
                                                             std::vector<Period> option_tenors,
                                                             std::vector<Period> swap_tenors) const {
        return std::make_shared<InterpolatedSwaptionVolatilityCube>(
            m.atm, std::move(option_tenors), std::move(swap_tenors), m.strike_spreads, std::move(vol_spreads),
            m.swap_index(Period(10, Years)), m.swap_index(Period(2, Years)), false, m.settings);
    }
    std::shared_ptr<InterpolatedSwaptionVolatilityCube> cube(SwaptionQuoteRows vol_spreads) const {
        return cube(std::move(vol_spreads), m.option_tenors, m.swap_tenors);
    }

    SwaptionCubeMarket m;
    // The first option date, Wednesday 15 January 2025, a TARGET business
    // day, 366 days on.
    const Date one_year{15, 1, 2025};
    const double one_year_time = 366.0 / 365.0;
};

TEST_F(InterpolatedSwaptionVolatilityCubeTest, TheSmileRunsThroughTheAtmVolatilityPlusTheSpreads) {
    // The same spreads at every node, so every point has the one smile
    // through (F - 1 %, 22 %), (F, 20 %), (F + 1 %, 21 %), continued along its
    // end pieces.
    const auto c = cube(m.spread_quotes({0.02, 0.0, 0.01}).rows);
    struct Case {
        double t;
        double length;
        Date fixing_date;
    };
    // On the node of 1 year by 5 years, and off the grid nodes.
    const Calendar target = calendars::target();
    const std::vector<Case> cases{{one_year_time, 5.0, one_year},
                                  {1.5, 7.0, target.adjust(c->option_date_from_time(1.5))},
                                  {0.5, 3.0, target.adjust(c->option_date_from_time(0.5))}};
    for (const Case& p : cases) {
        const double forward = c->atm_forward(p.fixing_date, Period(static_cast<int>(p.length * 12), Months));
        EXPECT_NEAR(c->volatility_time(p.t, p.length, forward), 0.2, 1e-15) << p.t;
        EXPECT_NEAR(c->volatility_time(p.t, p.length, forward - 0.005), 0.21, 1e-15) << p.t;
        EXPECT_NEAR(c->volatility_time(p.t, p.length, forward + 0.02), 0.22, 1e-15) << p.t;
        // Below the first strike the piece through 22 % and 20 % continues.
        EXPECT_NEAR(c->volatility_time(p.t, p.length, forward - 0.05), 0.3, 1e-14) << p.t;

        const std::shared_ptr<SmileSection> smile = c->smile_section(p.t, p.length);
        EXPECT_EQ(smile->atm_level(), forward);
        EXPECT_EQ(smile->exercise_time(), c->time_from_reference(p.fixing_date));
        EXPECT_EQ(smile->min_strike(), forward - 0.01);
        EXPECT_EQ(smile->max_strike(), forward + 0.01);
        EXPECT_EQ(smile->volatility_type(), VolatilityType::ShiftedLognormal);
        EXPECT_EQ(smile->shift(), 0.0);
        EXPECT_EQ(smile->day_counter().name(), "Actual/365 (Fixed)");
    }
    const double forward = c->atm_forward(one_year, Period(5, Years));
    EXPECT_NEAR(c->black_variance_time(one_year_time, 5.0, forward - 0.005), 0.21 * 0.21 * one_year_time, 1e-15);
}

TEST_F(InterpolatedSwaptionVolatilityCubeTest, ZeroSpreadsGiveTheAtmVolatilityAtEveryStrike) {
    const auto c = cube(m.spread_quotes({0.0, 0.0, 0.0}).rows);
    for (double strike : {-0.02, 0.0, 0.03, 0.1})
        for (double length : {1.0, 5.0, 12.0}) EXPECT_NEAR(c->volatility_time(0.7, length, strike), 0.2, 1e-15);
}

TEST_F(InterpolatedSwaptionVolatilityCubeTest, ASwapLengthIsReadInWholeMonths) {
    // An ATM matrix linear in swap length: 20 % at 1 year, 32 % at 2, so
    // 12 months read 20 % and 13 months 21 %.
    const Matrix vols = Matrix::from_rows({{0.20, 0.32}, {0.20, 0.32}});
    m.atm.link_to(std::make_shared<SwaptionVolatilityMatrix>(
        m.today, calendars::target(), SwaptionCubeMarket::modified_following,
        std::vector<Period>{Period(1, Years), Period(3, Years)},
        std::vector<Period>{Period(1, Years), Period(2, Years)}, vols, act365));
    const auto c = cube(m.spread_quotes({0.0, 0.0, 0.0}, 4).rows, {Period(1, Years), Period(2, Years)},
                        {Period(1, Years), Period(2, Years)});
    struct Case {
        double length;
        int months;
        double volatility;
    };
    for (const Case& p : std::vector<Case>{{1.04, 12, 0.2}, {1.05, 13, 0.21}, {1.5, 18, 0.26}}) {
        EXPECT_NEAR(c->volatility_time(one_year_time, p.length, 0.03), p.volatility, 1e-15) << p.length;
        EXPECT_EQ(c->smile_section(one_year_time, p.length)->atm_level(),
                  c->atm_forward(one_year, Period(p.months, Months)))
            << p.length;
    }
}

TEST_F(InterpolatedSwaptionVolatilityCubeTest, TheSmileIsReadAtTheNextFixingDate) {
    const auto c = cube(m.spread_quotes({0.02, 0.0, 0.01}).rows);
    // 5.5 days on, Saturday 20 January 2024, fixes on Monday 22 January.
    const std::shared_ptr<SmileSection> weekend = c->smile_section(5.5 / 365.0, 5.0);
    EXPECT_EQ(weekend->exercise_time(), 7.0 / 365.0);
    EXPECT_EQ(weekend->atm_level(), c->atm_forward(Date(22, 1, 2024), Period(5, Years)));
    // At the reference date itself the smile would be 0 / 0.
    EXPECT_EQ(error_text([&] { c->smile_section(0.0, 5.0); }), "y values must be finite, got NaN");
    // Less than half a month of swap asks the ATM forward for no months
    // first: a swap of no length cannot be built ...
    EXPECT_EQ(error_text([&] { c->smile_section(one_year_time, 0.04); }),
              "effective date (2025-01-17) later than or equal to termination date (2025-01-17)");
    // ... and when a stored fixing answers instead (3.5 days back is
    // Thursday 11 January), the swap length of no months is refused.
    m.swap_index(Period(0, Months))->add_fixing(Date(11, 1, 2024), 0.03);
    EXPECT_EQ(error_text([&] { c->smile_section(-3.5 / 365.0, 0.04); }), "non-positive swap tenor (0M) given");
}

TEST_F(InterpolatedSwaptionVolatilityCubeTest, OnlyTheSpreadsAreKeptAndAnyChangeRebuildsThem) {
    // 6 nodes by 3 spreads: 2 %, 0 and 1 % everywhere.
    Matrix values = Matrix::zeros(6, 3);
    for (std::size_t node = 0; node < 6; ++node) values(node, 0) = 0.02, values(node, 2) = 0.01;
    ProbeGrid probes(values);
    const auto c = cube(probes.rows);
    const int built = probes.reads();
    EXPECT_EQ(built, 18);
    const double forward = c->atm_forward(one_year, Period(5, Years));
    EXPECT_NEAR(c->volatility_time(one_year_time, 5.0, forward + 0.01), 0.21, 1e-15);
    // The first query rebuilt the spreads; the next ones read no quote.
    EXPECT_EQ(probes.reads(), 2 * built);
    c->volatility_time(one_year_time, 5.0, forward);
    c->smile_section(0.3, 2.0);
    EXPECT_EQ(probes.reads(), 2 * built);

    // The +1 % spread at the node of 1 year by 5 years (row 0 * 3 + 1).
    probes.quotes[1][2]->set(0.03);
    EXPECT_NEAR(c->volatility_time(one_year_time, 5.0, forward + 0.01), 0.23, 1e-15);
    EXPECT_EQ(probes.reads(), 3 * built);

    // A failed rebuild is reported and tried again by the next query.
    probes.quotes[4][0]->failing = true;
    probes.quotes[4][0]->set(0.02);
    EXPECT_EQ(error_text([&] { c->volatility_time(one_year_time, 5.0, forward); }), "probe quote unavailable");
    EXPECT_EQ(error_text([&] { c->volatility_time(one_year_time, 5.0, forward); }), "probe quote unavailable");
    probes.quotes[4][0]->failing = false;
    EXPECT_NEAR(c->volatility_time(one_year_time, 5.0, forward + 0.01), 0.23, 1e-15);

    // The ATM volatility is read at every query: a new quote value and a
    // relinked surface show at once.
    m.atm_quote->set_value(0.25);
    EXPECT_NEAR(c->volatility_time(one_year_time, 5.0, forward), 0.25, 1e-15);
    m.atm.link_to(std::make_shared<ConstantSwaptionVolatility>(m.today, calendars::target(),
                                                               SwaptionCubeMarket::modified_following, 0.3, act365));
    EXPECT_NEAR(c->volatility_time(one_year_time, 5.0, forward), 0.3, 1e-15);

    // A new evaluation date moves the grid and rebuilds the spreads.
    const int before = probes.reads();
    m.settings->set_evaluation_date(Date(16, 1, 2024));
    c->smile_section(1.0, 5.0);
    EXPECT_EQ(c->reference_date(), Date(16, 1, 2024));
    EXPECT_EQ(probes.reads(), before + built);
}

TEST_F(InterpolatedSwaptionVolatilityCubeTest, WithAnEmptyAtmHandleOnlyTheQueriesFail) {
    const auto c = cube(m.spread_quotes({0.02, 0.0, 0.01}).rows);
    // The type follows the ATM surface.
    m.atm.link_to(std::make_shared<ConstantSwaptionVolatility>(
        m.today, calendars::target(), SwaptionCubeMarket::modified_following, 0.005, act365, VolatilityType::Normal));
    EXPECT_EQ(c->volatility_type(), VolatilityType::Normal);

    m.atm.link_to(nullptr);
    EXPECT_EQ(c->volatility_type(), VolatilityType::ShiftedLognormal);
    EXPECT_EQ(c->max_date(), Date(31, 12, 2199));
    EXPECT_EQ(error_text([&] { c->volatility_time(1.0, 5.0, 0.03); }), "empty Handle cannot be dereferenced");
    EXPECT_EQ(error_text([&] { c->volatility(Period(1, Years), Period(5, Years), 0.03); }),
              "empty Handle cannot be dereferenced");
    EXPECT_EQ(error_text([&] { c->smile_section(1.0, 5.0); }), "empty Handle cannot be dereferenced");
    EXPECT_EQ(error_text([&] { c->shift_time(1.0, 5.0); }), "empty Handle cannot be dereferenced");
}

TEST_F(InterpolatedSwaptionVolatilityCubeTest, AFailedConstructionLeavesTheAtmSurfaceAsItWas) {
    SwaptionQuoteRows rows = m.spread_quotes({0.02, 0.0, 0.01}).rows;
    rows[3][1] = QuoteHandle(std::make_shared<SimpleQuote>());
    EXPECT_EQ(error_text([&] { cube(rows); }), "invalid SimpleQuote");
    rows[3][1] = QuoteHandle();
    EXPECT_EQ(error_text([&] { cube(rows); }), "empty Handle cannot be dereferenced");
    EXPECT_EQ(error_text([&] { cube(m.spread_quotes({0.02, 0.0, 0.01}, 3).rows, {Period(1, Years)}, m.swap_tenors); }),
              "bilinear interpolation needs at least 2 y points, got 1");
    EXPECT_FALSE(m.flat_atm->allows_extrapolation());

    const auto c = cube(m.spread_quotes({0.02, 0.0, 0.01}).rows);
    EXPECT_TRUE(m.flat_atm->allows_extrapolation());
}

}  // namespace
}  // namespace kestrone
