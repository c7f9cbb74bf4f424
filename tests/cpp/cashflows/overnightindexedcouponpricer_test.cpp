// The day-by-day schedule of overnight coupons and the two pricers: which
// days are fixed, stored or forecast, what each day weighs, when the discount
// ratio stands in for the daily forecasts, and the pricers' refusals.
//
// Dates are in 2024 on TARGET: Fri 12, Sat 13, Mon 15 ... Fri 19, Sat 20,
// Mon 22, Tue 23 January; Good Friday 29 March and Easter Monday 1 April are
// holidays. The index is ESTR (Actual/360, no fixing days).

#include "cashflows/overnightindexedcouponpricer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cashflows/arithmeticaveragedovernightindexedcouponpricer.hpp"
#include "cashflows/overnight_testing.hpp"
#include "cashflows/overnightindexedcoupon.hpp"
#include "indexes/ibor/overnight.hpp"
#include "indexes/index_testing.hpp"
#include "testing/counting_curve.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/china.hpp"
#include "time/calendars/israel.hpp"
#include "time/calendars/russia.hpp"
#include "time/calendars/target.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingCurve;
using kestrone::testing::error_file;
using kestrone::testing::error_text;
using namespace kestrone::testing::overnight;

const DayCounter act360 = DayCounter::actual360();
const Calendar target = calendars::target();

std::vector<Date> to_vector(std::span<const Date> dates) { return {dates.begin(), dates.end()}; }
std::vector<double> to_vector(std::span<const double> values) { return {values.begin(), values.end()}; }

TEST(OvernightFixingSchedule, SaturdayStartFixesOnTheFridayAndAccruesFromTheSaturday) {
    const auto s = OvernightFixingSchedule::build(sat13, fri19, target, act360);
    EXPECT_EQ(s->size(), 5u);
    EXPECT_EQ(to_vector(s->value_dates()), (std::vector<Date>{fri12, mon15, tue16, wed17, thu18, fri19}));
    EXPECT_EQ(to_vector(s->interest_dates()), (std::vector<Date>{sat13, mon15, tue16, wed17, thu18, fri19}));
    EXPECT_EQ(to_vector(s->fixing_dates()), (std::vector<Date>{fri12, mon15, tue16, wed17, thu18}));
    // Saturday to Monday, then one day at a time.
    const double day = 1.0 / 360.0;
    EXPECT_EQ(to_vector(s->dt()), (std::vector<double>{2.0 / 360.0, day, day, day, day}));
    EXPECT_EQ(s->last_fixing_date(), thu18);
    EXPECT_EQ(s->last_interest_date(), fri19);
}

TEST(OvernightFixingSchedule, HolidayEndRunsToTheNextBusinessDayButAccruesToTheEnd) {
    const Date thu28(28, 3, 2024);
    const Date good_friday(29, 3, 2024);
    const Date tue2(2, 4, 2024);
    const auto s = OvernightFixingSchedule::build(Date(25, 3, 2024), good_friday, target, act360);
    EXPECT_EQ(s->value_dates().back(), tue2);
    EXPECT_EQ(s->interest_dates().back(), good_friday);
    EXPECT_EQ(s->last_fixing_date(), thu28);
    // Thursday to Friday, although Thursday's rate runs to Tuesday.
    EXPECT_DOUBLE_EQ(s->dt().back(), 1.0 / 360.0);
}

TEST(OvernightFixingSchedule, ShortPeriodsHaveOneDay) {
    struct Case {
        Date start, end;
        double dt;
    };
    for (const Case& c : {Case{fri12, mon15, 3.0 / 360.0}, Case{mon15, tue16, 1.0 / 360.0}}) {
        const auto s = OvernightFixingSchedule::build(c.start, c.end, target, act360);
        EXPECT_EQ(s->size(), 1u);
        EXPECT_EQ(to_vector(s->fixing_dates()), std::vector<Date>{c.start});
        EXPECT_EQ(to_vector(s->value_dates()), (std::vector<Date>{c.start, c.end}));
        EXPECT_DOUBLE_EQ(s->dt()[0], c.dt);
    }
}

