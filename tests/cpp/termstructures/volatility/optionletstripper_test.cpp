// The optionlet grid of a stripper: which optionlets a surface and a step
// give, the refusals of too short or undecidable grids, and what the
// stripper reports of its surface without stripping.

#include "termstructures/volatility/optionlet/optionletstripper.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "indexes/ibor/euribor.hpp"
#include "termstructures/volatility/optionlet/optionletstripper1.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;

const Date today(15, 1, 2024);
const Period six_months(6, TimeUnit::Months);

// Each test gets its own Settings, so setting the evaluation date here reaches no other test, and
// the index forecasts on a flat 3 % curve.
class OptionletStripperLayoutTest : public ::testing::Test {
  protected:
    OptionletStripperLayoutTest() { settings->set_evaluation_date(today); }

    // Every quote is 0.2 at two strikes, so only the tenors decide the grid; with zero settlement
    // days the surface moves with the evaluation date in these settings.
    std::shared_ptr<CapFloorTermVolSurface> surface(std::vector<Period> tenors) const {
        const std::vector<double> strikes{0.02, 0.04};
        Matrix vols = Matrix::zeros(tenors.size(), strikes.size());
        for (std::size_t i = 0; i < tenors.size(); ++i)
            for (std::size_t j = 0; j < strikes.size(); ++j) vols(i, j) = 0.2;
        return CapFloorTermVolSurface::moving(0, calendars::target(), BusinessDayConvention::ModifiedFollowing,
                                              std::move(tenors), strikes, vols, act365, settings);
    }
    // The discount handle is empty, and without a frequency the optionlet step is the index tenor,
    // 6M, as the first case below shows.
    std::shared_ptr<OptionletStripper1> stripper(std::shared_ptr<CapFloorTermVolSurface> s,
                                                 std::optional<Period> frequency = std::nullopt,
                                                 VolatilityType type = VolatilityType::ShiftedLognormal,
                                                 double displacement = 0.0) const {
        return std::make_shared<OptionletStripper1>(std::move(s), euribor6m, Handle<YieldTermStructure>(), 1e-8,
                                                    100, type, displacement, frequency);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> curve{std::make_shared<FlatForward>(today, 0.03, act365)};
    std::shared_ptr<IborIndex> euribor6m = Euribor::six_months(curve, settings);
};

// Both ends are included when the step divides the span: months(6, 114, 6) gives 6M, 12M, ...,
// 114M, 19 periods.
std::vector<Period> months(int first, int last, int step) {
    std::vector<Period> periods;
    for (int m = first; m <= last; m += step) periods.emplace_back(m, TimeUnit::Months);
    return periods;
}

// Each optionlet is the last caplet of a cap one step longer than its tenor. On a 10Y surface with
// a 6M step, the tenors run from 6M to 114M and the lengths from 12M to 120M.
TEST_F(OptionletStripperLayoutTest, OptionletsRunUpToTheLastTenor) {
    const auto ten_years =
        surface({Period(1, TimeUnit::Years), Period(5, TimeUnit::Years), Period(10, TimeUnit::Years)});
    struct Case {
        std::shared_ptr<CapFloorTermVolSurface> surface;
        std::optional<Period> frequency;
        std::vector<Period> tenors;
        std::vector<Period> lengths;
    } cases[] = {
        // The index tenor; 120 months reach 10 years exactly.
        {ten_years, std::nullopt, months(6, 114, 6), months(12, 120, 6)},
        {ten_years, Period(3, TimeUnit::Months), months(3, 117, 3), months(6, 120, 3)},
        {ten_years, Period(1, TimeUnit::Years),
         {Period(1, TimeUnit::Years), Period(2, TimeUnit::Years), Period(3, TimeUnit::Years),
          Period(4, TimeUnit::Years), Period(5, TimeUnit::Years), Period(6, TimeUnit::Years),
          Period(7, TimeUnit::Years), Period(8, TimeUnit::Years), Period(9, TimeUnit::Years)},
         {Period(2, TimeUnit::Years), Period(3, TimeUnit::Years), Period(4, TimeUnit::Years),
          Period(5, TimeUnit::Years), Period(6, TimeUnit::Years), Period(7, TimeUnit::Years),
          Period(8, TimeUnit::Years), Period(9, TimeUnit::Years), Period(10, TimeUnit::Years)}},
        {surface({six_months, Period(1, TimeUnit::Years)}), std::nullopt, {six_months}, {Period(12, TimeUnit::Months)}},
        // A last tenor between two cap lengths: the shorter is the last.
        {surface({six_months, Period(20, TimeUnit::Months)}), std::nullopt, months(6, 12, 6), months(12, 18, 6)},
    };
    // Building the stripper only lays out the grid; no strip has run yet.
    for (const Case& c : cases) {
        const auto s = stripper(c.surface, c.frequency);
        EXPECT_EQ(s->optionlet_tenors(), c.tenors);
        EXPECT_EQ(s->cap_floor_lengths(), c.lengths);
        EXPECT_EQ(s->optionlet_maturities(), c.tenors.size());
        EXPECT_FALSE(s->is_calculated());
    }
    // 19 optionlets at 6M and 39 at 3M: 120 / 6 - 1 and 120 / 3 - 1, one less than the caplets of
    // the 10Y cap.
    EXPECT_EQ(stripper(ten_years)->optionlet_maturities(), 19u);
    EXPECT_EQ(stripper(ten_years, Period(3, TimeUnit::Months))->optionlet_maturities(), 39u);
}

// Each message is the first failure the constructor raises for that case.
TEST_F(OptionletStripperLayoutTest, RefusesShortAndUndecidableGrids) {
    struct Case {
        std::shared_ptr<CapFloorTermVolSurface> surface;
        std::optional<Period> frequency;
        VolatilityType type;
        double displacement;
        const char* message;
    } cases[] = {
        {surface({Period(3, TimeUnit::Months), six_months}), std::nullopt, VolatilityType::ShiftedLognormal, 0.0,
         "too short (6M) capfloor term vol surface for optionlet tenor 6M"},
        // Two months are 56 to 62 days: not comparable with 60 days.
        {surface({Period(1, TimeUnit::Months), Period(2, TimeUnit::Months)}), Period(30, TimeUnit::Days),
         VolatilityType::ShiftedLognormal, 0.0,
         "undecidable comparison between surface tenor 2M and capfloor length 60D"},
        // 60 days are less than three months, 90 days are not comparable.
        {surface({Period(1, TimeUnit::Months), Period(3, TimeUnit::Months)}), Period(30, TimeUnit::Days),
         VolatilityType::ShiftedLognormal, 0.0,
         "undecidable comparison between capfloor length 90D and surface tenor 3M"},
        // The displacement is checked first.
        {surface({Period(3, TimeUnit::Months), six_months}), std::nullopt, VolatilityType::Normal, 0.01,
         "non-null displacement is not allowed with Normal model"},
        // A step that does not move forward never reaches the last tenor.
        {surface({Period(1, TimeUnit::Years), Period(2, TimeUnit::Years)}), Period(0, TimeUnit::Months),
         VolatilityType::ShiftedLognormal, 0.0, "non-positive optionlet tenor (0M) given"},
        {surface({Period(1, TimeUnit::Years), Period(2, TimeUnit::Years)}), Period(-6, TimeUnit::Months),
         VolatilityType::ShiftedLognormal, 0.0, "non-positive optionlet tenor (-6M) given"},
    };
    // error_text returns the text of whatever the construction throws.
    for (const Case& c : cases)
        EXPECT_EQ(error_text([&] { stripper(c.surface, c.frequency, c.type, c.displacement); }), c.message);
}

// The descriptors come from the surface and the constructor arguments and can be read without
// stripping.
TEST_F(OptionletStripperLayoutTest, ReportsItsSurfaceWithoutStripping) {
    const auto moving = surface({Period(1, TimeUnit::Years), Period(2, TimeUnit::Years)});
    const auto s = stripper(moving, std::nullopt, VolatilityType::ShiftedLognormal, 0.01);
    EXPECT_EQ(s->day_counter(), act365);
    EXPECT_EQ(s->calendar()->name(), calendars::target().name());
    EXPECT_EQ(s->settlement_days(), 0u);
    EXPECT_EQ(s->business_day_convention(), BusinessDayConvention::ModifiedFollowing);
    EXPECT_EQ(s->volatility_type(), VolatilityType::ShiftedLognormal);
    EXPECT_EQ(s->displacement(), 0.01);
    EXPECT_EQ(s->term_vol_surface(), moving);
    EXPECT_EQ(s->ibor_index(), euribor6m);
    EXPECT_FALSE(s->is_calculated());

    // This surface is built on a fixed date rather than a settlement lag, so it has no settlement
    // days to hand on.
    const auto pinned = std::make_shared<CapFloorTermVolSurface>(
        today, calendars::target(), BusinessDayConvention::Following,
        std::vector<Period>{Period(1, TimeUnit::Years), Period(2, TimeUnit::Years)}, std::vector<double>{0.02, 0.04},
        Matrix::from_rows({{0.2, 0.2}, {0.2, 0.2}}), act365);
    EXPECT_EQ(error_text([&] { stripper(pinned)->settlement_days(); }),
              "settlement days not provided for this instance");

    // Normal stripping is accepted here and refused by every data query.
    const auto normal = stripper(moving, std::nullopt, VolatilityType::Normal, 0.0);
    const std::string refused = "normal (Bachelier) optionlet stripping is not supported";
    EXPECT_EQ(error_text([&] { normal->optionlet_strikes(0); }), refused);
    EXPECT_EQ(error_text([&] { normal->optionlet_volatilities(1); }), refused);
    EXPECT_EQ(error_text([&] { normal->optionlet_fixing_dates(); }), refused);
    EXPECT_EQ(error_text([&] { normal->optionlet_fixing_times(); }), refused);
    EXPECT_EQ(error_text([&] { normal->atm_optionlet_rates(); }), refused);
    EXPECT_EQ(error_text([&] { normal->switch_strike(); }), refused);
    // A refused data query leaves the stripper marked as failed.
    EXPECT_TRUE(normal->has_failed());
    // The grid was laid out at construction, so its size is still available: a 2Y surface with a
    // 6M step gives optionlets at 6M, 12M and 18M.
    EXPECT_EQ(normal->optionlet_maturities(), 3u);
}

}  // namespace
}  // namespace kestrone
