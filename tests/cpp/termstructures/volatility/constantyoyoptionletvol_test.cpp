// The constant year-on-year optionlet volatility on a monthly index with a
// three-month lag: evaluation date 15 January 2025, so the base date is
// 1 October 2024 and whole years from it are whole numbers of 365 days
// except across 29 February 2028.

#include "termstructures/volatility/inflation/constantyoyoptionletvol.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "quotes/simplequote.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"
#include "testing/volatility.hpp"
#include "time/calendars/target.hpp"

namespace kestrone {
namespace {

using namespace testing;

// The lag given both to the structure and to most queries, so that a query date of 15 January 2027
// observes October 2026.
const Period three_months(3, TimeUnit::Months);
// A zero query lag: the fixing date itself is observed, moved to the first of its month by the
// monthly index.
const Period no_lag(0, TimeUnit::Days);
constexpr auto modified_following = BusinessDayConvention::ModifiedFollowing;

// Each test builds its own Market, so the evaluation date it moves at runtime reaches only the
// structures built from that Market's settings.
struct Market {
    Market() { settings->set_evaluation_date(Date(15, 1, 2025)); }

    // The day counter is optional so that passing std::nullopt can build a structure that fails
    // only when a variance is asked of it; the strike domain is [-1, 100] in every structure built
    // here.
    std::shared_ptr<ConstantYoYOptionletVolatility> constant(double sigma,
                                                             std::optional<DayCounter> dc = act365) const {
        return std::make_shared<ConstantYoYOptionletVolatility>(sigma, 0, calendars::target(), modified_following,
                                                                std::move(dc), three_months, Frequency::Monthly,
                                                                false, -1.0, 100.0, settings);
    }
    // Unlike constant, the volatility is read from the quote at each query, so a new quote value
    // or a relinked handle shows at once.
    std::shared_ptr<ConstantYoYOptionletVolatility> on_quote(QuoteHandle quote) const {
        return ConstantYoYOptionletVolatility::from_parts(std::move(quote), 0, calendars::target(),
                                                          modified_following, act365, three_months,
                                                          Frequency::Monthly, false, -1.0, 100.0, settings);
    }

