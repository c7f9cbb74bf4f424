// OIS rate helpers: their dates from the evaluation date, the payment lag
// and the pillar choice, the fair rate on flat curves (compounded and
// averaged, with an exogenous discount curve, a spread and a payment lag),
// the refused set-ups, the rebuild when the evaluation date moves and the
// failure it may leave behind, the curves' refit when the discount curve or
// the spread moves, and ownership.
//
// ESTR fixes on the TARGET calendar without fixing days and accrues on
// Actual/360. From Mon 15 Jan 2024 with two settlement days spot is Wed 17
// Jan; a 2Y annual swap runs to Fri 17 Jan 2025 (366 days) and on to Sat 17
// Jan 2026, rolled to Mon 19 Jan (367 days): 2, 368 and 735 days after 15
// Jan. Two TARGET days after its accrual ends a coupon pays on Tue 21 Jan
// 2025 (372 days) and Wed 21 Jan 2026 (737 days).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "indexes/ibor/overnight.hpp"
#include "termstructures/ratehelpers/ratehelpers_testing.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::CountingObserver;
using testing::Dates;
using testing::dates_of;
using testing::error_text;
using testing::flat_df;
using testing::flat_from_jan15;
using testing::jan15;
using testing::quote_of;
using testing::settings_on;

using enum TimeUnit;

const Date spot(17, 1, 2024), jan17_25(17, 1, 2025), jan19_26(19, 1, 2026), jan21_26(21, 1, 2026);

// The terms of an OIS helper beyond its quote, index and settings; by
// default a spot-starting 2Y annual compounded swap without lag.
struct Terms {
    std::uint32_t settlement_days = 2;
    Period tenor = Period(2, Years);
    std::uint32_t payment_lag = 0;
    Frequency frequency = Frequency::Annual;
    Period forward_start = Period(0, Days);
    Handle<YieldTermStructure> discount = {};
    QuoteHandle spread = {};
    Pillar pillar = Pillar::LastRelevantDate;
    Date custom_pillar = Date();
    RateAveraging averaging = RateAveraging::Compound;
};

std::shared_ptr<OISRateHelper> ois_helper(QuoteHandle quote, const OvernightIndex& index,
                                          std::shared_ptr<Settings> settings, const Terms& t = {}) {
    return OISRateHelper::make(t.settlement_days, t.tenor, std::move(quote), index, t.discount, t.payment_lag,
                               BusinessDayConvention::Following, t.frequency, t.forward_start, t.spread, t.pillar,
                               t.custom_pillar, t.averaging, std::move(settings));
}

// The ESTR market of 15 Jan 2024.
struct Market {
    std::shared_ptr<Settings> settings = settings_on(jan15);
    std::shared_ptr<OvernightIndex> estr = Estr::make({}, settings);
};

