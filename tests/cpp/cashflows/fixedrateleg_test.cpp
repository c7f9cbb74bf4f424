/*
 * Tests that the fixed-rate leg builder turns a schedule, notionals and coupon rates into coupons.
 * It covers the order of its input checks, how stub periods get notional reference periods from
 * the schedule's tenor, regularity flags, calendar and end-of-month rule, the first- and
 * last-period day counters, payment and ex-coupon dates, reuse of a list's last entry, and
 * conversion into a plain leg. Two helpers build most inputs. One is a semiannual, unadjusted
 * schedule on the null calendar. The other is a builder with notional 100 and a simple annual
 * rate, which tests extend before calling build().
 */
#include "cashflows/fixedrateleg.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using enum BusinessDayConvention;

// These are shared conventions. Later tests compare each coupon's day-counter name against the
// names of these three.
const DayCounter act365 = DayCounter::actual365_fixed();
const DayCounter act360 = DayCounter::actual360();
const DayCounter thirty360 = DayCounter::thirty360(Thirty360Convention::BondBasis);

// Dates with the generation facts of a semiannual schedule on the null
// calendar, unadjusted.
Schedule semiannual(std::vector<Date> dates, std::vector<bool> regular, std::optional<bool> end_of_month = false,
                    std::optional<Period> tenor = Period(6, TimeUnit::Months)) {
    // The regular flags are one per period, so four dates take three flags, and an empty vector
    // means the schedule carries no flags. Passing std::nullopt for end_of_month leaves the
    // schedule without the flag, which StubNeedsTheEndOfMonthFlag relies on.
    return Schedule(std::move(dates), Calendar::null_calendar(), Unadjusted, Unadjusted, tenor,
                    DateGeneration::Backward, end_of_month, std::move(regular));
}

// The builder is returned by value, so callers can keep configuring their own copy before build().
FixedRateLeg simple_leg(Schedule schedule, double rate = 0.03, const DayCounter& dc = act365) {
    FixedRateLeg leg(std::move(schedule));
    leg.with_notional(100.0).with_coupon_rate(rate, dc, Compounding::Simple, Frequency::Annual);
    return leg;
}

// Each expectation leaves out one more input, so the message shows which check build() runs first.
TEST(FixedRateLeg, ChecksRatesThenNotionalsThenTheSchedule) {
    const Schedule one_date(std::vector<Date>{Date(15, 1, 2024)});
    const Schedule two_dates(std::vector<Date>{Date(15, 1, 2024), Date(15, 7, 2024)});
    EXPECT_EQ(error_text([&] { FixedRateLeg(one_date).build(); }), "no coupon rates given");
    EXPECT_EQ(error_text([&] { FixedRateLeg(one_date).with_notional(100.0).build(); }), "no coupon rates given");
    EXPECT_EQ(error_text([&] {
                  FixedRateLeg(one_date).with_coupon_rate(0.03, act365, Compounding::Simple, Frequency::Annual).build();
              }),
              "no notional given");
    // Both the empty and the one-date schedule are refused, with the date count in the message.
    // Two dates give exactly one coupon.
    EXPECT_EQ(error_text([&] { simple_leg(one_date).build(); }), "schedule with 1 date(s) spans no period");
    EXPECT_EQ(error_text([&] { simple_leg(Schedule(std::vector<Date>{})).build(); }),
              "schedule with 0 date(s) spans no period");
    EXPECT_EQ(simple_leg(two_dates).build().size(), 1u);
}

TEST(FixedRateLeg, CouponRatesKeepTheirConventionOrRefuseIt) {
    FixedRateLeg leg(Schedule(std::vector<Date>{Date(15, 1, 2024), Date(15, 7, 2024)}));
    // The refusal comes from with_coupon_rate itself, before any build.
    EXPECT_EQ(error_text([&] { leg.with_coupon_rate(0.03, act365, Compounding::Compounded, Frequency::NoFrequency); }),
              "frequency not allowed for this interest rate");
    EXPECT_EQ(error_text([&] {
                  leg.with_coupon_rate(0.03, act365, Compounding::SimpleThenCompounded, Frequency::Once);
              }),
              "frequency not allowed for this interest rate");
    // A refused rate list leaves the builder without rates.
    EXPECT_EQ(error_text([&] { leg.with_notional(1.0).build(); }), "no coupon rates given");
    // After the refusals a valid rate is still accepted. The coupon keeps its rate, day counter,
    // compounding and frequency unchanged.
    const auto coupons =
        leg.with_notional(100.0).with_coupon_rate(0.03, act360, Compounding::Compounded, Frequency::Quarterly).build();
    const InterestRate& rate = coupons[0]->interest_rate();
    EXPECT_EQ(rate.rate(), 0.03);
    EXPECT_EQ(rate.day_counter().name(), "Actual/360");
    EXPECT_EQ(rate.compounding(), Compounding::Compounded);
    EXPECT_EQ(rate.frequency(), Frequency::Quarterly);
}

