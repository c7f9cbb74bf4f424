/*
 * Tests FixedVsFloatingSwap mostly through VanillaSwap, built on a fixture that shares one
 * Settings, a flat 3 % curve and a Euribor 6M index forecast on that curve. two_years builds a
 * priced two-year vanilla swap, and direct builds a general swap with hand-picked nominal lists
 * and a NoColumns routine. ColumnEngine records the argument block the swap fills, so tests can
 * read every coupon column. ScriptedSwapEngine writes chosen NPV and BPS results, so the fair rate
 * and spread arithmetic can be traced by hand. The tests cover column contents, validation order,
 * nominal rules, fixed-leg defaults, par values, missing fixings, expiry and mismatched engine
 * types.
 */
#include "instruments/fixedvsfloatingswap.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cashflows/iborleg.hpp"
#include "handle.hpp"
#include "indexes/index_testing.hpp"
#include "indexes/ibor/euribor.hpp"
#include "instruments/vanillaswap.hpp"
#include "null.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "settings.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/target.hpp"
#include "time/schedule.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_file;
using kestrone::testing::error_text;
using enum BusinessDayConvention;

const Date today(15, 1, 2024);  // a Monday

// Every schedule here uses the TARGET calendar, so weekend ends roll by the convention: under
// ModifiedFollowing, Sat 17 Jan 2026 becomes Mon 19 Jan 2026.
Schedule schedule(Date from, Date to, Frequency frequency, BusinessDayConvention convention = ModifiedFollowing) {
    return MakeSchedule()
        .from(from)
        .to(to)
        .with_frequency(frequency)
        .with_calendar(calendars::target())
        .with_convention(convention)
        .build();
}

// Copies the block it is given and answers with whatever the test scripts.
class ColumnEngine final : public GenericEngine<FixedVsFloatingSwapArguments, SwapResults> {
  public:
    // Copies arguments_ before the script runs, so the test reads the block exactly as the swap
    // filled it; with no script, results_ is left untouched.
    void calculate() override {
        ++calculations;
        seen = arguments_;
        if (script) script(results_);
    }
    FixedVsFloatingSwapArguments seen;
    std::function<void(SwapResults&)> script;
    int calculations = 0;
};

// Gives a plain swap block whatever the test scripts.
class ScriptedSwapEngine final : public GenericEngine<SwapArguments, SwapResults> {
  public:
    explicit ScriptedSwapEngine(std::function<void(SwapResults&)> script) : script_(std::move(script)) {}
    void calculate() override { script_(results_); }

  private:
    std::function<void(SwapResults&)> script_;
};

// A routine for swaps whose floating columns a test does not look at.
struct NoColumns final : FloatingColumns {
    // Touches the floating columns only through clear_floating_columns with 0 and never reads the
    // swap, so tests built on it look at fixed-leg and nominal behaviour only.
    void fill(const FixedVsFloatingSwap&, FixedVsFloatingSwapArguments& a) const override {
        a.clear_floating_columns(0);
    }
};

class FixedVsFloatingSwapTest : public ::testing::Test {
  protected:
    // The swaps, engines and index all take this Settings object, so a later change to its
    // evaluation date, as in the expiry test, moves all of them together.
    FixedVsFloatingSwapTest() { settings->set_evaluation_date(today); }