TEST(OISRateHelper, DatesFromTheEvaluationDateThePaymentLagAndThePillarChoice) {
    struct Case {
        std::string name;
        Terms terms;
        Dates expected;
    } cases[] = {
        {"spot 2Y", {}, {spot, jan19_26, jan19_26, jan19_26, jan19_26}},
        {"same-day start", {.settlement_days = 0},
         {jan15, Date(15, 1, 2026), Date(15, 1, 2026), Date(15, 1, 2026), Date(15, 1, 2026)}},
        // Spot + 1Y is Fri 17 Jan 2025; Sun 17 Jan 2027 rolls to Mon 18 Jan.
        {"1Y forward", {.forward_start = Period(1, Years)},
         {jan17_25, Date(18, 1, 2027), Date(18, 1, 2027), Date(18, 1, 2027), Date(18, 1, 2027)}},
        // The last payment reaches past the maturity; the latest date is the
        // latest relevant date whatever the pillar.
        {"lag, last relevant", {.payment_lag = 2}, {spot, jan19_26, jan21_26, jan21_26, jan21_26}},
        {"lag, maturity", {.payment_lag = 2, .pillar = Pillar::MaturityDate},
         {spot, jan19_26, jan21_26, jan19_26, jan21_26}},
        // Both bounds of a custom pillar are included.
        {"lag, custom at the start", {.payment_lag = 2, .pillar = Pillar::CustomDate, .custom_pillar = spot},
         {spot, jan19_26, jan21_26, spot, jan21_26}},
        {"lag, custom at the last payment",
         {.payment_lag = 2, .pillar = Pillar::CustomDate, .custom_pillar = jan21_26},
         {spot, jan19_26, jan21_26, jan21_26, jan21_26}},
    };
    const Market m;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto helper = ois_helper(quote_of(0.03), *m.estr, m.settings, c.terms);
        EXPECT_EQ(dates_of(*helper), c.expected);
        EXPECT_FALSE(helper->last_error());
    }

    // Both legs pay two TARGET days after each accrual end, and the swap
    // carries the helper's terms.
    const auto lagged = ois_helper(quote_of(0.03), *m.estr, m.settings,
                                   {.payment_lag = 2, .frequency = Frequency::Semiannual,
                                    .averaging = RateAveraging::Simple});
    const OvernightIndexedSwap& swap = *lagged->swap();
    EXPECT_EQ(swap.fixed_schedule().dates(), (std::vector<Date>{spot, Date(17, 7, 2024), jan17_25,
                                                                Date(17, 7, 2025), jan19_26}));
    EXPECT_EQ(swap.overnight_leg().back()->date(), jan21_26);
    EXPECT_EQ(swap.fixed_leg().back()->date(), jan21_26);
    EXPECT_EQ(swap.overnight_leg().front()->date(), Date(19, 7, 2024));
    EXPECT_EQ(swap.payment_lag(), 2);
    EXPECT_EQ(swap.averaging(), RateAveraging::Simple);
    EXPECT_EQ(swap.fixed_rate(), 0.0);
    EXPECT_EQ(swap.dates_from_fixing(), jan19_26);
}

// On flat curves: a forwarding F and a discount D (continuous, Actual/365
// Fixed, from 15 Jan). A compounded coupon from d to e pays F(d) / F(e) - 1;
// an averaged one the sum of its days' F(day) / F(next day) - 1; the fixed
// leg pays tau = days / 360; each pays at its accrual end plus the lag.
TEST(OISRateHelper, ImpliedQuoteIsTheFairRateOnTheLinkedCurves) {
    const Market m;
    const double spread = 0.001;
    const auto f = [](int days) { return flat_df(0.03, days); };
    // The 2Y swap: coupons over [2, 368] and [368, 735] paid `lag` days of
    // the calendar later (0 or 4 and 2).
    const auto two_years = [&](double d_rate, double s, int lag_first, int lag_second) {
        const auto d = [&](int days) { return flat_df(d_rate, days); };
        const double d1 = d(368 + lag_first), d2 = d(735 + lag_second);
        const double floating = (f(2) / f(368) - 1.0) * d1 + (f(368) / f(735) - 1.0) * d2;
        const double annuity = 366.0 / 360.0 * d1 + 367.0 / 360.0 * d2;
        return (floating + s * annuity) / annuity;
    };
    // A week from Wed 17 to Wed 24 Jan 2024: four one-day periods and the
    // weekend (Fri 19 to Mon 22), 7 days in all; D(pay) cancels.
    const double week_averaged = (4.0 * (std::exp(0.03 / 365.0) - 1.0) + (std::exp(0.03 * 3.0 / 365.0) - 1.0)) /
                                 (7.0 / 360.0);
    const double week_compounded = (f(2) / f(9) - 1.0) / (7.0 / 360.0);

    Handle<YieldTermStructure> exogenous(flat_from_jan15(0.025));
    struct Case {
        std::string name;
        Terms terms;
        double expected;
        // A day's forecast rate loses digits to the cancellation in
        // D(d) / D(e) - 1.
        double tolerance = 1e-15;
    } cases[] = {
        {"one curve", {}, two_years(0.03, 0.0, 0, 0)},
        // One curve telescopes the compounded coupons.
        {"one curve, telescoped", {},
         (f(2) - f(735)) / (366.0 / 360.0 * f(368) + 367.0 / 360.0 * f(735))},
        {"an empty discount handle", {.discount = Handle<YieldTermStructure>()}, two_years(0.03, 0.0, 0, 0)},
        {"an exogenous discount curve", {.discount = exogenous}, two_years(0.025, 0.0, 0, 0)},
        {"a spread", {.spread = quote_of(spread)}, two_years(0.03, spread, 0, 0)},
        {"a spread of zero", {.spread = quote_of(0.0)}, two_years(0.03, 0.0, 0, 0)},
        {"a payment lag, a discount curve and a spread",
         {.payment_lag = 2, .discount = exogenous, .spread = quote_of(spread)}, two_years(0.025, spread, 4, 2)},
        {"a week, compounded", {.tenor = Period(1, Weeks)}, week_compounded},
        {"a week, averaged", {.tenor = Period(1, Weeks), .averaging = RateAveraging::Simple}, week_averaged, 1e-13},
    };
    const auto forwarding = flat_from_jan15(0.03);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto helper = ois_helper(quote_of(0.03), *m.estr, m.settings, c.terms);
        EXPECT_EQ(error_text([&] { helper->implied_quote(); }), testing::term_structure_not_set);
        helper->set_term_structure(forwarding);
        EXPECT_NEAR(helper->implied_quote(), c.expected, c.tolerance);
        EXPECT_NEAR(helper->quote_error(), 0.03 - c.expected, c.tolerance);
        // The caller's index stays unlinked.
        EXPECT_TRUE(m.estr->forwarding().is_empty());
    }
}

