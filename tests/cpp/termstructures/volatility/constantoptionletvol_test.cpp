/*
 * Tests of a constant optionlet volatility that gives one value for every time, date, tenor and
 * strike, taken either from a number or from a caller's quote, with Black variance equal to that
 * value squared times the time. Queries still pass the shared time, date and strike checks, but
 * the value itself is never validated. A structure built on a caller's quote follows it and
 * forwards its changes and relinks to observers; one built from a number observes nothing. Moving
 * forms take their reference date from the settings' evaluation date, two TARGET business days on.
 */
#include "termstructures/volatility/optionlet/constantoptionletvol.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "errors.hpp"
#include "quotes/simplequote.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;

// A Tuesday; two months later is Sunday 30 November.
const Date reference(30, 9, 2025);
// Rolls tenor end dates; the two-month tenor below lands on a Sunday and this convention moves it
// back.
constexpr auto modified_following = BusinessDayConvention::ModifiedFollowing;

TEST(ConstantOptionletVolatility, OneVolatilityForEveryDateTimeTenorAndStrike) {
    const ConstantOptionletVolatility vol(reference, calendars::target(), modified_following, 0.2, act365);
    // With no grid to bound it, the maximum date is 31 December 2199.
    EXPECT_EQ(vol.max_date(), Date(31, 12, 2199));
    EXPECT_EQ(vol.business_day_convention(), modified_following);
    EXPECT_EQ(vol.volatility_type(), VolatilityType::ShiftedLognormal);
    EXPECT_EQ(vol.displacement(), 0.0);
    // Strikes as far as ±1e300 are accepted, so no strike domain applies, only finiteness.
    for (double k : {-1e300, -0.01, 0.0, 0.05, 1e300}) {
        for (double t : {0.0, 1.0, vol.max_time()}) EXPECT_EQ(vol.volatility_time(t, k), 0.2) << t << " " << k;
        for (Date d : {reference, reference + 400, Date(31, 12, 2199)}) EXPECT_EQ(vol.volatility_date(d, k), 0.2);
        // A zero-day tenor maps to time zero and still answers 0.2.
        for (Period p : {Period(0, TimeUnit::Days), Period(2, TimeUnit::Months), Period(30, TimeUnit::Years)})
            EXPECT_EQ(vol.volatility(p, k), 0.2) << p;
    }
    // 0.2 squared is 0.04, times two years gives 0.08.
    EXPECT_NEAR(vol.black_variance_time(2.0, 0.03), 0.08, 1e-16);
    // 730 days on act365 is exactly two years.
    EXPECT_NEAR(vol.black_variance_date(reference + 730, 0.03), 0.08, 1e-16);
    // Two months roll back from Sunday 30 November to Friday 28 November
    // under the stored convention: 59 days.
    EXPECT_NEAR(vol.black_variance(Period(2, TimeUnit::Months), 0.03), 0.04 * 59.0 / 365.0, 1e-17);
    const ConstantOptionletVolatility following(reference, calendars::target(), BusinessDayConvention::Following,
                                                0.2, act365);
    // Following moves Sunday 30 November forward to Monday 1 December instead: 62 days.
    EXPECT_NEAR(following.black_variance(Period(2, TimeUnit::Months), 0.03), 0.04 * 62.0 / 365.0, 1e-17);
}

TEST(ConstantOptionletVolatility, ChecksComeInTheFamilyOrderAndTheValueIsNotTested) {
    const ConstantOptionletVolatility vol(reference, calendars::target(), modified_following, 0.2, act365);
    // Strike finiteness is checked even with extrapolation allowed.
    EXPECT_EQ(error_text([&] { (void)vol.volatility_time(1.0, inf, true); }), "strike (inf) must be finite");
    // The time is checked before the strike, so the NaN strike goes unreported.
    EXPECT_EQ(error_text([&] { (void)vol.black_variance_time(-1.0, nan, true); }), "negative time (-1) given");
    EXPECT_EQ(error_text([&] { (void)vol.black_variance_date(reference - 1, nan, true); }),
              format("date ({}) before reference date ({})", reference - 1, reference));
    const double past = vol.max_time() + 1.0;
    EXPECT_EQ(error_text([&] { (void)vol.volatility_time(past, 0.01); }),
              format("time ({}) is past max curve time ({})", past, vol.max_time()));
    // Past the maximum time the query fails unless extrapolation is allowed.
    EXPECT_EQ(vol.volatility_time(past, 0.01, true), 0.2);

    // Not even NaN fails: it is answered, and squared in the variance.
    const ConstantOptionletVolatility undefined(reference, calendars::target(), modified_following, nan, act365);
    EXPECT_TRUE(std::isnan(undefined.volatility_time(1.0, 0.01)));
    EXPECT_TRUE(std::isnan(undefined.black_variance_time(1.0, 0.01)));
    const ConstantOptionletVolatility negative(reference, calendars::target(), modified_following, -0.2, act365);
    EXPECT_EQ(negative.volatility_date(reference + 10, 0.01), -0.2);
    // The variance squares the negative value, giving 0.04 over one year.
    EXPECT_NEAR(negative.black_variance_time(1.0, 0.01), 0.04, 1e-17);
}

