// Overnight-index future rate helpers: the reference periods of listed SOFR
// contracts, the construction checks in order, the future's price on a
// linked curve, what makes the curves refit (price, convexity, fixings, the
// evaluation date, never the bootstrap's own relinks), and ownership.
//
// SOFR fixes on the SOFR calendar (closed on Presidents' Day, Mon 19 Feb
// 2024) and accrues on Actual/360. Flat curves here are continuously
// compounded on Actual/365 (Fixed) from Mon 15 Jan 2024.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "indexes/ibor/overnight.hpp"
#include "termstructures/ratehelpers/ratehelpers_testing.hpp"
#include "termstructures/yields/overnightfutureratehelpers.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::CountingObserver;
using testing::Dates;
using testing::dates_of;
using testing::error_text;
using testing::flat_from_jan15;
using testing::jan15;
using testing::quote_of;
using testing::settings_on;

using enum Month;
using enum RateAveraging;

std::shared_ptr<OvernightIndexFutureRateHelper> sofr_future(QuoteHandle price, Month month, int year,
                                                            Frequency frequency,
                                                            const std::shared_ptr<Settings>& settings,
                                                            QuoteHandle convexity = {},
                                                            Pillar pillar = Pillar::LastRelevantDate,
                                                            Date custom_pillar = Date()) {
    return SofrFutureRateHelper::make(std::move(price), month, year, frequency, settings, std::move(convexity),
                                      pillar, custom_pillar);
}

// The latest relevant date is where the price's last forecast ends: the
// maturity, but for a month whose first day after it is not a business day,
// whose average forecasts its last fixing to the next business day. The
// default pillar goes there too; the maturity pillar and a custom one stay.
TEST(SofrFutureRateHelper, ReferencePeriodOfTheContract) {
    const auto settings = settings_on(jan15);
    struct Case {
        Month month;
        int year;
        Frequency frequency;
        Date value, maturity, last_forecast;
        RateAveraging averaging;
    } cases[] = {
        // Quarterly: third Wednesday to third Wednesday, compounded.
        {March, 2024, Frequency::Quarterly, Date(20, 3, 2024), Date(19, 6, 2024), Date(19, 6, 2024), Compound},
        {December, 2024, Frequency::Quarterly, Date(18, 12, 2024), Date(19, 3, 2025), Date(19, 3, 2025), Compound},
        {September, 2199, Frequency::Quarterly, Date(18, 9, 2199), Date(18, 12, 2199), Date(18, 12, 2199),
         Compound},
        // Monthly: first calendar day to first calendar day, averaged.
        {February, 2024, Frequency::Monthly, Date(1, 2, 2024), Date(1, 3, 2024), Date(1, 3, 2024), Simple},
        // Saturday 1 June: Friday 31 May's rate runs to Monday 3 June.
        {May, 2024, Frequency::Monthly, Date(1, 5, 2024), Date(1, 6, 2024), Date(3, 6, 2024), Simple},
        // New Year's Day, a Wednesday: Tuesday 31 December's rate runs to
        // Thursday 2 January.
        {December, 2024, Frequency::Monthly, Date(1, 12, 2024), Date(1, 1, 2025), Date(2, 1, 2025), Simple},
        // Sunday 1 December 2199.
        {November, 2199, Frequency::Monthly, Date(1, 11, 2199), Date(1, 12, 2199), Date(2, 12, 2199), Simple},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const Date last = c.last_forecast;
        for (const auto& [pillar, node] :
             {std::pair{Pillar::LastRelevantDate, last}, std::pair{Pillar::MaturityDate, c.maturity}}) {
            const auto helper = sofr_future(quote_of(96.5), c.month, c.year, c.frequency, settings, {}, pillar);
            EXPECT_EQ(dates_of(*helper), (Dates{c.value, c.maturity, last, node, last}));
            EXPECT_EQ(helper->future()->averaging(), c.averaging);
            EXPECT_EQ(helper->future()->index()->name(), "SOFRON Actual/360");
        }
        // A custom pillar may sit on either end of the period.
        for (const Date custom : {c.value, c.maturity}) {
            const auto helper =
                sofr_future(quote_of(96.5), c.month, c.year, c.frequency, settings, {}, Pillar::CustomDate, custom);
            EXPECT_EQ(dates_of(*helper), (Dates{c.value, c.maturity, last, custom, last}));
        }
    }
}

