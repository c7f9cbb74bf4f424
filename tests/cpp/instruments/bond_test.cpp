/*
 * Tests Bond and FixedRateBond: settlement dates, a price worked by hand on a flat curve,
 * redemption flows, notional schedules, next cash-flow dates, expiry and engine checks. Each
 * fixture owns a Settings object and sets the evaluation date in its constructor. Bonds are built
 * from the shared coupon_dates, either as a FixedRateBond at a single 5% rate or as a Bond made of
 * explicit coupons on falling nominals. price_on attaches a DiscountingBondEngine on a flat curve.
 * error_text turns a thrown message into a string, and that string is compared verbatim.
 */
#include "instruments/bond.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "cashflows/fixedratecoupon.hpp"
#include "cashflows/simplecashflow.hpp"
#include "handle.hpp"
#include "instruments/bonds/fixedratebond.hpp"
#include "pricingengines/bond/discountingbondengine.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

// Date takes day, month, year, as Date(13, 10, 2023) shows.
const Date today(10, 1, 2024);  // Wednesday
const DayCounter act365 = DayCounter::actual365_fixed();

// Coupon dates of a bond paying 5 % on Actual/365 (Fixed), all TARGET
// business days; the bond accrues since 13 October 2023.
const std::vector<Date> coupon_dates{Date(13, 10, 2023), Date(15, 4, 2024), Date(15, 10, 2024), Date(15, 4, 2025),
                                     Date(15, 10, 2025)};

// Accrual and reference periods both run from start to end, and the coupon pays on end. Interest
// is simple at 5% on Actual/365 (Fixed).
std::shared_ptr<FixedRateCoupon> coupon(double nominal, Date start, Date end) {
    return std::make_shared<FixedRateCoupon>(CouponBase{std::nullopt, nominal, end, start, end, start, end},
                                             InterestRate(0.05, act365, Compounding::Simple, Frequency::Annual));
}

class BondTest : public ::testing::Test {
  protected:
    // Member initializers run before this body, so settings already exists here. A fresh Settings
    // per test keeps one test's evaluation date out of the others.
    BondTest() { settings->set_evaluation_date(today); }

