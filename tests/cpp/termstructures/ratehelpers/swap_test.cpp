// Swap rate helpers: their dates from the evaluation date and the pillar
// choice, the fair rate on flat curves with and without an exogenous
// discount curve and a spread, the refused set-ups, the rebuild when the
// evaluation date moves and the failure it may leave behind, the curves'
// refit when the discount curve or the spread moves, and ownership.
//
// Flat curves here are continuously compounded on Actual/365 (Fixed) from
// Mon 15 Jan 2024; Euribor spot is Wed 17 Jan.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "indexes/ibor/euribor.hpp"
#include "termstructures/ratehelpers/ratehelpers_testing.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::CountingObserver;
using testing::Dates;
using testing::dates_of;
using testing::error_text;
using testing::jan15;
using testing::settings_on;

using enum BusinessDayConvention;
using enum TimeUnit;

const DayCounter act365 = DayCounter::actual365_fixed();
const DayCounter bond_basis = DayCounter::thirty360(Thirty360Convention::BondBasis);

std::shared_ptr<FlatForward> flat(double rate) { return std::make_shared<FlatForward>(jan15, rate, act365); }

// The discount factor `days` days after 15 Jan 2024 on a flat `rate`.
double flat_df(double rate, int days) { return std::exp(-rate * days / 365.0); }

QuoteHandle quote_of(double value) { return QuoteHandle(std::make_shared<SimpleQuote>(value)); }

// A swap on 6M Euribor on the TARGET calendar, fixed leg on 30/360.
std::shared_ptr<SwapRateHelper> swap_helper(QuoteHandle quote, Period tenor, Frequency fixed_frequency,
                                            const IborIndex& index, Handle<YieldTermStructure> discount = {},
                                            QuoteHandle spread = {}, Pillar pillar = Pillar::LastRelevantDate,
                                            Date custom_pillar = Date(), Period forward_start = Period(0, Days)) {
    return SwapRateHelper::make(std::move(quote), tenor, calendars::target(), fixed_frequency, ModifiedFollowing,
                                bond_basis, index, std::move(discount), forward_start, std::move(spread), pillar,
                                custom_pillar);
}