// A plain construction checks the price handle, the custom pillar and then
// the period; a SOFR construction checks the frequency and its period
// before those.
TEST(OvernightIndexFutureRateHelper, ConstructionChecksInOrder) {
    const auto settings = settings_on(jan15);
    const auto sofr = Sofr::make({}, settings);
    const Date v(2, 4, 2024), m(2, 7, 2024);
    const auto plain = [&](QuoteHandle price, Date value, Date maturity, Pillar pillar, Date custom) {
        return [=] {
            OvernightIndexFutureRateHelper::make(price, value, maturity, *sofr, {}, Compound, pillar, custom);
        };
    };
    const QuoteHandle price = quote_of(96.5), none;
    const std::string range = "SOFR reference period outside supported date range";
    using enum Pillar;
    struct Case {
        std::string name;
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {"empty price", plain(none, v, m, CustomDate, Date()), "futures price handle is empty"},
        {"custom pillar without a date", plain(price, m, v, CustomDate, Date()), "custom pillar date must be provided"},
        {"custom pillar before the value date", plain(price, m, v, CustomDate, m - 1),
         "custom pillar date before start of reference period"},
        {"custom pillar after the maturity", plain(price, v, m, CustomDate, m + 1),
         "custom pillar date after end of reference period"},
        {"empty period", plain(price, v, v, LastRelevantDate, Date()), "invalid overnight future reference dates"},
        {"reversed period", plain(price, m, v, MaturityDate, Date()), "invalid overnight future reference dates"},
        {"annual SOFR", [&] { sofr_future(none, December, 2199, Frequency::Annual, settings); },
         "only monthly and quarterly SOFR futures accepted"},
        // The third Wednesday of January 2200, and 1 January 2200.
        {"quarterly October 2199", [&] { sofr_future(none, October, 2199, Frequency::Quarterly, settings); }, range},
        {"monthly December 2199", [&] { sofr_future(none, December, 2199, Frequency::Monthly, settings); }, range},
        {"quarterly 2200", [&] { sofr_future(price, March, 2200, Frequency::Quarterly, settings); }, range},
        {"monthly 1900", [&] { sofr_future(price, December, 1900, Frequency::Monthly, settings); }, range},
        {"SOFR with an empty price", [&] { sofr_future(none, March, 2024, Frequency::Quarterly, settings); },
         "futures price handle is empty"},
        {"SOFR with a custom pillar outside", [&] {
             sofr_future(price, March, 2024, Frequency::Quarterly, settings, {}, CustomDate, Date(19, 3, 2024));
         },
         "custom pillar date before start of reference period"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_text(c.make), c.message) << c.name;
}

// On a flat 3% from 15 Jan, with the convexity quote or without. A
// compounded period of n days forecasts exp(0.03 n / 365) - 1 over n / 360;
// an averaged one adds each day's exp(0.03 k / 365) - 1, k the days to the
// next business day.
TEST(OvernightIndexFutureRateHelper, ImpliedQuoteIsTheFuturePriceOnTheLinkedCurve) {
    const auto settings = settings_on(jan15);
    const auto growth = [](int days) { return std::exp(0.03 * days / 365.0) - 1.0; };
    // March 2024 quarterly: 20 Mar to 19 Jun, 91 days.
    const double quarterly = growth(91) / (91.0 / 360.0);
    // February 2024: sixteen one-day steps, three weekends (2, 9 and 23
    // Feb) and Fri 16 to Tue 20 Feb over Presidents' Day; 29 days.
    const double monthly = (16.0 * growth(1) + 3.0 * growth(3) + growth(4)) / (29.0 / 360.0);
    auto convexity = std::make_shared<SimpleQuote>(0.0015);
    struct Case {
        std::string name;
        Month month;
        Frequency frequency;
        QuoteHandle convexity;
        double expected;
        double tolerance;
    } cases[] = {
        {"quarterly", March, Frequency::Quarterly, {}, 100.0 * (1.0 - quarterly), 1e-12},
        {"quarterly, adjusted", March, Frequency::Quarterly, QuoteHandle(convexity),
         100.0 * (1.0 - quarterly - 0.0015), 1e-12},
        // Each day's forecast loses digits to the cancellation in
        // D(d) / D(e) - 1.
        {"monthly", February, Frequency::Monthly, {}, 100.0 * (1.0 - monthly), 1e-11},
    };
    const auto curve = flat_from_jan15(0.03);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto helper = sofr_future(quote_of(96.5), c.month, 2024, c.frequency, settings, c.convexity);
        EXPECT_EQ(error_text([&] { helper->implied_quote(); }), testing::term_structure_not_set);
        helper->set_term_structure(curve);
        EXPECT_NEAR(helper->implied_quote(), c.expected, c.tolerance);
        EXPECT_NEAR(helper->quote_error(), 96.5 - c.expected, c.tolerance);
    }

    // A plain helper forecasts on a private copy: the caller's index stays
    // unlinked.
    const auto sofr = Sofr::make({}, settings);
    const auto helper = OvernightIndexFutureRateHelper::make(quote_of(96.5), Date(20, 3, 2024), Date(19, 6, 2024),
                                                             *sofr, QuoteHandle(convexity));
    helper->set_term_structure(curve);
    EXPECT_NEAR(helper->implied_quote(), 100.0 * (1.0 - quarterly - 0.0015), 1e-12);
    EXPECT_TRUE(sofr->forwarding().is_empty());
}