TEST(OvernightFixingSchedule, FewerThanTwoValueDatesAreDegenerate) {
    const auto one_date = [] { OvernightFixingSchedule::from_value_dates({mon15}, mon15, tue16, act360); };
    EXPECT_EQ(error_text(one_date), "degenerate schedule");
    EXPECT_EQ(error_file(one_date), "library/cashflows/overnightindexedcouponpricer.cpp");
    // Value dates that leave the accrual start uncovered.
    EXPECT_NE(error_text([] { OvernightFixingSchedule::from_value_dates({tue16, wed17}, mon15, wed17, act360); }),
              "<no error>");
}

// Mon 15 to Tue 23 January: value and interest dates 15 .. 19, 22, 23.
TEST(OvernightFixingSchedule, NCountsTheDaysThatBeginBeforeD) {
    const auto s = OvernightFixingSchedule::build(mon15, tue23, target, act360);
    ASSERT_EQ(s->size(), 6u);
    const std::vector<std::pair<Date, std::size_t>> cases{
        {mon15, 0}, {tue16, 1}, {fri19, 4}, {sat20, 5}, {mon22, 5}, {tue23, 6}, {Date(30, 1, 2024), 6}};
    for (const auto& [d, n] : cases) EXPECT_EQ(s->n(d), n) << d;
}

TEST(OvernightFixingSchedule, SpanIsTheDaysAccrualUpToD) {
    const auto s = OvernightFixingSchedule::build(mon15, tue23, target, act360);
    // Friday's day runs to Monday: cut short on the Saturday.
    EXPECT_DOUBLE_EQ(s->span(4, sat20, act360), 1.0 / 360.0);
    EXPECT_DOUBLE_EQ(s->span(4, mon22, act360), 3.0 / 360.0);
    EXPECT_DOUBLE_EQ(s->span(4, Date(30, 1, 2024), act360), 3.0 / 360.0);
    // An off-calendar start: day 0 accrues from the Saturday.
    const auto saturday = OvernightFixingSchedule::build(sat13, fri19, target, act360);
    EXPECT_DOUBLE_EQ(saturday->span(0, mon15, act360), 2.0 / 360.0);
    EXPECT_DOUBLE_EQ(saturday->span(0, Date(14, 1, 2024), act360), 1.0 / 360.0);
}

TEST(OvernightFixingSchedule, LoLeavesOutAFirstDayThatAccruesFromOffTheCalendar) {
    const auto business = OvernightFixingSchedule::build(mon15, tue23, target, act360);
    const auto saturday = OvernightFixingSchedule::build(sat13, fri19, target, act360);
    EXPECT_EQ(business->lo(0), 0u);
    EXPECT_EQ(saturday->lo(0), 1u);
    // Past days done, the ratio starts at the first day left.
    EXPECT_EQ(business->lo(2), 2u);
    EXPECT_EQ(saturday->lo(2), 2u);
}

TEST(OvernightFixingSchedule, HiLeavesOutALastDayCutShortOrAccruingToAnEndOffTheCalendar) {
    const auto business = OvernightFixingSchedule::build(mon15, tue23, target, act360);
    EXPECT_EQ(business->hi(6, tue23), 6u);
    EXPECT_EQ(business->hi(5, mon22), 5u);
    // Friday's day, cut short on the Saturday.
    EXPECT_EQ(business->hi(5, sat20), 4u);
    EXPECT_EQ(business->hi(6, Date(30, 1, 2024)), 6u);

    // Thursday's rate runs to Tuesday 2 April but accrues to Good Friday,
    // also for a date past both.
    const auto holiday_end = OvernightFixingSchedule::build(Date(25, 3, 2024), Date(29, 3, 2024), target, act360);
    ASSERT_EQ(holiday_end->size(), 4u);
    EXPECT_EQ(holiday_end->hi(4, Date(29, 3, 2024)), 3u);
    EXPECT_EQ(holiday_end->hi(4, Date(3, 4, 2024)), 3u);
}

