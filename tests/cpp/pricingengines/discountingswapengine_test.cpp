#include "pricingengines/swap/discountingswapengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cashflows/fixedratecoupon.hpp"
#include "cashflows/fixedrateleg.hpp"
#include "cashflows/simplecashflow.hpp"
#include "errors.hpp"
#include "handle.hpp"
#include "instruments/swap.hpp"
#include "settings.hpp"
#include "testing/counting_observer.hpp"
#include "testing/error_text.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::CountingObserver;
using kestrone::testing::error_text;

const Date today(15, 1, 2024);
const DayCounter act365 = DayCounter::actual365_fixed();

// A curve fixed at `today` on Actual/365 (Fixed) with the discount factors
// the test gives as a function of time, counting its lookups.
class TestCurve final : public YieldTermStructure {
  public:
    explicit TestCurve(std::function<double(double)> discount, Date max_date = Date::max_date())
        : YieldTermStructure(TermStructureBase::with_reference_date(today, std::nullopt, act365)),
          discount_(std::move(discount)),
          max_date_(max_date) {}
    static std::shared_ptr<TestCurve> flat(double rate, Date max_date = Date::max_date()) {
        return std::make_shared<TestCurve>([rate](double t) { return std::exp(-rate * t); }, max_date);
    }

    Date max_date() const override { return max_date_; }
    double discount_impl(double t) const override {
        ++lookups;
        return discount_(t);
    }
    mutable int lookups = 0;

  private:
    std::function<double(double)> discount_;
    Date max_date_;
};

double df(double rate, Date d) { return std::exp(-rate * act365.year_fraction(today, d)); }

std::shared_ptr<FixedRateCoupon> coupon(double nominal, double rate, Date start, Date end, Date payment,
                                        const DayCounter& dc = act365) {
    return std::make_shared<FixedRateCoupon>(CouponBase{std::nullopt, nominal, payment, start, end, start, end},
                                             InterestRate(rate, dc, Compounding::Simple, Frequency::Annual));
}

// A flow whose amount cannot be had, like a coupon missing its fixing.
class FailingFlow final : public CashFlow {
  public:
    explicit FailingFlow(Date date) : date_(date) {}
    Observable& observable() const override { return observable_; }
    Date date() const override { return date_; }
    double amount() const override { KS_FAIL("no amount"); }

  private:
    mutable Observable observable_;
    Date date_;
};

// Four semiannual coupons at 4 % on 1e6 from today, and a leg of two fixed
// amounts.
const std::vector<Date> coupon_dates{today, Date(15, 7, 2024), Date(15, 1, 2025), Date(15, 7, 2025),
                                     Date(15, 1, 2026)};
Leg coupon_leg() {
    FixedRateLeg builder{Schedule(coupon_dates)};
    builder.with_notional(1.0e6).with_coupon_rate(0.04, act365, Compounding::Simple, Frequency::Annual);
    return FixedRateLeg::into_leg(builder.build());
}
Leg amounts_leg() {
    return Leg{std::make_shared<SimpleCashFlow>(5000.0, Date(15, 4, 2024)),
               std::make_shared<SimpleCashFlow>(7000.0, Date(15, 10, 2025))};
}

class DiscountingSwapEngineTest : public ::testing::Test {
  protected:
    DiscountingSwapEngineTest() { settings->set_evaluation_date(today); }

