// Deposit and FRA helpers: their dates from the evaluation date (holidays,
// month ends, the period to start), the indexed and par windows, the refused
// set-ups, the rebuild when the evaluation date moves and the failure it may
// leave behind, helpers over explicit dates, and ownership.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

const DayCounter act365 = DayCounter::actual365_fixed();

// A deposit from `value` to `maturity`: every date but the earliest is the
// maturity.
Dates deposit_dates(Date value, Date maturity) { return {value, maturity, maturity, maturity, maturity}; }

// A flat continuously compounded 3% on Actual/365 (Fixed) from `reference`.
std::shared_ptr<FlatForward> flat(Date reference) {
    return std::make_shared<FlatForward>(reference, 0.03, act365);
}

// The simple rate over `days` days on Actual/360 off `flat`.
double flat_forward(int days, double tau) { return std::expm1(0.03 * days / 365.0) / tau; }

TEST(DepositRateHelper, DatesFromTheEvaluationDate) {
    struct Case {
        Date today;
        Dates expected;
        Date fixing;
    } cases[] = {
        // Two TARGET days after Mon 15 Jan, three months on.
        {jan15, deposit_dates(Date(17, 1, 2024), Date(17, 4, 2024)), jan15},
        // Good Friday rolls over Easter Monday to Tue 2 Apr, whose value
        // date is Thu 4 Apr.
        {Date(29, 3, 2024), deposit_dates(Date(4, 4, 2024), Date(4, 7, 2024)), Date(2, 4, 2024)},
        {Date(30, 3, 2024), deposit_dates(Date(4, 4, 2024), Date(4, 7, 2024)), Date(2, 4, 2024)},
        // Thu 28 Mar counts over Good Friday and Easter Monday to Wed 3 Apr.
        {Date(28, 3, 2024), deposit_dates(Date(3, 4, 2024), Date(3, 7, 2024)), Date(28, 3, 2024)},
        // Value date Thu 29 Feb, a month end: the maturity is one too.
        {Date(27, 2, 2024), deposit_dates(Date(29, 2, 2024), Date(31, 5, 2024)), Date(27, 2, 2024)},
    };
    for (const Case& c : cases) {
        auto settings = settings_on(c.today);
        auto euribor = Euribor::three_months({}, settings);
        const auto helper = DepositRateHelper::make(QuoteHandle(std::make_shared<SimpleQuote>(0.03)), *euribor);
        EXPECT_EQ(dates_of(*helper), c.expected) << c.today;
        EXPECT_EQ(helper->fixing_date(), c.fixing) << c.today;
        EXPECT_FALSE(helper->last_error());
    }
}

TEST(DepositRateHelper, ImpliedQuoteIsTheIndexFixingOffTheLinkedCurve) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    const auto helper = DepositRateHelper::from_rate(0.031, *euribor);
    EXPECT_DOUBLE_EQ(helper->quote().current_link()->value(), 0.031);

    // 17 Jan to 17 Jul: 182 days.
    const auto curve = flat(jan15);
    helper->set_term_structure(curve);
    EXPECT_NEAR(helper->implied_quote(), flat_forward(182, 182.0 / 360.0), 1e-15);
    EXPECT_NEAR(helper->quote_error(), 0.031 - flat_forward(182, 182.0 / 360.0), 1e-15);
    // The private copy forecasts; the caller's index stays unlinked.
    EXPECT_TRUE(euribor->forwarding().is_empty());
    EXPECT_FALSE(helper->index()->forwarding().is_empty());
    EXPECT_EQ(helper->index()->name(), euribor->name());
}

