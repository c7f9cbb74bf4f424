// The observed dates and times from base of year-on-year optionlet
// volatility structures, on a record that follows the evaluation date.

#include "termstructures/volatility/inflation/yoyoptionletvolsurfacebase.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "testing/error_text.hpp"
#include "testing/volatility.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using testing::inf;
using testing::nan;

const Period three_months(3, TimeUnit::Months);
const Period no_lag(0, TimeUnit::Days);
const auto surface_text = MissingDayCounterText::VolatilitySurface;
const auto structure_text = MissingDayCounterText::TermStructure;

// Reference date = evaluation date, 17 May 2024.
struct MovingRecord {
    explicit MovingRecord(std::optional<DayCounter> day_counter = DayCounter::actual365_fixed())
        : base(TermStructureBase::moving(0, Calendar::null_calendar(), std::move(day_counter), settings)) {
        settings->set_evaluation_date(Date(17, 5, 2024));
    }
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    TermStructureBase base;
};

TEST(YoYOptionletVolatilityDates, TimesAreMeasuredFromTheLaggedReferenceDate) {
    MovingRecord record;
    const TermStructureBase& base = record.base;
    EXPECT_EQ(volatility_base_date(base, three_months, Frequency::Monthly, false), Date(1, 2, 2024));
    EXPECT_EQ(volatility_base_date(base, three_months, Frequency::Monthly, true), Date(17, 2, 2024));
    struct Case {
        Frequency frequency;
        bool interpolated;
        Date date;
        Period lag;
        double days;
    };
    const Case cases[] = {
        // 20 May 2025 observes 1 May 2025: 455 days after 1 February 2024.
        {Frequency::Monthly, false, Date(20, 8, 2025), three_months, 455},
        // 20 May 2025 itself against 17 February 2024.
        {Frequency::Monthly, true, Date(20, 8, 2025), three_months, 458},
        // At the reference date with the own lag.
        {Frequency::Monthly, false, Date(17, 5, 2024), three_months, 0},
        // Quarterly: 20 May 2024 lies in April-June, the base in January-March.
        {Frequency::Quarterly, false, Date(20, 8, 2024), three_months, 91},
        // No lag: the first day of the exercise month, 1 July 2024.
        {Frequency::Monthly, false, Date(9, 7, 2024), no_lag, 151},
        // Observed before the base: negative, not refused.
        {Frequency::Monthly, false, Date(9, 3, 2024), three_months, -62},
        // Weekly has no periods, which an interpolated index never asks for.
        {Frequency::Weekly, true, Date(20, 8, 2025), three_months, 458},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(
            time_from_base(base, three_months, c.frequency, c.interpolated, c.date, c.lag, surface_text),
            c.days / 365.0)
            << c.date << " " << c.frequency;
    }
    EXPECT_EQ(observed_date(Date(20, 8, 2024), three_months, Frequency::Quarterly, false), Date(1, 4, 2024));

    // The reference date follows the evaluation date.
    record.settings->set_evaluation_date(Date(17, 6, 2024));
    EXPECT_EQ(volatility_base_date(base, three_months, Frequency::Monthly, false), Date(1, 3, 2024));
}

TEST(YoYOptionletVolatilityDates, FailuresInOrder) {
    MovingRecord without(std::nullopt);
    // The period comes before the missing day counter.
    EXPECT_EQ(error_text([&] {
                  time_from_base(without.base, three_months, Frequency::Weekly, false, Date(20, 8, 2025), three_months,
                                 surface_text);
              }),
              "frequency not handled: Weekly");
    EXPECT_EQ(error_text([&] {
                  time_from_base(without.base, three_months, Frequency::Monthly, false, Date(20, 8, 2025),
                                 three_months, surface_text);
              }),
              "day counter not provided for this volatility surface");
    EXPECT_EQ(error_text([&] {
                  time_from_base(without.base, three_months, Frequency::Monthly, false, Date(20, 8, 2025),
                                 three_months, structure_text);
              }),
              "no day counter provided for this term structure");

    // The missing evaluation date shows when the base date is computed.
    auto settings = std::make_shared<Settings>();
    const TermStructureBase unset = TermStructureBase::moving(0, Calendar::null_calendar(),
                                                              DayCounter::actual365_fixed(), settings);
    EXPECT_EQ(error_text([&] {
                  time_from_base(unset, three_months, Frequency::Monthly, false, Date(20, 8, 2025), three_months,
                                 surface_text);
              }),
              "no evaluation date set: a moving term structure needs one");
    EXPECT_EQ(error_text([&] { volatility_base_date(unset, three_months, Frequency::Monthly, false); }),
              "no evaluation date set: a moving term structure needs one");
}

