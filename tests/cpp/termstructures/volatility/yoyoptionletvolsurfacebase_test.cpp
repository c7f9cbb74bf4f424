// The observed dates and times from base of year-on-year optionlet
// volatility structures, on a record that follows the evaluation date.

#include "termstructures/volatility/inflation/yoyoptionletvolsurfacebase.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::error_text;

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

}  // namespace
}  // namespace kestrone
