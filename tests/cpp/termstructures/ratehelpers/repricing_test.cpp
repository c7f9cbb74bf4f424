// Every money-market helper kind bootstrapped into a small curve: the curve
// reprices the helper's quote, and the quote equals the closed form of the
// instrument written out over the curve's own discount factors, on windows
// whose dates and year fractions are counted by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "termstructures/ratehelpers/ratehelpers_testing.hpp"

namespace kestrone {
namespace {

using testing::jan15;
using testing::ShortEnd;

struct Market {
    std::shared_ptr<Settings> settings = testing::settings_on(jan15);
    std::shared_ptr<IborIndex> euribor3m = Euribor::three_months({}, settings);
    std::shared_ptr<IborIndex> euribor6m = Euribor::six_months({}, settings);
    std::shared_ptr<SimpleQuote> convexity = std::make_shared<SimpleQuote>(0.0015);
};

struct Case {
    std::string name;
    std::function<std::shared_ptr<RateHelper>(const Market&, QuoteHandle)> make;
    double quote;
    // The window the quote is a simple rate over, and its year fraction.
    Date start;
    Date end;
    double tau;
    // Futures: the quote is 100 x (1 - (rate + adjustment)).
    bool is_price = false;
    double adjustment = 0.0;
};

std::vector<Case> cases() {
    using enum BusinessDayConvention;
    return {
        // Spot Wed 17 Jan to Wed 17 Jul: 182 days.
        {"deposit 6M", [](const Market& m, QuoteHandle q) { return DepositRateHelper::make(q, *m.euribor6m); },
         0.035, Date(17, 1, 2024), Date(17, 7, 2024), 182.0 / 360.0},
        // 3M after spot: Wed 17 Apr to Thu 17 Oct, 183 days, which is also
        // the index period of its fixing (Mon 15 Apr).
        {"FRA 3x9 indexed",
         [](const Market& m, QuoteHandle q) {
             return FraRateHelper::make(q, Period(3, TimeUnit::Months), *m.euribor6m);
         },
         0.036, Date(17, 4, 2024), Date(17, 10, 2024), 183.0 / 360.0},
        {"FRA 3x9 par",
         [](const Market& m, QuoteHandle q) {
             return FraRateHelper::make(q, Period(3, TimeUnit::Months), *m.euribor6m, false);
         },
         0.036, Date(17, 4, 2024), Date(17, 10, 2024), 183.0 / 360.0},
        {"FRA from months 6x12 par",
         [](const Market& m, QuoteHandle q) { return FraRateHelper::from_months(q, 6, *m.euribor6m, false); },
         // Wed 17 Jul to Fri 17 Jan 2025: 184 days.
         0.037, Date(17, 7, 2024), Date(17, 1, 2025), 184.0 / 360.0},
        {"FRA over dates par",
         [](const Market& m, QuoteHandle q) {
             return FraRateHelper::from_dates(q, Date(15, 5, 2024), Date(15, 11, 2024), *m.euribor6m, false);
         },
         // 184 days.
         0.0365, Date(15, 5, 2024), Date(15, 11, 2024), 184.0 / 360.0},
        // Wed 20 Mar + 3M = Thu 20 Jun: 92 days on Actual/360.
        {"IMM future from index",
         [](const Market& m, QuoteHandle q) {
             return FuturesRateHelper::from_index(q, Date(20, 3, 2024), *m.euribor3m, QuoteHandle(m.convexity),
                                                  FuturesType::Imm);
         },
         96.4, Date(20, 3, 2024), Date(20, 6, 2024), 92.0 / 360.0, true, 0.0015},
        // Fri 8 Mar + 3M = Sat 8 Jun, rolled to Mon 10 Jun: 94 days.
        {"ASX future",
         [](const Market&, QuoteHandle q) {
             return FuturesRateHelper::make(q, Date(8, 3, 2024), 3, calendars::target(), ModifiedFollowing, false,
                                            DayCounter::actual360(), QuoteHandle(), FuturesType::Asx);
         },
         96.5, Date(8, 3, 2024), Date(10, 6, 2024), 94.0 / 360.0, true},
        // Tue 2 Apr to Tue 2 Jul: 91 days on Actual/365 (Fixed).
        {"custom future to an end date",
         [](const Market& m, QuoteHandle q) {
             return FuturesRateHelper::from_end_date(q, Date(2, 4, 2024), Date(2, 7, 2024),
                                                     DayCounter::actual365_fixed(), QuoteHandle(m.convexity),
                                                     FuturesType::Custom);
         },
         96.3, Date(2, 4, 2024), Date(2, 7, 2024), 91.0 / 365.0, true, 0.0015},
        // Wed 20 Mar to the third IMM date after it, Wed 19 Jun: 91 days.
        {"IMM future to the third IMM date",
         [](const Market&, QuoteHandle q) {
             return FuturesRateHelper::from_end_date(q, Date(20, 3, 2024), Date(), DayCounter::actual360(),
                                                     QuoteHandle(), FuturesType::Imm);
         },
         96.45, Date(20, 3, 2024), Date(19, 6, 2024), 91.0 / 360.0, true},
    };
}

// The closed form over the curve's discount factors.
double closed_form(const Case& c, const YieldTermStructure& curve) {
    const double rate = (curve.discount_date(c.start) / curve.discount_date(c.end) - 1.0) / c.tau;
    return c.is_price ? 100.0 * (1.0 - (rate + c.adjustment)) : rate;
}

double tolerance(const Case& c) { return c.is_price ? 1e-8 : 1e-10; }

// The helper of a case on a curve after the anchor deposits, not yet
// bootstrapped.
struct OnCurve {
    Market market;
    ShortEnd anchor{market.settings};
    std::shared_ptr<SimpleQuote> quote;
    std::shared_ptr<RateHelper> helper;
    std::shared_ptr<PiecewiseLogLinearDiscount> curve;