// A curve of two SOFR futures on Wed 7 Feb 2024: February (averaged, fixed
// from 1 to 6 Feb) and March quarterly. The helpers' dates never move, but
// their prices depend on the stored fixings and on the evaluation date,
// which splits February into fixed and forecast days.
TEST(OvernightIndexFutureRateHelper, CurvesRefitOnPricesConvexityFixingsAndTheEvaluationDate) {
    const Date feb7(7, 2, 2024);
    const auto settings = settings_on(feb7);
    const auto sofr = Sofr::make({}, settings);
    for (const Date d : {Date(1, 2, 2024), Date(2, 2, 2024), Date(5, 2, 2024), Date(6, 2, 2024)})
        sofr->add_fixing(d, 0.0531);
    auto february_price = std::make_shared<SimpleQuote>(94.7);
    auto convexity = std::make_shared<SimpleQuote>(0.0);
    const auto february = sofr_future(QuoteHandle(february_price), February, 2024, Frequency::Monthly, settings);
    const auto march =
        sofr_future(quote_of(94.75), March, 2024, Frequency::Quarterly, settings, QuoteHandle(convexity));
    const auto curve = PiecewiseLogLinearDiscount::make(feb7, {february, march}, DayCounter::actual365_fixed());
    auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    const Dates february_dates = dates_of(*february);

    // A bootstrap links the helpers to the curve: that tells nobody. The
    // curve passes on every notification of each helper.
    const auto refits = [&](int updates) {
        EXPECT_EQ(observer->updates, updates);
        EXPECT_FALSE(curve->is_calculated());
        const double node = curve->data()[1];
        EXPECT_TRUE(curve->is_calculated());
        EXPECT_LT(std::abs(february->quote_error()), 1e-8);
        EXPECT_LT(std::abs(march->quote_error()), 1e-8);
        EXPECT_EQ(dates_of(*february), february_dates);
        return node;
    };
    double node = refits(0);

    february_price->set_value(94.71);
    EXPECT_NE(refits(1), node);
    convexity->set_value(0.0005);
    refits(2);

    // Today's fixing replaces its forecast; both helpers hear of it.
    node = curve->data()[1];
    sofr->add_fixing(feb7, 0.0631);
    EXPECT_NE(refits(4), node);

    // Thu 8 Feb: today's fixing is now a past one, and the curve reads it
    // from the store. The same date again changes nothing.
    settings->set_evaluation_date(Date(8, 2, 2024));
    refits(6);
    settings->set_evaluation_date(Date(8, 2, 2024));
    EXPECT_EQ(observer->updates, 6);
    EXPECT_TRUE(curve->is_calculated());

    // Without the fixing of Thu 8 Feb, Fri 9 Feb finds a day missing.
    settings->set_evaluation_date(Date(9, 2, 2024));
    EXPECT_EQ(error_text([&] { february->quote_error(); }),
              "bootstrap failed at pillar 2024-03-01 (maturity 2024-03-01): missing rate on 2024-02-08 for index "
              "SOFRON Actual/360");
}

