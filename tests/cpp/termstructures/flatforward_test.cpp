/*
 * Tests a flat-forward yield curve: discount factors under each compounding rule, rate errors
 * raised only when the curve is queried, a curve that follows a quote through a handle, failures
 * from unset or empty quotes, and a curve whose reference date moves with the evaluation date. The
 * counting quote records how often its value is read, so a test can tell a cached rate from a
 * fresh read. The counting observer records how many notifications reach it.
 */
#include "termstructures/yields/flatforward.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "quotes/simplequote.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/weekendsonly.hpp"
#include "testing/counting_observer.hpp"

namespace kestrone {
namespace {

using testing::error_text;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date reference(7, 3, 2025);

using testing::CountingObserver;

// A settable quote that counts how often its value is read.
class CountingQuote final : public Quote {
  public:
    explicit CountingQuote(double value) : value_(value) {}
    Observable& observable() const override { return observable_; }
    double value() const override {
        // Counted inside a const method, which is why reads and observable_ are mutable.
        ++reads;
        return value_;
    }
    bool is_valid() const override { return true; }
    void set(double value) {
        value_ = value;
        // Notifies on every call, even when the value is unchanged, unlike SimpleQuote::set_value
        // further down.
        observable_.notify();
    }
    mutable int reads = 0;

  private:
    mutable Observable observable_;
    double value_;
};

TEST(FlatForward, DiscountFactorsUnderEveryCompounding) {
    struct Case {
        double rate;
        Compounding compounding;
        Frequency frequency;
        double t;
        double expected;
    };
    using enum Compounding;
    // Compounded cases raise one plus the rate over the frequency to the number of periods: 6%
    // semiannual over 2 years is 1/1.03^4, and at 0.75 years the exponent 1.5 is fractional.
    const Case cases[] = {
        {0.03, Continuous, Frequency::Annual, 2.5, std::exp(-0.075)},
        {0.04, Simple, Frequency::Annual, 0.5, 1.0 / 1.02},
        {0.06, Compounded, Frequency::Semiannual, 2.0, 1.0 / std::pow(1.03, 4.0)},
        {0.06, Compounded, Frequency::Semiannual, 0.75, 1.0 / std::pow(1.03, 1.5)},
        // Simple up to and including one period, compounded beyond.
        {0.08, SimpleThenCompounded, Frequency::Quarterly, 0.25, 1.0 / 1.02},
        {0.08, SimpleThenCompounded, Frequency::Quarterly, 1.0, 1.0 / std::pow(1.02, 4.0)},
        // Compounded up to and including one period, simple beyond.
        {0.05, CompoundedThenSimple, Frequency::Annual, 0.5, 1.0 / std::sqrt(1.05)},
        {0.05, CompoundedThenSimple, Frequency::Annual, 2.0, 1.0 / 1.1},
    };
    for (const Case& c : cases) {
        const FlatForward curve(reference, c.rate, act365, c.compounding, c.frequency);
        EXPECT_NEAR(curve.discount(c.t), c.expected, 1e-15) << c.rate << " " << c.t;
        // Time zero gives exactly 1 under every compounding, so this is an equality rather than a
        // tolerance.
        EXPECT_EQ(curve.discount_impl(0.0), 1.0);
    }
    const FlatForward curve(reference, 0.03, act365);
    // Over the 0.0001 step rounding costs about 1e-16 / 3e-6.
    EXPECT_NEAR(curve.zero_rate(0.0, Continuous, Frequency::Annual).rate(), 0.03, 1e-11);
    // At a long horizon the implied continuous zero rate reproduces 0.03 much more tightly than at
    // time zero.
    EXPECT_NEAR(curve.zero_rate(30.0, Continuous, Frequency::Annual).rate(), 0.03, 1e-14);
    // A flat curve has no last node, so its max date is this fixed far date whatever the rate.
    EXPECT_EQ(curve.max_date(), Date(31, 12, 2199));
    EXPECT_EQ(dynamic_cast<const FlatForward*>(curve.as_any()), &curve);
}

TEST(FlatForward, RateFailuresComeFromTheRateAtQueryTime) {
    // Accepted at construction, refused by every query.
    const FlatForward no_frequency(reference, 0.05, act365, Compounding::Compounded, Frequency::NoFrequency);
    EXPECT_EQ(error_text([&] { no_frequency.discount(1.0); }), "frequency not allowed for this interest rate");
    // The second identical failure shows that a refused rate is not kept as a state: each query
    // checks it again.
    EXPECT_EQ(error_text([&] { no_frequency.discount(1.0); }), "frequency not allowed for this interest rate");

    const FlatForward negative_base(reference, -2.5, act365, Compounding::Compounded, Frequency::Semiannual);
    // Base is 1 + r/f = 1 - 2.5/2 = -0.25, so even time 0 is refused.
    EXPECT_EQ(error_text([&] { negative_base.discount(0.0); }),
              "non-positive compounding base (-0.25) for rate -2.5 at frequency 2");

    const FlatForward negative_simple(reference, -0.5, act365, Compounding::Simple, Frequency::Annual);
    // Simple factor 1 - 0.5 * 1 = 0.5, so the discount is 2; negative simple rates pass while the
    // factor stays positive.
    EXPECT_NEAR(negative_simple.discount(1.0), 2.0, 1e-15);
    // At t = 2 the factor is 1 - 0.5 * 2 = 0, which is refused.
    EXPECT_EQ(error_text([&] { negative_simple.discount(2.0); }),
              "non-positive compound factor (0) for rate -0.5 at time 2");
    EXPECT_EQ(error_text([&] { negative_simple.discount_impl(-1.0); }), "negative time (-1) not allowed");
}

TEST(FlatForward, FollowsItsQuoteAndDropsTheCachedRateOnEveryNotification) {
    auto quote = std::make_shared<CountingQuote>(0.02);
    QuoteHandle handle(quote);
    auto curve = FlatForward::from_quote_handle(reference, handle, act365);
    auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);

