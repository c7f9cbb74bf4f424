/*
 * Tests Schedule generation on a calendar whose only non-business days are weekends, so every
 * adjustment in the expectations traces to a Saturday or Sunday. Each Case holds the constructor
 * inputs with the expected dates and one regularity flag per period. Other tests cover the
 * settings a Schedule reports back, the constructor's validation messages, the MakeSchedule
 * builder's defaults and schedules built from given dates.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "testing/error_text.hpp"
#include "time/schedule.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using enum BusinessDayConvention;
using enum DateGeneration;
using enum TimeUnit;

// Saturday and Sunday off, nothing else.
class WeekendRule final : public CalendarImpl {
  public:
    // This name comes back from calendar().name() on a schedule given this calendar, as the
    // given-dates test checks.
    std::string_view name() const override { return "test weekends"; }
    // A business day is any day that is not a Saturday or Sunday, with no holidays.
    bool is_business_day(Date d) const override { return !is_weekend_date(d); }
    bool is_weekend(Weekday w) const override { return w == Weekday::Saturday || w == Weekday::Sunday; }
    bool is_weekend_date(Date d) const override { return is_weekend(d.weekday()); }
};

// Each call wraps a new shared WeekendRule in a Calendar.
Calendar weekends() { return Calendar(std::make_shared<const WeekendRule>()); }

struct Case {
    // Label passed to SCOPED_TRACE so that a failing expectation names its case.
    const char* what;
    Date effective, termination;
    Period tenor;
    BusinessDayConvention convention;
    DateGeneration rule;
    // End-of-month rolling as requested. The schedule may turn it off, as EffectiveSettings shows
    // for weekly tenors.
    bool eom;
    // Optional stub dates. Leaving them as {} gives default-constructed dates, which the schedule
    // treats as not given.
    Date first, next_to_last;
    std::vector<Date> dates;
    // One flag per period, so always one fewer than the expected dates.
    std::vector<bool> regular;
};

// Backward rolls from the termination date, so an off-cycle effective date leaves a short first
// stub flagged false. Forward rolls from the effective date and leaves the stub at the end. Rolled
// dates are adjusted on the weekend calendar: Sunday 15 Sep 2024 becomes Monday 16 Sep under
// Following. A first date equal to the effective date adds no extra period.
TEST(Schedule, Generation) {
    const Period m6(6, Months), m3(3, Months), m1(1, Months);
    // With end of month on, rolls from a month end stay on month ends, as in 31 Jan, 29 Feb, 31
    // Mar and 30 Apr. With it off, rolls from 29 Feb keep day 29, and 29 Jun to 30 Jun becomes an
    // irregular last stub. Under Modified Following the month end Sunday 30 Jun 2024 moves back to
    // Friday 28 Jun rather than into July. A zero tenor yields only the two end dates.
    const Case cases[] = {
        {"backward, regular", Date(15, 1, 2024), Date(15, 1, 2026), m6, Following, Backward, false, {}, {},
         {Date(15, 1, 2024), Date(15, 7, 2024), Date(15, 1, 2025), Date(15, 7, 2025), Date(15, 1, 2026)},
         {true, true, true, true}},
        {"backward, short first stub", Date(15, 3, 2024), Date(15, 1, 2026), m6, Following, Backward, false, {}, {},
         {Date(15, 3, 2024), Date(15, 7, 2024), Date(15, 1, 2025), Date(15, 7, 2025), Date(15, 1, 2026)},
         {false, true, true, true}},
        // 15 Sep 2024 is a Sunday and 15 Mar 2025 a Saturday
        {"forward, short last stub", Date(15, 3, 2024), Date(15, 1, 2026), m6, Following, Forward, false, {}, {},
         {Date(15, 3, 2024), Date(16, 9, 2024), Date(17, 3, 2025), Date(15, 9, 2025), Date(15, 1, 2026)},
         {true, true, true, false}},
        {"backward with a first date", Date(15, 1, 2024), Date(15, 1, 2026), m6, Following, Backward, false,
         Date(15, 3, 2024), {},
         {Date(15, 1, 2024), Date(15, 3, 2024), Date(15, 7, 2024), Date(15, 1, 2025), Date(15, 7, 2025),
          Date(15, 1, 2026)},
         {false, false, true, true, true}},
        {"backward, first date equal to the effective date is ignored", Date(15, 1, 2024), Date(15, 1, 2025), m6,
         Following, Backward, false, Date(15, 1, 2024), {}, {Date(15, 1, 2024), Date(15, 7, 2024), Date(15, 1, 2025)},
         {true, true}},
        {"forward with a next-to-last date", Date(15, 1, 2024), Date(15, 3, 2025), m6, Unadjusted, Forward, false, {},
         Date(15, 1, 2025), {Date(15, 1, 2024), Date(15, 7, 2024), Date(15, 1, 2025), Date(15, 3, 2025)},
         {true, true, false}},
        {"end of month, unadjusted", Date(31, 1, 2024), Date(31, 5, 2024), m1, Unadjusted, Forward, true, {}, {},
         {Date(31, 1, 2024), Date(29, 2, 2024), Date(31, 3, 2024), Date(30, 4, 2024), Date(31, 5, 2024)},
         {true, true, true, true}},
        {"end of month from 29 February", Date(29, 2, 2024), Date(30, 6, 2024), m1, Unadjusted, Forward, true, {}, {},
         {Date(29, 2, 2024), Date(31, 3, 2024), Date(30, 4, 2024), Date(31, 5, 2024), Date(30, 6, 2024)},
         {true, true, true, true}},
        {"end of month off from 29 February", Date(29, 2, 2024), Date(30, 6, 2024), m1, Unadjusted, Forward, false,
         {}, {},
         {Date(29, 2, 2024), Date(29, 3, 2024), Date(29, 4, 2024), Date(29, 5, 2024), Date(29, 6, 2024),
          Date(30, 6, 2024)},
         {true, true, true, true, false}},
        // month ends rolled on the calendar: 30 Jun 2024 is a Sunday, so the month
        // ends are adjusted backwards by Modified Following
        {"end of month, modified following", Date(31, 5, 2024), Date(30, 9, 2024), m1, ModifiedFollowing, Backward,
         true, {}, {}, {Date(31, 5, 2024), Date(28, 6, 2024), Date(31, 7, 2024), Date(30, 8, 2024), Date(30, 9, 2024)},
         {true, true, true, true}},
        {"zero tenor", Date(15, 1, 2024), Date(15, 1, 2026), Period(0, Months), Following, Backward, false, {}, {},
         {Date(15, 1, 2024), Date(15, 1, 2026)}, {true}},
        {"twentieth", Date(10, 1, 2024), Date(15, 1, 2025), m3, Following, Twentieth, false, {}, {},
         {Date(10, 1, 2024), Date(22, 1, 2024), Date(22, 4, 2024), Date(22, 7, 2024), Date(21, 10, 2024),
          Date(20, 1, 2025)},
         {false, true, true, true, true}},
        {"CDS", Date(21, 6, 2026), Date(20, 6, 2027), m3, Following, CDS, false, {}, {},
         {Date(20, 3, 2026), Date(22, 6, 2026), Date(21, 9, 2026), Date(21, 12, 2026), Date(22, 3, 2027),
          Date(20, 6, 2027)},
         {true, true, true, true, true}},
        {"CDS2015", Date(21, 6, 2026), Date(20, 6, 2027), m3, Following, CDS2015, false, {}, {},
         {Date(20, 3, 2026), Date(22, 6, 2026), Date(21, 9, 2026), Date(21, 12, 2026), Date(22, 3, 2027),
          Date(20, 6, 2027)},
         {true, true, true, true, true}},
        // the previous twentieth, 20 Mar 2024, is a business day before the
        // effective date: no earlier date is added
        {"CDS from after a twentieth", Date(25, 3, 2024), Date(20, 12, 2024), m3, Following, CDS, false, {}, {},
         {Date(20, 3, 2024), Date(20, 6, 2024), Date(20, 9, 2024), Date(20, 12, 2024)}, {true, true, true}},
        {"old CDS", Date(1, 3, 2024), Date(20, 6, 2025), m3, Following, OldCDS, false, {}, {},
         {Date(1, 3, 2024), Date(20, 6, 2024), Date(20, 9, 2024), Date(20, 12, 2024), Date(20, 3, 2025),
          Date(20, 6, 2025)},
         {false, true, true, true, true}},
        // inner dates move to the third Wednesday of their month; the last date,
        // a Saturday, is adjusted
        {"third Wednesday", Date(5, 1, 2024), Date(5, 10, 2024), m3, Following, ThirdWednesday, false, {}, {},
         {Date(5, 1, 2024), Date(17, 4, 2024), Date(17, 7, 2024), Date(7, 10, 2024)}, {true, true, true}},
        // an IMM first date inside the range starts the regular rolls
        {"third Wednesday with a first date", Date(5, 1, 2024), Date(5, 10, 2024), m3, Following, ThirdWednesday,
         false, Date(21, 2, 2024), {}, {Date(5, 1, 2024), Date(21, 2, 2024), Date(15, 5, 2024), Date(21, 8, 2024),
         Date(7, 10, 2024)}, {false, true, true, false}},
        {"third Wednesday inclusive", Date(5, 1, 2024), Date(5, 10, 2024), m3, Following, ThirdWednesdayInclusive,
         false, {}, {}, {Date(17, 1, 2024), Date(17, 4, 2024), Date(17, 7, 2024), Date(16, 10, 2024)},
         {true, true, true}},
        // 15 Jun 2024 is a Saturday: the last roll adjusts onto the termination
        // date, which is then not added a second time
        {"last roll on the termination date", Date(15, 1, 2024), Date(17, 6, 2024), Period(1, Months), Following, Forward, false, {},
         {},
         {Date(15, 1, 2024), Date(15, 2, 2024), Date(15, 3, 2024), Date(15, 4, 2024), Date(15, 5, 2024),
          Date(17, 6, 2024)},
         {true, true, true, true, true}},
    };
    // In the Twentieth case the effective date is kept and the rolls land on twentieths: Saturday
    // 20 Jan 2024 becomes 22 Jan, and the first period is irregular. CDS and CDS2015 give
    // identical dates here, starting on 20 Mar 2026, before the effective date 21 Jun 2026, with
    // Saturday 20 Jun 2026 adjusted to 22 Jun. OldCDS keeps its effective date, 1 Mar 2024, as an
    // irregular first stub.
    const Calendar cal = weekends();
    // ThirdWednesday moves only the inner dates to third Wednesdays and leaves the end dates to
    // the convention. ThirdWednesdayInclusive moves the end dates too: 5 Jan becomes 17 Jan and 5
    // Oct becomes 16 Oct. With an IMM first date of 21 Feb 2024, the rolls follow its day, giving
    // 15 May and 21 Aug, and both end periods are irregular.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same convention is passed for rolled dates and for the termination date, so every
        // date, the termination included, is adjusted alike.
        const Schedule s(c.effective, c.termination, c.tenor, cal, c.convention, c.convention, c.rule, c.eom, c.first,
                         c.next_to_last);
        EXPECT_EQ(s.dates(), c.dates);
        EXPECT_EQ(s.regularity(), c.regular);
    }
}

// The last roll, 15 Jun 2024 (a Saturday), adjusts past the unadjusted
// termination date, Sunday 16 Jun: the two periods merge into one irregular one.
TEST(Schedule, AdjustmentMergesTheLastPeriods) {
    // Rolled dates use Following while the termination date stays unadjusted. The last period is
    // then irregular, since it runs from 15 May to 16 Jun.
    const Schedule s(Date(15, 1, 2024), Date(16, 6, 2024), Period(1, Months), weekends(), Following, Unadjusted,
                     Forward, false);
    EXPECT_EQ(s.dates(), (std::vector<Date>{Date(15, 1, 2024), Date(15, 2, 2024), Date(15, 3, 2024),
                                            Date(15, 4, 2024), Date(15, 5, 2024), Date(16, 6, 2024)}));
    EXPECT_EQ(s.regularity(), (std::vector<bool>{true, true, true, true, false}));
}

// A schedule reports the settings it actually applied, which can differ from its arguments. A zero
// tenor turns the rule into Zero and the tenor into 0Y, and it turns end of month off even though
// true was requested.
TEST(Schedule, EffectiveSettings) {
    const Calendar cal = weekends();
    const Schedule zero(Date(15, 1, 2024), Date(15, 1, 2026), Period(0, Months), cal, Following, Following, Backward,
                        true);
    EXPECT_EQ(zero.rule(), Zero);
    EXPECT_TRUE(zero.tenor().same_as({0, Years}));
    EXPECT_EQ(zero.end_of_month(), false);
    // end of month needs a tenor of at least a month
    const Schedule weekly(Date(31, 1, 2024), Date(29, 2, 2024), Period(1, Weeks), cal, Following, Following, Forward,
                          true);
    EXPECT_EQ(weekly.end_of_month(), false);
    const Schedule monthly(Date(31, 1, 2024), Date(29, 2, 2024), Period(1, Months), cal, Following, Following, Forward,
                           true);
    // With a monthly tenor the requested end-of-month flag is kept.
    EXPECT_EQ(monthly.end_of_month(), true);
    // No first date was passed, so the stored one is null.
    EXPECT_TRUE(monthly.first_date().is_null());
    EXPECT_EQ(monthly.start_date(), Date(31, 1, 2024));
    EXPECT_EQ(monthly.end_date(), Date(29, 2, 2024));
    // is_regular takes period numbers from 1, so a two-date schedule accepts only 1. date() takes
    // indices from 0 up to size() - 1.
    EXPECT_TRUE(monthly.is_regular(1));
    EXPECT_EQ(error_text([&] { monthly.is_regular(0); }), "index (0) must be in [1, 1]");
    EXPECT_EQ(error_text([&] { monthly.is_regular(2); }), "index (2) must be in [1, 1]");
    EXPECT_EQ(error_text([&] { monthly.date(2); }), "schedule date index 2 out of range [0, 2)");

    // Built from dates alone, a schedule gets the Null calendar, Unadjusted convention and no
    // rule. Tenor and regularity queries throw, since those facts were never supplied.
    const Schedule plain(std::vector<Date>{Date(1, 1, 2024), Date(1, 7, 2024)});
    EXPECT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain.calendar().name(), "Null");
    EXPECT_EQ(plain.business_day_convention(), Unadjusted);
    EXPECT_FALSE(plain.rule().has_value());
    EXPECT_EQ(error_text([&] { plain.tenor(); }), "full interface (tenor) not available");
    EXPECT_EQ(error_text([&] { plain.is_regular(1); }), "full interface (isRegular) not available");
    // An empty date list can be constructed, but asking for its start or end date throws.
    const Schedule empty(std::vector<Date>{});
    EXPECT_EQ(error_text([&] { empty.start_date(); }), "empty Schedule: no start date");
    EXPECT_EQ(error_text([&] { empty.end_date(); }), "empty Schedule: no end date");
}

// The messages show the rules the constructor enforces: non-null dates, and an effective date
// strictly before the termination date. The tenor must not be negative. A first date must lie in
// (effective, termination] and a next-to-last date in [effective, termination). Stub dates must
// suit the rule, and a first date must not be later than the next-to-last.
TEST(Schedule, Errors) {
    const Calendar cal = weekends();
    const Date eff(15, 1, 2024), term(15, 1, 2026);
    const Period m6(6, Months);
    // Runs the constructor with Following for both conventions and returns the captured message,
    // or "<no error>" when nothing is thrown.
    const auto make = [&](Date e, Date t, Period tenor, DateGeneration rule, bool eom = false, Date first = Date(),
                          Date ntl = Date()) {
        return error_text([&] { Schedule(e, t, tenor, cal, Following, Following, rule, eom, first, ntl); });
    };
    EXPECT_EQ(make(eff, Date(), m6, Backward), "null termination date");
    EXPECT_EQ(make(Date(), term, m6, Backward), "null effective date");
    EXPECT_EQ(make(term, eff, m6, Backward),
              "effective date (2026-01-15) later than or equal to termination date (2024-01-15)");
    EXPECT_EQ(make(eff, eff, m6, Backward),
              "effective date (2024-01-15) later than or equal to termination date (2024-01-15)");
    EXPECT_EQ(make(eff, term, Period(-6, Months), Backward), "non positive tenor (-6M) not allowed");
    EXPECT_EQ(make(eff, term, m6, Backward, false, Date(10, 1, 2024)),
              "first date (2024-01-10) out of effective-termination date range (2024-01-15, 2026-01-15]");
    EXPECT_EQ(make(eff, term, m6, Forward, false, {}, Date(15, 1, 2027)),
              "next to last date (2027-01-15) out of effective-termination date range [2024-01-15, 2026-01-15)");
    // Zero and CDS reject stub dates. ThirdWednesdayInclusive with a first date is rejected with
    // the message shown.
    EXPECT_EQ(make(eff, term, Period(0, Months), Backward, false, Date(15, 3, 2024)),
              "first date incompatible with Zero date generation rule");
    EXPECT_EQ(make(eff, term, m6, CDS, false, {}, Date(15, 3, 2025)),
              "next to last date incompatible with CDS date generation rule");
    EXPECT_EQ(make(eff, term, m6, ThirdWednesdayInclusive, false, Date(15, 3, 2024)),
              "unknown rule (ThirdWednesdayInclusive)");
    // Under ThirdWednesday, given stubs must be IMM dates. 15 Mar 2024 is a Friday and 15 Mar 2025
    // a Saturday, so both fail.
    EXPECT_EQ(make(eff, term, m6, ThirdWednesday, false, Date(15, 3, 2024)),
              "first date (2024-03-15) is not an IMM date");
    EXPECT_EQ(make(eff, term, m6, ThirdWednesday, false, {}, Date(15, 3, 2025)),
              "next-to-last date (2025-03-15) is not an IMM date");
    // IMM stubs outside the range, or both stubs the wrong way round, would
    // otherwise come out as dates out of order
    EXPECT_EQ(make(eff, term, Period(3, Months), ThirdWednesday, false, Date(15, 11, 2023)),
              "first date (2023-11-15) out of effective-termination date range (2024-01-15, 2026-01-15]");
    EXPECT_EQ(make(eff, term, Period(3, Months), ThirdWednesday, false, {}, Date(18, 3, 2026)),
              "next to last date (2026-03-18) out of effective-termination date range [2024-01-15, 2026-01-15)");
    // Both stubs here are IMM dates within the range, but the first comes after the next-to-last.
    // The same order check applies under Forward and Backward.
    EXPECT_EQ(make(eff, term, Period(3, Months), ThirdWednesday, false, Date(21, 8, 2024), Date(17, 4, 2024)),
              "first date (2024-08-21) later than next to last date (2024-04-17)");
    EXPECT_EQ(make(eff, term, m6, Forward, false, Date(15, 7, 2025), Date(15, 7, 2024)),
              "first date (2025-07-15) later than next to last date (2024-07-15)");
    EXPECT_EQ(make(eff, term, m6, Backward, false, Date(15, 7, 2025), Date(15, 7, 2024)),
              "first date (2025-07-15) later than next to last date (2024-07-15)");
    // CDS with end of month throws for a three-month tenor. With a weekly tenor the call succeeds,
    // because end of month is dropped for tenors under a month.
    EXPECT_EQ(make(eff, term, Period(3, Months), CDS, true), "endOfMonth convention incompatible with CDS date generation rule");
    EXPECT_EQ(make(eff, term, Period(1, Weeks), CDS, true), "<no error>");  // eom silently off for weeks
    // Saturday 1 Jun 2024 moves to Monday 3 Jun under Following, which is the termination date.
    // That leaves a single date, and the message reports the schedule's inputs.
    EXPECT_EQ(make(Date(1, 6, 2024), Date(3, 6, 2024), Period(1, Weeks), Backward),
              "degenerate single date (2024-06-03) schedule: effective date: 2024-06-01, termination date: "
              "2024-06-03, generation rule: Backward, end of month: false");
}

// With no calendar or convention given, the builder uses the Null calendar, Unadjusted for both
// conventions and the Backward rule.
TEST(MakeSchedule, DefaultsAndErrors) {
    const Schedule bare = MakeSchedule().from(Date(15, 1, 2024)).to(Date(15, 1, 2025)).with_tenor({6, Months}).build();
    EXPECT_EQ(bare.business_day_convention(), Unadjusted);
    EXPECT_EQ(bare.termination_date_business_day_convention(), Unadjusted);
    EXPECT_EQ(bare.calendar().name(), "Null");
    EXPECT_EQ(bare.rule(), Backward);

    // Given a calendar but no convention, the builder uses Following for both conventions, and
    // forwards() selects Forward. The dates match the forward case with a short last stub in
    // Generation.
    const Schedule on_calendar = MakeSchedule()
                                     .from(Date(15, 3, 2024))
                                     .to(Date(15, 1, 2026))
                                     .with_frequency(Frequency::Semiannual)
                                     .with_calendar(weekends())
                                     .forwards()
                                     .build();
    EXPECT_EQ(on_calendar.business_day_convention(), Following);
    EXPECT_EQ(on_calendar.termination_date_business_day_convention(), Following);
    EXPECT_EQ(on_calendar.dates(), (std::vector<Date>{Date(15, 3, 2024), Date(16, 9, 2024), Date(17, 3, 2025),
                                                      Date(15, 9, 2025), Date(15, 1, 2026)}));

    // The two conventions can be set separately. Here rolled dates use Preceding while the
    // termination date stays unadjusted.
    const Schedule split = MakeSchedule()
                               .from(Date(15, 3, 2024))
                               .to(Date(15, 9, 2024))
                               .with_frequency(Frequency::Quarterly)
                               .with_calendar(weekends())
                               .with_convention(Preceding)
                               .with_termination_date_convention(Unadjusted)
                               .build();
    // 15 Jun 2024 is a Saturday, 15 Sep 2024 a Sunday
    EXPECT_EQ(split.dates(), (std::vector<Date>{Date(15, 3, 2024), Date(14, 6, 2024), Date(15, 9, 2024)}));

    // build() requires an effective date, a termination date and a tenor or frequency, and names
    // whichever is missing.
    EXPECT_EQ(error_text([] { MakeSchedule().to(Date(15, 1, 2025)).with_tenor({6, Months}).build(); }),
              "effective date not provided");
    EXPECT_EQ(error_text([] { MakeSchedule().from(Date(15, 1, 2025)).with_tenor({6, Months}).build(); }),
              "termination date not provided");
    EXPECT_EQ(error_text([] { MakeSchedule().from(Date(15, 1, 2024)).to(Date(15, 1, 2025)).build(); }),
              "tenor/frequency not provided");
    // with_frequency throws at once for OtherFrequency, embedding the Period error's diagnostic
    // form. Only the prefix is compared, since the message continues with a line number.
    const std::string message = error_text([] { MakeSchedule().with_frequency(Frequency::OtherFrequency); });
    EXPECT_EQ(message.rfind("no period equivalent for the given frequency: KestroneError { message: \"cannot build a "
                            "Period from an unknown frequency\", file: \"library/time/period.cpp\", line: ",
                            0),
              0u)
        << message;
}

// Given dates are stored as passed, without adjustment: 15 Jun 2024 stays although it is a
// Saturday. The generation facts supplied with them are reported back unchanged.
TEST(Schedule, GivenDatesWithTheirGenerationFacts) {
    const std::vector<Date> dates{Date(1, 3, 2024), Date(15, 6, 2024), Date(15, 12, 2024)};
    // End of month is passed as nullopt and is reported as absent. The two regularity flags cover
    // the three dates' two periods.
    const Schedule s(dates, weekends(), ModifiedFollowing, Unadjusted, Period(6, Months), Backward, std::nullopt,
                     {false, true});
    EXPECT_EQ(s.dates(), dates);
    EXPECT_EQ(s.calendar().name(), "test weekends");
    EXPECT_EQ(s.business_day_convention(), ModifiedFollowing);
    EXPECT_EQ(s.termination_date_business_day_convention(), Unadjusted);
    EXPECT_EQ(s.tenor(), Period(6, Months));
    EXPECT_EQ(s.rule(), Backward);
    EXPECT_FALSE(s.end_of_month().has_value());
    EXPECT_FALSE(s.is_regular(1));
    EXPECT_TRUE(s.is_regular(2));
    // Without a tenor, has_tenor is false. An empty regularity list is accepted and stays empty.
    const Schedule bare(dates, weekends(), Following, std::nullopt, std::nullopt, std::nullopt, true, {});
    EXPECT_FALSE(bare.has_tenor());
    EXPECT_TRUE(bare.regularity().empty());
    // A non-empty regularity list must have exactly one flag per period, so one flag for three
    // dates throws.
    EXPECT_EQ(error_text([&] {
                  Schedule(dates, weekends(), Following, std::nullopt, std::nullopt, std::nullopt, true, {true});
              }),
              "1 regularity flag(s) given for 3 date(s): one per period required");
}

}  // namespace