TEST(FixedRateLeg, ShortFirstPeriodAccruesAgainstItsNotionalRegularPeriod) {
    // Generated backward from the end: a short stub from 1 March.
    const Schedule schedule = MakeSchedule()
                                  .from(Date(1, 3, 2024))
                                  .to(Date(15, 6, 2025))
                                  .with_tenor(Period(6, TimeUnit::Months))
                                  .with_calendar(Calendar::null_calendar())
                                  .with_convention(Unadjusted)
                                  .backwards()
                                  .build();
    // Backward from 15 Jun 2025 in six-month steps gives 15 Dec 2024 and 15 Jun 2024, and the
    // start date 1 Mar 2024 closes a short first period.
    ASSERT_EQ(schedule.size(), 4u);
    ASSERT_FALSE(schedule.is_regular(1));
    const DayCounter isma = DayCounter::actual_actual(ActualActualConvention::Isma);
    const auto coupons = simple_leg(schedule, 0.04, isma).build();
    ASSERT_EQ(coupons.size(), 3u);
    EXPECT_EQ(coupons[0]->accrual_start_date(), Date(1, 3, 2024));
    // The notional reference start is one tenor back from the stub's end.
    EXPECT_EQ(coupons[0]->reference_period_start(), Date(15, 12, 2023));
    EXPECT_EQ(coupons[0]->reference_period_end(), Date(15, 6, 2024));
    // 106 of the 183 days of a half-year reference period.
    EXPECT_DOUBLE_EQ(coupons[0]->accrual_period(), 0.5 * 106.0 / 183.0);
    // With these numbers, 100 × 0.04 × 0.5 × 106/183 comes to about 1.1585.
    EXPECT_NEAR(coupons[0]->amount(), 100.0 * 0.04 * 0.5 * 106.0 / 183.0, 1e-13);
    // The two full periods use their own dates as reference periods, so ISMA gives exactly half a
    // year.
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(coupons[i]->reference_period_start(), coupons[i]->accrual_start_date());
        EXPECT_EQ(coupons[i]->reference_period_end(), coupons[i]->accrual_end_date());
        EXPECT_DOUBLE_EQ(coupons[i]->accrual_period(), 0.5);
    }
}

TEST(FixedRateLeg, StubReferencePeriodsFollowTenorAndFlags) {
    // There is a short first period (1 Mar to 15 Jun) and a short last one (15 Dec to 1 Mar). Only
    // the outer reference ends vary by case; the inner ones stay on the accrual dates.
    const std::vector<Date> dates{Date(1, 3, 2024), Date(15, 6, 2024), Date(15, 12, 2024), Date(1, 3, 2025)};
    struct Case {
        const char* what;
        Schedule schedule;
        Date first_reference_start;
        Date last_reference_end;
    } cases[] = {
        {"no tenor: the accrual periods", Schedule(dates), Date(1, 3, 2024), Date(1, 3, 2025)},
        {"both ends flagged irregular", semiannual(dates, {false, true, false}), Date(15, 12, 2023),
         Date(15, 6, 2025)},
        {"both ends flagged regular", semiannual(dates, {true, true, true}), Date(1, 3, 2024), Date(1, 3, 2025)},
        // Without flags the first period counts as regular and the last as a
        // stub.
        {"tenor without flags", semiannual(dates, {}), Date(1, 3, 2024), Date(15, 6, 2025)},
    };
    // Each case is built with the default 3 % simple leg, and c.what labels any failure.
    for (const auto& c : cases) {
        const auto coupons = simple_leg(c.schedule).build();
        ASSERT_EQ(coupons.size(), 3u) << c.what;
        EXPECT_EQ(coupons[0]->reference_period_start(), c.first_reference_start) << c.what;
        EXPECT_EQ(coupons[0]->reference_period_end(), Date(15, 6, 2024)) << c.what;
        EXPECT_EQ(coupons[2]->reference_period_start(), Date(15, 12, 2024)) << c.what;
        EXPECT_EQ(coupons[2]->reference_period_end(), c.last_reference_end) << c.what;
    }
}