    // Two years from Wed 17 Jan 2024 on 1,000,000: annual fixed on 30/360
    // against semiannual Euribor 6M on Actual/360.
    VanillaSwap two_years(double fixed_rate, double spread = 0.0, SwapType type = SwapType::Payer,
                          Date start = Date(17, 1, 2024), Date end = Date(17, 1, 2026)) {
        // Both schedules share their ends: annual fixed gives two coupons and semiannual floating
        // gives four, the counts the argument-block test expects.
        VanillaSwap swap(type, 1.0e6, schedule(start, end, Frequency::Annual), fixed_rate,
                         DayCounter::thirty360(Thirty360Convention::BondBasis),
                         schedule(start, end, Frequency::Semiannual), euribor, spread, DayCounter::actual360(),
                         std::nullopt, settings);
        // Each swap gets its own engine, so a test that replaces the engine on one swap leaves the
        // others alone.
        swap->set_pricing_engine(engine());
        return swap;
    }
    std::shared_ptr<DiscountingSwapEngine> engine() {
        // Discounts on the same flat curve that forecasts Euribor, through a separate handle to
        // the same object.
        return std::make_shared<DiscountingSwapEngine>(Handle<YieldTermStructure>(curve), std::nullopt, std::nullopt,
                                                       std::nullopt, settings);
    }
    // A swap built field by field, with a floating leg the test does not read.
    std::shared_ptr<FixedVsFloatingSwap> direct(std::vector<double> fixed_nominals,
                                                std::vector<double> floating_nominals,
                                                Schedule fixed = schedule(Date(17, 1, 2024), Date(17, 1, 2026),
                                                                          Frequency::Annual),
                                                BusinessDayConvention floating_convention = ModifiedFollowing,
                                                std::optional<BusinessDayConvention> payment_convention = {},
                                                std::int32_t payment_lag = 0) {
        // Only the floating schedule's convention is a parameter, so the fixed-leg defaults can be
        // tested against a fixed schedule given whole by the caller.
        Schedule floating =
            schedule(Date(17, 1, 2024), Date(17, 1, 2026), Frequency::Semiannual, floating_convention);
        Leg floating_leg = IborLeg::into_leg(IborLeg(floating, euribor).with_notional(1.0e6).build());
        // The fixed rate is 3 % and the spread 0; the nullopt fixed day counter leaves the choice
        // to the swap, and the prebuilt floating leg travels with its schedule.
        return std::make_shared<FixedVsFloatingSwap>(
            SwapType::Payer, std::move(fixed_nominals), std::move(fixed), 0.03, std::nullopt,
            std::move(floating_nominals), std::move(floating), euribor, 0.0, DayCounter::actual360(),
            payment_convention, payment_lag, std::nullopt, std::move(floating_leg), std::make_shared<NoColumns>(),
            settings);
    }

    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    std::shared_ptr<FlatForward> curve = std::make_shared<FlatForward>(today, 0.03, DayCounter::actual365_fixed());
    std::shared_ptr<IborIndex> euribor = Euribor::six_months(Handle<YieldTermStructure>(curve), settings);
};