    std::shared_ptr<DiscountingSwapEngine> engine(std::optional<bool> include = std::nullopt,
                                                  std::optional<Date> settlement = std::nullopt,
                                                  std::optional<Date> npv_date = std::nullopt) {
        return std::make_shared<DiscountingSwapEngine>(handle, include, settlement, npv_date, settings);
    }
    std::shared_ptr<Swap> priced(Leg paid, Leg received, std::shared_ptr<PricingEngine> e = nullptr) {
        auto swap = Swap::from_two_legs(std::move(paid), std::move(received), settings);
        swap->set_pricing_engine(e ? std::move(e) : engine());
        return swap;
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<TestCurve> curve = TestCurve::flat(0.03);
    Handle<YieldTermStructure> handle{curve};
};

TEST_F(DiscountingSwapEngineTest, OneBasisPointOnAReceivedCoupon) {
    // 180 days on Actual/360 accrue 0.5; the curve discounts 0.9 to payment.
    handle.link_to(std::make_shared<TestCurve>([](double t) { return t == 0.0 ? 1.0 : 0.9; }));
    const Date end = today + 180;
    const auto swap = priced(Leg{}, Leg{coupon(1.0e6, 0.05, today, end, end, DayCounter::actual360())});
    EXPECT_DOUBLE_EQ(swap->leg_bps(1), 1.0e6 * 0.5 * 0.9 * 1.0e-4);
    EXPECT_DOUBLE_EQ(swap->leg_bps(1), 45.0);
    // The amount is (1 + r t) - 1 times the nominal, so it rounds.
    EXPECT_NEAR(swap->leg_npv(1), 1.0e6 * 0.05 * 0.5 * 0.9, 1e-9);
}

TEST_F(DiscountingSwapEngineTest, LegValuesAgainstHandSums) {
    double coupons = 0.0, annuity = 0.0;
    for (std::size_t i = 1; i < coupon_dates.size(); ++i) {
        const double tau = act365.year_fraction(coupon_dates[i - 1], coupon_dates[i]);
        coupons += 1.0e6 * 0.04 * tau * df(0.03, coupon_dates[i]);
        annuity += 1.0e6 * tau * df(0.03, coupon_dates[i]);
    }
    const double amounts = 5000.0 * df(0.03, Date(15, 4, 2024)) + 7000.0 * df(0.03, Date(15, 10, 2025));

    // Valued at the curve's reference date: the coupon leg paid.
    const auto swap = priced(coupon_leg(), amounts_leg());
    EXPECT_NEAR(swap->leg_npv(0), -coupons, 1e-8);
    EXPECT_NEAR(swap->leg_bps(0), -annuity * 1.0e-4, 1e-10);
    EXPECT_NEAR(swap->leg_npv(1), amounts, 1e-9);
    EXPECT_EQ(swap->leg_bps(1), 0.0);
    EXPECT_EQ(swap->npv(), swap->leg_npv(0) + swap->leg_npv(1));
    EXPECT_EQ(swap->valuation_date(), today);
    EXPECT_EQ(swap->npv_date_discount(), 1.0);
    EXPECT_EQ(swap->start_discount(0), 1.0);
    EXPECT_NEAR(swap->end_discount(0), df(0.03, coupon_dates.back()), 1e-15);
    EXPECT_NEAR(swap->start_discount(1), df(0.03, Date(15, 4, 2024)), 1e-15);
    EXPECT_NEAR(swap->end_discount(1), df(0.03, Date(15, 10, 2025)), 1e-15);

    // At a later NPV date, the same flows in that date's money.
    const Date npv_date(15, 3, 2024);
    const double d = df(0.03, npv_date);
    swap->set_pricing_engine(engine(std::nullopt, std::nullopt, npv_date));
    EXPECT_NEAR(swap->leg_npv(0), -coupons / d, 1e-8);
    EXPECT_NEAR(swap->leg_bps(0), -annuity * 1.0e-4 / d, 1e-10);
    EXPECT_NEAR(swap->leg_npv(1), amounts / d, 1e-9);
    EXPECT_EQ(swap->valuation_date(), npv_date);
    EXPECT_NEAR(swap->npv_date_discount(), d, 1e-15);
    // Start and end discounts stay those of the curve.
    EXPECT_NEAR(swap->end_discount(0), df(0.03, coupon_dates.back()), 1e-15);
}

TEST_F(DiscountingSwapEngineTest, OverridesBeforeTheReferenceDateAreRefused) {
    const auto swap = priced(coupon_leg(), amounts_leg(), engine(std::nullopt, today - 1));
    EXPECT_EQ(error_text([&] { swap->npv(); }),
              "settlement date (2024-01-14) before discount curve reference date (2024-01-15)");
    swap->set_pricing_engine(engine(std::nullopt, std::nullopt, today - 1));
    EXPECT_EQ(error_text([&] { swap->npv(); }),
              "npv date (2024-01-14) before discount curve reference date (2024-01-15)");
    swap->set_pricing_engine(engine(std::nullopt, today - 1, today - 2));
    EXPECT_EQ(error_text([&] { swap->npv(); }),
              "settlement date (2024-01-14) before discount curve reference date (2024-01-15)");
}

TEST_F(DiscountingSwapEngineTest, ALegThatCannotBeValuedIsNamed) {
    const auto failing = priced(coupon_leg(), Leg{std::make_shared<FailingFlow>(Date(15, 4, 2024))});
    EXPECT_EQ(error_text([&] { failing->npv(); }), "leg #2: no amount");
    // The block stays as the reset left it.
    const auto& block = static_cast<const SwapResults&>(failing->pricing_engine()->results());
    EXPECT_TRUE(block.leg_npvs.empty());
    EXPECT_TRUE(block.end_discounts.empty());
    EXPECT_EQ(block.instrument.npv, null_real);

    // The curve's failure at a leg's end date comes through as the curve gives
    // it: here the coupon pays within the curve's range but accrues past it.
    const Date max_date(15, 1, 2026);
    handle.link_to(TestCurve::flat(0.03, max_date));
    const auto late = priced(Leg{}, Leg{coupon(1.0e6, 0.04, today, max_date + 10, max_date)});
    const std::string curve_error = error_text([&] { handle->discount_date(max_date + 10); });
    EXPECT_NE(curve_error, "<no error>");
    EXPECT_EQ(error_text([&] { late->npv(); }), curve_error);
}

TEST_F(DiscountingSwapEngineTest, EmptyAndFullyPaidLegs) {
    // An empty paid leg gives a negative zero and no discounts.
    const auto swap = priced(Leg{}, amounts_leg());
    EXPECT_EQ(swap->leg_npv(0), 0.0);
    EXPECT_TRUE(std::signbit(swap->leg_npv(0)));
    EXPECT_TRUE(std::signbit(swap->leg_bps(0)));
    EXPECT_EQ(error_text([&] { swap->start_discount(0); }), "result not available");
    EXPECT_EQ(error_text([&] { swap->end_discount(0); }), "result not available");

    // A coupon paid today has occurred: nothing to value, its start (before
    // the reference date) has no discount, its end (on it) has one.
    const auto paid = priced(Leg{coupon(1.0e6, 0.04, today - 182, today, today)}, amounts_leg());
    EXPECT_EQ(paid->leg_npv(0), 0.0);
    EXPECT_EQ(paid->leg_bps(0), 0.0);
    EXPECT_EQ(error_text([&] { paid->start_discount(0); }), "result not available");
    EXPECT_EQ(paid->end_discount(0), 1.0);
}

TEST_F(DiscountingSwapEngineTest, FlowsOnTheSettlementDate) {
    const Date settlement(15, 4, 2024);  // the first amount's payment date
    const double first = 5000.0 * df(0.03, settlement);
    const double second = 7000.0 * df(0.03, Date(15, 10, 2025));
    struct Case {
        std::optional<bool> include;
        bool settings_flag;
        double npv;
    } cases[] = {
        {true, false, first + second},
        {false, true, second},
        {std::nullopt, false, second},
        {std::nullopt, true, first + second},
    };
    for (const auto& c : cases) {
        settings->set_include_reference_date_events(c.settings_flag);
        const auto swap = priced(Leg{}, amounts_leg(), engine(c.include, settlement));
        EXPECT_NEAR(swap->leg_npv(1), c.npv, 1e-9) << c.include.value_or(c.settings_flag);
    }
}

TEST_F(DiscountingSwapEngineTest, TheHandleDecides) {
    const Handle<YieldTermStructure> empty;
    const auto swap = priced(coupon_leg(), amounts_leg(),
                             std::make_shared<DiscountingSwapEngine>(empty, std::nullopt, std::nullopt, std::nullopt,
                                                                     settings));
    EXPECT_EQ(error_text([&] { swap->npv(); }), "discounting term structure handle is empty");

    const auto on_handle = priced(coupon_leg(), amounts_leg());
    const double at_three = on_handle->npv();
    const auto watcher = std::make_shared<CountingObserver>();
    on_handle->observable().register_observer(watcher);
    handle.link_to(TestCurve::flat(0.05));
    EXPECT_FALSE(on_handle->is_calculated());
    EXPECT_EQ(watcher->updates, 1);
    EXPECT_NE(on_handle->npv(), at_three);
    EXPECT_NEAR(on_handle->leg_npv(1), 5000.0 * df(0.05, Date(15, 4, 2024)) + 7000.0 * df(0.05, Date(15, 10, 2025)),
                1e-9);
}

TEST_F(DiscountingSwapEngineTest, DiscountLookups) {
    // One per live flow, one at the NPV date for the swap and, per leg, one at
    // the NPV date and one each at its start and end.
    const auto swap = priced(coupon_leg(), amounts_leg());
    swap->npv();
    EXPECT_EQ(curve->lookups, 1 + (4 + 3) + (2 + 3));
}

// Every flow reads the curve at its payment date only.
struct PaymentReads final : CashFlows::CurveReads {
    CashFlows::FlowReads reads(const CashFlow& flow) const override { return {flow.date(), flow.date()}; }
};

// Under a fit's scope the engine answers what a full valuation answers,
// start and end discounts included; under a later scope the flows before
// the moved window keep their shares of the base state, and the discounts
// at the legs' dates are read afresh.
TEST_F(DiscountingSwapEngineTest, UnderAFitsScopeFlowsOutsideTheWindowKeepTheirShares) {
    const PaymentReads reads;
    const auto scoped_engine = engine();
    const auto swap = priced(coupon_leg(), amounts_leg(), scoped_engine);
    const auto plain = priced(coupon_leg(), amounts_leg());
    const std::uint64_t base = ChangeScope::next_stamp();
    const ChangeScope reference{base, base};
    scoped_engine->set_change_scope(&reference, &reads);
    swap->recalculate();
    plain->recalculate();
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(swap->leg_npv(i), plain->leg_npv(i)) << i;
        EXPECT_EQ(swap->leg_bps(i), plain->leg_bps(i)) << i;
        EXPECT_EQ(swap->start_discount(i), plain->start_discount(i)) << i;
        EXPECT_EQ(swap->end_discount(i), plain->end_discount(i)) << i;
    }