TEST(SwapRateHelper, DatesFromTheEvaluationDateAndThePillarChoice) {
    // From Wed 15 Feb 2023 spot is Fri 17 Feb 2023 and a 2Y swap ends Mon
    // 17 Feb 2025. Its last floating period starts Sat 17 Aug 2024, rolled
    // to Mon 19 Aug; an indexed fixing forecasts to the index maturity of
    // that, Wed 19 Feb 2025, a par one to the period's end.
    const Date feb17_23(17, 2, 2023), feb17_25(17, 2, 2025), feb19_25(19, 2, 2025);
    struct Case {
        std::string name;
        Date today;
        bool par_coupons;
        Period forward_start;
        Pillar pillar;
        Date custom_pillar;
        Dates expected;
    } cases[] = {
        // Sat 17 Jan 2026 rolls to Mon 19 Jan.
        {"spot 2Y", jan15, true, Period(0, Days), Pillar::LastRelevantDate, Date(),
         {Date(17, 1, 2024), Date(19, 1, 2026), Date(19, 1, 2026), Date(19, 1, 2026), Date(19, 1, 2026)}},
        // Spot + 1Y is Fri 17 Jan 2025; Sun 17 Jan 2027 rolls to Mon 18 Jan.
        {"1Y forward 2Y", jan15, true, Period(1, Years), Pillar::LastRelevantDate, Date(),
         {Date(17, 1, 2025), Date(18, 1, 2027), Date(18, 1, 2027), Date(18, 1, 2027), Date(18, 1, 2027)}},
        {"indexed, last relevant", Date(15, 2, 2023), false, Period(0, Days), Pillar::LastRelevantDate, Date(),
         {feb17_23, feb17_25, feb19_25, feb19_25, feb19_25}},
        {"indexed, maturity", Date(15, 2, 2023), false, Period(0, Days), Pillar::MaturityDate, Date(),
         {feb17_23, feb17_25, feb19_25, feb17_25, feb17_25}},
        {"par, last relevant", Date(15, 2, 2023), true, Period(0, Days), Pillar::LastRelevantDate, Date(),
         {feb17_23, feb17_25, feb17_25, feb17_25, feb17_25}},
        // Both bounds of a custom pillar are included.
        {"custom at the start", Date(15, 2, 2023), false, Period(0, Days), Pillar::CustomDate, feb17_23,
         {feb17_23, feb17_25, feb19_25, feb17_23, feb17_23}},
        {"custom at the last fixing end", Date(15, 2, 2023), false, Period(0, Days), Pillar::CustomDate, feb19_25,
         {feb17_23, feb17_25, feb19_25, feb19_25, feb19_25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = settings_on(c.today);
        settings->set_using_at_par_coupons(c.par_coupons);
        auto euribor = Euribor::six_months({}, settings);
        const auto helper = swap_helper(quote_of(0.03), Period(2, Years), Frequency::Semiannual, *euribor, {}, {}, c.pillar,
                                        c.custom_pillar, c.forward_start);
        EXPECT_EQ(dates_of(*helper), c.expected);
        EXPECT_FALSE(helper->last_error());
    }
}

TEST(SwapRateHelper, FixedLegFromTheFrequency) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    const Date start(17, 1, 2024), end(19, 1, 2026);
    struct Case {
        Frequency frequency;
        std::vector<Date> fixed_dates;
    } cases[] = {
        // One period over the whole tenor.
        {Frequency::Once, {start, end}},
        {Frequency::Annual, {start, Date(17, 1, 2025), end}},
        {Frequency::Quarterly,
         {start, Date(17, 4, 2024), Date(17, 7, 2024), Date(17, 10, 2024), Date(17, 1, 2025), Date(17, 4, 2025),
          Date(17, 7, 2025), Date(17, 10, 2025), end}},
    };
    for (const Case& c : cases) {
        const auto helper = swap_helper(quote_of(0.03), Period(2, Years), c.frequency, *euribor);
        EXPECT_EQ(helper->swap()->fixed_schedule().dates(), c.fixed_dates) << c.frequency;
        EXPECT_EQ(helper->swap()->fixed_leg().size(), c.fixed_dates.size() - 1) << c.frequency;
        // The floating leg keeps the index's tenor.
        EXPECT_EQ(helper->swap()->floating_leg().size(), 4u) << c.frequency;
        EXPECT_EQ(helper->swap()->fixed_rate(), 0.0);
    }
    EXPECT_EQ(error_text([&] { swap_helper(quote_of(0.03), Period(2, Years), Frequency::OtherFrequency, *euribor); }),
              "<stop: a swap's fixed frequency maps to a valid period>");
}

// A 1Y swap from Wed 17 Jan 2024 to Fri 17 Jan 2025: one fixed period of
// 30/360 year fraction 1, floating periods to Wed 17 Jul 2024 (182 days)
// and on (184 days); 2, 184 and 368 days after 15 Jan. Each par floating
// coupon pays (F(start) / F(end) - 1) at its end, F being the forwarding
// curve; the fixed annuity is D(17 Jan 2025) on the discount curve D.
TEST(SwapRateHelper, ImpliedQuoteIsTheFairRateOnTheLinkedCurves) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    const auto forwarding = flat(0.03);
    Handle<YieldTermStructure> exogenous(flat(0.025));
    const double spread = 0.001;
    const auto fair_rate = [](double f_rate, double d_rate, double s) {
        const auto f = [&](int days) { return flat_df(f_rate, days); };
        const auto d = [&](int days) { return flat_df(d_rate, days); };
        const double floating = (f(2) / f(184) - 1.0) * d(184) + (f(184) / f(368) - 1.0) * d(368);
        const double floating_annuity = 182.0 / 360.0 * d(184) + 184.0 / 360.0 * d(368);
        return (floating + s * floating_annuity) / d(368);
    };
    struct Case {
        std::string name;
        Handle<YieldTermStructure> discount;
        QuoteHandle spread;
        double expected;
    } cases[] = {
        {"one curve", {}, {}, fair_rate(0.03, 0.03, 0.0)},
        // The single curve telescopes: (F(start) - F(end)) / F(end).
        {"one curve, telescoped", {}, {}, (flat_df(0.03, 2) - flat_df(0.03, 368)) / flat_df(0.03, 368)},
        {"an empty discount handle", Handle<YieldTermStructure>(), {}, fair_rate(0.03, 0.03, 0.0)},
        {"an exogenous discount curve", exogenous, {}, fair_rate(0.03, 0.025, 0.0)},
        {"a spread", {}, quote_of(spread), fair_rate(0.03, 0.03, spread)},
        {"a spread and a discount curve", exogenous, quote_of(spread), fair_rate(0.03, 0.025, spread)},
        {"a spread of zero", {}, quote_of(0.0), fair_rate(0.03, 0.03, 0.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto helper = swap_helper(quote_of(0.03), Period(1, Years), Frequency::Annual, *euribor, c.discount,
                                        c.spread);
        EXPECT_EQ(error_text([&] { helper->implied_quote(); }), testing::term_structure_not_set);
        helper->set_term_structure(forwarding);
        EXPECT_NEAR(helper->implied_quote(), c.expected, 1e-15);
        EXPECT_NEAR(helper->quote_error(), 0.03 - c.expected, 1e-15);
        // The caller's index stays unlinked.
        EXPECT_TRUE(euribor->forwarding().is_empty());
    }
}

TEST(SwapRateHelper, RefusedSetUps) {
    auto no_date = std::make_shared<Settings>();
    auto euribor_no_date = Euribor::six_months({}, no_date);
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    const Date start(17, 1, 2024), end(19, 1, 2026);
    using enum Pillar;
    struct Case {
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {[&] { swap_helper(quote_of(0.03), Period(2, Years), Frequency::Annual, *euribor_no_date); },
         "no evaluation date set: MakeVanillaSwap needs a reference date to derive the start date"},
        {[&] { swap_helper(quote_of(0.03), Period(2, Years), Frequency::Annual, *euribor, {}, {}, CustomDate); },
         "custom pillar date must be provided"},
        {[&] {
             swap_helper(quote_of(0.03), Period(2, Years), Frequency::Annual, *euribor, {}, {}, CustomDate,
                         start - 1);
         },
         "pillar date must be later than or equal to the instrument's earliest date"},
        {[&] {
             swap_helper(quote_of(0.03), Period(2, Years), Frequency::Annual, *euribor, {}, {}, CustomDate, end + 1);
         },
         "pillar date must be before or equal to the instrument's latest relevant date"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_text(c.make), c.message);

    // A date set later does not revive a helper that was never built, and
    // one built afterwards has its dates.
    no_date->set_evaluation_date(jan15);
    const auto helper = swap_helper(quote_of(0.03), Period(2, Years), Frequency::Annual, *euribor_no_date);
    EXPECT_EQ(helper->earliest_date(), start);
}

TEST(SwapRateHelper, FollowsTheEvaluationDateAndNotifiesItsCurves) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    auto quote = std::make_shared<SimpleQuote>(0.035);
    const auto helper = swap_helper(QuoteHandle(quote), Period(2, Years), Frequency::Annual, *euribor);
    const auto curve = PiecewiseLogLinearDiscount::make(jan15, {helper}, act365);
    auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    EXPECT_EQ(curve->dates().back(), Date(19, 1, 2026));
    const std::shared_ptr<FixedVsFloatingSwap> first = helper->swap();

    // From Tue 16 Jan spot is Thu 18 Jan; Sun 18 Jan 2026 rolls to Mon 19
    // Jan. The dates are rebuilt before the curve hears of the move.
    const Dates moved{Date(18, 1, 2024), Date(19, 1, 2026), Date(19, 1, 2026), Date(19, 1, 2026),
                      Date(19, 1, 2026)};
    observer->action = [&] { EXPECT_EQ(dates_of(*helper), moved); };
    settings->set_evaluation_date(Date(16, 1, 2024));
    EXPECT_EQ(observer->updates, 1);
    observer->action = nullptr;
    EXPECT_NE(helper->swap(), first);
    EXPECT_EQ(helper->swap()->fixed_schedule().dates().front(), Date(18, 1, 2024));
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_LT(std::abs(helper->quote_error()), 1e-12);

    // The same date again rebuilds nothing; a new quote notifies.
    const std::shared_ptr<FixedVsFloatingSwap> second = helper->swap();
    settings->set_evaluation_date(Date(16, 1, 2024));
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(helper->swap(), second);
    EXPECT_TRUE(curve->is_calculated());
    quote->set_value(0.036);
    EXPECT_EQ(observer->updates, 2);
    EXPECT_EQ(helper->swap(), second);
}

TEST(SwapRateHelper, AFailedRebuildKeepsTheSwapAndIsReportedUntilOneSucceeds) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    const auto helper = swap_helper(quote_of(0.03), Period(1, Years), Frequency::Annual, *euribor);
    const auto forwarding = flat(0.03);
    helper->set_term_structure(forwarding);
    const Dates before = dates_of(*helper);
    const std::shared_ptr<FixedVsFloatingSwap> swap = helper->swap();

    // A year from June 2199 leaves the supported dates.
    settings->set_evaluation_date(Date(3, 6, 2199));
    const std::string range = "year 2200 out of bounds. It must be in [1901,2199]";
    ASSERT_TRUE(helper->last_error());
    EXPECT_EQ(helper->last_error()->message(), range);
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }), range);
    EXPECT_EQ(error_text([&] { helper->quote_error(); }), range);
    EXPECT_EQ(dates_of(*helper), before);
    EXPECT_EQ(helper->swap(), swap);

    settings->set_evaluation_date(jan15);
    EXPECT_FALSE(helper->last_error());
    EXPECT_EQ(dates_of(*helper), before);
    const double f2 = flat_df(0.03, 2), f368 = flat_df(0.03, 368);
    EXPECT_NEAR(helper->implied_quote(), (f2 - f368) / f368, 1e-15);
}

