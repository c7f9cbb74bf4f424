/*
 * Exercises the shared term-structure record through a minimal subclass whose only addition is its
 * own maximum date. A record either holds a fixed reference date or is built as moving, in which
 * case reference_date works the date out from the settings' evaluation date, advanced by
 * settlement days on the calendar. The tests then cover the range checks on times and dates, where
 * only the time check tolerates rounding at the maximum. They also cover how extrapolation
 * permission and observer notifications pass through the record.
 */
#include "termstructures/termstructure.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "settings.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/weekendsonly.hpp"
#include "time/daycounter.hpp"
#include "testing/counting_observer.hpp"

namespace kestrone {
namespace {

using testing::error_text;

// The smallest structure: the record plus a maximum date of its own.
class TestStructure final : public TermStructure {
  public:
    // The base record is moved in whole, and the subclass only adds the maximum date that max_time
    // and the range checks are measured against.
    TestStructure(TermStructureBase base, Date max) : TermStructure(std::move(base)), max_(max) {}
    Date max_date() const override { return max_; }

  private:
    Date max_;
};

using testing::CountingObserver;

// One day counter is shared by all tests. Under Actual/365 (Fixed) a 365-day span is exactly 1.0,
// which the expected times below rely on.
const DayCounter act365 = DayCounter::actual365_fixed();

TEST(TermStructureBase, FixedRecordAnswersItsDateWhateverTheSettings) {
    auto settings = std::make_shared<Settings>();
    const TestStructure fixed(TermStructureBase::with_reference_date(Date(7, 3, 2025), std::nullopt, act365),
                              Date::max_date());
    EXPECT_EQ(fixed.reference_date(), Date(7, 3, 2025));
    // The fixed record was given no settings at all, so moving this unrelated evaluation date
    // cannot change its answer.
    settings->set_evaluation_date(Date(1, 1, 2030));
    EXPECT_EQ(fixed.reference_date(), Date(7, 3, 2025));
    // A record built through with_reference_date has no settlement days to report, so asking for
    // them fails rather than returning a default.
    EXPECT_EQ(error_text([&] { fixed.settlement_days(); }), "settlement days not provided for this instance");
    EXPECT_FALSE(fixed.calendar().has_value());

    // A null Date is accepted at construction, and the failure only appears when the date is asked
    // for.
    const TestStructure null_date(TermStructureBase::with_reference_date(Date(), std::nullopt, std::nullopt),
                                  Date::max_date());
    EXPECT_EQ(error_text([&] { null_date.reference_date(); }),
              "no reference date provided: construct with one or override reference_date");
    EXPECT_FALSE(null_date.day_counter_opt().has_value());
    // The missing day counter is reported before the missing reference date.
    EXPECT_EQ(error_text([&] { null_date.time_from_reference(Date(1, 1, 2026)); }),
              "no day counter provided for this term structure");
}

TEST(TermStructureBase, MovingRecordFollowsTheEvaluationDateOnItsCalendar) {
    auto settings = std::make_shared<Settings>();
    Calendar calendar = calendars::weekends_only();
    // The holiday makes Monday 10 March a non-business day, so both rolls below must skip it.
    calendar.add_holiday(Date(10, 3, 2025));  // a Monday
    auto structure = std::make_shared<TestStructure>(TermStructureBase::moving(2, calendar, act365, settings),
                                                     Date::max_date());
    auto observer = std::make_shared<CountingObserver>();
    structure->observable().register_observer(observer);
    EXPECT_EQ(structure->settlement_days(), 2u);

    // Not cached: the same call succeeds once a date is set.
    EXPECT_EQ(error_text([&] { structure->reference_date(); }),
              "no evaluation date set: a moving term structure needs one");
    // From Friday 7 March, Monday is the holiday, so the two settlement days are Tuesday 11 and
    // Wednesday 12.
    settings->set_evaluation_date(Date(7, 3, 2025));  // Friday
    // This one change reaches the observer registered on the structure, so the structure is
    // listening to the settings.
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(structure->reference_date(), Date(12, 3, 2025));  // Tuesday and Wednesday

    // From Friday 14 March the two settlement days are Monday 17 and Tuesday 18.
    settings->set_evaluation_date(Date(14, 3, 2025));
    EXPECT_EQ(observer->updates, 2);
    EXPECT_EQ(structure->reference_date(), Date(18, 3, 2025));
    // 18 March 2025 to 18 March 2026 spans 365 days with no 29 February, giving exactly 1.0.
    EXPECT_DOUBLE_EQ(structure->time_from_reference(Date(18, 3, 2026)), 1.0);

    // With no settlement days a weekend rolls to the next business day.
    auto spot = std::make_shared<TestStructure>(TermStructureBase::moving(0, calendar, act365, settings),
                                                Date::max_date());
    // Saturday 8 rolls past Sunday 9 and the Monday holiday to Tuesday 11.
    settings->set_evaluation_date(Date(8, 3, 2025));  // Saturday; Monday is a holiday
    EXPECT_EQ(spot->reference_date(), Date(11, 3, 2025));

    // Dropping the structure leaves the settings usable.
    structure.reset();
    spot.reset();
    settings->set_evaluation_date(Date(1, 4, 2025));
    // Once both structures are gone, the date change above finds no observers still registered on
    // the evaluation date.
    EXPECT_EQ(settings->evaluation_date_observable().observer_count(), 0u);
}

TEST(TermStructureBase, MovingRecordRefusesDatesTooCloseToTheEndOfTheRange) {
    auto settings = std::make_shared<Settings>();
    const Calendar calendar = calendars::weekends_only();
    const TestStructure two_days(TermStructureBase::moving(2, calendar, act365, settings), Date::max_date());
    // Ten calendar days per settlement day, and ten more, must fit.
    settings->set_evaluation_date(Date::from_serial(109564 - 20));
    // The accepted case lands strictly after the evaluation date it started from.
    EXPECT_GT(two_days.reference_date(), Date::from_serial(109544));
    // One day later than the accepted date is refused, so the boundary lies between these two
    // serials.
    const Date late = Date::from_serial(109564 - 19);
    settings->set_evaluation_date(late);
    EXPECT_EQ(error_text([&] { two_days.reference_date(); }),
              format("evaluation date ({}) is too close to the maximum date to advance 2 settlement days", late));

    settings->set_evaluation_date(Date(7, 3, 2025));
    // 2147483648 is 2^31, one past the largest 32-bit signed integer, so the conversion of the
    // settlement days is refused before any date arithmetic.
    const TestStructure overflow(TermStructureBase::moving(2147483648u, calendar, act365, settings),
                                 Date::max_date());
    EXPECT_EQ(error_text([&] { overflow.reference_date(); }), "settlement days (2147483648) overflow Integer");
    // 2^31 - 1 converts, but that many days cannot fit before the maximum date, so the margin
    // check refuses it instead.
    const TestStructure largest(TermStructureBase::moving(2147483647u, calendar, act365, settings),
                                Date::max_date());
    EXPECT_EQ(error_text([&] { largest.reference_date(); }),
              "evaluation date (2025-03-07) is too close to the maximum date to advance 2147483647 settlement days");
}

TEST(TermStructureBase, BuildingAMovingRecordWithoutItsSettingsStops) {
    // A moving record (the true flag) with null settings stops at construction, not at the first
    // date request.
    EXPECT_THROW(TermStructureBase(Calendar(), 2u, act365, nullptr, true, std::nullopt), Stop);
}

class TenYearStructure : public ::testing::Test {
  protected:
    const Date reference{7, 3, 2025};
    // 3650 days under Actual/365 (Fixed): exactly ten years.
    const TestStructure structure{TermStructureBase::with_reference_date(reference, std::nullopt, act365),
                                  reference + 3650};
};

TEST_F(TenYearStructure, TimeCheckToleratesRoundingNoiseAtTheMaximumOnly) {
    // 3650 / 365 is exactly 10.0, so exact equality holds.
    EXPECT_EQ(structure.max_time(), 10.0);
    EXPECT_NO_THROW(structure.check_range(0.0, false));
    // Negative zero passes the lower bound.
    EXPECT_NO_THROW(structure.check_range(-0.0, false));
    // Noise of 5e-14 above the maximum is tolerated, while 1e-13 above, on the next line, is not.
    EXPECT_NO_THROW(structure.check_range(10.00000000000005, false));
    EXPECT_EQ(error_text([&] { structure.check_range(10.0000000000001, false); }),
              "time (10.0000000000001) is past max curve time (10)");
    // The second argument permits extrapolation for this one call, lifting the upper bound.
    EXPECT_NO_THROW(structure.check_range(10.0000000000001, true));
    structure.enable_extrapolation();
    // The stored flag lifts the upper bound for every call until it is disabled.
    EXPECT_NO_THROW(structure.check_range(1e6, false));
    structure.disable_extrapolation();
    EXPECT_THROW(structure.check_range(10.0000000000001, false), KestroneError);

    // Extrapolation never lifts the lower bound or the finiteness test.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double t;
        const char* message;
    };
    // NaN and both infinities fail under the same "negative time" wording as a true negative, so
    // one check covers both the lower bound and finiteness.
    for (const Case& c : {Case{-1e-300, "negative time (-0."}, Case{std::nan(""), "negative time (NaN) given"},
                          Case{inf, "negative time (inf) given"}, Case{-inf, "negative time (-inf) given"}}) {
        // Only the message prefix is compared, since the full printed form of -1e-300 is not
        // pinned here.
        EXPECT_EQ(error_text([&] { structure.check_range(c.t, true); }).rfind(c.message, 0), 0u) << c.t;
    }
}

TEST_F(TenYearStructure, DateCheckHasNoToleranceAndAlwaysRefusesDatesBeforeTheReference) {
    EXPECT_NO_THROW(structure.check_range_date(reference, false));
    EXPECT_NO_THROW(structure.check_range_date(reference + 3650, false));
    // One day past the maximum date fails, because dates get no rounding tolerance.
    EXPECT_EQ(error_text([&] { structure.check_range_date(reference + 3651, false); }),
              "date (2035-03-06) is past max curve date (2035-03-05)");
    EXPECT_NO_THROW(structure.check_range_date(reference + 3651, true));
    // Even with permission, a date before the reference date fails.
    EXPECT_EQ(error_text([&] { structure.check_range_date(reference - 1, true); }),
              "date (2025-03-06) before reference date (2025-03-07)");
    // Negative times are answered, not checked.
    EXPECT_LT(structure.time_from_reference(reference - 1), 0.0);
}

// The maximum equals the reference, so max time is 0. Here 1e-30 passes and 1e-28 fails, so the
// bound near zero is absolute.
TEST(TermStructure, ZeroMaximumTimeUsesTheAbsoluteBoundNearZero) {
    const Date reference(7, 3, 2025);
    const TestStructure structure(TermStructureBase::with_reference_date(reference, std::nullopt, act365),
                                  reference);
    EXPECT_NO_THROW(structure.check_range(1e-30, false));
    EXPECT_EQ(error_text([&] { structure.check_range(1e-28, false); }),
              format("time ({}) is past max curve time (0)", 1e-28));
}

TEST(TermStructure, MovingStructureWithoutEvaluationDateFailsOnlyWhereItNeedsTheDate) {
    auto settings = std::make_shared<Settings>();
    const TestStructure structure(TermStructureBase::moving(0, calendars::weekends_only(), act365, settings),
                                  Date::max_date());
    const std::string message = "no evaluation date set: a moving term structure needs one";
    // The date check needs the reference date even when extrapolation is allowed.
    EXPECT_EQ(error_text([&] { structure.check_range_date(Date(1, 1, 2030), true); }), message);
    // Without permission the time check needs max_time, which is measured from the reference date.
    EXPECT_EQ(error_text([&] { structure.check_range(1.0, false); }), message);
    // With permission only the lower bound and finiteness are tested, and these need no date.
    EXPECT_NO_THROW(structure.check_range(1.0, true));
}

TEST(TermStructure, ExtrapolationFlagNotifiesNobody) {
    auto structure = std::make_shared<TestStructure>(
        TermStructureBase::with_reference_date(Date(7, 3, 2025), std::nullopt, act365), Date::max_date());
    auto observer = std::make_shared<CountingObserver>();
    structure->observable().register_observer(observer);
    structure->enable_extrapolation();
    EXPECT_TRUE(structure->allows_extrapolation());
    structure->disable_extrapolation();
    // Neither toggle reached the observer.
    EXPECT_EQ(observer->updates, 0);
    // Whatever reaches the record's observer is passed on to its observers.
    structure->observer()->update();
    EXPECT_EQ(observer->updates, 1);
}

}  // namespace
}  // namespace kestrone