TEST(FixedRateLeg, StubRollsWithTheScheduleCalendarAndEndOfMonthRule) {
    // Friday 28 February 2025 is the last TARGET business day of its month.
    // One tenor back is Wednesday 28 August 2024, or, under the end-of-month
    // rule, the last business day of August, Friday the 30th (the 31st is a
    // Saturday).
    const std::vector<Date> dates{Date(31, 12, 2024), Date(28, 2, 2025), Date(29, 8, 2025)};
    // Three dates give two periods: the first is flagged irregular, so its reference start is
    // rolled one tenor back from 28 Feb 2025, and the second is regular.
    const auto with_eom = [&](bool eom) {
        return Schedule(dates, calendars::target(), ModifiedFollowing, ModifiedFollowing, Period(6, TimeUnit::Months),
                        DateGeneration::Backward, eom, std::vector<bool>{false, true});
    };
    EXPECT_EQ(simple_leg(with_eom(true)).build()[0]->reference_period_start(), Date(30, 8, 2024));
    EXPECT_EQ(simple_leg(with_eom(false)).build()[0]->reference_period_start(), Date(28, 8, 2024));
}

TEST(FixedRateLeg, StubNeedsTheEndOfMonthFlag) {
    const std::vector<Date> dates{Date(1, 3, 2024), Date(15, 6, 2024), Date(15, 12, 2024), Date(1, 3, 2025)};
    // The flag is needed only when some period is treated as a stub, either flagged irregular or
    // left unflagged at the last end.
    const char* missing = "schedule carries no end-of-month flag, which its stub period needs";
    EXPECT_EQ(error_text([&] { simple_leg(semiannual(dates, {true, true, false}, std::nullopt)).build(); }), missing);
    EXPECT_EQ(error_text([&] { simple_leg(semiannual(dates, {false, true, true}, std::nullopt)).build(); }), missing);
    EXPECT_EQ(error_text([&] { simple_leg(semiannual(dates, {}, std::nullopt)).build(); }), missing);
    // With every period flagged regular there is no stub, so a missing end-of-month flag is
    // accepted.
    EXPECT_EQ(simple_leg(semiannual(dates, {true, true, true}, std::nullopt)).build().size(), 3u);
}

TEST(FixedRateLeg, PeriodDayCounters) {
    const std::vector<Date> three{Date(15, 1, 2024), Date(15, 7, 2024), Date(15, 1, 2025), Date(15, 7, 2025)};
    // All three periods are regular. The override counters apply to coupons 0 and 2, and the
    // middle coupon keeps the rate's Actual/365 (Fixed).
    auto leg = simple_leg(semiannual(three, {true, true, true}));
    leg.with_first_period_day_counter(act360).with_last_period_day_counter(thirty360);
    const auto coupons = leg.build();
    EXPECT_EQ(coupons[0]->day_counter().name(), "Actual/360");
    EXPECT_EQ(coupons[1]->day_counter().name(), "Actual/365 (Fixed)");
    EXPECT_EQ(coupons[2]->day_counter().name(), "30/360 (Bond Basis)");
    // A rebuilt Simple rate carries no frequency; a compounded one keeps its.
    EXPECT_EQ(coupons[0]->interest_rate().frequency(), Frequency::NoFrequency);
    EXPECT_EQ(coupons[1]->interest_rate().frequency(), Frequency::Annual);
    // 15 Jan to 15 Jul 2024 is 182 days, so 100 × 0.03 × 182/360 comes to about 1.5167.
    EXPECT_NEAR(coupons[0]->amount(), 100.0 * 0.03 * 182.0 / 360.0, 1e-13);
    // A copy of the builder with a compounded rate shows that the last period's replaced day
    // counter keeps the Semiannual frequency.
    auto compounded = leg;
    compounded.with_coupon_rate(0.03, act365, Compounding::Compounded, Frequency::Semiannual);
    EXPECT_EQ(compounded.build()[2]->interest_rate().frequency(), Frequency::Semiannual);

    // A single period, irregular at both ends: only the first-period rules
    // apply, and the reference end stays the accrual end.
    const Schedule single = semiannual({Date(1, 3, 2024), Date(15, 6, 2024)}, {false});
    const auto one =
        simple_leg(single).with_first_period_day_counter(act360).with_last_period_day_counter(thirty360).build();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->day_counter().name(), "Actual/360");
    EXPECT_EQ(one[0]->reference_period_start(), Date(15, 12, 2023));
    EXPECT_EQ(one[0]->reference_period_end(), Date(15, 6, 2024));
    // With one period, a last-period counter alone is ignored and the rate's own counter stays.
    const auto last_only = simple_leg(single).with_last_period_day_counter(thirty360).build();
    EXPECT_EQ(last_only[0]->day_counter().name(), "Actual/365 (Fixed)");
}

