#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "cashflows/fixedratecoupon.hpp"
#include "cashflows/simplecashflow.hpp"
#include "null.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const Date today(15, 3, 2024);
const Date yesterday(14, 3, 2024);
const Date tomorrow(16, 3, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();

// 182 days of accrual, paid two days after the accrual end, ex-coupon a
// week before the accrual end.
const Date start(15, 1, 2024);
const Date end(15, 7, 2024);
const Date payment(17, 7, 2024);
const Date ex_coupon(8, 7, 2024);

FixedRateCoupon fixed_coupon(InterestRate rate, std::optional<Date> ex_date, Date accrual_start = start,
                             Date accrual_end = end, Date pay = payment, double nominal = 100.0) {
    return FixedRateCoupon(CouponBase{.ex_coupon_date = ex_date,
                                      .nominal = nominal,
                                      .payment_date = pay,
                                      .accrual_start_date = accrual_start,
                                      .accrual_end_date = accrual_end,
                                      .reference_period_start = accrual_start,
                                      .reference_period_end = accrual_end},
                           std::move(rate));
}

InterestRate simple(double r) { return InterestRate(r, act365, Compounding::Simple, Frequency::Annual); }

TEST(SimpleCashFlow, RefusesOnlyTheNullDateAndTheNullAmount) {
    EXPECT_EQ(error_text([] { SimpleCashFlow(null_real, Date()); }), "null date SimpleCashFlow");
    EXPECT_EQ(error_text([] { SimpleCashFlow(1.0, Date()); }), "null date SimpleCashFlow");
    EXPECT_EQ(error_text([] { SimpleCashFlow(null_real, today); }), "null amount SimpleCashFlow");
    for (const double amount : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(), std::nextafter(null_real, 0.0)}) {
        const SimpleCashFlow flow(amount, today);
        EXPECT_TRUE(flow.amount() == amount || (std::isnan(amount) && std::isnan(flow.amount())));
        EXPECT_EQ(flow.date(), today);
    }
}

TEST(SimpleCashFlow, IsNoCouponAndNeverExCoupon) {
    const SimpleCashFlow flow(10.0, today);
    EXPECT_EQ(flow.as_coupon(), nullptr);
    EXPECT_FALSE(flow.ex_coupon_date().has_value());
    // Without an ex-coupon date the settings' missing evaluation date does
    // not matter.
    const Settings settings;
    EXPECT_FALSE(flow.trading_ex_coupon(settings));
}

TEST(CashFlowOccurrence, FlagsDecideOnlyOnTheReferenceDate) {
    const std::optional<Date> none;
    const std::optional<bool> unset;
    struct Case {
        bool reference_date_events;        // settings: include_reference_date_events
        std::optional<bool> todays_flows;  // settings: include_todays_cash_flows
        Date date;
        std::optional<Date> reference;
        std::optional<bool> include;
        bool occurred;
    } cases[] = {
        // Off the reference date only the order counts, whatever the flags.
        {true, true, yesterday, none, true, true},
        {false, false, tomorrow, none, false, false},
        {true, true, today, tomorrow, true, true},
        {false, false, tomorrow, today, false, false},
        // On the evaluation date, no flag given: the settings' fallback.
        {false, unset, today, none, unset, true},
        {true, unset, today, none, unset, false},
        // The caller's flag comes before the fallback ...
        {true, unset, today, none, false, true},
        {false, unset, today, none, true, false},
        // ... and include_todays_cash_flows, when set, overrides the caller.
        {false, true, today, none, false, false},
        {true, false, today, none, true, true},
        // Also with the evaluation date passed as the reference date.
        {false, true, today, today, false, false},
        // On a reference date that is not the evaluation date
        // include_todays_cash_flows plays no part.
        {false, true, tomorrow, tomorrow, unset, true},
        {true, false, tomorrow, tomorrow, unset, false},
        {true, false, tomorrow, tomorrow, false, true},
        {false, false, tomorrow, tomorrow, true, false},
    };
    for (const auto& c : cases) {
        Settings settings;
        settings.set_evaluation_date(today);
        settings.set_include_reference_date_events(c.reference_date_events);
        settings.set_include_todays_cash_flows(c.todays_flows);
        const SimpleCashFlow flow(1.0, c.date);
        EXPECT_EQ(flow.has_occurred(settings, c.reference, c.include), c.occurred)
            << to_text(c.date) << " reference " << (c.reference ? to_text(*c.reference) : "none") << " events "
            << c.reference_date_events;
    }
}