TEST_F(FixedVsFloatingSwapTest, TheArgumentBlockDescribesEveryCoupon) {
    // Works on the underlying swap object, so its engine can be replaced by the column recorder.
    const auto swap = two_years(0.04, 0.001).swap();
    const auto columns = std::make_shared<ColumnEngine>();
    swap->set_pricing_engine(columns);
    swap->calculate();
    const FixedVsFloatingSwapArguments& a = columns->seen;
    EXPECT_NO_THROW(a.validate());
    EXPECT_EQ(a.swap.legs, swap->legs());
    // Payer pays fixed: the fixed leg, first, takes -1 and the floating leg +1.
    EXPECT_EQ(a.swap.payer, (std::vector<double>{-1.0, 1.0}));
    EXPECT_EQ(a.swap_type, SwapType::Payer);
    EXPECT_EQ(a.nominal, 1.0e6);

    // Sat 17 Jan 2026 rolls to Monday.
    EXPECT_EQ(a.fixed_reset_dates, (std::vector<Date>{Date(17, 1, 2024), Date(17, 1, 2025)}));
    EXPECT_EQ(a.fixed_pay_dates, (std::vector<Date>{Date(17, 1, 2025), Date(19, 1, 2026)}));
    EXPECT_EQ(a.fixed_nominals, (std::vector<double>{1.0e6, 1.0e6}));
    // 30/360: a whole year, then a year and two days. A simple rate's
    // coupon is ((1 + r t) - 1) N, exact to a few units in the last place.
    ASSERT_EQ(a.fixed_coupons.size(), 2u);
    EXPECT_NEAR(a.fixed_coupons[0], 1.0e6 * 0.04, 1e-9);
    EXPECT_NEAR(a.fixed_coupons[1], 1.0e6 * 0.04 * 362.0 / 360.0, 1e-9);

    EXPECT_EQ(a.floating_reset_dates,
              (std::vector<Date>{Date(17, 1, 2024), Date(17, 7, 2024), Date(17, 1, 2025), Date(17, 7, 2025)}));
    EXPECT_EQ(a.floating_pay_dates,
              (std::vector<Date>{Date(17, 7, 2024), Date(17, 1, 2025), Date(17, 7, 2025), Date(19, 1, 2026)}));
    // Two TARGET days before each reset.
    EXPECT_EQ(a.floating_fixing_dates,
              (std::vector<Date>{Date(15, 1, 2024), Date(15, 7, 2024), Date(15, 1, 2025), Date(15, 7, 2025)}));
    // Actual days per period: 17 Jan to 17 Jul 2024 is 182 (leap year), then 184 to 17 Jan 2025,
    // 181 to 17 Jul 2025, and 186 to Mon 19 Jan 2026 after the roll.
    const std::vector<double> days{182, 184, 181, 186};
    ASSERT_EQ(a.floating_accrual_times.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(a.floating_accrual_times[i], days[i] / 360.0);
        EXPECT_EQ(a.floating_spreads[i], 0.001);
        EXPECT_EQ(a.floating_nominals[i], 1.0e6);
        // The block's floating coupons must equal the leg's own amounts exactly, not a
        // recomputation.
        EXPECT_EQ(a.floating_coupons[i], swap->floating_leg()[i]->amount());
    }

    // The discounting engine gets the plain block: the swap values on it.
    swap->set_pricing_engine(engine());
    EXPECT_TRUE(std::isfinite(swap->npv()));
}

TEST_F(FixedVsFloatingSwapTest, ValidationReportsTheFirstShortColumnInOrder) {
    const auto swap = two_years(0.04).swap();
    FixedVsFloatingSwapArguments full;
    swap->fill_arguments(full);
    ASSERT_NO_THROW(full.validate());

    // Each shortens one column; case k shortens its own column and every
    // later one, so that a check made out of order reports another message.
    struct Column {
        std::function<void(FixedVsFloatingSwapArguments&)> shorten;
        const char* message;
    };
    const std::vector<Column> columns{
        {[](auto& a) { a.swap.payer.pop_back(); }, "number of legs and multipliers differ"},
        {[](auto& a) { a.fixed_nominals.pop_back(); },
         "number of fixed nominals different from number of fixed payment dates"},
        {[](auto& a) { a.fixed_reset_dates.pop_back(); },
         "number of fixed start dates different from number of fixed payment dates"},
        {[](auto& a) { a.fixed_coupons.pop_back(); },
         "number of fixed payment dates different from number of fixed coupon amounts"},
        {[](auto& a) { a.floating_nominals.pop_back(); },
         "number of floating nominals different from number of floating payment dates"},
        {[](auto& a) { a.floating_reset_dates.pop_back(); },
         "number of floating start dates different from number of floating payment dates"},
        {[](auto& a) { a.floating_fixing_dates.pop_back(); },
         "number of floating fixing dates different from number of floating payment dates"},
        {[](auto& a) { a.floating_accrual_times.pop_back(); },
         "number of floating accrual Times different from number of floating payment dates"},
        {[](auto& a) { a.floating_spreads.pop_back(); },
         "number of floating spreads different from number of floating payment dates"},
        {[](auto& a) { a.floating_coupons.pop_back(); },
         "number of floating payment dates different from number of floating coupon amounts"},
    };
    for (std::size_t k = 0; k < columns.size(); ++k) {
        // Starts from a fresh copy of the full block, so shortenings from earlier cases never
        // carry over.
        FixedVsFloatingSwapArguments block = full;
        for (std::size_t j = k; j < columns.size(); ++j) columns[j].shorten(block);
        // For k = 1, payer is intact while fixed_nominals and the eight columns after it are
        // short; only a check that reaches fixed nominals first yields message 1.
        EXPECT_EQ(error_text([&] { block.validate(); }), columns[k].message) << "case " << k;
    }
}