// A structure with a horizon of 1 October 2026 on the moving record, to put
// the range check's steps against each other.
class Horizon final : public TermStructure {
  public:
    explicit Horizon(const MovingRecord& record)
        : TermStructure(TermStructureBase::moving(0, Calendar::null_calendar(), DayCounter::actual365_fixed(),
                                                  record.settings)) {}
    Date max_date() const override { return Date(1, 10, 2026); }
};

TEST(YoYOptionletVolatilityRecord, RangeCheckInItsOrder) {
    const MovingRecord record;
    const Horizon horizon(record);
    // Base date 1 February 2024.
    const YoYOptionletVolatilitySurfaceBase rules(three_months, Frequency::Monthly, false,
                                                  BusinessDayConvention::Following);
    EXPECT_EQ(rules.base_date(horizon.base()), Date(1, 2, 2024));
    struct Case {
        Date observed;
        double strike;
        const char* text;         // without extrapolation
        const char* extrapolated;  // with it
    };
    const char* ok = "<no error>";
    const Case cases[] = {
        {Date(1, 2, 2024), 0.01, ok, ok},
        {Date(31, 1, 2024), 0.01, "date (2024-01-31) is before base date (2024-02-01)",
         "date (2024-01-31) is before base date (2024-02-01)"},
        // The date comes before the strike.
        {Date(31, 1, 2024), 7.0, "date (2024-01-31) is before base date (2024-02-01)",
         "date (2024-01-31) is before base date (2024-02-01)"},
        {Date(1, 10, 2026), -0.01, ok, ok},
        {Date(1, 10, 2026), 0.05, ok, ok},
        {Date(2, 10, 2026), 7.0, "date (2026-10-02) is past max curve date (2026-10-01)", ok},
        {Date(1, 6, 2025), -0.0100001, "strike (-0.0100001) is outside the curve domain [-0.01,0.05] at date = 2025-06-01",
         ok},
        {Date(1, 6, 2025), 0.0500001, "strike (0.0500001) is outside the curve domain [-0.01,0.05] at date = 2025-06-01",
         ok},
        {Date(1, 6, 2025), nan, "strike (NaN) is outside the curve domain [-0.01,0.05] at date = 2025-06-01", ok},
    };
    for (const Case& c : cases) {
        horizon.disable_extrapolation();
        EXPECT_EQ(error_text([&] { rules.check_range(horizon, c.observed, c.strike, -0.01, 0.05); }), c.text)
            << c.observed << " " << c.strike;
        horizon.enable_extrapolation();
        EXPECT_EQ(error_text([&] { rules.check_range(horizon, c.observed, c.strike, -0.01, 0.05); }),
                  c.extrapolated)
            << c.observed << " " << c.strike;
    }
}

TEST(YoYOptionletVolatilityRecord, BaseLevelAndTotalVariance) {
    const MovingRecord record;
    YoYOptionletVolatilitySurfaceBase rules(three_months, Frequency::Monthly, true, BusinessDayConvention::Following);
    EXPECT_EQ(error_text([&] { rules.base_level(); }), "base volatility, for base_date(), not set");
    rules.set_base_level(0.075);
    EXPECT_EQ(rules.base_level(), 0.075);

    // 17 February 2024 to 17 February 2025: 366 days.
    EXPECT_NEAR(rules.total_variance(record.base, 0.1, Date(17, 5, 2025), three_months), 0.01 * 366.0 / 365.0,
                1e-17);
    EXPECT_EQ(rules.total_variance(record.base, 0.1, Date(17, 5, 2024), three_months), 0.0);
    // A refused volatility is reported before the day counter is asked for.
    const MovingRecord without(std::nullopt);
    for (double sigma : {-1e-300, -0.2, nan, -inf}) {
        EXPECT_EQ(error_text([&] { rules.total_variance(without.base, sigma, Date(17, 5, 2025), three_months); }),
                  format("yoy optionlet volatility ({}) must be finite and non-negative", sigma));
    }
    EXPECT_EQ(error_text([&] { rules.total_variance(without.base, 0.1, Date(17, 5, 2025), three_months); }),
              "day counter not provided for this volatility surface");
}

}  // namespace
}  // namespace kestrone