TEST(OISRateHelper, RefusedSetUps) {
    const Market m;
    const auto no_date = std::make_shared<Settings>();
    constexpr std::uint32_t beyond_int32 = 2147483648u;
    struct Case {
        std::string name;
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {"no evaluation date", [&] { ois_helper(quote_of(0.03), *m.estr, no_date); },
         "no evaluation date set: MakeOIS needs a reference date to derive the start date"},
        // Unsigned counts that a signed 32-bit one cannot hold are refused,
        // not wrapped into a negative count.
        {"settlement days", [&] { ois_helper(quote_of(0.03), *m.estr, m.settings, {.settlement_days = beyond_int32}); },
         "OIS settlement days exceed supported range"},
        {"payment lag", [&] { ois_helper(quote_of(0.03), *m.estr, m.settings, {.payment_lag = beyond_int32}); },
         "OIS payment lag exceeds supported range"},
        // The largest lag passes the check and leaves the supported dates:
        // an ordinary failure of the set-up.
        {"largest payment lag",
         [&] { ois_helper(quote_of(0.03), *m.estr, m.settings, {.payment_lag = beyond_int32 - 1}); },
         "Date's serial number (109575) outside allowed range [367-109574], i.e. [1901-01-01, 2199-12-31]"},
        {"a frequency without a period",
         [&] { ois_helper(quote_of(0.03), *m.estr, m.settings, {.frequency = Frequency::OtherFrequency}); },
         "OIS payment frequency maps to no period"},
        {"custom pillar without a date",
         [&] { ois_helper(quote_of(0.03), *m.estr, m.settings, {.pillar = Pillar::CustomDate}); },
         "custom pillar date must be provided"},
        {"custom pillar before the start",
         [&] {
             ois_helper(quote_of(0.03), *m.estr, m.settings, {.pillar = Pillar::CustomDate, .custom_pillar = spot - 1});
         },
         "pillar date must be later than or equal to the instrument's earliest date"},
        {"custom pillar after the last payment",
         [&] {
             ois_helper(quote_of(0.03), *m.estr, m.settings,
                        {.payment_lag = 2, .pillar = Pillar::CustomDate, .custom_pillar = jan21_26 + 1});
         },
         "pillar date must be before or equal to the instrument's latest relevant date"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_text(c.make), c.message) << c.name;

    // A date set later does not revive a helper that was never built, and
    // one built afterwards has its dates.
    no_date->set_evaluation_date(jan15);
    EXPECT_EQ(ois_helper(quote_of(0.03), *m.estr, no_date)->earliest_date(), spot);
}

// The helper follows the settings it was given, not the index's.
TEST(OISRateHelper, FollowsItsSettingsAndKeepsTheLastGoodSwapAfterAFailedRebuild) {
    const Market m;
    const auto settings = settings_on(jan15);
    auto quote = std::make_shared<SimpleQuote>(0.035);
    const auto helper = ois_helper(QuoteHandle(quote), *m.estr, settings);
    const auto curve = PiecewiseLogLinearDiscount::make(jan15, {helper}, DayCounter::actual365_fixed());
    auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    EXPECT_EQ(curve->dates().back(), jan19_26);
    const Dates first = dates_of(*helper);

    m.settings->set_evaluation_date(Date(16, 1, 2024));
    EXPECT_EQ(dates_of(*helper), first);
    EXPECT_EQ(observer->updates, 0);

    // From Tue 16 Jan spot is Thu 18 Jan; Sun 18 Jan 2026 rolls to Mon 19
    // Jan. The dates are rebuilt before the curve hears of the move.
    const Dates moved{Date(18, 1, 2024), jan19_26, jan19_26, jan19_26, jan19_26};
    observer->action = [&] { EXPECT_EQ(dates_of(*helper), moved); };
    settings->set_evaluation_date(Date(16, 1, 2024));
    EXPECT_EQ(observer->updates, 1);
    observer->action = nullptr;
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_LT(std::abs(helper->quote_error()), 1e-12);
    const std::shared_ptr<OvernightIndexedSwap> good = helper->swap();

    // Two years from June 2199 leave the supported dates: the swap and the
    // dates stay, and the failure is reported until a set-up succeeds.
    settings->set_evaluation_date(Date(3, 6, 2199));
    const std::string range = "year 2201 out of bounds. It must be in [1901,2199]";
    ASSERT_TRUE(helper->last_error());
    EXPECT_EQ(helper->last_error()->message(), range);
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }), range);
    EXPECT_TRUE(error_text([&] { curve->discount(0.5); }).ends_with(range));
    EXPECT_EQ(dates_of(*helper), moved);
    EXPECT_EQ(helper->swap(), good);

    settings->set_evaluation_date(Date(16, 1, 2024));
    EXPECT_FALSE(helper->last_error());
    EXPECT_EQ(dates_of(*helper), moved);
    EXPECT_LT(std::abs(helper->quote_error()), 1e-12);
}

