// Overnight legs: the builder's checks, the per-period lists, the reference
// periods of stubs and the payment dates. Dates are in 2024 on TARGET, where
// Good Friday 29 March and Easter Monday 1 April are holidays.

#include "cashflows/overnightleg.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "indexes/ibor/overnight.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using enum BusinessDayConvention;

const Date today(11, 1, 2024);

// Five monthly periods from Mon 15 Jan 2024.
Schedule five_months() {
    return MakeSchedule()
        .from(Date(15, 1, 2024))
        .to(Date(15, 6, 2024))
        .with_frequency(Frequency::Monthly)
        .with_calendar(calendars::target())
        .with_convention(ModifiedFollowing)
        .build();
}

// The given dates on TARGET, rolled Following, with a one-month tenor and the
// given regularity flags (none, or one per period).
Schedule monthly_dates(std::vector<Date> dates, std::vector<bool> is_regular) {
    return Schedule(std::move(dates), calendars::target(), Following, Following, Period(1, TimeUnit::Months),
                    DateGeneration::Forward, false, std::move(is_regular));
}

class OvernightLegTest : public ::testing::Test {
  protected:
    OvernightLegTest() { settings->set_evaluation_date(today); }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<FlatForward> curve = std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed());
    std::shared_ptr<OvernightIndex> estr = Estr::make(Handle<YieldTermStructure>(curve), settings);
};

TEST_F(OvernightLegTest, ChecksTheNotionalTheScheduleThenEveryListInTurn) {
    const Schedule one_date(std::vector<Date>{Date(15, 1, 2024)});
    EXPECT_EQ(error_text([&] { OvernightLeg(one_date, estr).build(); }), "no notional given");
    EXPECT_EQ(error_text([&] { OvernightLeg(one_date, estr).with_notional(100.0).build(); }),
              "schedule with 1 date(s) spans no period");

    const std::vector<double> six(6, 1.0);
    const std::vector<double> five(5, 1.0);
    OvernightLeg leg(five_months(), estr);
    leg.with_notionals(six).with_gearings(six).with_spreads(six);
    EXPECT_EQ(error_text([&] { leg.build(); }), "too many notionals (6), only 5 required");
    leg.with_notionals(five);
    EXPECT_EQ(error_text([&] { leg.build(); }), "too many gearings (6), only 5 required");
    leg.with_gearings(five);
    EXPECT_EQ(error_text([&] { leg.build(); }), "too many spreads (6), only 5 required");
    leg.with_spreads(five);
    EXPECT_EQ(leg.build().size(), 5u);
}

TEST_F(OvernightLegTest, EachPeriodTakesItsEntryOrTheLastOne) {
    const auto coupons = OvernightLeg(five_months(), estr)
                             .with_notionals({100.0, 200.0, 300.0})
                             .with_spreads({0.001, 0.002})
                             .with_averaging(RateAveraging::Simple)
                             .build();
    ASSERT_EQ(coupons.size(), 5u);
    const double notionals[] = {100.0, 200.0, 300.0, 300.0, 300.0};
    const double spreads[] = {0.001, 0.002, 0.002, 0.002, 0.002};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(coupons[i]->nominal(), notionals[i]);
        EXPECT_EQ(coupons[i]->spread(), spreads[i]);
        EXPECT_EQ(coupons[i]->gearing(), 1.0);
        EXPECT_EQ(coupons[i]->averaging(), RateAveraging::Simple);
        EXPECT_FALSE(coupons[i]->include_spread());
        EXPECT_EQ(coupons[i]->ex_coupon_date(), std::nullopt);
        EXPECT_EQ(coupons[i]->day_counter().name(), "Actual/360");
    }
    EXPECT_EQ(coupons[1]->accrual_start_date(), Date(15, 2, 2024));
    EXPECT_EQ(coupons[1]->accrual_end_date(), Date(15, 3, 2024));

    const auto compounded = OvernightLeg(five_months(), estr)
                                .with_notional(100.0)
                                .with_gearing(2.0)
                                .with_include_spread(true)
                                .with_payment_day_counter(DayCounter::actual365_fixed())
                                .build();
    EXPECT_EQ(compounded[4]->averaging(), RateAveraging::Compound);
    EXPECT_TRUE(compounded[4]->include_spread());
    EXPECT_EQ(compounded[4]->gearing(), 2.0);
    EXPECT_EQ(compounded[4]->day_counter().name(), "Actual/365 (Fixed)");
    EXPECT_EQ(OvernightLeg::into_leg(compounded).size(), 5u);
}