TEST_F(FixedVsFloatingSwapTest, OneNominalOnlyWhenBothListsAgreeOnASingleValue) {
    // NaN never equals itself, so a NaN pair counts as neither the same nor constant.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> fixed;
        std::vector<double> floating;
        bool same;
        bool constant;
    } cases[] = {
        {{1.0e6}, {1.0e6}, true, true},
        {{1.0e6, 5.0e5}, {1.0e6, 5.0e5}, true, false},
        {{1.0e6}, {5.0e5}, false, false},
        // Equal fixed nominals, a different floating list.
        {{1.0e6, 1.0e6}, {1.0e6}, false, false},
        {{nan}, {nan}, false, false},
    };
    for (const auto& c : cases) {
        const auto swap = direct(c.fixed, c.floating);
        // None of these direct swaps counts as vanilla, not even the one with a single equal
        // nominal on each side.
        EXPECT_FALSE(swap->vanilla());
        EXPECT_EQ(swap->same_nominals(), c.same);
        EXPECT_EQ(swap->constant_nominal(), c.constant);
        FixedVsFloatingSwapArguments block;
        swap->fill_arguments(block);
        if (c.constant) {
            EXPECT_EQ(swap->nominal(), 1.0e6);
            EXPECT_EQ(block.nominal, 1.0e6);
        } else {
            EXPECT_EQ(error_text([&] { swap->nominal(); }), "nominal is not constant");
            // Without a constant nominal, the block's nominal stays null rather than taking some
            // entry of the lists.
            EXPECT_TRUE(is_null(block.nominal));
        }
        // The fixed coupons carry the fixed nominals, the last repeating.
        ASSERT_EQ(block.fixed_nominals.size(), 2u);
        // In the NaN case the stored value is NaN and NaN == NaN is false, hence the isnan term
        // rather than a plain true.
        EXPECT_EQ(block.fixed_nominals[1] == c.fixed.back(), !std::isnan(c.fixed.back()));
    }
}

TEST_F(FixedVsFloatingSwapTest, FixedLegDefaultsComeFromTheIndexAndTheFloatingSchedule) {
    // Unadjusted fixed accrual: the last period ends on Sat 17 Jan 2026.
    const Schedule unadjusted = schedule(Date(17, 1, 2024), Date(17, 1, 2026), Frequency::Annual, Unadjusted);
    // The floating convention is Preceding and no payment convention is given, so the fixed leg
    // pays by the floating one: Sat 17 Jan 2026 moves back to Fri 16 Jan.
    const auto preceding = direct({1.0e6}, {1.0e6}, unadjusted, Preceding);
    EXPECT_EQ(preceding->payment_convention(), Preceding);
    EXPECT_EQ(preceding->fixed_leg().back()->date(), Date(16, 1, 2026));
    // No fixed day counter given: the index's Actual/360.
    EXPECT_EQ(preceding->fixed_day_count().name(), "Actual/360");
    const Coupon& first = *preceding->fixed_leg().front()->as_coupon();
    EXPECT_EQ(first.day_counter().name(), "Actual/360");
    // The first accrual, 17 Jan 2024 to 17 Jan 2025, spans 366 days because of 29 Feb 2024, at the
    // swap's 3 % fixed rate.
    EXPECT_NEAR(first.amount(), 1.0e6 * 0.03 * 366.0 / 360.0, 1e-9);

    // An explicit Following payment convention overrides the floating one and rolls forward to Mon
    // 19 Jan instead.
    const auto following = direct({1.0e6}, {1.0e6}, unadjusted, Preceding, Following);
    EXPECT_EQ(following->fixed_leg().back()->date(), Date(19, 1, 2026));
    // Two TARGET days after Fri 17 Jan 2025.
    const auto lagged = direct({1.0e6}, {1.0e6}, unadjusted, Preceding, std::nullopt, 2);
    EXPECT_EQ(lagged->fixed_leg().front()->date(), Date(21, 1, 2025));
}