TEST(OvernightFixingSchedule, DiscountRatioIsTheCompoundFactorBetweenTwoValueDates) {
    const auto s = OvernightFixingSchedule::build(mon15, tue23, target, act360);
    const auto curve = CountingCurve::flat(fri12, 0.03);
    // Mon 15 to Mon 22: seven days.
    EXPECT_NEAR(s->discount_ratio(*curve, 0, 5), std::exp(0.03 * 7.0 / 365.0), 1e-15);
    EXPECT_EQ(curve->lookups, 2);
}

// A schedule lists its days when first asked, yet they are the calendar's
// days as they were when it was built: holidays added afterwards, to the
// calendar or to a member of a joint one, do not reach it, while changes
// made before count. Every list and the end days agree with a schedule given
// those days outright, to the last bit.
TEST(OvernightFixingSchedule, DaysListedLaterAreTheCalendarsDaysAtBuildTime) {
    const Date start(13, 1, 2024);  // a Saturday
    const Date end(29, 3, 2024);    // Good Friday
    const Date wed31(31, 1, 2024);
    const Date thu1(1, 2, 2024);
    Calendar plain = calendars::target();
    Calendar changed = calendars::target();
    changed.add_holiday(wed31);
    Calendar member = calendars::target();
    const Calendar joint = Calendar::joint({member, Calendar::null_calendar()});
    const struct {
        const char* name;
        Calendar* changed_later;
        Calendar calendar;
        bool holds_wed31;
    } cases[] = {
        {"rule set", &plain, plain, true},
        {"holiday added before", &changed, changed, false},
        {"joint, member changed after", &member, joint, true},
    };
    for (const auto& c : cases) {
        const std::vector<Date> days = c.calendar.business_day_list(fri12, Date(2, 4, 2024));
        const auto s = OvernightFixingSchedule::build(start, end, c.calendar, act360);
        c.changed_later->add_holiday(thu1);
        const auto given = OvernightFixingSchedule::from_value_dates(days, start, end, act360);
        EXPECT_EQ(to_vector(s->value_dates()), days) << c.name;
        EXPECT_EQ(std::count(days.begin(), days.end(), wed31), c.holds_wed31 ? 1 : 0) << c.name;
        EXPECT_EQ(std::count(days.begin(), days.end(), thu1), 1) << c.name;
        EXPECT_EQ(to_vector(s->interest_dates()), to_vector(given->interest_dates())) << c.name;
        EXPECT_EQ(to_vector(s->dt()), to_vector(given->dt())) << c.name;
        EXPECT_EQ(s->last_fixing_date(), Date(28, 3, 2024)) << c.name;
        const OvernightFixingSchedule::EndDays& a = s->end_days();
        const OvernightFixingSchedule::EndDays& b = given->end_days();
        EXPECT_EQ(std::vector<Date>({a.first_value, a.second_value, a.second_to_last_value, a.last_value}),
                  std::vector<Date>({fri12, mon15, Date(28, 3, 2024), Date(2, 4, 2024)}))
            << c.name;
        EXPECT_EQ(std::vector<Date>({b.first_value, b.second_value, b.second_to_last_value, b.last_value}),
                  std::vector<Date>({fri12, mon15, Date(28, 3, 2024), Date(2, 4, 2024)}))
            << c.name;
        // Saturday to Monday, and Thursday to Good Friday.
        EXPECT_EQ(a.first_dt, 2.0 / 360.0) << c.name;
        EXPECT_EQ(a.last_dt, 1.0 / 360.0) << c.name;
        EXPECT_EQ(b.first_dt, a.first_dt) << c.name;
        EXPECT_EQ(b.last_dt, a.last_dt) << c.name;
    }
}

