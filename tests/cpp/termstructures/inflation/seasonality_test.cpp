// Multiplicative and Kerkhof seasonality: which factor covers a date, the
// construction checks, the corrected rates a curve reads by date, and the
// consistency test that guards installation.

#include "termstructures/inflation/seasonality.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "termstructures/inflation/interpolatedyoyinflationcurve.hpp"
#include "termstructures/inflation/interpolatedzeroinflationcurve.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

const DayCounter act365 = DayCounter::actual365_fixed();
const std::vector<double> monthly{0.990, 0.992, 0.995, 0.998, 1.002, 1.006,
                                  1.010, 1.008, 1.004, 1.000, 0.996, 0.993};
const std::vector<double> kerkhof{1.0, 1.002, 1.003, 1.004, 1.001, 0.999, 0.998, 1.0, 1.002, 1.001, 0.999, 0.997};

// A Monthly curve based on 1 January 2024 at 2 %.
template <class Curve>
std::shared_ptr<Curve> flat_two_percent(std::shared_ptr<const Seasonality> seasonality = nullptr) {
    return std::make_shared<Curve>(Date(1, 1, 2024), std::vector<Date>{Date(1, 1, 2024), Date(1, 1, 2030)},
                                   std::vector<double>{0.02, 0.02}, Frequency::Monthly, act365,
                                   std::move(seasonality));
}

std::shared_ptr<const MultiplicativePriceSeasonality> monthly_set(std::vector<double> factors = monthly) {
    return std::make_shared<MultiplicativePriceSeasonality>(Date(1, 1, 2024), Frequency::Monthly, std::move(factors));
}

