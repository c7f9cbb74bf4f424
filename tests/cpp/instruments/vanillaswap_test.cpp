/*
 * Tests VanillaSwap, a wrapper that builds a fixed-against-Ibor FixedVsFloatingSwap on one nominal
 * and exposes it through `*` and `->`. Each test builds a two-year receiver swap with the
 * fixture's `swap` helper. The fixed leg is annual and the floating leg is semiannual Euribor.
 * Both schedules end on Saturday 17 Jan 2026, so the payment convention decides the last payment
 * date. The tests check the legs and their coupons, that argument filling can be repeated, and
 * what happens when the wrapper hands its swap over by move.
 */
#include "instruments/vanillaswap.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "cashflows/iborcoupon.hpp"
#include "handle.hpp"
#include "indexes/ibor/euribor.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"
#include "time/schedule.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using enum BusinessDayConvention;

const Date today(15, 1, 2024);

// Unadjusted dates from Wed 17 Jan 2024 to Sat 17 Jan 2026 that the legs
// roll by `convention` when they pay.
Schedule dates_to_a_saturday(Period tenor, BusinessDayConvention convention) {
    std::vector<Date> dates;
    // Stepping from the start while not past the end gives 3 dates with a one-year tenor and 5
    // with six months. That is 2 fixed periods and 4 floating ones, the leg sizes checked below.
    for (Date d = Date(17, 1, 2024); d <= Date(17, 1, 2026); d += tenor) dates.push_back(d);
    // One regularity flag per period. The loop always keeps the start date, so `size() - 1` cannot
    // underflow.
    std::vector<bool> regular(dates.size() - 1, true);
    return Schedule(dates, calendars::target(), convention, convention, tenor, DateGeneration::Backward, false,
                    regular);
}

class VanillaSwapTest : public ::testing::Test {
  protected:
    // Member initializers have already run when this body runs, so `euribor` was built on
    // `settings` before the date was set.
    VanillaSwapTest() { settings->set_evaluation_date(today); }

    // Passing `std::nullopt` leaves the payment convention to the swap, which then uses the
    // floating schedule's `Preceding`.
    VanillaSwap swap(std::optional<BusinessDayConvention> payment_convention, double spread = 0.002) {
        return VanillaSwap(SwapType::Receiver, 1.0e6, dates_to_a_saturday(Period(1, TimeUnit::Years), Preceding),
                           0.03, DayCounter::thirty360(Thirty360Convention::BondBasis),
                           dates_to_a_saturday(Period(6, TimeUnit::Months), Preceding), euribor, spread,
                           DayCounter::actual365_fixed(), payment_convention, settings);
    }

    // Must stay declared before `euribor`: members initialize in declaration order, and
    // `euribor`'s initializer reads `settings`.
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<IborIndex> euribor = Euribor::six_months(
        Handle<YieldTermStructure>(std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed())),
        settings);
};

TEST_F(VanillaSwapTest, FixedAgainstIborLegsOnOneNominal) {
    const VanillaSwap vanilla = swap(std::nullopt);
    const FixedVsFloatingSwap& s = *vanilla;
    EXPECT_TRUE(s.vanilla());
    EXPECT_EQ(s.swap_type(), SwapType::Receiver);
    // For a receiver the fixed leg carries +1 (received) and the floating leg -1 (paid).
    EXPECT_EQ(s.payer(), (std::vector<double>{1.0, -1.0}));
    EXPECT_EQ(s.nominal(), 1.0e6);
    EXPECT_EQ(s.fixed_rate(), 0.03);
    EXPECT_EQ(s.spread(), 0.002);
    ASSERT_EQ(s.fixed_leg().size(), 2u);
    ASSERT_EQ(s.floating_leg().size(), 4u);
    EXPECT_EQ(s.fixed_leg()[0]->as_coupon()->day_counter().name(), "30/360 (Bond Basis)");
    for (const auto& flow : s.floating_leg()) {
        const auto coupon = std::dynamic_pointer_cast<IborCoupon>(flow);
        ASSERT_NE(coupon, nullptr);
        EXPECT_EQ(coupon->ibor_index(), euribor);
        EXPECT_EQ(coupon->spread(), 0.002);
        EXPECT_EQ(coupon->nominal(), 1.0e6);
        EXPECT_EQ(coupon->day_counter().name(), "Actual/365 (Fixed)");
    }
    // Both legs pay by the floating schedule's convention unless told
    // otherwise: Sat 17 Jan 2026 rolls back to Friday, or on to Monday.
    EXPECT_EQ(s.payment_convention(), Preceding);
    EXPECT_EQ(s.fixed_leg().back()->date(), Date(16, 1, 2026));
    EXPECT_EQ(s.floating_leg().back()->date(), Date(16, 1, 2026));
    const VanillaSwap following = swap(Following);
    EXPECT_EQ(following->fixed_leg().back()->date(), Date(19, 1, 2026));
    EXPECT_EQ(following->floating_leg().back()->date(), Date(19, 1, 2026));

    // The leg's errors pass through.
    const Schedule one_date(std::vector<Date>{today});
    // error_text runs the lambda and returns the text of the error it raises.
    EXPECT_EQ(error_text([&] {
                  VanillaSwap(SwapType::Payer, 1.0, one_date, 0.03, DayCounter::actual360(), one_date, euribor, 0.0,
                              DayCounter::actual360(), std::nullopt, settings);
              }),
              "schedule with 1 date(s) spans no period");
}

TEST_F(VanillaSwapTest, FloatingColumnsCanBeFilledAgainAndAgain) {
    const VanillaSwap vanilla = swap(std::nullopt);
    FixedVsFloatingSwapArguments block;
    // The second fill must overwrite the block, not append to it, so the column sizes below stay
    // 2, 4 and 4.
    vanilla->fill_arguments(block);
    vanilla->fill_arguments(block);
    EXPECT_EQ(block.fixed_pay_dates.size(), 2u);
    EXPECT_EQ(block.floating_pay_dates.size(), 4u);
    EXPECT_EQ(block.floating_coupons.size(), 4u);
    EXPECT_NO_THROW(block.validate());
    // The swap's one spread, whatever the coupons carry.
    EXPECT_EQ(block.floating_spreads, std::vector<double>(4, 0.002));
}

TEST_F(VanillaSwapTest, TheLastCouponGoesWithTheVanillaSwapAlone) {
    VanillaSwap vanilla = swap(std::nullopt);
    const std::shared_ptr<IborCoupon> last = vanilla.last_floating_coupon();
    EXPECT_EQ(std::static_pointer_cast<CashFlow>(last), vanilla->floating_leg().back());
    // Accrual ends on the unadjusted Saturday, while the coupon pays on Friday 16 Jan under
    // `Preceding`.
    EXPECT_EQ(last->accrual_end_date(), Date(17, 1, 2026));

    // The count is taken before the move, so the drop of exactly one shows that the wrapper held
    // its own reference to the last coupon and released it.
    const long before = last.use_count();
    const FixedVsFloatingSwap* inside = vanilla.swap().get();
    // Moving out the swap yields the same object, not a copy, as the pointer comparison checks.
    const std::shared_ptr<FixedVsFloatingSwap> alone = std::move(vanilla).into_fixed_vs_floating();
    EXPECT_EQ(alone.get(), inside);
    EXPECT_EQ(last.use_count(), before - 1);
    // After the move the wrapper has no floating leg, so asking for its last coupon fails.
    EXPECT_EQ(error_text([&] { vanilla.last_floating_coupon(); }), "empty floating leg");
}

}  // namespace
