/*
 * Tests the builder that turns a schedule and an IBOR index into floating coupons. They cover the
 * order in which it checks its inputs, how per-period lists extend by their last entry, and
 * coupons left without a pricer when a cap or floor is given. They also cover payment and
 * ex-coupon dates, stub reference periods, and the value of a leg forecast and discounted on one
 * curve. Every test uses the fixture's one Settings, a flat 3 % Actual/365 (Fixed) curve, and a
 * three-month Euribor that forecasts off that curve.
 */
#include "cashflows/iborleg.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cashflows/cashflows.hpp"
#include "indexes/ibor/euribor.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using enum BusinessDayConvention;

// Thu 11 Jan 2024, four days before the first schedule date; the par test discounts from here with
// df(4).
const Date today(11, 1, 2024);

// Five quarterly periods from Mon 15 Jan 2024, on TARGET; all dates are
// business days.
Schedule five_quarters() {
    // Six dates and so five periods, which is why the lists of six below are one too many.
    return MakeSchedule()
        .from(Date(15, 1, 2024))
        .to(Date(15, 4, 2025))
        .with_frequency(Frequency::Quarterly)
        .with_calendar(calendars::target())
        .with_convention(ModifiedFollowing)
        .build();
}

class IborLegTest : public ::testing::Test {
  protected:
    // The evaluation date is set before any test builds coupons or prices through the shared
    // settings.
    IborLegTest() { settings->set_evaluation_date(today); }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<FlatForward> curve = std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed());
    // The index forecasts off the same curve the leg is discounted on, which is what makes the
    // par-leg identity hold.
    std::shared_ptr<IborIndex> euribor = Euribor::three_months(Handle<YieldTermStructure>(curve), settings);
};

// Each failure is fixed in turn to expose the next one, so the assertions pin the order: notional,
// schedule length, then notionals, gearings, spreads, caps and floors.
TEST_F(IborLegTest, ChecksTheNotionalTheScheduleThenEveryListInTurn) {
    const Schedule one_date(std::vector<Date>{Date(15, 1, 2024)});
    EXPECT_EQ(error_text([&] { IborLeg(one_date, euribor).build(); }), "no notional given");
    EXPECT_EQ(error_text([&] { IborLeg(one_date, euribor).with_notional(100.0).build(); }),
              "schedule with 1 date(s) spans no period");

    const std::vector<double> six(6, 1.0);
    IborLeg leg(five_quarters(), euribor);
    // Six entries per list for five periods; fixing days are given nine and never rejected for
    // length.
    leg.with_notionals(six).with_gearings(six).with_spreads(six).with_caps(six).with_floors(six);
    // Any number of fixing days.
    leg.with_fixing_days(std::vector<std::uint32_t>(9, 2u));
    const std::vector<double> five(5, 1.0);
    EXPECT_EQ(error_text([&] { leg.build(); }), "too many notionals (6), only 5 required");
    leg.with_notionals(five);
    EXPECT_EQ(error_text([&] { leg.build(); }), "too many gearings (6), only 5 required");
    leg.with_gearings(five);
    EXPECT_EQ(error_text([&] { leg.build(); }), "too many spreads (6), only 5 required");
    leg.with_spreads(five);
    EXPECT_EQ(error_text([&] { leg.build(); }), "too many caps (6), only 5 required");
    leg.with_caps(five);
    EXPECT_EQ(error_text([&] { leg.build(); }), "too many floors (6), only 5 required");
    leg.with_floors(five);
    // Once every list has five entries, the build gives one coupon per period.
    EXPECT_EQ(leg.build().size(), 5u);

    // A coupon's own check ends the build.
    EXPECT_EQ(error_text([&] { IborLeg(five_quarters(), euribor).with_notional(1.0).with_gearings({1.0, 0.0}).build(); }),
              "Null gearing not allowed");
}