TEST_F(FixedVsFloatingSwapTest, FairRateAndSpreadOffsetTheNpv) {
    // On a 3 % curve a payer of 2 % gains, a payer of 4 % loses.
    const VanillaSwap low = two_years(0.02);
    EXPECT_GT(low->npv(), 0.0);
    EXPECT_GT(low->fair_rate(), 0.02);
    const VanillaSwap high = two_years(0.04);
    EXPECT_LT(high->npv(), 0.0);
    EXPECT_LT(high->fair_rate(), 0.04);
    // The par rate does not depend on the coupon rate, so both swaps agree up to rounding.
    EXPECT_NEAR(low->fair_rate(), high->fair_rate(), 1e-15);

    const double fair_rate = high->fair_rate();
    // Repricing at the fair rate brings the NPV on 1,000,000 notional to zero within 1e-9.
    EXPECT_NEAR(two_years(fair_rate)->npv(), 0.0, 1e-9);
    const VanillaSwap receiver = two_years(0.04, 0.0, SwapType::Receiver);
    EXPECT_EQ(receiver->payer(), (std::vector<double>{1.0, -1.0}));
    // A receiver flips the multipliers, so its NPV is the exact negation and its par rate is
    // unchanged.
    EXPECT_DOUBLE_EQ(receiver->npv(), -high->npv());
    EXPECT_NEAR(receiver->fair_rate(), fair_rate, 1e-15);

    const double fair_spread = high->fair_spread();
    EXPECT_GT(fair_spread, 0.0);
    // A payer of 4 %, above par, needs a positive floating spread to break even.
    EXPECT_NEAR(two_years(0.04, fair_spread)->npv(), 0.0, 1e-9);
}

// With payment, accrual and value dates equal, par coupons without fixing
// lag and one day counter, each floating amount is N (D(t_i-1) / D(t_i) - 1),
// so the floating leg is worth N (D(s) - D(e)) and the par rate is
// (D(s) - D(e)) / sum of tau_i D(t_i). Two whole years of 365 days on a flat
// continuous 3 % curve starting today: (1 - D2) / (D1 + D2) = e^0.03 - 1.
TEST_F(FixedVsFloatingSwapTest, ParRateOfATelescopingFloatingLeg) {
    const Date start(15, 1, 2025);
    settings->set_evaluation_date(start);
    const DayCounter act365 = DayCounter::actual365_fixed();
    const auto flat = std::make_shared<FlatForward>(start, 0.03, act365);
    const Handle<YieldTermStructure> handle(flat);
    // No fixing days, a null calendar, Unadjusted rolling and Actual/365 as on the curve: these
    // are the conditions the telescoping formula above assumes.
    const auto yearly = std::make_shared<IborIndex>("Yearly", Period(1, TimeUnit::Years), 0, Currency::eur(),
                                                    Calendar::null_calendar(), Unadjusted, false, act365, handle,
                                                    settings);
    const Schedule dates(std::vector<Date>{start, Date(15, 1, 2026), Date(15, 1, 2027)});
    VanillaSwap swap(SwapType::Payer, 1.0e6, dates, 0.0, act365, dates, yearly, 0.0, act365, std::nullopt, settings);
    swap->set_pricing_engine(
        std::make_shared<DiscountingSwapEngine>(handle, std::nullopt, std::nullopt, std::nullopt, settings));

    const double d1 = flat->discount_date(Date(15, 1, 2026));
    const double d2 = flat->discount_date(Date(15, 1, 2027));
    EXPECT_NEAR(swap->leg_npv(1), 1.0e6 * (1.0 - d2), 1e-9);
    EXPECT_NEAR(swap->fair_rate(), (1.0 - d2) / (d1 + d2), 1e-15);
    // D1 = e^-0.03 and D2 = e^-0.06, so (1 - D2) / (D1 + D2) = 1/D1 - 1 = e^0.03 - 1 ≈ 0.0304545.
    EXPECT_NEAR(swap->fair_rate(), 0.03045453395351685, 1e-15);
}