TEST(DepositRateHelper, FollowsTheEvaluationDateAndNotifiesItsCurves) {
    auto settings = settings_on(Date(29, 3, 2024));
    auto euribor = Euribor::three_months({}, settings);
    auto quote = std::make_shared<SimpleQuote>(0.035);
    const auto helper = DepositRateHelper::make(QuoteHandle(quote), *euribor);
    const auto curve = PiecewiseLogLinearDiscount::make(Date(29, 3, 2024), {helper}, act365);
    auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    EXPECT_EQ(curve->dates().back(), Date(4, 7, 2024));

    // The dates are rebuilt before the curve hears of the move.
    observer->action = [&] { EXPECT_EQ(helper->earliest_date(), Date(10, 4, 2024)); };
    settings->set_evaluation_date(Date(8, 4, 2024));
    EXPECT_EQ(observer->updates, 1);
    observer->action = nullptr;
    EXPECT_EQ(dates_of(*helper), deposit_dates(Date(10, 4, 2024), Date(10, 7, 2024)));
    EXPECT_EQ(helper->fixing_date(), Date(8, 4, 2024));
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_EQ(curve->dates().back(), Date(10, 7, 2024));
    EXPECT_LT(std::abs(helper->quote_error()), 1e-12);

    // The same date again changes nothing; a new quote notifies.
    settings->set_evaluation_date(Date(8, 4, 2024));
    EXPECT_EQ(observer->updates, 1);
    EXPECT_TRUE(curve->is_calculated());
    quote->set_value(0.036);
    EXPECT_EQ(observer->updates, 2);
    EXPECT_EQ(dates_of(*helper), deposit_dates(Date(10, 4, 2024), Date(10, 7, 2024)));
}

TEST(DepositRateHelper, AFailedRebuildKeepsTheDatesAndIsReportedUntilOneSucceeds) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    const auto helper = DepositRateHelper::from_rate(0.03, *euribor);
    auto observer = std::make_shared<CountingObserver>();
    helper->observable().register_observer(observer);
    const auto helper_curve = flat(jan15);
    helper->set_term_structure(helper_curve);
    const Dates before = deposit_dates(Date(17, 1, 2024), Date(17, 7, 2024));

    // Six months from October 2199 leave the supported dates.
    settings->set_evaluation_date(Date(1, 10, 2199));
    EXPECT_EQ(observer->updates, 1);
    EXPECT_EQ(dates_of(*helper), before);
    EXPECT_EQ(helper->fixing_date(), jan15);
    const std::string range = "helper dates exceed supported range";
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }), range);
    EXPECT_EQ(error_text([&] { helper->quote_error(); }), range);
    ASSERT_TRUE(helper->last_error());
    EXPECT_EQ(helper->last_error()->message(), range);

    settings->set_evaluation_date(Date(16, 1, 2024));
    EXPECT_EQ(observer->updates, 2);
    EXPECT_FALSE(helper->last_error());
    EXPECT_EQ(dates_of(*helper), deposit_dates(Date(18, 1, 2024), Date(18, 7, 2024)));
    EXPECT_NEAR(helper->implied_quote(), flat_forward(182, 182.0 / 360.0), 1e-15);
}

TEST(RelativeRateHelpers, NeedAnEvaluationDate) {
    auto settings = std::make_shared<Settings>();
    auto euribor = Euribor::six_months({}, settings);
    QuoteHandle quote(std::make_shared<SimpleQuote>(0.03));
    const std::string missing = "a relative-date helper always tracks an evaluation date";
    EXPECT_EQ(error_text([&] { DepositRateHelper::make(quote, *euribor); }), missing);
    EXPECT_EQ(error_text([&] { DepositRateHelper::from_rate(0.03, *euribor); }), missing);
    EXPECT_EQ(error_text([&] { FraRateHelper::make(quote, Period(3, TimeUnit::Months), *euribor); }), missing);
    EXPECT_EQ(error_text([&] { FraRateHelper::from_months(quote, 3, *euribor); }), missing);
    EXPECT_EQ(error_text([&] { FraRateHelper::from_rate(0.03, Period(3, TimeUnit::Months), *euribor); }), missing);
    // A window over explicit dates reads no evaluation date.
    const auto fixed = FraRateHelper::from_dates(quote, Date(15, 5, 2024), Date(15, 11, 2024), *euribor, false);
    EXPECT_EQ(fixed->earliest_date(), Date(15, 5, 2024));
}

