/*
 * Checks a volatility that gives one value for every time, swap length and strike, and checks how
 * it guards its ranges. Time and date must fall inside the maximum time and after the reference
 * date, and the swap length must not exceed 100 years, unless extrapolation is asked for. Strikes
 * are never checked. A shift is stored only for the shifted-lognormal type. The quote-backed forms
 * read their quote on every query and pass its notifications on. The moving forms take their
 * reference date from Settings plus settlement days, so they fail until an evaluation date is set.
 */
#include "termstructures/volatility/swaption/swaptionconstantvol.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "quotes/simplequote.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;

// A Wednesday.
const Date reference(15, 1, 2025);
constexpr auto following = BusinessDayConvention::Following;

// Built with a plain value rather than a quote, and with the default type and shift.
TEST(ConstantSwaptionVolatility, OneVolatilityEverywhereUpToTheLargestDateAndAHundredYears) {
    const ConstantSwaptionVolatility vol(reference, calendars::target(), BusinessDayConvention::ModifiedFollowing,
                                         0.2, act365);
    EXPECT_EQ(vol.max_date(), Date(31, 12, 2199));
    // Actual/365: the day count from the reference date to 31 December 2199, divided by 365.
    EXPECT_EQ(vol.max_time(), (Date(31, 12, 2199) - reference) / 365.0);
    EXPECT_EQ(vol.business_day_convention(), BusinessDayConvention::ModifiedFollowing);
    EXPECT_EQ(vol.volatility_type(), VolatilityType::ShiftedLognormal);
    // The strike bounds are the lowest and the greatest finite double, so no strike is ever out of
    // range.
    EXPECT_EQ(vol.min_strike(), -1.7976931348623157e308);
    EXPECT_EQ(vol.max_strike(), 1.7976931348623157e308);
    // Negative and huge strikes and lengths up to the 100-year limit all return the same value, at
    // both ends of the date range.
    for (double k : {-1e300, -0.01, 0.0, 0.05})
        for (double length : {1.0 / 12.0, 10.0, 100.0}) {
            EXPECT_EQ(vol.volatility_time(vol.max_time(), length, k), 0.2);
            EXPECT_EQ(vol.volatility_date(reference, length, k), 0.2);
            EXPECT_EQ(vol.volatility_date(Date(31, 12, 2199), length, k), 0.2);
        }
    // Without an explicit shift, the shifted-lognormal default shift is zero.
    EXPECT_EQ(vol.shift_time(3.0, 10.0), 0.0);
    // Its own quote is observed by nobody and reached by nobody else.
    EXPECT_EQ(vol.volatility_quote().observable().observer_count(), 0u);
    // One year past the maximum time, so the time check fails.
    const double past = vol.max_time() + 1.0;
    EXPECT_EQ(error_text([&] { (void)vol.volatility_time(past, 10.0, 0.01); }),
              format("time ({}) is past max curve time ({})", past, vol.max_time()));
    // The extrapolation flag lifts only the range check; the value stays the same.
    EXPECT_EQ(vol.volatility_time(past, 10.0, 0.01, true), 0.2);
    EXPECT_EQ(error_text([&] { (void)vol.as_discrete(); }),
              "swaption vol structure is not grid-backed (not a SwaptionVolatilityDiscrete); the SABR cube dense "
              "ATM-calibration fill requires a discrete ATM surface");
}

TEST(ConstantSwaptionVolatility, ShiftIsStoredForLognormalAndRefusedForNormal) {
    const ConstantSwaptionVolatility shifted(reference, calendars::target(), following, 0.3, act365,
                                             VolatilityType::ShiftedLognormal, 0.02);
    // The shift is one constant for every time and swap length within range.
    EXPECT_EQ(shifted.shift_time(0.0, 1.0), 0.02);
    EXPECT_EQ(shifted.shift_date(reference + 3000, 30.0), 0.02);
    const ConstantSwaptionVolatility normal(reference, calendars::target(), following, 0.0075, act365,
                                            VolatilityType::Normal, 0.0);
    EXPECT_EQ(normal.volatility_type(), VolatilityType::Normal);
    // Under the Normal type a negative strike is fine and the value is returned as given.
    EXPECT_EQ(normal.volatility_time(2.0, 5.0, -0.01), 0.0075);
    EXPECT_EQ(error_text([&] { (void)normal.shift_time(2.0, 5.0); }),
              "shift parameter only makes sense for lognormal volatilities");
    // The range checks come first.
    EXPECT_EQ(error_text([&] { (void)normal.shift_time(2.0, 100.5); }),
              "swap length (100.5) is past max length (100)");
    // One day before the reference date is refused even though the value would not depend on it.
    EXPECT_EQ(error_text([&] { (void)normal.shift_date(reference - 1, 5.0); }),
              format("date ({}) before reference date ({})", reference - 1, reference));
}