    // Shared by every structure this Market builds; their base dates follow its evaluation date.
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
};

// Total variance is sigma squared times the day count from the base date to the observed month
// start over 365, for example 0.04 * 730 / 365 = 0.08.
TEST(ConstantYoYOptionletVolatility, VarianceIsMeasuredFromTheLaggedBaseDate) {
    const Market market;
    const auto vol = market.constant(0.2);
    EXPECT_EQ(vol->base_date(), Date(1, 10, 2024));
    EXPECT_EQ(vol->max_date(), Date(31, 12, 2199));
    EXPECT_EQ(vol->observation_lag(), three_months);
    EXPECT_EQ(vol->business_day_convention(), modified_following);

    // 15 January 2027 with the own lag observes October 2026: 730 days.
    EXPECT_NEAR(vol->total_variance(Date(15, 1, 2027), 0.02, three_months), 0.08, 1e-16);
    // The fixing dates of an annual leg from 15 January 2025, queried with no
    // lag as the pricers do: each observes the first of its October.
    struct Case {
        Date fixing;
        double days;
    };
    // 1461 days is the one span that crosses 29 February 2028; the last case, the base date
    // itself, gives zero variance.
    const Case cases[] = {{Date(15, 10, 2025), 365},  {Date(15, 10, 2026), 730},  {Date(15, 10, 2027), 1095},
                          {Date(15, 10, 2028), 1461}, {Date(15, 10, 2029), 1826}, {Date(1, 10, 2024), 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(vol->volatility(c.fixing, 0.02, no_lag), 0.2);
        EXPECT_NEAR(vol->total_variance(c.fixing, 0.02, no_lag), 0.04 * c.days / 365.0, 1e-15) << c.fixing;
    }
    // No horizon: a date in 2190 is answered, and so is any strike in the
    // domain's closed ends.
    EXPECT_EQ(vol->volatility(Date(15, 6, 2190), 0.02, three_months), 0.2);
    // Both ends of the strike domain are accepted.
    EXPECT_EQ(vol->volatility(Date(15, 6, 2190), -1.0, three_months), 0.2);
    EXPECT_EQ(vol->volatility(Date(15, 6, 2190), 100.0, three_months), 0.2);

    // The base date follows the evaluation date.
    market.settings->set_evaluation_date(Date(15, 1, 2026));
    // 15 January 2026 less three months gives 1 October 2025, so 15 January 2027 now observes a
    // single year of 365 days: 0.04 * 1.
    EXPECT_EQ(vol->base_date(), Date(1, 10, 2025));
    EXPECT_NEAR(vol->total_variance(Date(15, 1, 2027), 0.02, three_months), 0.04, 1e-16);
}

// The cases show the order of checks: the date against the base date, then the strike domain, then
// the base level, the day counter, the quote and the evaluation date, each failing only when
// queried.
TEST(ConstantYoYOptionletVolatility, RefusesQueriesInTheRuleOrder) {
    const Market market;
    const auto vol = market.constant(0.2);
    EXPECT_EQ(error_text([&] { vol->volatility(Date(15, 1, 2027), 101.0, three_months); }),
              "strike (101) is outside the curve domain [-1,100] at date = 2026-10-01");
    // A NaN strike fails the domain check, as a strike out of range does.
    EXPECT_EQ(error_text([&] { vol->total_variance(Date(15, 1, 2027), nan, three_months); }),
              "strike (NaN) is outside the curve domain [-1,100] at date = 2026-10-01");
    // September 2024 lies before the base month, whatever the strike.
    EXPECT_EQ(error_text([&] { vol->volatility(Date(30, 12, 2024), 101.0, three_months); }),
              "date (2024-09-01) is before base date (2024-10-01)");
    // No base level is set by either build path in Market.
    EXPECT_EQ(error_text([&] { vol->base_level(); }), "base volatility, for base_date(), not set");
    EXPECT_EQ(error_text([&] { market.constant(0.2, std::nullopt)->total_variance(Date(15, 1, 2027), 0.02,
                                                                                   three_months); }),
              "no day counter provided for this term structure");

    // Extrapolation lifts only the strike domain; a date before the base month is still refused.
    vol->enable_extrapolation();
    EXPECT_EQ(vol->volatility(Date(15, 1, 2027), 101.0, three_months), 0.2);
    EXPECT_EQ(error_text([&] { vol->volatility(Date(30, 12, 2024), 0.02, three_months); }),
              "date (2024-09-01) is before base date (2024-10-01)");

    // The quote's own failures come last.
    const auto unset = market.on_quote(QuoteHandle(std::make_shared<SimpleQuote>()));
    // The strike is checked before the unset quote is read.
    EXPECT_EQ(error_text([&] { unset->volatility(Date(15, 1, 2027), 101.0, three_months); }),
              "strike (101) is outside the curve domain [-1,100] at date = 2026-10-01");
    EXPECT_EQ(error_text([&] { unset->volatility(Date(15, 1, 2027), 0.02, three_months); }), "invalid SimpleQuote");
    EXPECT_EQ(error_text([&] { market.on_quote(QuoteHandle())->volatility(Date(15, 1, 2027), 0.02, three_months); }),
              "empty Handle cannot be dereferenced");

    // A fresh Settings with no evaluation date: construction succeeds and only a query fails.
    const auto undated = std::make_shared<ConstantYoYOptionletVolatility>(
        0.2, 0, calendars::target(), modified_following, act365, three_months, Frequency::Monthly, false, -1.0,
        100.0, std::make_shared<Settings>());
    EXPECT_EQ(error_text([&] { undated->volatility(Date(15, 1, 2027), 0.02, three_months); }),
              "no evaluation date set: a moving term structure needs one");
}

// volatility hands sigma back unchecked; only total_variance refuses it.
TEST(ConstantYoYOptionletVolatility, NegativeOrNonFiniteVolatilityHasNoVariance) {
    const Market market;
    for (double sigma : {-0.2, nan, inf}) {
        const auto vol = market.constant(sigma);
        const double answered = vol->volatility(Date(15, 1, 2027), 0.02, three_months);
        // NaN never compares equal to itself, so the NaN case is matched with isnan.
        EXPECT_TRUE(answered == sigma || (std::isnan(answered) && std::isnan(sigma)));
        EXPECT_EQ(error_text([&] { vol->total_variance(Date(15, 1, 2027), 0.02, three_months); }),
                  format("yoy optionlet volatility ({}) must be finite and non-negative", sigma));
    }
    // Zero volatility is allowed and gives zero variance.
    EXPECT_EQ(market.constant(0.0)->total_variance(Date(15, 1, 2027), 0.02, three_months), 0.0);
}

// A change of the quote or its link notifies the structure's observers; the constant structure is
// notified only by its settings.
TEST(ConstantYoYOptionletVolatility, OnlyAQuoteOnAHandleIsObserved) {
    const Market market;
    const auto quote = std::make_shared<SimpleQuote>(0.2);
    const auto live = market.on_quote(QuoteHandle(quote));
    const auto fixed = market.constant(0.2);
    auto live_observer = std::make_shared<CountingObserver>();
    auto fixed_observer = std::make_shared<CountingObserver>();
    live->observable().register_observer(live_observer);
    fixed->observable().register_observer(fixed_observer);

    quote->set_value(0.25);
    EXPECT_EQ(live_observer->updates, 1);
    EXPECT_EQ(live->volatility(Date(15, 1, 2027), 0.02, three_months), 0.25);
    // 0.25 squared times the 730 days over 365 of two years: 0.0625 * 2 = 0.125.
    EXPECT_NEAR(live->total_variance(Date(15, 1, 2027), 0.02, three_months), 0.125, 1e-16);

    const auto again = std::make_shared<SimpleQuote>(0.3);
    // Relinking another copy of the handle reaches the structure too.
    QuoteHandle handle(quote);
    const auto relinked = market.on_quote(handle);
    auto relinked_observer = std::make_shared<CountingObserver>();
    relinked->observable().register_observer(relinked_observer);
    handle.link_to(again);
    EXPECT_EQ(relinked_observer->updates, 1);
    EXPECT_EQ(relinked->volatility(Date(15, 1, 2027), 0.02, three_months), 0.3);

    EXPECT_EQ(fixed_observer->updates, 0);
    // The evaluation date change notifies the constant structure exactly once.
    market.settings->set_evaluation_date(Date(16, 1, 2025));
    EXPECT_EQ(fixed_observer->updates, 1);
}

}  // namespace
}  // namespace kestrone