TEST(FraRateHelper, WindowStartsThePeriodAfterSpotAndSpansTheTenor) {
    auto settings = settings_on(jan15);
    auto euribor6m = Euribor::six_months({}, settings);
    auto euribor1w = Euribor::make(Period(1, TimeUnit::Weeks), {}, settings);
    QuoteHandle quote(std::make_shared<SimpleQuote>(0.03));
    using enum TimeUnit;
    struct Case {
        std::shared_ptr<FraRateHelper> helper;
        Date start, end, fixing;
        double accrual;
    } cases[] = {
        // Spot is Wed 17 Jan.
        {FraRateHelper::make(quote, Period(3, Months), *euribor6m), Date(17, 4, 2024), Date(17, 10, 2024),
         Date(15, 4, 2024), 183.0 / 360.0},
        {FraRateHelper::from_months(quote, 3, *euribor6m), Date(17, 4, 2024), Date(17, 10, 2024), Date(15, 4, 2024),
         183.0 / 360.0},
        {FraRateHelper::make(quote, Period(0, Months), *euribor6m), Date(17, 1, 2024), Date(17, 7, 2024), jan15,
         182.0 / 360.0},
        // 1Y + 6M = 18M: Fri 17 Jan 2025 to Thu 17 Jul 2025.
        {FraRateHelper::make(quote, Period(1, Years), *euribor6m), Date(17, 1, 2025), Date(17, 7, 2025),
         Date(15, 1, 2025), 181.0 / 360.0},
        // 2W + 1W in days: Wed 31 Jan to Wed 7 Feb.
        {FraRateHelper::make(quote, Period(2, Weeks), *euribor1w), Date(31, 1, 2024), Date(7, 2, 2024),
         Date(29, 1, 2024), 7.0 / 360.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dates_of(*c.helper), (Dates{c.start, c.end, c.end, c.end, c.end})) << c.start;
        EXPECT_EQ(c.helper->fixing_date(), c.fixing);
        EXPECT_DOUBLE_EQ(c.helper->accrual(), c.accrual);
    }
}

// On a calendar without holidays and without the end-of-month rule, a FRA
// 1M after Wed 31 Jan starts on Thu 29 Feb; its window ends 7M after spot,
// on Sat 31 Aug, while the index period of its fixing ends 6M after its
// start, on Thu 29 Aug.
TEST(FraRateHelper, IndexedAndParWindowsPlaceTheirPillars) {
    auto settings = settings_on(Date(31, 1, 2024));
    IborIndex plain("Plain", Period(6, TimeUnit::Months), 0, Currency::eur(), Calendar::null_calendar(),
                    BusinessDayConvention::Following, false, DayCounter::actual360(), {}, settings);
    QuoteHandle quote(std::make_shared<SimpleQuote>(0.03));
    const Date start(29, 2, 2024), end(31, 8, 2024), index_end(29, 8, 2024);
    const Period one_month(1, TimeUnit::Months);
    const auto curve = flat(Date(31, 1, 2024));
    struct Case {
        bool indexed;
        Pillar pillar;
        Date latest_relevant, pillar_date;
        // Days and accrual of the rate the implied quote is.
        int days;
        double tau;
    } cases[] = {
        {true, Pillar::LastRelevantDate, index_end, index_end, 182, 182.0 / 360.0},
        {true, Pillar::MaturityDate, index_end, end, 182, 182.0 / 360.0},
        {false, Pillar::LastRelevantDate, end, end, 184, 184.0 / 360.0},
        {false, Pillar::MaturityDate, end, end, 184, 184.0 / 360.0},
    };
    for (const Case& c : cases) {
        const auto helper = FraRateHelper::make(quote, one_month, plain, c.indexed, c.pillar);
        EXPECT_EQ(dates_of(*helper), (Dates{start, end, c.latest_relevant, c.pillar_date, c.pillar_date}))
            << c.indexed;
        EXPECT_DOUBLE_EQ(helper->accrual(), 184.0 / 360.0);
        helper->set_term_structure(curve);
        EXPECT_NEAR(helper->implied_quote(), flat_forward(c.days, c.tau), 1e-15) << c.indexed;
    }
}