// A schedule built from the calendar's end days alone has the days, end days
// and failures of one built from the calendar's listed days, on every kind of
// calendar: rule sets with weekends that moved or weekend days worked, the
// null and weekends-only calendars, joint ones under both rules, and
// calendars with holiday changes; over periods of one day to a few weeks,
// starting on every day of a stretch with holidays at both ends.
TEST(OvernightFixingSchedule, SchedulesFromEndDaysMatchTheListedDaysOnEveryCalendar) {
    Calendar changed = calendars::weekends_only();
    changed.add_holiday(Date(26, 12, 2018));
    changed.remove_holiday(Date(29, 12, 2018));
    const Calendar cases[] = {
        target,
        Calendar::null_calendar(),
        calendars::weekends_only(),
        calendars::russia(calendars::RussiaMarket::MOEX),
        calendars::china(calendars::ChinaMarket::IB),
        calendars::israel(calendars::IsraelMarket::TASE),
        Calendar::joint({target, calendars::russia(calendars::RussiaMarket::MOEX)}, JointCalendarRule::JoinHolidays),
        Calendar::joint({target, calendars::israel(calendars::IsraelMarket::TASE)}, JointCalendarRule::JoinBusinessDays),
        changed,
    };
    using enum BusinessDayConvention;
    for (const Calendar& calendar : cases) {
        for (Date start(15, 12, 2018); start < Date(10, 1, 2019); start += 1) {
            for (const int length : {0, 1, 2, 3, 4, 5, 8, 13, 31}) {
                const Date end = Date::add_days(start, length);
                const std::string where = std::string(calendar.name()) + " " + std::to_string(start.serial_number()) +
                                          "+" + std::to_string(length);
                std::shared_ptr<const OvernightFixingSchedule> built;
                std::shared_ptr<const OvernightFixingSchedule> given;
                const std::string built_error =
                    error_text([&] { built = OvernightFixingSchedule::build(start, end, calendar, act360); });
                const std::string given_error = error_text([&] {
                    given = OvernightFixingSchedule::from_value_dates(
                        calendar.business_day_list(calendar.adjust(start, Preceding), calendar.adjust(end, Following)),
                        start, end, act360);
                });
                ASSERT_EQ(built_error, given_error) << where;
                if (!built) continue;
                const OvernightFixingSchedule::EndDays& a = built->end_days();
                const OvernightFixingSchedule::EndDays& b = given->end_days();
                EXPECT_EQ(std::vector<Date>({a.first_value, a.second_value, a.second_to_last_value, a.last_value}),
                          std::vector<Date>({b.first_value, b.second_value, b.second_to_last_value, b.last_value}))
                    << where;
                EXPECT_EQ(a.first_dt, b.first_dt) << where;
                EXPECT_EQ(a.last_dt, b.last_dt) << where;
                EXPECT_EQ(built->last_fixing_date(), given->last_fixing_date()) << where;
                EXPECT_EQ(to_vector(built->value_dates()), to_vector(given->value_dates())) << where;
                EXPECT_EQ(to_vector(built->interest_dates()), to_vector(given->interest_dates())) << where;
                EXPECT_EQ(to_vector(built->fixing_dates()), to_vector(given->fixing_dates())) << where;
                EXPECT_EQ(to_vector(built->dt()), to_vector(given->dt())) << where;
            }
        }
    }
}

// A coupon of 100 on ESTR, priced on Fri 12 January 2024 on a curve fixed on
// that day.
class OvernightPricerTest : public ::testing::Test {
  protected:
    OvernightPricerTest() { settings->set_evaluation_date(fri12); }

    std::shared_ptr<OvernightIndexedCoupon> coupon(Date start, Date end, RateAveraging averaging,
                                                   double gearing = 1.0, double spread = 0.0,
                                                   bool include_spread = false) const {
        return std::make_shared<OvernightIndexedCoupon>(end, 100.0, start, end, estr, gearing, spread, std::nullopt,
                                                        std::nullopt, std::nullopt, averaging, include_spread);
    }
    void use_curve(std::shared_ptr<CountingCurve> c) {
        curve = std::move(c);
        forwarding.link_to(curve);
    }
    void add_fixing(Date d, double value) const { estr->add_fixing(d, value); }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<CountingCurve> curve = CountingCurve::flat(fri12, 0.03);
    Handle<YieldTermStructure> forwarding{curve};
    std::shared_ptr<OvernightIndex> estr = Estr::make(forwarding, settings);
};

