/*
 * Tests the lattice form of a fixed-versus-floating swap. `swap` builds its arguments from coupons
 * dated in days from today. `discretized` wraps them with no coupon flagged for adjustment.
 * `value_without_discounting` rolls the swap back from time 1 to 0 on a lattice without
 * discounting, so each value is a plain sum of coupons. The tests cover payer and receiver signs,
 * coupons reset before today, coupons entering at pre- or post-adjustment, which times are
 * mandatory, and the constructor's and valuation's checks.
 */
#include "pricingengines/swap/discretizedswap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "null.hpp"
#include "testing/error_text.hpp"
#include "testing/flat_lattice.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::FlatLattice;

const Date today(15, 1, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();

// Dates are days after today: on Actual/365 (Fixed), 73 days is 0.2, 146 is 0.4, 219 is 0.6 and
// 365 is 1.
struct Coupon {
    int reset;
    int pay;
    double amount;
    // Floating coupons only.
    double accrual = 0.5;
    double spread = 0.0;
};

// A swap of nominal 100 on the given coupons, dates in days from today.
FixedVsFloatingSwapArguments swap(SwapType type, const std::vector<Coupon>& fixed,
                                  const std::vector<Coupon>& floating) {
    FixedVsFloatingSwapArguments a;
    a.swap_type = type;
    a.nominal = 100.0;
    for (const Coupon& c : fixed) {
        a.fixed_reset_dates.push_back(today + c.reset);
        a.fixed_pay_dates.push_back(today + c.pay);
        a.fixed_coupons.push_back(c.amount);
    }
    for (const Coupon& c : floating) {
        a.floating_reset_dates.push_back(today + c.reset);
        a.floating_pay_dates.push_back(today + c.pay);
        a.floating_accrual_times.push_back(c.accrual);
        a.floating_spreads.push_back(c.spread);
        a.floating_coupons.push_back(c.amount);
    }
    return a;
}

DiscretizedSwap discretized(const FixedVsFloatingSwapArguments& a, const Settings& settings = Settings()) {
    // One false flag per coupon, matching the size check the constructor makes.
    return DiscretizedSwap(a, today, act365, std::vector<bool>(a.fixed_pay_dates.size(), false),
                           std::vector<bool>(a.floating_pay_dates.size(), false), settings);
}

// The swap's value at time 0 on a lattice without discounting, through its
// mandatory times and 1.
double value_without_discounting(DiscretizedSwap& swap) {
    std::vector<double> times = swap.mandatory_times();
    // Appending 1 makes the grid end at time 1, where the swap is initialized before rolling back
    // to 0.
    times.push_back(1.0);
    const auto lattice = std::make_shared<FlatLattice>(times);
    swap.initialize(lattice, lattice->time_grid().back());
    swap.rollback(0.0);
    return swap.present_value();
}

TEST(DiscretizedSwap, CouponsWithoutDiscounting) {
    // With every discount factor 1 a floating coupon is worth tau N s (the
    // index part P N - P N vanishes) and a fixed coupon its amount.
    const std::vector<Coupon> fixed{{73, 219, 1.5}, {219, 365, 1.6}};
    // The floating amounts of 9.9 play no part: these coupons reset after today, so only their
    // spread part remains.
    const std::vector<Coupon> floating{{73, 219, 9.9, 0.5, 0.001}, {219, 365, 9.9, 0.4, 0.002}};
    // 0.5 × 100 × 0.001 + 0.4 × 100 × 0.002 = 0.13; against fixed coupons of 1.5 + 1.6 = 3.1, a
    // payer is worth -2.97 and a receiver +2.97.
    const double spreads = 0.5 * 100 * 0.001 + 0.4 * 100 * 0.002;
    for (SwapType type : {SwapType::Payer, SwapType::Receiver}) {
        auto s = discretized(swap(type, fixed, floating));
        // A payer pays fixed and receives floating, so the receiver's value is the payer's
        // negated.
        const double sign = type == SwapType::Payer ? 1.0 : -1.0;
        EXPECT_NEAR(value_without_discounting(s), sign * (spreads - 3.1), 1e-14) << type;
    }
}

TEST(DiscretizedSwap, CouponsInProgress) {
    // A payer's fixed coupon of 2 (or a floating one of 1.25) reset before
    // today.
    struct Case {
        Coupon coupon;
        bool floating;
        std::optional<bool> include_today;
        bool in_progress;
        double value;
    } cases[] = {
        // Paid after today: its known amount, at its payment time.
        {{-30, 73, 2.0}, false, std::nullopt, true, -2.0},
        {{-30, 73, 1.25}, true, std::nullopt, true, 1.25},
        // Paid today: only while today's cash flows count.
        {{-30, 0, 2.0}, false, true, true, -2.0},
        {{-30, 0, 2.0}, false, false, false, 0.0},
        {{-30, 0, 2.0}, false, std::nullopt, false, 0.0},
        {{-30, 0, 1.25}, true, true, true, 1.25},
        // Paid before today: gone.
        {{-60, -30, 2.0}, false, true, false, 0.0},
        // Reset today: a future coupon, added at time 0.
        {{0, 73, 2.0}, false, std::nullopt, false, -2.0},
        {{0, 73, 1.25, 0.5, 0.01}, true, std::nullopt, false, 0.5},
    };
    // Each case gets its own settings; the cases show that with the flag unset, a coupon paid
    // today counts as gone.
    for (const Case& c : cases) {
        Settings settings;
        settings.set_include_todays_cash_flows(c.include_today);
        const auto a = c.floating ? swap(SwapType::Payer, {}, {c.coupon}) : swap(SwapType::Payer, {c.coupon}, {});
        auto s = discretized(a, settings);
        SCOPED_TRACE(::testing::Message() << c.coupon.reset << " " << c.coupon.pay << " " << c.floating);
        const std::vector<bool>& flags = c.floating ? s.floating_in_progress() : s.fixed_in_progress();
        EXPECT_EQ(flags[0], c.in_progress);
        EXPECT_NEAR(value_without_discounting(s), c.value, 1e-15);
    }

    // A floating coupon reset before today is in progress, so its amount must be given; a null one
    // makes valuation fail.
    auto missing = swap(SwapType::Payer, {}, {{-30, 73, null_real}});
    auto s = discretized(missing);
    EXPECT_EQ(error_text([&] { value_without_discounting(s); }), "current floating coupon not given");
}

TEST(DiscretizedSwap, FlaggedCouponsEnterAfterThePreAdjustment) {
    // One fixed coupon and one floating coupon, both reset at 0.2 and paid at 0.6; only the
    // floating one is flagged for adjustment.
    const auto a = swap(SwapType::Payer, {{73, 219, 1.5}}, {{73, 219, 0.0, 0.5, 0.01}});
    DiscretizedSwap s(a, today, act365, {false}, {true}, Settings());
    const std::vector<double> times = s.mandatory_times();
    const auto lattice = std::make_shared<FlatLattice>(times);
    s.initialize(lattice, 0.6);
    s.partial_rollback(0.2);
    // Before any adjustment at the reset time, neither coupon has entered the values.
    EXPECT_EQ(s.values()[0], 0.0);
    s.pre_adjust_values();
    // The unflagged fixed coupon enters at pre-adjustment, negative for a payer.
    EXPECT_EQ(s.values()[0], -1.5);
    s.post_adjust_values();
    // The flagged floating coupon enters at post-adjustment, worth its spread part 0.5 × 100 ×
    // 0.01 = 0.5.
    EXPECT_NEAR(s.values()[0], -1.5 + 0.5, 1e-15);
}

TEST(DiscretizedSwap, MandatoryTimesLeaveOutThePast) {
    const auto a = swap(SwapType::Payer, {{-30, 73, 1.0}, {73, 146, 1.0}}, {{-30, 0, 1.0}, {0, 146, 1.0}});
    const auto s = discretized(a);
    // Fixed resets, fixed payments, floating resets, floating payments.
    EXPECT_EQ(s.mandatory_times(), (std::vector<double>{0.2, 0.2, 0.4, 0.0, 0.0, 0.4}));
}

TEST(DiscretizedSwap, Failures) {
    const auto a = swap(SwapType::Payer, {{73, 146, 1.0}}, {{73, 146, 1.0}});
    EXPECT_EQ(error_text([&] { DiscretizedSwap(a, today, act365, {}, {false}, Settings()); }),
              "The fixed coupon adjustments must have the same size as the number of fixed coupons.");
    EXPECT_EQ(error_text([&] { DiscretizedSwap(a, today, act365, {false}, {false, true}, Settings()); }),
              "The floating coupon adjustments must have the same size as the number of floating coupons.");

    auto varying = a;
    // A null nominal passes construction and fails only when the swap is valued.
    varying.nominal = null_real;
    auto s = discretized(varying);
    EXPECT_EQ(error_text([&] { value_without_discounting(s); }), "non-constant nominals are not supported yet");
}

}  // namespace