    EXPECT_EQ(quote->reads, 0);  // nothing is read at construction
    EXPECT_NEAR(curve->discount(1.0), std::exp(-0.02), 1e-15);
    EXPECT_NEAR(curve->discount(2.0), std::exp(-0.04), 1e-15);
    // Two queries and a single read: the rate is cached after the first query.
    EXPECT_EQ(quote->reads, 1);

    quote->set(0.03);
    EXPECT_EQ(observer->updates, 1);
    EXPECT_NEAR(curve->discount(1.0), std::exp(-0.03), 1e-15);
    // The notification dropped the cache, so exactly one more read happens.
    EXPECT_EQ(quote->reads, 2);

    // Relinking notifies and the next query reads the new quote.
    auto other = std::make_shared<SimpleQuote>(0.01);
    handle.link_to(other);
    EXPECT_EQ(observer->updates, 2);
    EXPECT_NEAR(curve->discount(1.0), std::exp(-0.01), 1e-15);
    other->set_value(0.01);  // the same value notifies nobody and keeps the rate
    EXPECT_EQ(observer->updates, 2);
    other->set_value(0.04);
    EXPECT_EQ(observer->updates, 3);
    EXPECT_NEAR(curve->discount(1.0), std::exp(-0.04), 1e-15);

    // The quote never keeps the curve alive.
    std::weak_ptr<FlatForward> weak = curve;
    curve.reset();
    EXPECT_TRUE(weak.expired());
    // The quote still notifies after the curve is destroyed, and the test expects this to run
    // without error.
    other->set_value(0.05);
}

TEST(FlatForward, HandleToTheCurvePassesOnChangesOfItsQuote) {
    auto quote = std::make_shared<SimpleQuote>(0.02);
    Handle<YieldTermStructure> handle(FlatForward::from_quote_handle(reference, QuoteHandle(quote), act365));
    auto observer = std::make_shared<CountingObserver>();
    handle.register_observer(observer);
    quote->set_value(0.025);
    // The quote's change passes through the curve to observers of the handle that holds the curve.
    EXPECT_EQ(observer->updates, 1);
    EXPECT_NEAR(handle->discount(2.0), std::exp(-0.05), 1e-15);
    const auto* flat = dynamic_cast<const FlatForward*>(handle->as_any());
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->quote().current_link(), quote);
}

TEST(FlatForward, QuoteWithoutValueFailsUntilItHasOne) {
    auto quote = std::make_shared<SimpleQuote>();
    auto curve = FlatForward::from_quote_handle(reference, QuoteHandle(quote), act365);
    EXPECT_EQ(error_text([&] { curve->discount(1.0); }), "invalid SimpleQuote");
    // The invalid-quote failure repeats rather than being cached, and the quote is read again once
    // it holds a value.
    EXPECT_EQ(error_text([&] { curve->discount(1.0); }), "invalid SimpleQuote");
    quote->set_value(0.05);
    EXPECT_NEAR(curve->discount(1.0), std::exp(-0.05), 1e-15);

    auto empty = FlatForward::from_quote_handle(reference, QuoteHandle(), act365);
    EXPECT_EQ(error_text([&] { empty->discount(1.0); }), "empty Handle cannot be dereferenced");
}

TEST(FlatForward, MovingCurveShiftsItsReferenceDateButNotItsFactors) {
    auto settings = std::make_shared<Settings>();
    // Two settlement days on a weekends-only calendar skip Saturday and Sunday: Friday 7 March
    // settles on Tuesday 11 March.
    settings->set_evaluation_date(Date(7, 3, 2025));  // Friday
    auto curve = FlatForward::with_settlement_days(2, calendars::weekends_only(), 0.05, act365,
                                                   Compounding::Continuous, Frequency::Annual, settings);
    auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    EXPECT_EQ(curve->reference_date(), Date(11, 3, 2025));
    const double one_year = curve->discount(1.0);
    EXPECT_NEAR(curve->discount_date(Date(11, 3, 2026)), one_year, 1e-15);

    // Friday 14 March likewise settles on Tuesday 18 March, and the change is one notification.
    settings->set_evaluation_date(Date(14, 3, 2025));
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(curve->reference_date(), Date(18, 3, 2025));
    // A factor by time does not depend on the reference date, so a flat curve gives the same value
    // exactly.
    EXPECT_EQ(curve->discount(1.0), one_year);
    EXPECT_NEAR(curve->discount_date(Date(18, 3, 2026)), one_year, 1e-15);
    EXPECT_EQ(curve->settlement_days(), 2u);
}

}  // namespace
}  // namespace kestrone