// A forwarding curve fitted to one 1Y swap discounted on an exogenous curve
// D: the curve refits when D's quote moves, when the caller relinks D's
// handle and when the spread moves, and the refit prices on the discount
// curve of that moment. The helper is asked for its quote error without the
// curve being queried first, so the curve runs its bootstrap from inside
// the helper's call.
TEST(SwapRateHelper, CurvesRefitWhenTheDiscountCurveOrTheSpreadMoves) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    auto discount_rate = std::make_shared<SimpleQuote>(0.025);
    Handle<YieldTermStructure> discount(FlatForward::from_quote_handle(jan15, QuoteHandle(discount_rate), act365));
    auto spread = std::make_shared<SimpleQuote>(0.0);
    const auto helper = swap_helper(quote_of(0.035), Period(1, Years), Frequency::Annual, *euribor, discount,
                                    QuoteHandle(spread));
    const auto curve = PiecewiseLogLinearDiscount::make(jan15, {helper}, act365);
    const double node = curve->data().back();

    // The fair rate of the dates above on the fitted curve F and on D.
    const auto fair_rate = [&](const std::function<double(int)>& d) {
        const auto f = [&](const Date& date) { return curve->discount_date(date); };
        const Date start(17, 1, 2024), middle(17, 7, 2024), end(17, 1, 2025);
        return ((f(start) / f(middle) - 1.0) * d(184) + (f(middle) / f(end) - 1.0) * d(368)) / d(368);
    };
    const auto fits = [&](const std::function<double(int)>& d) {
        EXPECT_EQ(error_text([&] { EXPECT_LT(std::abs(helper->quote_error()), 1e-12); }), "<no error>");
        EXPECT_TRUE(curve->is_calculated());
        EXPECT_NEAR(fair_rate(d), 0.035, 1e-12);
    };
    fits([](int days) { return flat_df(0.025, days); });

    discount_rate->set_value(0.02);
    EXPECT_FALSE(curve->is_calculated());
    fits([](int days) { return flat_df(0.02, days); });
    const double after_quote = curve->data().back();
    EXPECT_NE(after_quote, node);

    discount.link_to(flat(0.04));
    EXPECT_FALSE(curve->is_calculated());
    fits([](int days) { return flat_df(0.04, days); });
    EXPECT_NE(curve->data().back(), after_quote);

    // The spread lowers the fitted forwards: 10bp of floating annuity
    // (182 + 184 days on Actual/360) per unit of fixed annuity.
    const double before_spread = curve->data().back();
    spread->set_value(0.001);
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_LT(std::abs(helper->quote_error()), 1e-12);
    const auto d = [](int days) { return flat_df(0.04, days); };
    EXPECT_NEAR(fair_rate(d) + 0.001 * (182.0 / 360.0 * d(184) + 184.0 / 360.0 * d(368)) / d(368), 0.035, 1e-12);
    EXPECT_GT(curve->data().back(), before_spread);
}