// Once the last day of a month that ends on a weekend has fixed, the
// contract forecasts nothing past its maturity, and its dates fall back on
// the maturity: a curve from the maturity leaves it out as expired, as one
// from the day after the last fixing does (Friday 31 May 2024, for May).
TEST(OvernightIndexFutureRateHelper, AMonthEndingOnAWeekendFallsBackOnItsMaturityOnceItsLastDayHasFixed) {
    const Date may1(1, 5, 2024), may30(30, 5, 2024), may31(31, 5, 2024), june1(1, 6, 2024), june3(3, 6, 2024),
        july1(1, 7, 2024);
    const auto settings = settings_on(may30);
    const auto sofr = Sofr::make({}, settings);
    for (Date d = may1; d < may30; d = d + 1)
        if (sofr->fixing_calendar().is_business_day(d)) sofr->add_fixing(d, 0.0531);
    const auto may = sofr_future(quote_of(94.69), May, 2024, Frequency::Monthly, settings);
    const auto june = sofr_future(quote_of(94.71), June, 2024, Frequency::Monthly, settings);
    auto observer = std::make_shared<CountingObserver>();
    may->observable().register_observer(observer);
    struct Step {
        std::function<void()> move;
        Date latest;
    } steps[] = {
        {[] {}, june3},
        // Today is the last fixing date: forecast until its fixing is stored.
        {[&] { settings->set_evaluation_date(may31); }, june3},
        {[&] { sofr->add_fixing(may30, 0.0531); }, june3},
        {[&] { sofr->add_fixing(may31, 0.0532); }, june1},
        {[&] { settings->set_evaluation_date(june1); }, june1},
    };
    int updates = 0;
    for (const Step& step : steps) {
        step.move();
        SCOPED_TRACE(*settings->evaluation_date());
        EXPECT_EQ(observer->updates, updates++);
        EXPECT_EQ(dates_of(*may), (Dates{may1, june1, step.latest, step.latest, step.latest}));
    }
    const auto from_june1 = PiecewiseLogLinearDiscount::make(june1, {may, june}, DayCounter::actual365_fixed());
    EXPECT_EQ(from_june1->dates(), (std::vector<Date>{june1, july1}));
    EXPECT_LT(std::abs(june->quote_error()), 1e-12);
}

TEST(OvernightIndexFutureRateHelper, NothingKeepsADroppedHelperOrCurveAlive) {
    const auto settings = settings_on(jan15);
    const auto sofr = Sofr::make({}, settings);
    auto convexity = std::make_shared<SimpleQuote>(0.0015);
    testing::expect_curve_and_helper_freed(settings, [&] {
        return OvernightIndexFutureRateHelper::make(quote_of(96.5), Date(2, 5, 2024), Date(3, 6, 2024), *sofr,
                                                    QuoteHandle(convexity), Simple);
    });
    testing::expect_curve_and_helper_freed(settings, [&] {
        return sofr_future(quote_of(96.5), March, 2024, Frequency::Quarterly, settings, QuoteHandle(convexity));
    });
    // The observables the helpers registered with hold dead entries only.
    convexity->set_value(0.002);
    sofr->add_fixing(Date(16, 1, 2024), 0.0531);
}

}  // namespace
}  // namespace kestrone