TEST_F(OvernightPricerTest, AForecastBetweenBusinessDaysIsOneDiscountRatio) {
    // Mon 15 to Mon 22: (e^(0.03 * 7/365) - 1) / (7/360), no daily forecast.
    const auto c = coupon(mon15, mon22, RateAveraging::Compound);
    EXPECT_NEAR(c->rate(), 0.02959755464448171, rate_tolerance);
    EXPECT_EQ(curve->lookups, 2);
    EXPECT_NEAR(c->amount(), 0.02959755464448171 * 7.0 / 360.0 * 100.0, 1e-14 * 7.0 / 360.0 * 100.0);

    const auto geared = coupon(mon15, mon22, RateAveraging::Compound, 2.0, 0.001);
    EXPECT_NEAR(geared->rate(), 2.0 * 0.02959755464448171 + 0.001, 2.0 * rate_tolerance);
}

// exp(-(0.02 t + 0.01 t^2)): an instantaneous forward rising from 2 %, so
// that no two days forecast alike.
std::shared_ptr<CountingCurve> rising_curve() {
    return std::make_shared<CountingCurve>(fri12, [](double t) { return std::exp(-(0.02 * t + 0.01 * t * t)); });
}

TEST_F(OvernightPricerTest, TheRateIsTheProductOrSumOfTheDailyIndexForecasts) {
    use_curve(rising_curve());
    struct Case {
        Date start, end;
        // Discount factors read: the ratio, plus two for each end day
        // forecast on its own.
        int lookups;
    };
    const Case cases[] = {
        {mon15, Date(15, 2, 2024), 2},
        // A Saturday start and an end on Good Friday.
        {sat13, Date(29, 3, 2024), 6},
        {sat13, Date(15, 2, 2024), 4},
    };
    for (const Case& k : cases) {
        const auto compounded = coupon(k.start, k.end, RateAveraging::Compound);
        const auto averaged = coupon(k.start, k.end, RateAveraging::Simple);
        const std::span<const Date> fixings = compounded->fixing_dates();
        const std::span<const double> dt = compounded->dt();
        double product = 1.0;
        double sum = 0.0;
        for (std::size_t i = 0; i < fixings.size(); ++i) {
            const double r = estr->fixing(fixings[i]);
            product *= 1.0 + r * dt[i];
            sum += r * dt[i];
        }
        const double tau = act360.year_fraction(k.start, k.end);
        curve->lookups = 0;
        EXPECT_NEAR(compounded->rate(), (product - 1.0) / tau, rate_tolerance) << k.start << " " << k.end;
        EXPECT_EQ(curve->lookups, k.lookups) << k.start << " " << k.end;
        EXPECT_NEAR(averaged->rate(), sum / tau, rate_tolerance) << k.start << " " << k.end;
    }
}