TEST_F(FixedVsFloatingSwapTest, AMissingPastFixingFailsTheBlockAndTheValuation) {
    // Started on Tue 17 Oct 2023: the first floating coupon fixed on Fri 13
    // Oct 2023 and pays in April.
    const VanillaSwap swap = two_years(0.03, 0.0, SwapType::Payer, Date(17, 10, 2023), Date(17, 10, 2025));
    // The expected message is built from the same Date's serial number, so it does not depend on
    // how dates are numbered.
    const std::string missing =
        "Missing Euribor6M Actual/360 fixing for Date { serial_number: " +
        std::to_string(Date(13, 10, 2023).serial_number()) + " }";
    // Through the discounting engine the error gains a prefix naming the second leg, the floating
    // one.
    EXPECT_EQ(error_text([&] { swap->npv(); }), "leg #2: " + missing);
    swap->set_pricing_engine(std::make_shared<ColumnEngine>());
    // The column recorder reports the bare message, the same one fill_arguments throws directly
    // below.
    EXPECT_EQ(error_text([&] { swap->calculate(); }), missing);
    FixedVsFloatingSwapArguments block;
    EXPECT_EQ(error_text([&] { swap->fill_arguments(block); }), missing);

    // Once the past fixing is stored on the index and a discounting engine is back in place, the
    // swap values.
    euribor->add_fixing(Date(13, 10, 2023), 0.039);
    swap->set_pricing_engine(engine());
    EXPECT_TRUE(std::isfinite(swap->npv()));
}

TEST_F(FixedVsFloatingSwapTest, FairValuesNeedANpvAndAUsableBps) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto swap = two_years(0.04, 0.001).swap();
    // NPV 100 against a fixed BPS of -500: 100 / 5e6 above the 4 % rate; a
    // floating BPS of 250: 100 / 2.5e6 below the 0.1 % spread.
    struct Case {
        double npv;
        std::vector<double> bps;
        std::optional<double> rate;
        std::optional<double> spread;
    } cases[] = {
        {100.0, {-500.0, 250.0}, 0.04 + 100.0 / 5.0e6, 0.001 - 100.0 / 2.5e6},
        {100.0, {0.0, 250.0}, std::nullopt, 0.001 - 100.0 / 2.5e6},
        {100.0, {-0.0, 0.0}, std::nullopt, std::nullopt},
        {100.0, {null_real, null_real}, std::nullopt, std::nullopt},
        {100.0, {inf, -inf}, std::nullopt, std::nullopt},
        {100.0, {nan, 250.0}, std::nullopt, 0.001 - 100.0 / 2.5e6},
        {100.0, {}, std::nullopt, std::nullopt},
        {null_real, {-500.0, 250.0}, std::nullopt, std::nullopt},
    };
    // A zero BPS of either sign, or a null, infinite, NaN or absent BPS, gives no fair value for
    // that leg; a null NPV blocks both. A usable BPS on the other leg still gives its value.
    for (const auto& c : cases) {
        // A fresh engine per case makes the swap recalculate and read that case's numbers.
        swap->set_pricing_engine(std::make_shared<ScriptedSwapEngine>([&c](SwapResults& r) {
            r.instrument.npv = c.npv;
            r.leg_bps = c.bps;
        }));
        if (c.rate)
            EXPECT_DOUBLE_EQ(swap->fair_rate(), *c.rate);
        else
            EXPECT_EQ(error_text([&] { swap->fair_rate(); }), "result not available");
        if (c.spread)
            EXPECT_DOUBLE_EQ(swap->fair_spread(), *c.spread);
        else
            EXPECT_EQ(error_text([&] { swap->fair_spread(); }), "result not available");
    }
    // One entry for two legs is refused by the swap itself.
    swap->set_pricing_engine(std::make_shared<ScriptedSwapEngine>([](SwapResults& r) {
        r.instrument.npv = 100.0;
        r.leg_bps = {-500.0};
    }));
    EXPECT_EQ(error_text([&] { swap->fair_rate(); }), "wrong number of leg BPS returned");
}