TEST(FraRateHelper, RefusedSetUps) {
    auto settings = settings_on(jan15);
    auto euribor6m = Euribor::six_months({}, settings);
    auto euribor1w = Euribor::make(Period(1, TimeUnit::Weeks), {}, settings);
    auto late = settings_on(Date(3, 6, 2199));
    auto euribor_late = Euribor::six_months({}, late);
    QuoteHandle quote(std::make_shared<SimpleQuote>(0.03));
    const Period three_months(3, TimeUnit::Months);
    const Date start(17, 4, 2024), latest_relevant(17, 10, 2024);
    const std::string range = "helper dates exceed supported range";
    using enum Pillar;
    struct Case {
        std::function<void()> make;
        std::string message;
    } cases[] = {
        {[&] { FraRateHelper::make(quote, three_months, *euribor1w); }, "impossible addition between 3M and 1W"},
        {[&] { FraRateHelper::from_months(quote, std::uint32_t{1} << 31, *euribor6m); },
         "months to start exceed supported range"},
        {[&] { FraRateHelper::from_months(quote, (std::uint32_t{1} << 31) - 1, *euribor6m); }, range},
        {[&] { FraRateHelper::make(quote, Period(-200000, TimeUnit::Days), *euribor6m); }, range},
        // Spot in June 2199: 6M + 6M leave 2199.
        {[&] { FraRateHelper::make(quote, Period(6, TimeUnit::Months), *euribor_late); }, range},
        // The index period of an October 2199 start ends in 2200; the par
        // window needs no index period.
        {[&] { FraRateHelper::from_dates(quote, Date(1, 10, 2199), Date(1, 12, 2199), *euribor6m); }, range},
        {[&] { FraRateHelper::make(quote, three_months, *euribor6m, true, CustomDate); },
         "custom pillar date must be provided"},
        {[&] { FraRateHelper::make(quote, three_months, *euribor6m, true, CustomDate, start - 1); },
         "pillar date must be later than or equal to the instrument's earliest date"},
        {[&] { FraRateHelper::make(quote, three_months, *euribor6m, true, CustomDate, latest_relevant + 1); },
         "pillar date must be before or equal to the instrument's latest relevant date"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_text(c.make), c.message);

    // Both bounds of a custom pillar are included; the latest date follows
    // the pillar.
    for (const Date pillar : {start, latest_relevant, Date(1, 7, 2024)}) {
        const auto helper = FraRateHelper::make(quote, three_months, *euribor6m, true, CustomDate, pillar);
        EXPECT_EQ(dates_of(*helper), (Dates{start, latest_relevant, latest_relevant, pillar, pillar}));
    }
    EXPECT_NO_THROW(FraRateHelper::from_dates(quote, Date(1, 10, 2199), Date(1, 12, 2199), *euribor6m, false));
}

TEST(FraRateHelper, AFailedRebuildKeepsTheWindowAndIsReportedUntilOneSucceeds) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    // A custom pillar inside the 3x9 window from spot Wed 17 Jan.
    const auto helper = FraRateHelper::from_rate(0.03, Period(3, TimeUnit::Months), *euribor, false,
                                                 Pillar::CustomDate, Date(1, 7, 2024));
    const auto helper_curve = flat(jan15);
    helper->set_term_structure(helper_curve);
    const Dates before{Date(17, 4, 2024), Date(17, 10, 2024), Date(17, 10, 2024), Date(1, 7, 2024),
                       Date(1, 7, 2024)};
    ASSERT_EQ(dates_of(*helper), before);

    // From spot Fri 17 May the window starts Mon 19 Aug, after the pillar.
    settings->set_evaluation_date(Date(15, 5, 2024));
    const std::string early = "pillar date must be later than or equal to the instrument's earliest date";
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }), early);
    EXPECT_EQ(dates_of(*helper), before);
    EXPECT_EQ(helper->fixing_date(), Date(15, 4, 2024));
    EXPECT_DOUBLE_EQ(helper->accrual(), 183.0 / 360.0);

    // From spot Thu 18 Jan: Thu 18 Apr to Fri 18 Oct, 183 days.
    settings->set_evaluation_date(Date(16, 1, 2024));
    EXPECT_EQ(dates_of(*helper), (Dates{Date(18, 4, 2024), Date(18, 10, 2024), Date(18, 10, 2024),
                                        Date(1, 7, 2024), Date(1, 7, 2024)}));
    EXPECT_NEAR(helper->implied_quote(), flat_forward(183, 183.0 / 360.0), 1e-15);
}