// Before the first fixing, a whole period's compounded rate is read from
// its end days alone. From the first fixing date on, the day-by-day path
// prices it (with no stored fixing, that day is forecast alike): both must
// agree to the last bit on every kind of end, also for a date past the end,
// for periods of one to three days and with a spread compounded in.
TEST_F(OvernightPricerTest, AWholePeriodForecastFromItsEndDaysIsTheDayByDayForecast) {
    use_curve(rising_curve());
    const Date mon5(5, 2, 2024), wed7(7, 2, 2024), thu8(8, 2, 2024), sat3(3, 2, 2024);
    const Date mon4(4, 3, 2024), sat9(9, 3, 2024), good_friday(29, 3, 2024);
    struct Case {
        Date start, end, d;
        double gearing = 1.0;
        double spread = 0.0;
        bool include_spread = false;
    };
    const Case cases[] = {
        {mon5, mon4, mon4},
        {sat3, good_friday, good_friday},
        {wed7, sat9, sat9},
        // Past the end: before and after the last value date (Tue 2 April).
        {mon5, good_friday, Date(30, 3, 2024)},
        {mon5, good_friday, Date(10, 4, 2024)},
        {mon5, thu8, thu8},
        {mon5, wed7, wed7},
        {mon5, Date(6, 2, 2024), Date(6, 2, 2024)},
        {Date(2, 2, 2024), mon5, mon5},
        {sat3, sat9, sat9, 2.0, 0.001},
        {sat3, sat9, sat9, 1.0, 0.0, true},
        {sat3, sat9, sat9, 1.5, 0.002, true},
    };
    for (const Case& k : cases) {
        const auto c = coupon(k.start, k.end, RateAveraging::Compound, k.gearing, k.spread, k.include_spread);
        const Date first_fixing = c->fixing_schedule()->end_days().first_value;
        settings->set_evaluation_date(Date::sub_days(first_fixing, 1));
        const auto ahead = c->compounding_pricer()->compounded_rate(k.d);
        settings->set_evaluation_date(first_fixing);
        const auto day_by_day = c->compounding_pricer()->compounded_rate(k.d);
        EXPECT_EQ(ahead.swaplet_rate, day_by_day.swaplet_rate) << k.start << " " << k.end << " " << k.d;
        EXPECT_EQ(ahead.effective_spread, day_by_day.effective_spread) << k.start << " " << k.end;
        EXPECT_EQ(ahead.effective_index_fixing, day_by_day.effective_index_fixing) << k.start << " " << k.end;
        EXPECT_GT(ahead.swaplet_rate, 0.019) << k.start << " " << k.end;
    }
}

TEST_F(OvernightPricerTest, StoredFixingsAloneNeverTouchTheCurve) {
    // Fri 12 -> Mon 15 and Mon 15 -> Tue 16 at 5 %, priced on Wed 17 with no
    // forwarding curve at all.
    forwarding.link_to(nullptr);
    settings->set_evaluation_date(wed17);
    add_fixing(fri12, 0.05);
    add_fixing(mon15, 0.05);
    const double compounded = ((1.0 + 0.05 * 3.0 / 360.0) * (1.0 + 0.05 / 360.0) - 1.0) / (4.0 / 360.0);
    EXPECT_NEAR(compounded, 0.0500052083333, 1e-13);
    EXPECT_NEAR(coupon(fri12, tue16, RateAveraging::Compound)->rate(), compounded, 1e-15);
    EXPECT_NEAR(coupon(fri12, tue16, RateAveraging::Simple)->rate(), 0.05, 1e-15);
}

TEST_F(OvernightPricerTest, TodaysStoredFixingIsUsedAndWithoutItTodayIsForecast) {
    // Mon 15 to Mon 22, priced on Wed 17 on a curve fixed that day, with
    // Monday's and Tuesday's fixings at 4 %.
    settings->set_evaluation_date(wed17);
    use_curve(CountingCurve::flat(wed17, 0.03));
    add_fixing(mon15, 0.04);
    add_fixing(tue16, 0.04);
    const double past = std::pow(1.0 + 0.04 / 360.0, 2);
    const double week = 7.0 / 360.0;
    const auto compounded = coupon(mon15, mon22, RateAveraging::Compound);
    const auto averaged = coupon(mon15, mon22, RateAveraging::Simple);

    // Without today's fixing Wednesday joins the ratio: Wed 17 to Mon 22.
    EXPECT_NEAR(compounded->rate(), (past * std::exp(0.03 * 5.0 / 365.0) - 1.0) / week, rate_tolerance);
    EXPECT_NEAR(averaged->rate(), (0.08 + 2.0 * forward(1) + 3.0 * forward(3)) / 7.0, rate_tolerance);

    // With it, the ratio starts on Thursday.
    add_fixing(wed17, 0.06);
    EXPECT_NEAR(compounded->rate(), (past * (1.0 + 0.06 / 360.0) * std::exp(0.03 * 4.0 / 365.0) - 1.0) / week,
                rate_tolerance);
    EXPECT_NEAR(averaged->rate(), (0.08 + 0.06 + forward(1) + 3.0 * forward(3)) / 7.0, rate_tolerance);
}