TEST(CashFlowOccurrence, ExCouponNeedsADateOnlyWhenThereIsAnExCouponDate) {
    Settings settings;
    const FixedRateCoupon without = fixed_coupon(simple(0.05), std::nullopt);
    const FixedRateCoupon with = fixed_coupon(simple(0.05), ex_coupon);
    EXPECT_FALSE(without.trading_ex_coupon(settings));
    EXPECT_EQ(error_text([&] { with.trading_ex_coupon(settings); }),
              "no evaluation date set: an event needs a reference date");
    EXPECT_EQ(error_text([&] { with.has_occurred(settings); }),
              "no evaluation date set: an event needs a reference date");
    EXPECT_FALSE(with.trading_ex_coupon(settings, Date(7, 7, 2024)));
    EXPECT_TRUE(with.trading_ex_coupon(settings, ex_coupon));
    settings.set_evaluation_date(ex_coupon);
    EXPECT_TRUE(with.trading_ex_coupon(settings));
    EXPECT_FALSE(without.trading_ex_coupon(settings));
    EXPECT_FALSE(with.trading_ex_coupon(settings, Date(1, 7, 2024)));
}

TEST(Coupon, PeriodsAndDaysFromTheRecord) {
    const FixedRateCoupon with_ex = fixed_coupon(simple(0.05), ex_coupon);
    const FixedRateCoupon without_ex = fixed_coupon(simple(0.05), std::nullopt);
    EXPECT_EQ(with_ex.as_coupon(), &with_ex);
    EXPECT_EQ(with_ex.date(), payment);
    EXPECT_EQ(with_ex.ex_coupon_date(), ex_coupon);
    EXPECT_EQ(with_ex.nominal(), 100.0);
    EXPECT_EQ(with_ex.accrual_days(), 182);
    EXPECT_DOUBLE_EQ(with_ex.accrual_period(), 182.0 / 365.0);
    EXPECT_FALSE(with_ex.is_ex_coupon(Date(7, 7, 2024)));
    EXPECT_TRUE(with_ex.is_ex_coupon(ex_coupon));
    EXPECT_FALSE(without_ex.is_ex_coupon(Date(1, 1, 2030)));

    struct Case {
        Date date;
        double period_with_ex, period_without_ex;  // in days of Actual/365 (Fixed)
        int days;
    } cases[] = {
        {Date(1, 1, 2024), 0, 0, 0},
        {start, 0, 0, 0},
        {Date(16, 1, 2024), 1, 1, 1},
        {Date(7, 7, 2024), 174, 174, 174},
        // Ex-coupon: minus what is left to the accrual end; days ignore it.
        {ex_coupon, -7, 175, 175},
        {Date(14, 7, 2024), -1, 181, 181},
        {end, 0, 182, 182},
        {payment, 0, 182, 182},
        {Date(18, 7, 2024), 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(with_ex.accrued_period(c.date), c.period_with_ex / 365.0) << to_text(c.date);
        EXPECT_DOUBLE_EQ(without_ex.accrued_period(c.date), c.period_without_ex / 365.0) << to_text(c.date);
        EXPECT_EQ(with_ex.accrued_days(c.date), c.days) << to_text(c.date);
        EXPECT_EQ(without_ex.accrued_days(c.date), c.days) << to_text(c.date);
    }
}

TEST(FixedRateCoupon, AmountIsTheCompoundedInterest) {
    const double t = 182.0 / 365.0;
    struct Case {
        InterestRate rate;
        double amount;
    } cases[] = {
        {simple(0.05), 100.0 * 0.05 * t},
        {InterestRate(0.05, act365, Compounding::Compounded, Frequency::Semiannual),
         100.0 * (std::pow(1.025, 2.0 * t) - 1.0)},
        {InterestRate(0.05, act365, Compounding::Continuous, Frequency::NoFrequency),
         100.0 * (std::exp(0.05 * t) - 1.0)},
        // Within one period of the frequency the switching kinds are simple.
        {InterestRate(0.05, act365, Compounding::SimpleThenCompounded, Frequency::Semiannual), 100.0 * 0.05 * t},
    };
    for (const auto& c : cases) {
        const FixedRateCoupon coupon = fixed_coupon(c.rate, std::nullopt);
        EXPECT_NEAR(coupon.amount(), c.amount, 1e-13);
        EXPECT_EQ(coupon.rate(), 0.05);
        EXPECT_EQ(coupon.day_counter().name(), "Actual/365 (Fixed)");
    }
}

TEST(FixedRateCoupon, AccruedAmountCompoundsOverTheAccruedFraction) {
    // A year of accrual (366 days, 2024 being a leap year) at 5 % compounded
    // annually; half-way the accrued amount compounds over 182 days, which is
    // not the full amount prorated.
    const InterestRate rate(0.05, act365, Compounding::Compounded, Frequency::Annual);
    const Date year_end(15, 1, 2025);
    const Date pay(17, 1, 2025);
    const FixedRateCoupon coupon = fixed_coupon(rate, std::nullopt, start, year_end, pay);
    const double full = 100.0 * (std::pow(1.05, 366.0 / 365.0) - 1.0);
    EXPECT_NEAR(coupon.amount(), full, 1e-13);
    const double accrued = 100.0 * (std::pow(1.05, 182.0 / 365.0) - 1.0);
    EXPECT_NEAR(coupon.accrued_amount(end), accrued, 1e-13);
    EXPECT_GT(std::abs(accrued - full * 182.0 / 366.0), 1e-4);
    // Past the accrual end, up to the payment date, the whole amount.
    EXPECT_NEAR(coupon.accrued_amount(Date(16, 1, 2025)), full, 1e-13);
    EXPECT_EQ(coupon.accrued_amount(start), 0.0);
    EXPECT_EQ(coupon.accrued_amount(Date(18, 1, 2025)), 0.0);
}

TEST(FixedRateCoupon, AccruedAmountExCoupon) {
    const InterestRate rate(0.05, act365, Compounding::Compounded, Frequency::Annual);
    const FixedRateCoupon coupon = fixed_coupon(rate, ex_coupon);
    const FixedRateCoupon no_ex = fixed_coupon(rate, std::nullopt);
    // Before the ex-coupon date as without one.
    EXPECT_NEAR(coupon.accrued_amount(Date(7, 7, 2024)), 100.0 * (std::pow(1.05, 174.0 / 365.0) - 1.0), 1e-13);
    // From the ex-coupon date to the accrual end: minus the interest still to
    // accrue.
    EXPECT_NEAR(coupon.accrued_amount(ex_coupon), -100.0 * (std::pow(1.05, 7.0 / 365.0) - 1.0), 1e-13);
    EXPECT_NEAR(coupon.accrued_amount(Date(14, 7, 2024)), -100.0 * (std::pow(1.05, 1.0 / 365.0) - 1.0), 1e-13);
    EXPECT_LT(coupon.accrued_amount(Date(14, 7, 2024)), 0.0);
    // After the accrual end nothing is left; without an ex-coupon date the
    // whole amount has accrued.
    EXPECT_EQ(coupon.accrued_amount(end), 0.0);
    EXPECT_EQ(coupon.accrued_amount(Date(16, 7, 2024)), 0.0);
    EXPECT_NEAR(no_ex.accrued_amount(Date(16, 7, 2024)), no_ex.amount(), 1e-13);
    // After payment nothing at all.
    EXPECT_EQ(coupon.accrued_amount(Date(18, 7, 2024)), 0.0);
    EXPECT_EQ(no_ex.accrued_amount(Date(18, 7, 2024)), 0.0);
}

TEST(FixedRateCoupon, AccrualEndBeforeStartIsRefused) {
    const Date late_start(15, 7, 2024);
    const Date early_end(15, 1, 2024);
    const FixedRateCoupon coupon = fixed_coupon(simple(0.05), std::nullopt, late_start, early_end, Date(20, 7, 2024));
    EXPECT_EQ(error_text([&] { coupon.amount(); }), "d1 (2024-07-15) later than d2 (2024-01-15)");
    EXPECT_EQ(error_text([&] { coupon.accrued_amount(Date(17, 7, 2024)); }),
              "d1 (2024-07-15) later than d2 (2024-01-15)");
    try {
        coupon.amount();
    } catch (const KestroneError& e) {
        EXPECT_EQ(std::string(e.file()), "library/interestrate.cpp");
    }
    // Outside (start, payment] nothing is computed.
    EXPECT_EQ(coupon.accrued_amount(Date(21, 7, 2024)), 0.0);
}

}  // namespace