    // The curve moves from 3 % to 5 %; the fit promises nothing moved
    // before 15 January 2025.
    handle.link_to(TestCurve::flat(0.05));
    const ChangeScope later{ChangeScope::next_stamp(), base, Date(15, 1, 2025), Date::max_date()};
    scoped_engine->set_change_scope(&later, &reads);
    swap->recalculate();
    EXPECT_NEAR(swap->leg_npv(1), 5000.0 * df(0.03, Date(15, 4, 2024)) + 7000.0 * df(0.05, Date(15, 10, 2025)),
                1e-9);
    double coupons = 0.0;
    for (std::size_t i = 1; i < coupon_dates.size(); ++i)
        coupons += 1.0e6 * 0.04 * act365.year_fraction(coupon_dates[i - 1], coupon_dates[i]) *
                   df(i == 1 ? 0.03 : 0.05, coupon_dates[i]);
    EXPECT_NEAR(swap->leg_npv(0), -coupons, 1e-8);
    EXPECT_EQ(swap->start_discount(1), df(0.05, Date(15, 4, 2024)));
    EXPECT_EQ(swap->end_discount(0), df(0.05, coupon_dates.back()));
    EXPECT_EQ(swap->end_discount(1), df(0.05, Date(15, 10, 2025)));

    // Without a scope, a full valuation again.
    scoped_engine->set_change_scope(nullptr, nullptr);
    swap->recalculate();
    plain->recalculate();
    EXPECT_EQ(swap->npv(), plain->npv());
}

}  // namespace