TEST_F(OvernightPricerTest, TodaysFixingRequiredAsHistoricMustBeStoredAlsoInsideTheRatio) {
    // Mon 15 to Mon 22, priced on Wed 17 with Monday's and Tuesday's fixings
    // and today's fixings taken as historic: Wednesday's day, which would
    // open the discount ratio, needs its stored fixing like any past day.
    settings->set_evaluation_date(wed17);
    use_curve(CountingCurve::flat(wed17, 0.03));
    add_fixing(mon15, 0.04);
    add_fixing(tue16, 0.04);
    settings->set_todays_fixings_historic(true);
    const std::string missing = "Missing ESTRON Actual/360 fixing for Date { serial_number: 45308 }";
    ASSERT_EQ(wed17.serial_number(), 45308);
    // Wednesday inside the ratio (a business-day end) and Wednesday before
    // a last day forecast on its own (a Saturday end).
    for (Date end : {mon22, sat20}) {
        for (RateAveraging averaging : {RateAveraging::Compound, RateAveraging::Simple}) {
            const auto c = coupon(mon15, end, averaging);
            EXPECT_EQ(error_text([&] { c->rate(); }), missing) << end;
        }
    }

    // Stored, it is used: 2 days at 4 %, 1 at 6 %, then Thu 18 to Mon 22.
    add_fixing(wed17, 0.06);
    const double fixed = std::pow(1.0 + 0.04 / 360.0, 2) * (1.0 + 0.06 / 360.0);
    EXPECT_NEAR(coupon(mon15, mon22, RateAveraging::Compound)->rate(),
                (fixed * std::exp(0.03 * 4.0 / 365.0) - 1.0) / (7.0 / 360.0), rate_tolerance);
}

TEST_F(OvernightPricerTest, APastDayWithoutStoredFixingFails) {
    settings->set_evaluation_date(wed17);
    add_fixing(mon15, 0.04);
    const std::string missing = "Missing ESTRON Actual/360 fixing for Date { serial_number: 45307 }";
    ASSERT_EQ(tue16.serial_number(), 45307);
    const auto compounded = coupon(mon15, mon22, RateAveraging::Compound);
    const auto averaged = coupon(mon15, mon22, RateAveraging::Simple);
    EXPECT_EQ(error_text([&] { compounded->rate(); }), missing);
    EXPECT_EQ(error_file([&] { compounded->rate(); }), "library/cashflows/overnightindexedcouponpricer.cpp");
    EXPECT_EQ(error_text([&] { averaged->rate(); }), missing);
    EXPECT_EQ(error_file([&] { averaged->rate(); }),
              "library/cashflows/arithmeticaveragedovernightindexedcouponpricer.cpp");
}

TEST_F(OvernightPricerTest, AForecastNeedsACurveThatCoversItsValueDates) {
    const auto compounded = coupon(mon15, mon22, RateAveraging::Compound);
    const auto averaged = coupon(mon15, mon22, RateAveraging::Simple);

    forwarding.link_to(nullptr);
    const std::string no_curve = "null term structure set to this instance of ESTRON Actual/360";
    EXPECT_EQ(error_text([&] { compounded->rate(); }), no_curve);
    EXPECT_EQ(error_file([&] { compounded->rate(); }), "library/cashflows/overnightindexedcouponpricer.cpp");
    // The arithmetic pricer forecasts through the index.
    EXPECT_EQ(error_text([&] { averaged->rate(); }), no_curve);

    // A curve that ends on Friday 19 does not reach Monday's value date.
    use_curve(CountingCurve::flat(fri12, 0.03, fri19));
    EXPECT_NE(error_text([&] { compounded->rate(); }).find("past max curve date"), std::string::npos);
}