    explicit OnCurve(const Case& c)
        : quote(std::make_shared<SimpleQuote>(c.quote)),
          helper(c.make(market, QuoteHandle(quote))),
          curve(anchor.curve_with(helper)) {}
};

TEST(RateHelperRepricing, EveryKindRepricesItsClosedForm) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        OnCurve on(c);
        const auto& helper = on.helper;
        const auto& curve = on.curve;

        EXPECT_EQ(helper->earliest_date(), c.start);
        EXPECT_EQ(helper->maturity_date(), c.end);
        // D(T) = 1 / (1 + r tau) for the same-day deposits, whose start is
        // the curve's reference date.
        EXPECT_NEAR(curve->discount_date(Date(15, 2, 2024)), 1.0 / (1.0 + 0.03 * 31.0 / 360.0), 1e-12);
        EXPECT_NEAR(curve->discount_date(Date(15, 4, 2024)), 1.0 / (1.0 + 0.032 * 91.0 / 360.0), 1e-12);

        EXPECT_LT(std::abs(helper->quote_error()), tolerance(c));
        for (const auto& h : on.anchor.helpers) EXPECT_LT(std::abs(h->quote_error()), 1e-10);
        EXPECT_NEAR(helper->implied_quote(), closed_form(c, *curve), c.is_price ? 1e-11 : 1e-13);
        EXPECT_NEAR(closed_form(c, *curve), c.quote, tolerance(c));
    }
}

// None of these helpers takes exclusive access to anything while it prices:
// asking one for its quote error right after its quote moved runs the
// stale curve's bootstrap, which prices the same helper again, and then
// answers off the refitted curve.
TEST(RateHelperRepricing, QuoteErrorOnAStaleCurveRefitsTheCurveFirst) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        OnCurve on(c);
        const auto& helper = on.helper;
        const auto& curve = on.curve;
        curve->discount(0.1);

        const double moved = c.quote + (c.is_price ? -0.05 : 0.0005);
        on.quote->set_value(moved);
        ASSERT_FALSE(curve->is_calculated());
        EXPECT_LT(std::abs(helper->quote_error()), tolerance(c));
        EXPECT_TRUE(curve->is_calculated());
        EXPECT_NEAR(closed_form(c, *curve), moved, tolerance(c));

        // Likewise when the convexity quote moves.
        on.market.convexity->set_value(0.0025);
        EXPECT_LT(std::abs(helper->quote_error()), tolerance(c));
    }
}

}  // namespace
}  // namespace kestrone