// An ESTR curve fitted to one 2Y swap discounted on an exogenous curve D:
// the curve refits when D's quote moves, when the caller relinks D's handle
// and when the spread moves, and the refit prices on the discount curve of
// that moment. The helper is asked for its quote error without the curve
// being queried first, so the curve runs its bootstrap from inside the
// helper's call.
TEST(OISRateHelper, CurvesRefitWhenTheDiscountCurveOrTheSpreadMoves) {
    const Market m;
    auto discount_rate = std::make_shared<SimpleQuote>(0.025);
    Handle<YieldTermStructure> discount(
        FlatForward::from_quote_handle(jan15, QuoteHandle(discount_rate), DayCounter::actual365_fixed()));
    auto spread = std::make_shared<SimpleQuote>(0.0);
    const auto helper =
        ois_helper(quote_of(0.035), *m.estr, m.settings, {.discount = discount, .spread = QuoteHandle(spread)});
    const auto curve = PiecewiseLogLinearDiscount::make(jan15, {helper}, DayCounter::actual365_fixed());

    // The fair rate of the 2Y swap on the fitted curve F and on D.
    const auto fair_rate = [&](double d_rate, double s) {
        const auto f = [&](const Date& date) { return curve->discount_date(date); };
        const double d1 = flat_df(d_rate, 368), d2 = flat_df(d_rate, 735);
        const double floating = (f(spot) / f(jan17_25) - 1.0) * d1 + (f(jan17_25) / f(jan19_26) - 1.0) * d2;
        const double annuity = 366.0 / 360.0 * d1 + 367.0 / 360.0 * d2;
        return floating / annuity + s;
    };
    const auto refits = [&](double d_rate, double s) {
        EXPECT_FALSE(curve->is_calculated());
        EXPECT_EQ(error_text([&] { EXPECT_LT(std::abs(helper->quote_error()), 1e-12); }), "<no error>");
        EXPECT_TRUE(curve->is_calculated());
        EXPECT_NEAR(fair_rate(d_rate, s), 0.035, 1e-12);
    };
    EXPECT_NEAR(fair_rate(0.025, 0.0), 0.035, 1e-12);
    double node = curve->data().back();

    discount_rate->set_value(0.02);
    refits(0.02, 0.0);
    EXPECT_NE(curve->data().back(), node);
    node = curve->data().back();

    discount.link_to(flat_from_jan15(0.04));
    refits(0.04, 0.0);
    EXPECT_NE(curve->data().back(), node);
    node = curve->data().back();

    // A spread lowers the fitted forwards.
    spread->set_value(0.001);
    refits(0.04, 0.001);
    EXPECT_GT(curve->data().back(), node);
}