TEST(MultiplicativePriceSeasonality, FactorCoveringADate) {
    const auto set = monthly_set();
    struct Case {
        Date date;
        std::size_t index;
    };
    const Case cases[] = {
        {Date(1, 1, 2024), 0},    {Date(31, 1, 2024), 0},  {Date(15, 12, 2023), 11},
        {Date(20, 2, 2025), 1},   {Date(30, 11, 2022), 10}, {Date(1, 7, 2025), 6},
        {Date(31, 12, 2026), 11}, {Date(1, 1, 2023), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(set->seasonality_factor(c.date), monthly[c.index]) << c.date;

    // Base 1 March: any day of the February before is the last factor,
    // April of the next year the second.
    const MultiplicativePriceSeasonality march(Date(1, 3, 2024), Frequency::Monthly, monthly);
    EXPECT_EQ(march.seasonality_factor(Date(1, 3, 2024)), monthly[0]);
    EXPECT_EQ(march.seasonality_factor(Date(10, 2, 2024)), monthly[11]);
    EXPECT_EQ(march.seasonality_factor(Date(29, 2, 2024)), monthly[11]);
    EXPECT_EQ(march.seasonality_factor(Date(17, 4, 2025)), monthly[1]);

    // Quarterly: one factor per calendar quarter.
    const MultiplicativePriceSeasonality quarterly(Date(1, 1, 2024), Frequency::Quarterly, {0.99, 1.0, 1.01, 1.0});
    EXPECT_EQ(quarterly.seasonality_factor(Date(31, 8, 2024)), 1.01);
    EXPECT_EQ(quarterly.seasonality_factor(Date(1, 12, 2023)), 1.0);
    // Based off the quarter grid (February), steps land in May, August,
    // November: the step inside the quarter of the date counts.
    const MultiplicativePriceSeasonality february(Date(1, 2, 2024), Frequency::Quarterly, {0.99, 1.0, 1.01, 1.02});
    EXPECT_EQ(february.seasonality_factor(Date(10, 1, 2024)), 0.99);
    EXPECT_EQ(february.seasonality_factor(Date(1, 4, 2024)), 1.0);
    EXPECT_EQ(february.seasonality_factor(Date(30, 9, 2024)), 1.01);
    EXPECT_EQ(february.seasonality_factor(Date(1, 12, 2023)), 1.02);
    EXPECT_EQ(february.seasonality_factor(Date(1, 12, 2021)), 1.02);

    // Weeks step by the period's length: 20 days is step 2 of a weekly set
    // and step 1 of a biweekly one, 28 days step 2 of the biweekly one.
    std::vector<double> weeks(52);
    for (std::size_t i = 0; i < weeks.size(); ++i) weeks[i] = 1.0 + 0.001 * static_cast<double>(i);
    std::vector<double> fortnights(weeks.begin(), weeks.begin() + 26);
    const MultiplicativePriceSeasonality weekly(Date(1, 1, 2024), Frequency::Weekly, weeks);
    const MultiplicativePriceSeasonality biweekly(Date(1, 1, 2024), Frequency::Biweekly, fortnights);
    EXPECT_EQ(weekly.seasonality_factor(Date(21, 1, 2024)), weeks[2]);
    EXPECT_EQ(biweekly.seasonality_factor(Date(21, 1, 2024)), fortnights[1]);
    EXPECT_EQ(biweekly.seasonality_factor(Date(29, 1, 2024)), fortnights[2]);
    // 26 fortnights are 364 days: a year on is the set's start again.
    EXPECT_EQ(biweekly.seasonality_factor(Date(30, 12, 2024)), fortnights[0]);
    // Backwards, a whole week before is the last step.
    EXPECT_EQ(weekly.seasonality_factor(Date(25, 12, 2023)), weeks[51]);

    std::vector<double> days(365, 1.0);
    days[40] = 1.5;
    const MultiplicativePriceSeasonality daily(Date(1, 1, 2024), Frequency::Daily, days);
    EXPECT_EQ(daily.seasonality_factor(Date(10, 2, 2024)), 1.5);
}

TEST(MultiplicativePriceSeasonality, ConstructionChecksInOrder) {
    const auto build = [](Frequency f, std::vector<double> factors) {
        return error_text([&] { MultiplicativePriceSeasonality(Date(1, 1, 2024), f, factors); });
    };
    EXPECT_EQ(build(Frequency::Annual, {}),
              "bad frequency specified: Annual, only semi-annual through daily permitted.");
    EXPECT_EQ(build(Frequency::EveryFourthWeek, {1.0}),
              "bad frequency specified: Every-fourth-week, only semi-annual through daily permitted.");
    EXPECT_EQ(build(Frequency::Monthly, {}), "no seasonality factors given");
    EXPECT_EQ(build(Frequency::Monthly, std::vector<double>(13, 1.0)),
              "For frequency Monthly require multiple of 12 factors 13 were given.");
    EXPECT_EQ(build(Frequency::Semiannual, {1.0, 1.0, 1.0, 1.0}), "<no error>");
    // A factor is a ratio of price levels.
    std::vector<double> zero = monthly;
    zero[3] = 0.0;
    EXPECT_EQ(build(Frequency::Monthly, zero), "seasonality factors must be positive and finite, got 0");
    zero[3] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(build(Frequency::Monthly, zero), "seasonality factors must be positive and finite, got NaN");
}

TEST(MultiplicativePriceSeasonality, CorrectsZeroRatesByTheFactorRatio) {
    const auto curve = flat_two_percent<InterpolatedZeroInflationCurve>(monthly_set());
    // July 2025 against the January base: 547 days from 1 January 2024.
    EXPECT_NEAR(curve->zero_rate_date(Date(17, 7, 2025)), 1.02 * std::pow(1.01 / 0.99, 365.0 / 547.0) - 1.0,
                1e-16);
    EXPECT_NEAR(curve->zero_rate_date(Date(17, 7, 2025)), 0.03370412923147437, 1e-16);
    // The base period comes back unchanged; reads by time are never corrected.
    EXPECT_EQ(curve->zero_rate_date(Date(20, 1, 2024)), 0.02);
    EXPECT_EQ(curve->zero_rate(1.5), 0.02);

    // The correction needs an inflation period of its own, which a weekly
    // set does not have, although it passes the consistency test.
    const auto weekly =
        std::make_shared<MultiplicativePriceSeasonality>(Date(1, 1, 2024), Frequency::Weekly, std::vector(52, 1.0));
    EXPECT_TRUE(weekly->is_consistent(*curve));
    curve->set_seasonality(weekly);
    EXPECT_EQ(error_text([&] { curve->zero_rate_date(Date(17, 7, 2025)); }), "frequency not handled: Weekly");
}

TEST(MultiplicativePriceSeasonality, ConsistencyAcrossYearsOfFactors) {
    const auto curve = flat_two_percent<InterpolatedZeroInflationCurve>();
    // Twelve factors need no curve.
    EXPECT_TRUE(monthly_set()->is_consistent(*curve));

    std::vector<double> two_years = monthly;
    two_years.insert(two_years.end(), monthly.begin(), monthly.end());
    two_years[12] = monthly[0] + 2e-5;
    EXPECT_EQ(error_text([&] { monthly_set(two_years)->is_consistent(*curve); }),
              "seasonality is inconsistent with inflation term structure, factors 0.99 and later factor 0.99002, 1 "
              "years later from inflation curve with base date at 2024-01-31");
    // Only the base month is compared.
    two_years[12] = monthly[0];
    two_years[18] = 1.014;
    const auto consistent = monthly_set(two_years);
    EXPECT_TRUE(consistent->is_consistent(*curve));

    // Year on year: (1 + r) f(17 Jul 2025) / f(17 Jul 2024), entries 18 and 6.
    const auto yoy = flat_two_percent<InterpolatedYoYInflationCurve>(consistent);
    EXPECT_NEAR(yoy->yoy_rate_date(Date(17, 7, 2025)), 1.02 * 1.014 / 1.010 - 1.0, 1e-16);
    EXPECT_NEAR(yoy->yoy_rate_date(Date(17, 7, 2025)), 0.02403960396039606, 1e-16);

    // The correction sees the date as passed, not its period start: two
    // years of daily factors 1 + 0.0001 k (k days from 1 January 2024) give
    // 1 May 2025 (k = 486, a year before 121) another rate than 31 May
    // (516 and 151), where the raw rate is one.
    std::vector<double> days(730);
    for (std::size_t k = 0; k < days.size(); ++k) days[k] = 1.0 + 0.0001 * static_cast<double>(k);
    yoy->set_seasonality(std::make_shared<MultiplicativePriceSeasonality>(Date(1, 1, 2024), Frequency::Daily, days));
    EXPECT_NEAR(yoy->yoy_rate_date(Date(1, 5, 2025)), 1.02 * 1.0486 / 1.0121 - 1.0, 1e-15);
    EXPECT_NEAR(yoy->yoy_rate_date(Date(31, 5, 2025)), 1.02 * 1.0516 / 1.0151 - 1.0, 1e-15);

    // Testing whole years past 2199 is refused, not attempted.
    const InterpolatedZeroInflationCurve late(Date(1, 1, 2199), {Date(1, 1, 2199), Date(1, 12, 2199)}, {0.02, 0.02},
                                              Frequency::Monthly, act365);
    EXPECT_EQ(error_text([&] { monthly_set(two_years)->is_consistent(late); }),
              "seasonality consistency date exceeds the supported date range: 1 years after 2199-01-31");
}

TEST(KerkhofSeasonality, FactorsAccumulateBetweenMonths) {
    const KerkhofSeasonality january(Date(1, 1, 2024), kerkhof);
    EXPECT_EQ(january.seasonality_factor(Date(20, 1, 2031)), 1.0);
    EXPECT_EQ(january.seasonality_factor(Date(10, 3, 2025)), 1.002 * 1.003);
    EXPECT_EQ(january.seasonality_factor(Date(10, 2, 2022)), 1.002);
    const KerkhofSeasonality march(Date(15, 3, 2024), kerkhof);
    EXPECT_EQ(march.seasonality_factor(Date(10, 1, 2025)), 1.0 / (1.002 * 1.003));
    EXPECT_EQ(error_text([&] { KerkhofSeasonality(Date(1, 1, 2024), std::vector<double>(11, 1.0)); }),
              "12 monthly seasonal factors needed for Kerkhof Seasonality: got 11");
}

TEST(KerkhofSeasonality, CorrectsZeroRatesOnly) {
    const auto curve =
        flat_two_percent<InterpolatedZeroInflationCurve>(std::make_shared<KerkhofSeasonality>(Date(1, 1, 2024), kerkhof));
    // 1 March 2025 is 425 days after 1 January 2024.
    EXPECT_NEAR(curve->zero_rate_date(Date(10, 3, 2025)), std::pow(1.002 * 1.003, 365.0 / 425.0) * 1.02 - 1.0,
                1e-16);
    EXPECT_NEAR(curve->zero_rate_date(Date(10, 3, 2025)), 0.02438370934822598, 1e-16);

    // A date of the curve's base month has t = 0: the rate comes back
    // unchanged although a March-based set's factor for January is not 1.
    curve->set_seasonality(std::make_shared<KerkhofSeasonality>(Date(1, 3, 2024), kerkhof));
    EXPECT_EQ(curve->zero_rate_date(Date(20, 1, 2024)), 0.02);
    EXPECT_TRUE(std::isfinite(curve->zero_rate_date(Date(20, 2, 2024))));

    // Installed on a year-on-year curve, it fails every read by date.
    const auto yoy = flat_two_percent<InterpolatedYoYInflationCurve>();
    yoy->set_seasonality(std::make_shared<KerkhofSeasonality>(Date(1, 1, 2024), kerkhof));
    EXPECT_TRUE(yoy->has_seasonality());
    EXPECT_EQ(error_text([&] { yoy->yoy_rate_date(Date(10, 3, 2025)); }),
              "Seasonal Kerkhof model is not defined on YoY rates");
    EXPECT_EQ(yoy->yoy_rate(1.0), 0.02);
}

}  // namespace
}  // namespace kestrone