TEST_F(IborLegTest, EachPeriodTakesItsEntryOrTheLastOne) {
    IborLeg builder(five_quarters(), euribor);
    // Shorter lists repeat their last entry, so period 3 gets notional 200, spread 0.003 and zero
    // fixing days.
    builder.with_notionals({100.0, 200.0}).with_spreads({0.001, 0.002, 0.003}).with_fixing_days(
        std::vector<std::uint32_t>{2u, 0u});
    const auto coupons = builder.build();
    ASSERT_EQ(coupons.size(), 5u);
    const double nominals[] = {100.0, 200.0, 200.0, 200.0, 200.0};
    const double spreads[] = {0.001, 0.002, 0.003, 0.003, 0.003};
    const std::uint32_t fixing_days[] = {2u, 0u, 0u, 0u, 0u};
    const std::vector<Date> dates = five_quarters().dates();
    for (std::size_t i = 0; i < coupons.size(); ++i) {
        const IborCoupon& c = *coupons[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(c.nominal(), nominals[i]);
        EXPECT_EQ(c.gearing(), 1.0);
        EXPECT_EQ(c.spread(), spreads[i]);
        EXPECT_EQ(c.fixing_days(), fixing_days[i]);
        EXPECT_EQ(c.accrual_start_date(), dates[i]);
        EXPECT_EQ(c.accrual_end_date(), dates[i + 1]);
        EXPECT_EQ(c.reference_period_start(), dates[i]);
        EXPECT_EQ(c.reference_period_end(), dates[i + 1]);
        EXPECT_EQ(c.date(), dates[i + 1]);
        EXPECT_FALSE(c.is_in_arrears());
        // No fixing convention is given, and the coupons get Preceding.
        EXPECT_EQ(c.fixing_convention(), Preceding);
        // A pricer of its own.
        ASSERT_NE(c.pricer(), nullptr);
        if (i > 0) {
            // Distinct pointers: no two neighbouring coupons share a pricer object.
            EXPECT_NE(c.pricer(), coupons[i - 1]->pricer());
        }
    }
}

// One cap at 5 % or one floor at 0 % is enough to leave every coupon without a pricer, so amount()
// fails until one is set.
TEST_F(IborLegTest, CapOrFloorStrikesLeaveTheCouponsWithoutPricer) {
    for (const bool cap : {true, false}) {
        IborLeg builder(five_quarters(), euribor);
        builder.with_notional(100.0);
        if (cap) {
            builder.with_caps({0.05});
        } else {
            builder.with_floors({0.0});
        }
        const auto coupons = builder.build();
        ASSERT_EQ(coupons.size(), 5u);
        for (const auto& c : coupons) EXPECT_EQ(c->pricer(), nullptr);
        EXPECT_EQ(error_text([&] { coupons[2]->amount(); }), "pricer not set");
    }
}

// A schedule made from bare dates has the null calendar, so its unadjusted 1 Jan 2025 payment
// stays on the holiday.
TEST_F(IborLegTest, DatesAndDayCounters) {
    // Easter Monday 1 Apr 2024 and New Year's Day 2025 are TARGET holidays.
    const Schedule quarters(std::vector<Date>{Date(1, 4, 2024), Date(1, 7, 2024), Date(1, 10, 2024), Date(1, 1, 2025)});
    IborLeg builder(quarters, euribor);
    builder.with_notional(100.0).with_fixing_days(0u);
    const auto same_day = builder.build();
    // No fixing days: the accrual start, rolled back over Good Friday.
    EXPECT_EQ(same_day[0]->fixing_date(), Date(28, 3, 2024));
    EXPECT_EQ(same_day[1]->fixing_date(), Date(1, 7, 2024));
    EXPECT_EQ(same_day[2]->fixing_date(), Date(1, 10, 2024));
    // The index's day counter, and payments on the schedule's (null) calendar.
    EXPECT_EQ(same_day[2]->day_counter().name(), "Actual/360");
    // 1 Oct 2024 to 1 Jan 2025 is 92 days on the index's Actual/360.
    EXPECT_DOUBLE_EQ(same_day[2]->accrual_period(), 92.0 / 360.0);
    EXPECT_EQ(same_day[2]->date(), Date(1, 1, 2025));
    EXPECT_EQ(same_day[2]->ex_coupon_date(), std::nullopt);

    // The same builder keeps its notional and fixing days; these setters add to them for a second
    // build.
    builder.with_payment_day_counter(DayCounter::actual365_fixed())
        .with_payment_calendar(calendars::target())
        .with_payment_lag(2)
        .with_ex_coupon_period(Period(7, TimeUnit::Days), Calendar::null_calendar(), Unadjusted);
    const auto lagged = builder.build();
    EXPECT_EQ(lagged[2]->day_counter().name(), "Actual/365 (Fixed)");
    EXPECT_DOUBLE_EQ(lagged[2]->accrual_period(), 92.0 / 365.0);
    // Two TARGET days after Wed 1 Jan 2025: Fri 3 Jan; ex-coupon a week
    // earlier.
    EXPECT_EQ(lagged[2]->date(), Date(3, 1, 2025));
    // Seven calendar days before Fri 3 Jan, left unadjusted on the null calendar.
    EXPECT_EQ(lagged[2]->ex_coupon_date(), Date(27, 12, 2024));
    // Mon 1 Jul 2024 plus two TARGET business days.
    EXPECT_EQ(lagged[0]->date(), Date(3, 7, 2024));
}

TEST_F(IborLegTest, StubsAccrueAgainstANotionalPeriodOfTheScheduleTenor) {
    // Null calendar, no adjustment, a six-month tenor, backward generation and the end-of-month
    // flag, with per-period regularity flags.
    const auto schedule = [](std::vector<Date> dates, std::vector<bool> regular) {
        return Schedule(std::move(dates), Calendar::null_calendar(), Unadjusted, Unadjusted,
                        Period(6, TimeUnit::Months), DateGeneration::Backward, true, std::move(regular));
    };
    // One irregular period: both ends come from the tenor, without the
    // schedule's end-of-month rule (Thu 29 Feb to Tue 30 Apr 2024).
    const auto single = IborLeg(schedule({Date(29, 2, 2024), Date(30, 4, 2024)}, {false}), euribor)
                            .with_notional(100.0)
                            .build();
    ASSERT_EQ(single.size(), 1u);
    // 30 Apr minus six months gives 30 Oct 2023 rather than month-end 31 Oct, and 29 Feb plus six
    // months gives 29 Aug.
    EXPECT_EQ(single[0]->reference_period_start(), Date(30, 10, 2023));
    EXPECT_EQ(single[0]->reference_period_end(), Date(29, 8, 2024));

    // A short first and a long last period.
    const auto stubs = IborLeg(schedule({Date(15, 3, 2024), Date(15, 5, 2024), Date(15, 11, 2024),
                                         Date(15, 7, 2025)},
                                        {false, true, false}),
                               euribor)
                           .with_notional(100.0)
                           .build();
    // Short first period: its reference start is the end 15 May 2024 minus six months.
    EXPECT_EQ(stubs[0]->reference_period_start(), Date(15, 11, 2023));
    EXPECT_EQ(stubs[0]->reference_period_end(), Date(15, 5, 2024));
    // Long last period: its reference end is the start 15 Nov 2024 plus six months, not the actual
    // end 15 Jul 2025.
    EXPECT_EQ(stubs[2]->reference_period_start(), Date(15, 11, 2024));
    EXPECT_EQ(stubs[2]->reference_period_end(), Date(15, 5, 2025));

    // Without regularity flags nothing is a stub.
    const auto unflagged = IborLeg(Schedule(std::vector<Date>{Date(15, 3, 2024), Date(15, 5, 2024),
                                                              Date(15, 7, 2025)},
                                            Calendar::null_calendar(), Unadjusted, Unadjusted,
                                            Period(6, TimeUnit::Months), DateGeneration::Backward, true, {}),
                                   euribor)
                               .with_notional(100.0)
                               .build();
    // With an empty flag list the reference periods equal the accrual periods, however long.
    EXPECT_EQ(unflagged[0]->reference_period_start(), Date(15, 3, 2024));
    EXPECT_EQ(unflagged[1]->reference_period_end(), Date(15, 7, 2025));
}

TEST_F(IborLegTest, AParForecastLegIsWorthTheNotionalBetweenItsEnds) {
    // Each coupon forecasts over its own accrual period and is paid at its
    // end: N (D(start) / D(end) - 1) D(end) = N (D(start) - D(end)), so the
    // leg is worth N (D(first date) - D(last date)).
    const Leg leg = IborLeg::into_leg(IborLeg(five_quarters(), euribor).with_notional(1.0e6).build());
    ASSERT_EQ(leg.size(), 5u);
    // Continuous 3 % discount factor from today on Actual/365.
    const auto df = [](int days) { return std::exp(-0.03 * days / 365.0); };
    // Thu 11 Jan 2024 to Mon 15 Jan 2024 and to Tue 15 Apr 2025.
    const double expected = 1.0e6 * (df(4) - df(4 + 456));
    EXPECT_NEAR(CashFlows::npv(leg, *curve, *settings), expected, 1e-8);
    // Each coupon pays its own rate over its accrual period.
    const IborCoupon& first = static_cast<const IborCoupon&>(*leg[0]);
    // 15 Jan to 15 Apr 2024 is 91 days: the curve's continuous growth over that span, restated as
    // a simple Actual/360 rate.
    EXPECT_NEAR(first.rate(), (std::exp(0.03 * 91 / 365.0) - 1.0) / (91 / 360.0), 1e-15);
}

}  // namespace