TEST(ConstantSwaptionVolatility, OnACallersQuoteItFollowsAndNotifies) {
    auto quote = std::make_shared<SimpleQuote>(0.2);
    QuoteHandle handle(quote);
    const auto vol =
        ConstantSwaptionVolatility::with_quote(reference, calendars::target(), following, handle, act365);
    auto observer = std::make_shared<CountingObserver>();
    vol->observable().register_observer(observer);
    EXPECT_EQ(vol->volatility_time(1.0, 10.0, 0.03), 0.2);
    // The volatility registers with the caller's handle exactly once.
    EXPECT_EQ(handle.observable().observer_count(), 1u);
    quote->set_value(0.25);
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(vol->volatility_time(1.0, 10.0, 0.03), 0.25);
    // Relinking the handle notifies just as a change of value does, and the next query reads the
    // new quote.
    handle.link_to(std::make_shared<SimpleQuote>(0.3));
    EXPECT_EQ(observer->updates, 2);
    EXPECT_EQ(vol->volatility_time(1.0, 10.0, 0.03), 0.3);
    // Emptying the handle is accepted; the failure comes only when a value is read.
    handle.link_to(nullptr);
    EXPECT_EQ(error_text([&] { (void)vol->volatility_time(1.0, 10.0, 0.03); }),
              "empty Handle cannot be dereferenced");
    // A SimpleQuote built with no value is invalid, and the variance form reads it through the
    // same path.
    handle.link_to(std::make_shared<SimpleQuote>());
    EXPECT_EQ(error_text([&] { (void)vol->black_variance_time(1.0, 10.0, 0.03); }), "invalid SimpleQuote");
}

TEST(ConstantSwaptionVolatility, MovingSurfaceBuildsWithoutAnEvaluationDateAndFollowsItOnceSet) {
    auto settings = std::make_shared<Settings>();
    const auto vol = ConstantSwaptionVolatility::moving(2, calendars::target(), following, 0.2, act365,
                                                        VolatilityType::ShiftedLognormal, 0.0, settings);
    // The date and tenor forms need the reference date, which a moving structure cannot have
    // without an evaluation date.
    const std::string missing = "no evaluation date set: a moving term structure needs one";
    EXPECT_EQ(error_text([&] { (void)vol->volatility_date(reference, 10.0, 0.03); }), missing);
    EXPECT_EQ(error_text([&] { (void)vol->volatility(Period(1, TimeUnit::Years), Period(1, TimeUnit::Years), 0.03); }),
              missing);
    // The time form needs the reference date only for its maximum time.
    EXPECT_EQ(error_text([&] { (void)vol->volatility_time(1.0, 10.0, 0.03); }), missing);
    // With extrapolation allowed the maximum-time check is skipped, and nothing else needs the
    // reference date.
    EXPECT_EQ(vol->volatility_time(1.0, 10.0, 0.03, true), 0.2);

    auto quote = std::make_shared<SimpleQuote>(0.2);
    const auto quoted = ConstantSwaptionVolatility::moving_with_quote(
        2, calendars::target(), following, QuoteHandle(quote), act365, VolatilityType::ShiftedLognormal, 0.0, settings);
    auto observer = std::make_shared<CountingObserver>();
    quoted->observable().register_observer(observer);
    // Wednesday 15 January 2025 settles on Friday the 17th, Thursday on Monday
    // the 20th.
    settings->set_evaluation_date(reference);
    // Setting the evaluation date sends exactly one notification through the quoted volatility.
    EXPECT_EQ(observer->updates, 1);
    // Two TARGET days after Wednesday 15 January 2025: Thursday the 16th and Friday the 17th.
    EXPECT_EQ(quoted->reference_date(), Date(17, 1, 2025));
    // From 17 January 2025 to 17 January 2026 is 365 days, so t = 1 and the variance is 0.2² × 1 =
    // 0.04.
    EXPECT_DOUBLE_EQ(vol->black_variance_date(Date(17, 1, 2026), 10.0, 0.03), 0.04);
    settings->set_evaluation_date(reference + 1);
    EXPECT_EQ(observer->updates, 2);
    EXPECT_EQ(vol->reference_date(), Date(20, 1, 2025));
    // The reference date is now 20 January 2025; 362 days remain to 17 January 2026, so the
    // variance is 0.04 × 362/365.
    EXPECT_DOUBLE_EQ(vol->black_variance_date(Date(17, 1, 2026), 10.0, 0.03), 0.04 * 362.0 / 365.0);
    quote->set_value(0.1);
    EXPECT_EQ(quoted->volatility_date(Date(17, 1, 2026), 10.0, 0.03), 0.1);
}

TEST(ConstantSwaptionVolatility, FromPartsTakesAReadyRecord) {
    auto quote = std::make_shared<SimpleQuote>(0.15);
    // A record with a reference date and a day counter but no calendar.
    const auto vol = ConstantSwaptionVolatility::from_parts(
        TermStructureBase::with_reference_date(reference, std::nullopt, act365), following, QuoteHandle(quote),
        VolatilityType::ShiftedLognormal, 0.01);
    auto observer = std::make_shared<CountingObserver>();
    vol->observable().register_observer(observer);
    // 365 days after the reference date lies well inside the range, and the quoted value comes
    // back unchanged.
    EXPECT_EQ(vol->volatility_date(reference + 365, 5.0, 0.02), 0.15);
    EXPECT_EQ(vol->shift_time(1.0, 5.0), 0.01);
    quote->set_value(0.16);
    EXPECT_EQ(observer->updates, 1);
    // Without a calendar the tenor forms cannot find the option date.
    EXPECT_EQ(error_text([&] { (void)vol->volatility(Period(1, TimeUnit::Years), Period(5, TimeUnit::Years), 0.02); }),
              "no calendar provided for this volatility term structure");
}

}  // namespace
}  // namespace kestrone
