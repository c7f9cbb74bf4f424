// Every rate helper kind bootstrapped into a small curve: the curve reprices
// the helper's quote, and the quote equals the closed form of the instrument
// written out over the curve's own discount factors, on dates and year
// fractions counted by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "indexes/ibor/overnight.hpp"
#include "termstructures/ratehelpers/ratehelpers_testing.hpp"
#include "termstructures/yields/basisswapratehelpers.hpp"
#include "termstructures/yields/bondhelpers.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/overnightfutureratehelpers.hpp"
#include "time/schedule.hpp"

namespace kestrone {
namespace {

using testing::jan15;
using testing::ShortEnd;

struct Market {
    std::shared_ptr<Settings> settings = testing::settings_on(jan15);
    std::shared_ptr<IborIndex> euribor3m = Euribor::three_months({}, settings);
    std::shared_ptr<IborIndex> euribor6m = Euribor::six_months({}, settings);
    std::shared_ptr<SimpleQuote> convexity = std::make_shared<SimpleQuote>(0.0015);
    // A flat 3% (continuous, Actual/365 Fixed) from 15 Jan 2024, on which a
    // 3M index forecasts and basis swaps discount.
    Handle<YieldTermStructure> flat{std::make_shared<FlatForward>(jan15, 0.03, DayCounter::actual365_fixed())};
    std::shared_ptr<IborIndex> euribor3m_on_flat = Euribor::three_months(flat, settings);
    std::shared_ptr<OvernightIndex> estr = Estr::make({}, settings);
};

// A curve's discount factor at a date, shortened for the closed forms.
double df(const YieldTermStructure& curve, Date d) { return curve.discount_date(d); }

struct Case {
    std::string name;
    std::function<std::shared_ptr<RateHelper>(const Market&, QuoteHandle)> make;
    double quote;
    // The window the quote is a simple rate over, and its year fraction.
    Date start;
    Date end;
    double tau = 0.0;
    // Futures: the quote is 100 x (1 - (rate + adjustment)).
    bool is_price = false;
    double adjustment = 0.0;
    // When set, the quote's closed form in place of the window's rate.
    std::function<double(const YieldTermStructure&, const Market&)> closed = nullptr;
};

// A bond settling Wed 17 Jan 2024 (two TARGET days) that pays 4% semiannually
// on 30/360 from Tue 17 Oct 2023 to Thu 17 Oct 2024: 2.0 on Wed 17 Apr 2024
// and 102.0 on 17 Oct 2024, with 90 days, 1.0 per 100, accrued.
std::shared_ptr<RateHelper> bond_helper(const Market& m, QuoteHandle price, BondPriceType price_type) {
    using enum BusinessDayConvention;
    const Schedule schedule(Date(17, 10, 2023), Date(17, 10, 2024), Period(6, TimeUnit::Months),
                            calendars::target(), Unadjusted, Unadjusted, DateGeneration::Backward, false);
    return FixedRateBondHelper::make(price, 2, 100.0, schedule, {0.04},
                                     DayCounter::thirty360(Thirty360Convention::BondBasis), Following, 100.0,
                                     std::nullopt, std::nullopt, std::nullopt, Calendar::null_calendar(), Unadjusted,
                                     false, price_type, m.settings);
}

double bond_dirty_price(const YieldTermStructure& curve) {
    return (2.0 * df(curve, Date(17, 4, 2024)) + 102.0 * df(curve, Date(17, 10, 2024))) / df(curve, Date(17, 1, 2024));
}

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
        // Spot Wed 17 Jan 2024 to Sat 17 Jan 2026, rolled to Mon 19 Jan 2026,
        // semiannual on both legs. With par coupons paid at their accrual
        // ends, each floating coupon is worth D(start) - D(end) of its period,
        // and the floating leg D(17 Jan 2024) - D(19 Jan 2026).
        {.name = "swap 2Y semiannual",
         .make =
             [](const Market& m, QuoteHandle q) {
                 return SwapRateHelper::make(q, Period(2, TimeUnit::Years), calendars::target(),
                                             Frequency::Semiannual, ModifiedFollowing,
                                             DayCounter::thirty360(Thirty360Convention::BondBasis), *m.euribor6m);
             },
         .quote = 0.0345,
         .start = Date(17, 1, 2024),
         .end = Date(19, 1, 2026),
         .closed =
             [](const YieldTermStructure& curve, const Market&) {
                 // 30/360: three half years, then 17 Jul 2025 to 19 Jan 2026.
                 const double annuity = 0.5 * df(curve, Date(17, 7, 2024)) + 0.5 * df(curve, Date(17, 1, 2025)) +
                                        0.5 * df(curve, Date(17, 7, 2025)) +
                                        182.0 / 360.0 * df(curve, Date(19, 1, 2026));
                 return (df(curve, Date(17, 1, 2024)) - df(curve, Date(19, 1, 2026))) / annuity;
             }},
        {.name = "fixed-rate bond, clean price",
         .make = [](const Market& m, QuoteHandle q) { return bond_helper(m, q, BondPriceType::Clean); },
         .quote = 100.3,
         .start = Date(17, 4, 2024),
         .end = Date(17, 10, 2024),
         .is_price = true,
         .closed = [](const YieldTermStructure& curve, const Market&) { return bond_dirty_price(curve) - 1.0; }},
        {.name = "fixed-rate bond, dirty price",
         .make = [](const Market& m, QuoteHandle q) { return bond_helper(m, q, BondPriceType::Dirty); },
         .quote = 101.3,
         .start = Date(17, 4, 2024),
         .end = Date(17, 10, 2024),
         .is_price = true,
         .closed = [](const YieldTermStructure& curve, const Market&) { return bond_dirty_price(curve); }},
        // Spot Wed 17 Jan 2024 to Fri 17 Jan 2025: the 6M leg (on the curve,
        // paid) over 17 Jul (182 and 184 days), the 3M leg (on the flat
        // curve G, received) over 17 Apr, 17 Jul and 17 Oct; both discount on
        // G. With par coupons the 3M leg is worth G(start) - G(end), and a
        // spread s on the 6M leg adds s x its annuity.
        {.name = "basis swap 1Y, 6M over 3M",
         .make =
             [](const Market& m, QuoteHandle q) {
                 return IborIborBasisSwapRateHelper::make(q, Period(1, TimeUnit::Years), 2, calendars::target(),
                                                          ModifiedFollowing, false, m.euribor6m,
                                                          m.euribor3m_on_flat, m.flat, true);
             },
         .quote = 0.001,
         .start = Date(17, 1, 2024),
         .end = Date(17, 1, 2025),
         .closed =
             [](const YieldTermStructure& curve, const Market& m) {
                 const YieldTermStructure& g = *m.flat.current_link();
                 const Date start(17, 1, 2024), middle(17, 7, 2024), end(17, 1, 2025);
                 const double other_leg = df(g, start) - df(g, end);
                 const double base_leg = (df(curve, start) / df(curve, middle) - 1.0) * df(g, middle) +
                                         (df(curve, middle) / df(curve, end) - 1.0) * df(g, end);
                 const double annuity = 182.0 / 360.0 * df(g, middle) + 184.0 / 360.0 * df(g, end);
                 return (other_leg - base_leg) / annuity;
             }},
        // Spot Wed 17 Jan 2024 to Sat 17 Jan 2026, rolled to Mon 19 Jan,
        // annual, compounded ESTR without payment lag. The compounded coupons
        // telescope to D(17 Jan 2024) - D(19 Jan 2026); the fixed leg accrues
        // on Actual/360 (366 and 367 days) and pays at each accrual end.
        {.name = "OIS 2Y annual, compounded",
         .make =
             [](const Market& m, QuoteHandle q) {
                 return OISRateHelper::make(2, Period(2, TimeUnit::Years), q, *m.estr, {}, 0, Following,
                                            Frequency::Annual, Period(0, TimeUnit::Days), {},
                                            Pillar::LastRelevantDate, Date(), RateAveraging::Compound, m.settings);
             },
         .quote = 0.0335,
         .start = Date(17, 1, 2024),
         .end = Date(19, 1, 2026),
         .closed =
             [](const YieldTermStructure& curve, const Market&) {
                 const double annuity =
                     366.0 / 360.0 * df(curve, Date(17, 1, 2025)) + 367.0 / 360.0 * df(curve, Date(19, 1, 2026));
                 return (df(curve, Date(17, 1, 2024)) - df(curve, Date(19, 1, 2026))) / annuity;
             }},
        // The March 2024 contract, Wed 20 Mar to Wed 19 Jun (91 days on
        // Actual/360), compounded: nothing is fixed yet, so its rate is the
        // curve's simple forward over the period.
        {"SOFR quarterly March 2024",
         [](const Market& m, QuoteHandle q) {
             return SofrFutureRateHelper::make(q, Month::March, 2024, Frequency::Quarterly, m.settings,
                                               QuoteHandle(m.convexity));
         },
         96.5, Date(20, 3, 2024), Date(19, 6, 2024), 91.0 / 360.0, true, 0.0015},
        // Tue 2 Apr to Tue 2 Jul 2024 on ESTR, compounded: 91 days.
        {"overnight future over dates",
         [](const Market& m, QuoteHandle q) {
             return OvernightIndexFutureRateHelper::make(q, Date(2, 4, 2024), Date(2, 7, 2024), *m.estr);
         },
         96.55, Date(2, 4, 2024), Date(2, 7, 2024), 91.0 / 360.0, true},
    };
}