TEST_F(OvernightPricerTest, BothPricersNeedAnEvaluationDate) {
    const auto other = std::make_shared<Settings>();
    const auto index = Estr::make(forwarding, other);
    for (RateAveraging averaging : {RateAveraging::Compound, RateAveraging::Simple}) {
        OvernightIndexedCoupon c(mon22, 100.0, mon15, mon22, index, 1.0, 0.0, std::nullopt, std::nullopt,
                                 std::nullopt, averaging);
        EXPECT_EQ(error_text([&] { c.rate(); }), "no evaluation date set: an overnight coupon needs a reference date");
    }
}

TEST_F(OvernightPricerTest, ACompoundedInSpreadIsCompoundedOnEveryDay) {
    // Mon 15 to Mon 22, every day forecast: four one-day forwards and
    // Friday's three-day one.
    const double s = 0.01;
    const double tau = 7.0 / 360.0;
    const double with_spread =
        std::pow(1.0 + forward(1) / 360.0 + s / 360.0, 4) * (1.0 + forward(3) * 3.0 / 360.0 + s * 3.0 / 360.0);
    const double without_spread = std::exp(0.03 * 7.0 / 365.0);
    const double rate = (with_spread - 1.0) / tau;
    const double index_rate = (without_spread - 1.0) / tau;

    const auto included = coupon(mon15, mon22, RateAveraging::Compound, 2.0, s, true);
    const auto result = included->compounding_pricer()->compounded_rate(mon22);
    EXPECT_NEAR(result.swaplet_rate, 2.0 * rate, rate_tolerance);
    EXPECT_NEAR(result.effective_spread, rate - index_rate, rate_tolerance);
    EXPECT_NEAR(result.effective_index_fixing, index_rate, rate_tolerance);
    // Compounding the spread pays a little more than adding it.
    EXPECT_GT(result.effective_spread, s);

    const auto added = coupon(mon15, mon22, RateAveraging::Compound, 2.0, s);
    const auto plain = added->compounding_pricer()->compounded_rate(mon22);
    EXPECT_NEAR(plain.swaplet_rate, 2.0 * index_rate + s, rate_tolerance);
    EXPECT_EQ(plain.effective_spread, s);
    EXPECT_NEAR(plain.effective_index_fixing, index_rate, rate_tolerance);

    const auto zero = coupon(mon15, mon22, RateAveraging::Compound, 1.0, 0.0, true);
    const auto none = zero->compounding_pricer()->compounded_rate(mon22);
    EXPECT_EQ(none.effective_spread, 0.0);
    EXPECT_EQ(none.effective_index_fixing, none.swaplet_rate);
}

TEST_F(OvernightPricerTest, NeitherPricerPricesAFixingOrOptionlets) {
    const auto compounded = coupon(mon15, mon22, RateAveraging::Compound);
    const auto averaged = coupon(mon15, mon22, RateAveraging::Simple);
    const FloatingRateCouponPricer& compounding = *compounded->pricer();
    const FloatingRateCouponPricer& arithmetic = *averaged->pricer();
    EXPECT_EQ(error_text([&] { compounding.swaplet_rate_for(0.03); }),
              "swaplet_rate_for not applicable: the overnight compounding pricer reads the whole daily schedule");
    EXPECT_EQ(error_text([&] { arithmetic.swaplet_rate_for(0.03); }),
              "swaplet_rate_for not applicable: the overnight arithmetic pricer reads the whole daily schedule");
    for (const FloatingRateCouponPricer* p : {&compounding, &arithmetic}) {
        EXPECT_EQ(error_text([&] { p->caplet_rate(0.02, 0.03); }),
                  "caplet rate is not supported for overnight coupons");
        EXPECT_EQ(error_text([&] { p->floorlet_rate(0.02, 0.03); }),
                  "floorlet rate is not supported for overnight coupons");
    }
    EXPECT_EQ(error_file([&] { arithmetic.caplet_rate(0.02, 0.03); }),
              "library/cashflows/arithmeticaveragedovernightindexedcouponpricer.cpp");
}

}  // namespace