// The first floating coupon of a spot swap fixes today (Mon 15 Jan for spot
// Wed 17 Jan): until today's fixing is stored it is forecast off the curve,
// once stored the coupon pays it. A curve fitted to one 1Y swap (floating
// periods of 182 and 184 days to 17 Jul 2024 and 17 Jan 2025, one 30/360
// fixed year) must refit when that fixing arrives: on the new nodes F the
// swap with a first coupon fixed at f is worth par at the quote,
// (f x 182/360 x F(17 Jul) + F(17 Jul) - F(17 Jan 2025)) / F(17 Jan 2025).
TEST(SwapRateHelper, CurvesRefitWhenTodaysFixingIsStored) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    const auto helper = swap_helper(quote_of(0.035), Period(1, Years), Frequency::Annual, *euribor);
    const auto curve = PiecewiseLogLinearDiscount::make(jan15, {helper}, act365);
    auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    const double forecast_node = curve->data().back();

    // Through the caller's index: the helper's copy shares its fixings.
    const double fixing = 0.05;
    euribor->add_fixing(jan15, fixing);
    EXPECT_EQ(observer->updates, 1);
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_LT(std::abs(helper->quote_error()), 1e-12);
    EXPECT_NE(curve->data().back(), forecast_node);
    const double middle = curve->discount_date(Date(17, 7, 2024));
    const double end = curve->discount_date(Date(17, 1, 2025));
    EXPECT_NEAR((fixing * 182.0 / 360.0 * middle + middle - end) / end, 0.035, 1e-12);
}

TEST(SwapRateHelper, NothingKeepsADroppedHelperOrCurveAlive) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    Handle<YieldTermStructure> discount(flat(0.03));
    auto spread = std::make_shared<SimpleQuote>(0.0);
    testing::expect_curve_and_helper_freed(
        settings, [&] { return swap_helper(quote_of(0.035), Period(2, Years), Frequency::Annual, *euribor); });
    testing::expect_curve_and_helper_freed(settings, [&] {
        return swap_helper(quote_of(0.035), Period(2, Years), Frequency::Annual, *euribor, discount,
                           QuoteHandle(spread));
    });
    // The observables the helpers registered with hold dead entries only.
    discount.link_to(flat(0.02));
    spread->set_value(0.001);
    euribor->add_fixing(jan15, 0.039);
}

}  // namespace
}  // namespace kestrone