TEST_F(FixedVsFloatingSwapTest, APaidFixedLegAgainstALiveFloatingLegHasNoFairRate) {
    // The fixed leg paid its last coupon in 2023; the floating leg runs to
    // 2026. The fixed BPS is zero, so no fixed rate offsets the NPV.
    Schedule fixed = schedule(Date(17, 1, 2022), Date(17, 1, 2023), Frequency::Annual);
    Schedule floating = schedule(Date(17, 1, 2025), Date(19, 1, 2026), Frequency::Semiannual);
    Leg floating_leg = IborLeg::into_leg(IborLeg(floating, euribor).with_notional(1.0e6).build());
    const auto swap = std::make_shared<FixedVsFloatingSwap>(
        SwapType::Payer, std::vector<double>{1.0e6}, fixed, 0.03, std::nullopt, std::vector<double>{1.0e6},
        floating, euribor, 0.0, DayCounter::actual360(), std::nullopt, 0, std::nullopt, floating_leg,
        std::make_shared<NoColumns>(), settings);
    swap->set_pricing_engine(engine());
    EXPECT_GT(swap->npv(), 0.0);
    EXPECT_EQ(swap->leg_bps(0), 0.0);
    EXPECT_EQ(error_text([&] { swap->fair_rate(); }), "result not available");
    // With the fixed leg paid, the NPV is the floating leg alone, so the break-even spread cancels
    // its forecast rate of about 3 %.
    EXPECT_NEAR(swap->fair_spread(), -0.03, 1e-3);
}

TEST_F(FixedVsFloatingSwapTest, AnExpiredSwapHasNoFairValues) {
    const VanillaSwap swap = two_years(0.03);
    ASSERT_TRUE(std::isfinite(swap->fair_rate()));
    // 20 Jan 2026 is past the last payment on Mon 19 Jan 2026, so every cash flow has expired.
    settings->set_evaluation_date(Date(20, 1, 2026));
    // Both NPVs read exactly zero, yet with no live BPS the fair rate and spread are refused.
    EXPECT_EQ(swap->npv(), 0.0);
    EXPECT_EQ(swap->leg_npv(1), 0.0);
    EXPECT_EQ(error_text([&] { swap->fair_rate(); }), "result not available");
    EXPECT_EQ(error_text([&] { swap->fair_spread(); }), "result not available");
}

TEST_F(FixedVsFloatingSwapTest, BlocksOfOtherTypesAreRefusedHere) {
    // Each stub matches the swap on one side only: ForeignArguments has the right results but
    // other arguments, and ForeignResults has the right arguments but plain instrument results.
    struct OtherArguments final : PricingEngineArguments {
        void validate() const override {}
    };
    struct ForeignArguments final : GenericEngine<OtherArguments, SwapResults> {
        void calculate() override {}
    };
    struct ForeignResults final : GenericEngine<SwapArguments, InstrumentResults> {
        void calculate() override { results_.npv = 1.0; }
    };
    const auto swap = two_years(0.03).swap();
    swap->set_pricing_engine(std::make_shared<ForeignArguments>());
    EXPECT_EQ(error_text([&] { swap->npv(); }), "wrong argument type");
    // The error must come from the swap's own source file, not from the engine.
    EXPECT_NE(error_file([&] { swap->npv(); }).find("instruments/fixedvsfloatingswap.cpp"), std::string::npos);
    swap->set_pricing_engine(std::make_shared<ForeignResults>());
    EXPECT_EQ(error_text([&] { swap->npv(); }), "wrong result type");
    EXPECT_NE(error_file([&] { swap->npv(); }).find("instruments/fixedvsfloatingswap.cpp"), std::string::npos);
}

}  // namespace