    // Redemption is a percentage of face: 101.5 on 1e6 becomes a flow of 1.015e6 in
    // FixedRateBondRedeemsAfterItsLastCoupon.
    std::shared_ptr<FixedRateBond> fixed_rate_bond(double face, double redemption = 100.0,
                                                   std::optional<Date> issue_date = std::nullopt,
                                                   std::int32_t settlement_days = 2) {
        return std::make_shared<FixedRateBond>(settlement_days, face, Schedule(coupon_dates), std::vector<double>{0.05},
                                               act365, BusinessDayConvention::Following, redemption, issue_date,
                                               calendars::target(), std::nullopt, Calendar(),
                                               BusinessDayConvention::Unadjusted, false, std::nullopt, settings);
    }
    // Three coupons on a falling nominal, each paid at its period's end.
    std::shared_ptr<Bond> amortizing(const std::vector<double>& nominals) {
        // The loop reads coupon_dates[i + 1], so at most four nominals fit the five dates.
        Leg leg;
        for (std::size_t i = 0; i < nominals.size(); ++i)
            leg.push_back(coupon(nominals[i], coupon_dates[i], coupon_dates[i + 1]));
        // No settlement days and a default Calendar. The leg holds coupons only; NotionalSchedule
        // shows notional() throws until add_redemptions is called.
        return std::make_shared<Bond>(0, Calendar(), std::nullopt, leg, settings);
    }
    // The hand calculation below discounts with exp(-rate * t), the flat curve being anchored at
    // today on Actual/365 (Fixed).
    void price_on(Bond& bond, double rate) {
        bond.set_pricing_engine(std::make_shared<DiscountingBondEngine>(
            Handle<YieldTermStructure>(std::make_shared<FlatForward>(today, rate, act365)), std::nullopt, settings));
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
};

// Settlement is two TARGET business days after evaluation, but not before the issue date. Wed 10
// Jan gives Fri 12 Jan. Thu 11 Jan skips the weekend to Mon 15 Jan. An issue date of 1 Feb wins
// over 12 Jan. An issue date of 11 Jan is earlier than 12 Jan and changes nothing.
TEST_F(BondTest, SettlementDate) {
    struct Case {
        Date evaluation;
        std::optional<Date> issue;
        Date settlement;
    } cases[] = {
        {today, std::nullopt, Date(12, 1, 2024)},
        {Date(11, 1, 2024), std::nullopt, Date(15, 1, 2024)},  // over the weekend
        {today, Date(1, 2, 2024), Date(1, 2, 2024)},           // not before the issue
        {today, Date(11, 1, 2024), Date(12, 1, 2024)},
    };
    for (const auto& c : cases) {
        settings->set_evaluation_date(c.evaluation);
        EXPECT_EQ(fixed_rate_bond(100.0, 100.0, c.issue)->settlement_date(), c.settlement) << c.evaluation;
    }
    // This Settings has no evaluation date, so settlement_date must throw rather than pick a date.
    const auto undated =
        std::make_shared<Bond>(2, calendars::target(), std::nullopt, Leg{}, std::make_shared<Settings>());
    EXPECT_EQ(error_text([&] { undated->settlement_date(); }),
              "no evaluation date set: a bond needs a settlement date");
}

TEST_F(BondTest, PricesOnAFlatCurveByHand) {
    const auto bond = fixed_rate_bond(1.0e6);
    price_on(*bond, 0.04);
    const Date settlement(12, 1, 2024);
    const auto t = [](Date d) { return act365.year_fraction(today, d); };
    double value = 0.0;
    // i starts at 1 because coupon_dates[0] only starts the accrual and pays nothing. Each flow is
    // discounted from its payment date back to settlement, not to today.
    for (std::size_t i = 1; i < coupon_dates.size(); ++i) {
        // First period: 13 Oct 2023 to 15 Apr 2024 is 185 days, so 1e6 x 0.05 x 185 / 365 ≈
        // 25342.47.
        const double amount = 1.0e6 * 0.05 * (coupon_dates[i] - coupon_dates[i - 1]) / 365.0;
        value += amount * std::exp(-0.04 * (t(coupon_dates[i]) - t(settlement)));
    }
    // The face is redeemed at 100% on the last coupon date.
    value += 1.0e6 * std::exp(-0.04 * (t(coupon_dates.back()) - t(settlement)));
    // Prices are quoted per 100 of face, hence 100 / 1e6.
    EXPECT_NEAR(bond->dirty_price(), 100.0 / 1.0e6 * value, 1e-10);

    // From 13 Oct 2023 to settlement on 12 Jan 2024 is 91 days: 1e6 x 0.05 x 91 / 365 ≈ 12465.75,
    // or about 1.2466 per 100.
    const double accrued = 1.0e6 * 0.05 * (settlement - coupon_dates[0]) / 365.0;
    EXPECT_NEAR(bond->accrued_amount(), 100.0 * accrued / 1.0e6, 1e-12);
    // The clean price is the dirty price less accrued, both per 100.
    EXPECT_NEAR(bond->dirty_price() - bond->clean_price(), 100.0 * accrued / 1.0e6, 1e-12);
}

// The leg holds four coupons, then one non-coupon redemption flow on the last coupon date. That
// flow is also the only entry in redemptions().
TEST_F(BondTest, FixedRateBondRedeemsAfterItsLastCoupon) {
    const auto bond = fixed_rate_bond(1.0e6, 101.5);
    const Leg& flows = bond->cashflows();
    ASSERT_EQ(flows.size(), 5u);
    EXPECT_NE(flows[3]->as_coupon(), nullptr);
    EXPECT_EQ(flows[4]->as_coupon(), nullptr);
    EXPECT_EQ(flows[4]->date(), coupon_dates.back());
    EXPECT_DOUBLE_EQ(flows[4]->amount(), 1.015e6);
    ASSERT_EQ(bond->redemptions().size(), 1u);
    EXPECT_EQ(bond->redemptions()[0], flows[4]);
    EXPECT_EQ(bond->maturity_date(), coupon_dates.back());
    EXPECT_EQ(bond->frequency(), Frequency::NoFrequency);  // a schedule of dates has no tenor
    // An issue date equal to the first payment date is refused; it must be strictly earlier.
    EXPECT_EQ(error_text([&] { fixed_rate_bond(100.0, 100.0, coupon_dates[1]); }),
              "issue date must be earlier than first payment date");
}

// The nominal falls by 100 at each of three payment dates, so each redemption amount equals its
// price. A short price list is extended with its last value; an empty one means 100 at every step.
TEST_F(BondTest, RedemptionPricesFollowTheNotionalSteps) {
    struct Case {
        std::vector<double> prices;
        std::vector<double> amounts;
    } cases[] = {
        {{100.0, 101.0, 102.0}, {100.0, 101.0, 102.0}},
        {{}, {100.0, 100.0, 100.0}},
        {{101.0}, {101.0, 101.0, 101.0}},
        {{100.0, 101.0}, {100.0, 101.0, 101.0}},
    };
    for (const auto& c : cases) {
        const auto bond = amortizing({300.0, 200.0, 100.0});
        bond->add_redemptions(c.prices);
        ASSERT_EQ(bond->redemptions().size(), 3u);
        for (std::size_t j = 0; j < 3; ++j) {
            EXPECT_DOUBLE_EQ(bond->redemptions()[j]->amount(), c.amounts[j]) << j;
            // Each redemption is dated where the nominal drops: coupon_dates[1], [2] and [3].
            EXPECT_EQ(bond->redemptions()[j]->date(), coupon_dates[j + 1]);
        }
    }

    // A second call replaces the redemptions of the first.
    const auto bond = amortizing({300.0, 200.0, 100.0});
    bond->add_redemptions(std::vector<double>{100.0});
    bond->add_redemptions(std::vector<double>{105.0});
    // Three coupons plus three redemptions: the second call's redemptions replaced the first's
    // instead of being added to them.
    EXPECT_EQ(bond->cashflows().size(), 6u);
    EXPECT_DOUBLE_EQ(bond->cashflows().back()->amount(), 105.0);
}

TEST_F(BondTest, NotionalSchedule) {
    const auto bond = amortizing({300.0, 200.0, 100.0});
    EXPECT_EQ(error_text([&] { bond->notional(); }), "no notional schedule provided");
    bond->add_redemptions({});
    // The schedule opens with a null Date() for the period before the first drop, then one date
    // per drop. The notionals end at 0 after the last one.
    EXPECT_EQ(bond->notional_schedule(),
              (std::vector<Date>{Date(), coupon_dates[1], coupon_dates[2], coupon_dates[3]}));
    EXPECT_EQ(bond->notionals(), (std::vector<double>{300.0, 200.0, 100.0, 0.0}));
    EXPECT_EQ(bond->notional(coupon_dates[1] - 1), 300.0);
    // On a payment date the notional already reflects that day's redemption.
    EXPECT_EQ(bond->notional(coupon_dates[1]), 200.0);  // paid on the day
    EXPECT_EQ(bond->notional(coupon_dates[2] + 1), 100.0);
    EXPECT_EQ(bond->notional(coupon_dates[3]), 0.0);
    EXPECT_EQ(bond->notional(coupon_dates[3] + 1), 0.0);

    // Nominals within rounding of each other are one notional.
    const auto level = amortizing({1.0e6, 1.0e6 * (1.0 + 1e-15)});
    level->add_redemptions({});
    // The step of 1e-15 relative is not treated as a drop. Only the final 1e6 is redeemed, in a
    // single flow.
    EXPECT_EQ(level->redemptions().size(), 1u);
    EXPECT_EQ(level->redemptions()[0]->amount(), 1.0e6);

    // This leg holds only a SimpleCashFlow, with no coupon to take nominals from, so
    // add_redemptions throws.
    const auto no_coupons = std::make_shared<Bond>(0, Calendar(), std::nullopt,
                                                   Leg{std::make_shared<SimpleCashFlow>(100.0, coupon_dates[1])},
                                                   settings);
    EXPECT_EQ(error_text([&] { no_coupons->add_redemptions({}); }), "no coupons provided");
}

TEST_F(BondTest, NextCashFlowDate) {
    const auto bond = fixed_rate_bond(100.0);
    // Without an argument the first payment after the 10 Jan 2024 evaluation date, 15 Apr 2024,
    // comes back.
    EXPECT_EQ(bond->next_cash_flow_date(), coupon_dates[1]);
    // Settling on a coupon date: that coupon is paid.
    EXPECT_EQ(bond->next_cash_flow_date(coupon_dates[2]), coupon_dates[3]);
    // Nothing follows the last payment, so this gives nullopt rather than throwing.
    EXPECT_EQ(bond->next_cash_flow_date(coupon_dates.back()), std::nullopt);
}

TEST_F(BondTest, NothingOutstandingOrNothingToCome) {
    // Settling after the last notional date: price 0 without any engine.
    settings->set_evaluation_date(Date(20, 10, 2025));
    const auto bond = fixed_rate_bond(100.0);
    EXPECT_EQ(bond->dirty_price(), 0.0);
    EXPECT_EQ(bond->clean_price(), 0.0);
    // Expired: zero values without any engine.
    EXPECT_EQ(bond->npv(), 0.0);
    EXPECT_EQ(bond->error_estimate(), 0.0);
    // Settling before the evaluation date, with notional outstanding, an
    // expired bond has settlement value 0.
    const auto back_dated = fixed_rate_bond(100.0, 100.0, std::nullopt, -10);
    EXPECT_EQ(back_dated->notional(), 100.0);
    EXPECT_EQ(back_dated->dirty_price(), 0.0);
    // A bond without flows has expired.
    EXPECT_EQ(std::make_shared<Bond>(0, Calendar(), std::nullopt, Leg{}, settings)->npv(), 0.0);
}

TEST_F(BondTest, EngineBlocks) {
    const auto bond = fixed_rate_bond(100.0);
    EXPECT_EQ(error_text([&] { bond->dirty_price(); }), "null pricing engine");
    // A swap engine's argument block is not the bond's, so pricing fails with a type error, not a
    // pricing error.
    bond->set_pricing_engine(std::make_shared<DiscountingSwapEngine>(Handle<YieldTermStructure>(), std::nullopt,
                                                                     std::nullopt, std::nullopt, settings));
    EXPECT_EQ(error_text([&] { bond->dirty_price(); }), "wrong argument type");
    BondArguments block;
    // validate checks the settlement date before the cash flows.
    EXPECT_EQ(error_text([&] { block.validate(); }), "no settlement date provided");
    block.settlement_date = today;
    EXPECT_EQ(error_text([&] { block.validate(); }), "no cash flow provided");
}

}  // namespace