TEST(ConstantOptionletVolatility, TypeAndDisplacementAreStoredAsGiven) {
    const ConstantOptionletVolatility normal(reference, calendars::target(), modified_following, 0.0075, act365,
                                             VolatilityType::Normal, 0.01);
    EXPECT_EQ(normal.volatility_type(), VolatilityType::Normal);
    EXPECT_EQ(normal.displacement(), 0.01);
    // The variance ignores both.
    EXPECT_NEAR(normal.black_variance_time(4.0, -0.005), 4.0 * 0.0075 * 0.0075, 1e-19);
    const auto shifted = ConstantOptionletVolatility::with_quote(reference, calendars::target(), modified_following,
                                                                 quote_handle_from_value(0.3), act365,
                                                                 VolatilityType::ShiftedLognormal, -0.02);
    EXPECT_EQ(shifted->displacement(), -0.02);
}

TEST(ConstantOptionletVolatility, OnACallersQuoteItFollowsAndNotifies) {
    auto quote = std::make_shared<SimpleQuote>(0.2);
    QuoteHandle handle(quote);
    const auto vol = ConstantOptionletVolatility::with_quote(reference, calendars::target(), modified_following,
                                                             handle, act365);
    auto observer = std::make_shared<CountingObserver>();
    vol->observable().register_observer(observer);
    EXPECT_EQ(vol->volatility_time(1.0, 0.01), 0.2);
    // Setting the quote notifies observers once, and the next query returns the new value.
    quote->set_value(0.25);
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(vol->volatility_time(1.0, 0.01), 0.25);
    // A relink reaches it too.
    handle.link_to(std::make_shared<SimpleQuote>(0.3));
    // Relinking the handle is a second notification.
    EXPECT_EQ(observer->updates, 2);
    EXPECT_EQ(vol->volatility_date(reference + 1, 0.01), 0.3);
    // The failures of the handle and the quote pass through.
    handle.link_to(std::make_shared<SimpleQuote>());
    // A linked quote with no value fails at query time, not when it is linked.
    EXPECT_EQ(error_text([&] { (void)vol->volatility_time(1.0, 0.01); }), "invalid SimpleQuote");
    handle.link_to(nullptr);
    // An empty handle fails the same way on the next query.
    EXPECT_EQ(error_text([&] { (void)vol->volatility_time(1.0, 0.01); }), "empty Handle cannot be dereferenced");

    // Built from a number, the structure observes nothing: not even a relink
    // of its own handle reaches its observers.
    const ConstantOptionletVolatility own(reference, calendars::target(), modified_following, 0.2, act365);
    auto silent = std::make_shared<CountingObserver>();
    own.observable().register_observer(silent);
    QuoteHandle own_handle = own.volatility_quote();
    // Relinking the handle this structure exposes reaches no observer.
    own_handle.link_to(std::make_shared<SimpleQuote>(0.4));
    EXPECT_EQ(silent->updates, 0);
}

TEST(ConstantOptionletVolatility, MovingStructureFollowsTheEvaluationDate) {
    auto settings = std::make_shared<Settings>();
    // Friday 26 September plus two TARGET business days: Tuesday 30 September.
    settings->set_evaluation_date(Date(26, 9, 2025));
    auto quote = std::make_shared<SimpleQuote>(0.2);
    const auto by_value = ConstantOptionletVolatility::moving(2, calendars::target(), modified_following, 0.2, act365,
                                                              VolatilityType::ShiftedLognormal, settings);
    // The two structures differ in type and displacement, yet share settings and give the same
    // variance, since neither affects it.
    const auto by_quote = ConstantOptionletVolatility::moving_with_quote(
        2, calendars::target(), modified_following, QuoteHandle(quote), act365, VolatilityType::Normal, settings, 0.01);
    const Date option_date(30, 9, 2026);
    for (const auto& vol : {by_value, by_quote}) {
        EXPECT_EQ(vol->reference_date(), reference);
        // 365 days at 0.2 gives variance 0.04.
        EXPECT_NEAR(vol->black_variance_date(option_date, 0.01), 0.04, 1e-17);
    }
    auto observer = std::make_shared<CountingObserver>();
    by_value->observable().register_observer(observer);

    // Friday 3 October plus two: Tuesday 7 October, 358 days before the
    // option date.
    settings->set_evaluation_date(Date(3, 10, 2025));
    // Only by_value has the observer, and the move reaches it once.
    EXPECT_EQ(observer->updates, 1);
    for (const auto& vol : {by_value, by_quote}) {
        EXPECT_EQ(vol->reference_date(), Date(7, 10, 2025));
        EXPECT_EQ(vol->volatility_date(option_date, 0.01), 0.2);
        // The fixed option date is now 358 days away, so the variance shrinks while the volatility
        // is unchanged.
        EXPECT_NEAR(vol->black_variance_date(option_date, 0.01), 0.04 * 358.0 / 365.0, 1e-17);
    }
    quote->set_value(0.3);
    EXPECT_EQ(by_quote->volatility_time(1.0, 0.01), 0.3);
    // The quote change reaches only the structure built on that quote.
    EXPECT_EQ(by_value->volatility_time(1.0, 0.01), 0.2);
}

}  // namespace
}  // namespace kestrone