TEST(FixedRateLeg, PaymentAndExCouponDates) {
    // Accrual ends on Thursday 28 March 2024, before Good Friday and Easter
    // Monday (both TARGET holidays) and on Saturday 29 June 2024.
    const Schedule schedule(std::vector<Date>{Date(28, 12, 2023), Date(28, 3, 2024), Date(29, 6, 2024)});
    // Payment dates roll on TARGET. Thursday 28 Mar is open and stays, while Saturday 29 Jun moves
    // to Monday 1 Jul.
    auto leg = simple_leg(schedule).with_payment_calendar(calendars::target());
    auto coupons = leg.build();
    EXPECT_EQ(coupons[0]->date(), Date(28, 3, 2024));
    EXPECT_EQ(coupons[1]->date(), Date(1, 7, 2024));
    EXPECT_FALSE(coupons[0]->ex_coupon_date().has_value());

    leg.with_payment_lag(2);
    coupons = leg.build();
    // The lag is two TARGET business days after the accrual end. Past Good Friday, the weekend and
    // Easter Monday that gives Tue 2 and Wed 3 Apr. Counted from Saturday 29 Jun it gives Mon 1
    // and Tue 2 Jul.
    EXPECT_EQ(coupons[0]->date(), Date(3, 4, 2024));
    EXPECT_EQ(coupons[1]->date(), Date(2, 7, 2024));
    // The lag moves the payment, not the accrual.
    EXPECT_EQ(coupons[0]->accrual_end_date(), Date(28, 3, 2024));

    // The ex-coupon date counts back from the lagged payment date: 3 Apr minus 7 days is 27 Mar,
    // and 2 Jul minus 7 days is 25 Jun.
    leg.with_ex_coupon_period(Period(7, TimeUnit::Days), Calendar::null_calendar(), Following);
    coupons = leg.build();
    EXPECT_EQ(coupons[0]->ex_coupon_date(), Date(27, 3, 2024));
    EXPECT_EQ(coupons[1]->ex_coupon_date(), Date(25, 6, 2024));
    // Counted in business days on TARGET instead, back over Easter.
    leg.with_ex_coupon_period(Period(3, TimeUnit::Days), calendars::target(), Following);
    // Back three TARGET business days from Wed 3 Apr: Tue 2 Apr, then Thu 28 Mar past the holidays
    // and weekend, then Wed 27 Mar.
    EXPECT_EQ(leg.build()[0]->ex_coupon_date(), Date(27, 3, 2024));
}

TEST(FixedRateLeg, LastEntryOfAListRepeats) {
    std::vector<Date> dates;
    // Five yearly dates give four periods.
    for (int year = 2024; year <= 2028; ++year) dates.emplace_back(15, 1, year);
    FixedRateLeg leg{Schedule(dates)};
    const std::vector<double> rates{0.01, 0.02};
    leg.with_notionals({100.0, 200.0, 300.0, 400.0, 500.0, 600.0})
        .with_coupon_rates(rates, act365, Compounding::Simple, Frequency::Annual);
    const auto coupons = leg.build();
    ASSERT_EQ(coupons.size(), 4u);
    // Six notionals are given for four periods, so the last two are never used. Two rates are
    // given, so the second is reused for the remaining periods.
    const double expected_nominals[] = {100.0, 200.0, 300.0, 400.0};
    const double expected_rates[] = {0.01, 0.02, 0.02, 0.02};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(coupons[i]->nominal(), expected_nominals[i]);
        EXPECT_EQ(coupons[i]->rate(), expected_rates[i]);
    }
    // A single notional replaces the whole earlier list.
    leg.with_notional(50.0);
    for (const auto& coupon : leg.build()) EXPECT_EQ(coupon->nominal(), 50.0);
}

TEST(FixedRateLeg, IntoLegSharesTheCouponsInOrder) {
    const auto coupons = simple_leg(Schedule(std::vector<Date>{Date(15, 1, 2024), Date(15, 7, 2024),
                                                               Date(15, 1, 2025)}))
                             .build();
    const Leg leg = FixedRateLeg::into_leg(coupons);
    ASSERT_EQ(leg.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        // The leg holds the very coupon objects the builder returned, and as_coupon gives back the
        // same pointer.
        EXPECT_EQ(leg[i].get(), coupons[i].get());
        EXPECT_EQ(leg[i]->as_coupon(), coupons[i].get());
    }
}

}  // namespace