// The closed form over the curve's discount factors.
double closed_form(const Case& c, const YieldTermStructure& curve, const Market& market) {
    if (c.closed) return c.closed(curve, market);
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
        EXPECT_NEAR(helper->implied_quote(), closed_form(c, *curve, on.market), c.is_price ? 1e-11 : 1e-13);
        EXPECT_NEAR(closed_form(c, *curve, on.market), c.quote, tolerance(c));
    }
}

// Asking a helper for its quote error right after its quote moved runs the
// stale curve's bootstrap, which prices the same helper again, and then
// answers off the refitted curve. The helpers that value an instrument of
// their own hold it exclusively while they value it, and bring the curve up
// to date before they take it: taken first, the bootstrap would find the
// instrument held and stop.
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
        EXPECT_EQ(testing::error_text([&] { EXPECT_LT(std::abs(helper->quote_error()), tolerance(c)); }),
                  "<no error>");
        EXPECT_TRUE(curve->is_calculated());
        EXPECT_NEAR(closed_form(c, *curve, on.market), moved, tolerance(c));

        // Likewise when the convexity quote moves.
        on.market.convexity->set_value(0.0025);
        EXPECT_LT(std::abs(helper->quote_error()), tolerance(c));
    }
}

}  // namespace
}  // namespace kestrone