// An indexed window over explicit dates, Thu 11 Jan to Thu 11 Jul 2024, fixes
// on Tue 9 Jan: forecast off the curve while the evaluation date is before
// that, read from the store once it has passed. Its dates never move, but a
// curve fitted to the forecast no longer holds when the evaluation date
// passes the fixing date: the curve must hear of the move. Here the stored
// fixing leaves the quote out of reach of any node, and the refit says so.
TEST(FraRateHelper, AnIndexedWindowOverExplicitDatesTellsItsCurvesWhenTheEvaluationDateMoves) {
    const Date monday(8, 1, 2024);
    auto settings = settings_on(monday);
    auto euribor = Euribor::six_months({}, settings);
    const auto helper =
        FraRateHelper::from_dates(QuoteHandle(std::make_shared<SimpleQuote>(0.03)), Date(11, 1, 2024),
                                  Date(11, 7, 2024), *euribor);
    const auto curve = PiecewiseLogLinearDiscount::make(monday, {helper}, act365);
    auto observer = std::make_shared<CountingObserver>();
    curve->observable().register_observer(observer);
    curve->discount(0.5);
    euribor->add_fixing(Date(9, 1, 2024), 0.05);
    EXPECT_LT(std::abs(helper->quote_error()), 1e-12);
    const int updates = observer->updates;

    settings->set_evaluation_date(Date(10, 1, 2024));
    EXPECT_EQ(helper->earliest_date(), Date(11, 1, 2024));
    EXPECT_EQ(helper->pillar_date(), Date(11, 7, 2024));
    EXPECT_EQ(observer->updates, updates + 1);
    EXPECT_FALSE(curve->is_calculated());
    EXPECT_NE(error_text([&] { curve->discount(0.5); }).find("bootstrap failed"), std::string::npos);

    // A par window reads discount factors only, whatever the evaluation date.
    const auto par = FraRateHelper::from_dates(QuoteHandle(std::make_shared<SimpleQuote>(0.03)), Date(11, 1, 2024),
                                               Date(11, 7, 2024), *euribor, false);
    auto par_observer = std::make_shared<CountingObserver>();
    par->observable().register_observer(par_observer);
    settings->set_evaluation_date(Date(11, 1, 2024));
    EXPECT_EQ(par_observer->updates, 0);
}

TEST(FraRateHelper, ExplicitDatesStayPutAndReadStoredFixings) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    auto quote = std::make_shared<SimpleQuote>(0.03);
    // Started Thu 11 Jan, fixed Tue 9 Jan, before the evaluation date.
    const auto helper = FraRateHelper::from_dates(QuoteHandle(quote), Date(11, 1, 2024), Date(11, 7, 2024), *euribor);
    const Dates window{Date(11, 1, 2024), Date(11, 7, 2024), Date(11, 7, 2024), Date(11, 7, 2024), Date(11, 7, 2024)};
    auto observer = std::make_shared<CountingObserver>();
    helper->observable().register_observer(observer);
    const auto helper_curve = flat(jan15);
    helper->set_term_structure(helper_curve);
    EXPECT_EQ(helper->fixing_date(), Date(9, 1, 2024));
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }),
              "Missing Euribor6M Actual/360 fixing for " + Date(9, 1, 2024).diagnostic());
    // A fixing stored through the caller's index reaches the private copy,
    // which shares its settings, and the helper's curves hear of it.
    euribor->add_fixing(Date(9, 1, 2024), 0.0391);
    EXPECT_EQ(observer->updates, 1);
    EXPECT_DOUBLE_EQ(helper->implied_quote(), 0.0391);

    // A moved evaluation date is passed on (the fixing may have passed), the
    // dates stay.
    settings->set_evaluation_date(Date(1, 3, 2024));
    EXPECT_EQ(observer->updates, 2);
    EXPECT_EQ(dates_of(*helper), window);
    quote->set_value(0.031);
    EXPECT_EQ(observer->updates, 3);

    // An empty window is taken; its par quote is not finite, and the
    // bootstrap says so.
    const auto empty = FraRateHelper::from_dates(QuoteHandle(quote), Date(15, 5, 2024), Date(15, 5, 2024), *euribor,
                                                 false);
    EXPECT_EQ(empty->accrual(), 0.0);
    const auto empty_curve = flat(jan15);
    empty->set_term_structure(empty_curve);
    EXPECT_FALSE(std::isfinite(empty->implied_quote()));
    testing::ShortEnd anchor(settings_on(jan15));
    const auto curve = anchor.curve_with(empty);
    EXPECT_NE(error_text([&] { curve->discount(0.1); }).find("finite"), std::string::npos);
}

TEST(DepositRateHelper, NothingKeepsADroppedHelperOrCurveAlive) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    testing::expect_curve_and_helper_freed(settings,
                                           [&] { return DepositRateHelper::from_rate(0.035, *euribor); });
}

TEST(FraRateHelper, NothingKeepsADroppedHelperOrCurveAlive) {
    auto settings = settings_on(jan15);
    auto euribor = Euribor::six_months({}, settings);
    testing::expect_curve_and_helper_freed(
        settings, [&] { return FraRateHelper::from_rate(0.036, Period(3, TimeUnit::Months), *euribor); });
}

}  // namespace
}  // namespace kestrone