TEST_F(OvernightLegTest, StubsAccrueOverARegularPeriodRolledByThePaymentAdjustment) {
    // A front stub from Fri 5 January and a back stub to Wed 20 March. One
    // month before Tue 13 February and after Wed 13 March fall on Saturdays,
    // 13 January and 13 April: Preceding gives the Fridays, where the
    // schedule's own Following would give the Mondays.
    const Date fri5(5, 1, 2024), tue13(13, 2, 2024), wed13(13, 3, 2024), wed20(20, 3, 2024);
    const auto stubs = OvernightLeg(monthly_dates({fri5, tue13, wed13, wed20}, {false, true, false}), estr)
                           .with_notional(100.0)
                           .with_payment_adjustment(Preceding)
                           .build();
    ASSERT_EQ(stubs.size(), 3u);
    EXPECT_EQ(stubs[0]->reference_period_start(), Date(12, 1, 2024));
    EXPECT_EQ(stubs[0]->reference_period_end(), tue13);
    EXPECT_EQ(stubs[1]->reference_period_start(), tue13);
    EXPECT_EQ(stubs[1]->reference_period_end(), wed13);
    EXPECT_EQ(stubs[2]->reference_period_start(), wed13);
    EXPECT_EQ(stubs[2]->reference_period_end(), Date(12, 4, 2024));

    // Without flags nothing is known of stubs.
    const auto unflagged =
        OvernightLeg(monthly_dates({fri5, tue13, wed13, wed20}, {}), estr).with_notional(100.0).build();
    EXPECT_EQ(unflagged[0]->reference_period_start(), fri5);
    EXPECT_EQ(unflagged[2]->reference_period_end(), wed20);

    // One irregular period: both ends, Tue 20 February and Mon 5 February.
    const auto single = OvernightLeg(monthly_dates({fri5, wed20}, {false}), estr)
                            .with_notional(100.0)
                            .with_payment_adjustment(Preceding)
                            .build();
    EXPECT_EQ(single[0]->reference_period_start(), Date(20, 2, 2024));
    EXPECT_EQ(single[0]->reference_period_end(), Date(5, 2, 2024));
}

TEST_F(OvernightLegTest, PaymentsFollowTheAccrualEndByTheLagInBusinessDays) {
    // Periods ending Wed 20 and Thu 28 March, the day before Good Friday.
    const Schedule march = monthly_dates({Date(13, 3, 2024), Date(20, 3, 2024), Date(28, 3, 2024)}, {});
    const auto lagged = OvernightLeg(march, estr).with_notional(100.0).with_payment_lag(2).build();
    EXPECT_EQ(lagged[0]->date(), Date(22, 3, 2024));
    EXPECT_EQ(lagged[1]->date(), Date(3, 4, 2024));
    // On a calendar without holidays the Saturday counts.
    const auto every_day = OvernightLeg(march, estr)
                               .with_notional(100.0)
                               .with_payment_lag(2)
                               .with_payment_calendar(Calendar::null_calendar())
                               .build();
    EXPECT_EQ(every_day[1]->date(), Date(30, 3, 2024));
    // No lag: the accrual end.
    EXPECT_EQ(OvernightLeg(march, estr).with_notional(100.0).build()[1]->date(), Date(28, 3, 2024));
}

}  // namespace
