/*
 * Checks FlatHazardRate's closed forms, how it follows a quote handle and the evaluation date, and
 * the default-probability rules for jumps, probabilities between times and negative times. Curves
 * use either a fixed reference date of 2025-01-01 or a moving reference over a Settings object. A
 * CountingObserver registered on the curve's observable shows that changes to quotes, handles,
 * jumps and the evaluation date are passed on. Errors are compared as text through error_text, so
 * the exact messages are part of what is checked.
 */
#include "termstructures/credit/flathazardrate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "format.hpp"
#include "quotes/simplequote.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace kestrone {
namespace {

using testing::CountingObserver;
using testing::error_text;

// Used for every curve, so a calendar year of 365 days is exactly t = 1.
const DayCounter act365 = DayCounter::actual365_fixed();
// Under Actual/365 (Fixed) the next two new years are at t = 1 and t = 2.
const Date reference(1, 1, 2025);
const Date one_year(1, 1, 2026);
const Date two_years(1, 1, 2027);
// NaN fails every comparison; it is used both as a jump value and as a time.
const double nan = std::numeric_limits<double>::quiet_NaN();

// Each call makes a fresh quote, so a test can change one curve's input without touching another.
std::shared_ptr<SimpleQuote> quote(double value) { return std::make_shared<SimpleQuote>(value); }

// Closed forms for h = 0.02: S(t) = e^(-ht), P(t) = 1 - S(t), density h·S(t) and a constant hazard
// rate.
TEST(FlatHazardRate, AnswersTheClosedFormsOfOneRate) {
    const auto curve = FlatHazardRate::with_rate(reference, 0.02, act365);
    // At t = 1, e^(-0.02) = 0.98019867…, its complement is 0.0198013… and the density is 0.02 ×
    // 0.98019867… = 0.0196040….
    EXPECT_NEAR(curve->survival_probability(1.0), 0.9801986733067553, 1e-15);
    EXPECT_NEAR(curve->default_probability(1.0), 0.019801326693244747, 1e-16);
    EXPECT_NEAR(curve->default_density(1.0), 0.019603973466135106, 1e-16);
    EXPECT_EQ(curve->hazard_rate(1.0), 0.02);
    EXPECT_EQ(curve->survival_probability(0.0), 1.0);
    EXPECT_EQ(curve->default_probability(0.0), 0.0);
    EXPECT_NEAR(curve->survival_probability_date(two_years), std::exp(-0.04), 1e-15);
    EXPECT_EQ(curve->hazard_rate_date(two_years), 0.02);
    EXPECT_NEAR(curve->default_density_date(one_year), 0.02 * std::exp(-0.02), 1e-16);
    // The maximum date is 2199-12-31, which also bounds the generated jump dates tested below.
    EXPECT_EQ(curve->max_date(), Date(31, 12, 2199));
    // as_any gives back the curve itself, reachable by dynamic_cast.
    EXPECT_EQ(dynamic_cast<const FlatHazardRate*>(curve->as_any()), curve.get());
    EXPECT_EQ(curve->jumps(), nullptr);
    EXPECT_TRUE(curve->jump_times().empty());
    // Past the last representable date only when extrapolating.
    const double beyond = curve->max_time() + 1.0;
    EXPECT_NE(error_text([&] { curve->survival_probability(beyond); }).find("is past max curve time"),
              std::string::npos);
    // The second argument turns on extrapolation, which lets the same formula hold past the
    // maximum time.
    EXPECT_NEAR(curve->survival_probability(beyond, true), std::exp(-0.02 * beyond), 1e-15);
    // Negative rates are taken as given.
    EXPECT_NEAR(FlatHazardRate::with_rate(reference, -0.01, act365)->survival_probability(1.0), std::exp(0.01),
                1e-15);
}

TEST(FlatHazardRate, FollowsTheCallersQuote) {
    const auto rate = quote(0.02);
    const auto curve = FlatHazardRate::make(reference, QuoteHandle(rate), act365);
    const auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    EXPECT_NEAR(curve->survival_probability(1.0), std::exp(-0.02), 1e-15);
    rate->set_value(0.03);
    // Changing the quote notifies the curve's observers at least once, and the next read uses the
    // new rate.
    EXPECT_GE(observer->updates, 1);
    EXPECT_NEAR(curve->survival_probability(1.0), std::exp(-0.03), 1e-15);
    EXPECT_EQ(curve->hazard_rate(0.5), 0.03);

    // Relinking the handle moves the curve as well.
    QuoteHandle handle(quote(0.01));
    const auto relinked = FlatHazardRate::make(reference, handle, act365);
    relinked->observable().register_observer(observer);
    const int before = observer->updates;
    handle.link_to(quote(0.05));
    EXPECT_GT(observer->updates, before);
    EXPECT_EQ(relinked->hazard_rate(1.0), 0.05);

    // A SimpleQuote with no value fails at each read, not when the curve is built.
    const auto unset = FlatHazardRate::make(reference, QuoteHandle(std::make_shared<SimpleQuote>()), act365);
    EXPECT_EQ(error_text([&] { unset->survival_probability(1.0); }), "invalid SimpleQuote");
    EXPECT_EQ(error_text([&] { unset->default_density(1.0); }), "invalid SimpleQuote");
    EXPECT_EQ(error_text([&] { unset->hazard_rate(1.0); }), "invalid SimpleQuote");
    // An empty handle fails only on dereference, with the handle's own message.
    const auto empty = FlatHazardRate::make(reference, QuoteHandle(), act365);
    EXPECT_EQ(error_text([&] { empty->survival_probability(1.0); }), "empty Handle cannot be dereferenced");
}

// A moving curve takes its reference date from the settings on every use and fails with a fixed
// message while none is set.
TEST(FlatHazardRate, MovingCurveFollowsTheEvaluationDate) {
    const auto settings = std::make_shared<Settings>();
    const auto curve = FlatHazardRate::moving_with_rate(0, calendars::weekends_only(), 0.02, act365, settings);
    const std::string no_date = "no evaluation date set: a moving term structure needs one";
    EXPECT_EQ(error_text([&] { curve->survival_probability_date(one_year); }), no_date);
    // The maximum-time check needs the reference date; extrapolating, a time
    // needs none.
    EXPECT_EQ(error_text([&] { curve->survival_probability(1.0); }), no_date);
    // With extrapolation on, a time needs no reference date, so e^(-0.02) comes back even with no
    // evaluation date.
    EXPECT_NEAR(curve->survival_probability(1.0, true), std::exp(-0.02), 1e-15);

    const auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    settings->set_evaluation_date(reference);
    EXPECT_EQ(curve->reference_date(), reference);
    EXPECT_NEAR(curve->survival_probability_date(one_year), std::exp(-0.02), 1e-15);
    // Moving the evaluation date to 2026-01-01 moves the reference date with it, so 2027-01-01 is
    // one year away and S is again e^(-0.02).
    settings->set_evaluation_date(one_year);
    EXPECT_GE(observer->updates, 2);
    EXPECT_EQ(curve->reference_date(), one_year);
    EXPECT_NEAR(curve->survival_probability_date(two_years), std::exp(-0.02), 1e-15);
    EXPECT_EQ(curve->settlement_days(), 0u);
}

// A jump multiplies the survival probability only for times strictly after the jump time: t = 1
// exactly gives e^(-0.02), while 1 + 1e-9 already carries the 0.9 factor.
TEST(DefaultProbabilityJumps, ApplyStrictlyAfterTheirTime) {
    const auto jump = quote(0.9);
    const auto curve =
        FlatHazardRate::with_jumps(reference, QuoteHandle(quote(0.02)), act365, {QuoteHandle(jump)}, {one_year});
    ASSERT_NE(curve->jumps(), nullptr);
    EXPECT_NEAR(curve->survival_probability(1.0), std::exp(-0.02), 1e-15);
    EXPECT_NEAR(curve->survival_probability(1.0 + 1e-9), 0.9 * std::exp(-0.02 * (1.0 + 1e-9)), 1e-15);
    // Past the jump, S(2) = 0.9 × e^(-0.04) = 0.9 × 0.9607894… = 0.8647105….
    EXPECT_NEAR(curve->survival_probability(2.0), 0.8647104952370909, 1e-15);
    // Density and hazard rate ignore jumps.
    EXPECT_NEAR(curve->default_density(2.0), 0.02 * std::exp(-0.04), 1e-16);
    EXPECT_EQ(curve->hazard_rate(2.0), 0.02);

    // A value outside (0, 1] fails only where the jump applies: before it the
    // quote is not read.
    const double bad_values[] = {0.0, 1.5, nan};
    for (const double value : bad_values) {
        jump->set_value(value);
        // At 0.5 the jump has not happened, so the bad value is never read.
        EXPECT_NEAR(curve->survival_probability(0.5), std::exp(-0.01), 1e-15) << value;
        EXPECT_EQ(error_text([&] { curve->survival_probability(2.0); }),
                  format("invalid jump value: {}", value));
    }
    // A jump of exactly 1.0 is accepted and leaves the probability unchanged.
    jump->set_value(1.0);
    EXPECT_NEAR(curve->survival_probability(2.0), std::exp(-0.04), 1e-15);

    const auto unset = FlatHazardRate::with_jumps(reference, QuoteHandle(quote(0.02)), act365,
                                                  {QuoteHandle(std::make_shared<SimpleQuote>())}, {one_year});
    // A quote without a value fails with the jump's own message, unlike the empty handle below.
    EXPECT_EQ(error_text([&] { unset->survival_probability(2.0); }), "invalid jump quote");
    const auto empty = FlatHazardRate::with_jumps(reference, QuoteHandle(quote(0.02)), act365, {QuoteHandle()},
                                                  {one_year});
    EXPECT_EQ(error_text([&] { empty->survival_probability(2.0); }), "empty Handle cannot be dereferenced");

    // A new jump value reaches the curve's observers.
    const auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    jump->set_value(0.5);
    EXPECT_GE(observer->updates, 1);
}

TEST(DefaultProbabilityJumps, OutOfOrderDatesApplyEveryEarlierJump) {
    // Listed later-dated first: both jumps before t apply, whatever the order.
    const auto curve = FlatHazardRate::with_jumps(reference, QuoteHandle(quote(0.02)), act365,
                                                  {QuoteHandle(quote(0.9)), QuoteHandle(quote(0.8))},
                                                  {two_years, one_year});
    EXPECT_FALSE(curve->jumps()->dates_ordered);
    // At 1.5 only the 1Y jump applies: 0.8 × e^(-0.03) = 0.776356…; at 2.5 both apply: 0.9 × 0.8 ×
    // e^(-0.05) = 0.684885….
    EXPECT_NEAR(curve->survival_probability(1.5), 0.7763564268388066, 1e-15);
    EXPECT_NEAR(curve->survival_probability(2.5), 0.684885185640514, 1e-15);
    EXPECT_NEAR(curve->survival_probability(0.5), std::exp(-0.01), 1e-15);
    // The given order is kept.
    EXPECT_EQ(std::vector<Date>(curve->jump_dates().begin(), curve->jump_dates().end()),
              (std::vector<Date>{two_years, one_year}));
    EXPECT_EQ(curve->jump_times(), (std::vector<double>{2.0, 1.0}));

    // An ordered set stops at the first jump not before t: the later quote
    // is never read.
    const auto failing = std::make_shared<SimpleQuote>();
    const auto ordered = FlatHazardRate::with_jumps(reference, QuoteHandle(quote(0.02)), act365,
                                                    {QuoteHandle(quote(0.8)), QuoteHandle(failing)},
                                                    {one_year, two_years});
    EXPECT_TRUE(ordered->jumps()->dates_ordered);
    EXPECT_NEAR(ordered->survival_probability(1.5), 0.7763564268388066, 1e-15);
    // At 2.5 the ordered loop reaches the second jump, reads the quote with no value and fails.
    EXPECT_EQ(error_text([&] { ordered->survival_probability(2.5); }), "invalid jump quote");
}

TEST(DefaultProbabilityJumps, DatesGivenOrGenerated) {
    const QuoteHandle rate(quote(0.02));
    // Two quotes with no dates get generated dates at each year's end, 2025-12-31 and 2026-12-31
    // from a reference of 2025-01-01.
    const auto generated =
        FlatHazardRate::with_jumps(reference, rate, act365, {QuoteHandle(quote(0.9)), QuoteHandle(quote(0.9))}, {});
    EXPECT_EQ(std::vector<Date>(generated->jump_dates().begin(), generated->jump_dates().end()),
              (std::vector<Date>{Date(31, 12, 2025), Date(31, 12, 2026)}));

    // From 2199-06-01 the first generated date is 2199-12-31, the maximum date, so a second jump
    // exceeds it while a single one fits.
    const Date late(1, 6, 2199);
    EXPECT_EQ(error_text([&] {
                  FlatHazardRate::with_jumps(late, rate, act365, {QuoteHandle(quote(0.9)), QuoteHandle(quote(0.9))},
                                             {});
              }),
              "automatic jump dates exceed the maximum supported date");
    const auto last = FlatHazardRate::with_jumps(late, rate, act365, {QuoteHandle(quote(0.9))}, {});
    EXPECT_EQ(last->jump_dates().front(), Date(31, 12, 2199));

    // Quote and date counts must match whenever dates are given.
    EXPECT_EQ(error_text([&] { FlatHazardRate::with_jumps(reference, rate, act365, {}, {one_year, two_years}); }),
              "mismatch between number of jumps (0) and jump dates (2)");
    EXPECT_EQ(error_text([&] {
                  // A default-constructed Date is rejected as a null jump date.
                  FlatHazardRate::with_jumps(reference, rate, act365, {QuoteHandle(quote(0.9))}, {Date()});
              }),
              "null jump date");
    // No quotes and no dates: an empty set.
    const auto none = FlatHazardRate::with_jumps(reference, rate, act365, {}, {});
    EXPECT_TRUE(none->jump_dates().empty());
    EXPECT_NEAR(none->survival_probability(1.0), std::exp(-0.02), 1e-15);
}

TEST(DefaultProbabilityJumps, MovingCurveJumpTimesFollowTheEvaluationDate) {
    const auto settings = std::make_shared<Settings>();
    const QuoteHandle rate(quote(0.02));
    // Generated dates need the evaluation date at construction.
    EXPECT_EQ(error_text([&] {
                  FlatHazardRate::moving_with_jumps(0, calendars::weekends_only(), rate, act365, settings,
                                                    {QuoteHandle(quote(0.9))}, {});
              }),
              "no evaluation date set: a moving term structure needs one");
    // Given dates need no evaluation date at construction; only the times derived from them do.
    const auto curve = FlatHazardRate::moving_with_jumps(0, calendars::weekends_only(), rate, act365, settings,
                                                         {QuoteHandle(quote(0.9))}, {two_years});
    // Without jumps no reference date is asked for.
    const auto plain = FlatHazardRate::moving(0, calendars::weekends_only(), rate, act365, settings);
    EXPECT_TRUE(plain->jump_times().empty());
    // Turning jump dates into times asks for the reference date, so this fails while none is set.
    EXPECT_EQ(error_text([&] { curve->jump_times(); }), "no evaluation date set: a moving term structure needs one");
    settings->set_evaluation_date(reference);
    // 2027-01-01 is two years from 2025-01-01 and one year from 2026-01-01, so the jump time moves
    // from 2 to 1.
    EXPECT_EQ(curve->jump_times(), std::vector<double>{2.0});
    settings->set_evaluation_date(one_year);
    EXPECT_EQ(curve->jump_times(), std::vector<double>{1.0});
    // With the reference date at 2026-01-01 the jump is at t = 1, so S(1.5) = 0.9 × e^(-0.03).
    EXPECT_NEAR(curve->survival_probability(1.5), 0.9 * std::exp(-0.03), 1e-15);
}

TEST(DefaultProbabilityOperations, DefaultProbabilityBetweenTimesAndDates) {
    const auto curve = FlatHazardRate::with_rate(reference, 0.02, act365);
    // Equal start and end times give zero, including both at 0.
    EXPECT_EQ(curve->default_probability_between(1.5, 1.5), 0.0);
    EXPECT_EQ(curve->default_probability_between(0.0, 0.0), 0.0);
    // A start before 0 counts from 0, so the result equals P(2).
    EXPECT_EQ(curve->default_probability_between(-1.0, 2.0), curve->default_probability(2.0));
    // Between times the result is S(1) - S(2) = e^(-0.02) - e^(-0.04).
    EXPECT_NEAR(curve->default_probability_between(1.0, 2.0), std::exp(-0.02) - std::exp(-0.04), 1e-16);
    EXPECT_EQ(error_text([&] { curve->default_probability_between(2.0, 1.0); }),
              "initial time (2) later than final time (1)");
    // A NaN start fails the order check, and the message prints NaN.
    EXPECT_EQ(error_text([&] { curve->default_probability_between(nan, 1.0); }),
              "initial time (NaN) later than final time (1)");
    // The order is fine here, so the negative end time is what gets reported.
    EXPECT_EQ(error_text([&] { curve->default_probability_between(-2.0, -1.0); }), "negative time (-1) given");

    const Date before = reference - 1;
    // A start date before the reference date counts from the reference date, like a negative start
    // time.
    EXPECT_EQ(curve->default_probability_between_dates(before, two_years), curve->default_probability_date(two_years));
    EXPECT_NEAR(curve->default_probability_between_dates(one_year, two_years), std::exp(-0.02) - std::exp(-0.04),
                1e-16);
    EXPECT_EQ(curve->default_probability_between_dates(one_year, one_year), 0.0);

    // The date order is checked before the reference date is asked for.
    const auto settings = std::make_shared<Settings>();
    const auto moving = FlatHazardRate::moving_with_rate(0, calendars::weekends_only(), 0.02, act365, settings);
    // The order of the dates fails before the missing evaluation date is noticed; with the order
    // right, the missing date is reported.
    EXPECT_EQ(error_text([&] { moving->default_probability_between_dates(two_years, one_year); }),
              "initial date (2027-01-01) later than final date (2026-01-01)");
    EXPECT_EQ(error_text([&] { moving->default_probability_between_dates(one_year, two_years); }),
              "no evaluation date set: a moving term structure needs one");
}

TEST(DefaultProbabilityOperations, DatesBeforeTheReferenceDateFailAsNegativeTimes) {
    const auto curve = FlatHazardRate::with_rate(reference, 0.02, act365);
    const Date before = reference - 1;
    // The day before the reference date is t = -1/365 under Actual/365, and every date query
    // reports that time.
    const std::string expected = format("negative time ({}) given", -1.0 / 365.0);
    for (const bool extrapolate : {false, true}) {
        EXPECT_EQ(error_text([&] { curve->survival_probability_date(before, extrapolate); }), expected);
        EXPECT_EQ(error_text([&] { curve->default_probability_date(before, extrapolate); }), expected);
        EXPECT_EQ(error_text([&] { curve->default_density_date(before, extrapolate); }), expected);
        EXPECT_EQ(error_text([&] { curve->hazard_rate_date(before, extrapolate); }), expected);
        // Between dates, the order check comes first, so reversed dates report the order rather
        // than the negative time.
        EXPECT_EQ(error_text([&] { curve->default_probability_between_dates(reference, before, extrapolate); }),
                  "initial date (2025-01-01) later than final date (2024-12-31)");
        // NaN counts as a negative time with or without extrapolation.
        EXPECT_EQ(error_text([&] { curve->survival_probability(nan, extrapolate); }), "negative time (NaN) given");
        EXPECT_EQ(error_text([&] { curve->default_density(-0.5, extrapolate); }), "negative time (-0.5) given");
    }
    // -0.0 is not negative.
    EXPECT_EQ(curve->survival_probability(-0.0), 1.0);
}

}  // namespace
}  // namespace kestrone