// A same-day 1W swap from Mon 15 Jan fixes its first day today: a fixing
// stored for today replaces that day's forecast, so the fair rate moves and
// a curve fitted to the helper must refit. On a flat 3% curve F the
// compounded coupon pays (1 + r / 360) F(1) / F(7) - 1 over tau = 7 / 360
// (one curve: D(pay) cancels).
TEST(OISRateHelper, ATodaysFixingMovesTheQuoteAndRefitsTheCurves) {
    const Market m;
    const Terms same_day_week{.settlement_days = 0, .tenor = Period(1, Weeks)};
    const auto f = [](int days) { return flat_df(0.03, days); };

    const auto priced = ois_helper(quote_of(0.03), *m.estr, m.settings, same_day_week);
    const auto flat = flat_from_jan15(0.03);
    priced->set_term_structure(flat);
    EXPECT_NEAR(priced->implied_quote(), (f(0) / f(7) - 1.0) / (7.0 / 360.0), 1e-13);

    auto quote = std::make_shared<SimpleQuote>(0.031);
    const auto helper = ois_helper(QuoteHandle(quote), *m.estr, m.settings, same_day_week);
    const auto curve = PiecewiseLogLinearDiscount::make(jan15, {helper}, DayCounter::actual365_fixed());
    auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    const double node = curve->data().back();
    EXPECT_TRUE(curve->is_calculated());

    m.estr->add_fixing(jan15, 0.05);
    EXPECT_NEAR(priced->implied_quote(), ((1.0 + 0.05 / 360.0) * f(1) / f(7) - 1.0) / (7.0 / 360.0), 1e-13);
    EXPECT_EQ(observer->updates, 1);
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_LT(std::abs(helper->quote_error()), 1e-12);
    // A higher first day leaves less growth to the six forecast days.
    EXPECT_GT(curve->data().back(), node);
}

TEST(OISRateHelper, NothingKeepsADroppedHelperOrCurveAlive) {
    const Market m;
    Handle<YieldTermStructure> discount(flat_from_jan15(0.03));
    auto spread = std::make_shared<SimpleQuote>(0.0);
    testing::expect_curve_and_helper_freed(m.settings,
                                           [&] { return ois_helper(quote_of(0.035), *m.estr, m.settings); });
    testing::expect_curve_and_helper_freed(m.settings, [&] {
        return ois_helper(quote_of(0.035), *m.estr, m.settings,
                          {.payment_lag = 2, .discount = discount, .spread = QuoteHandle(spread)});
    });
    // The observables the helpers registered with hold dead entries only.
    discount.link_to(flat_from_jan15(0.02));
    spread->set_value(0.001);
}

}  // namespace
}  // namespace kestrone
