#include "cashflows/cashflows.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cashflows/fixedrateleg.hpp"
#include "cashflows/simplecashflow.hpp"
#include "testing/error_text.hpp"
#include "termstructures/yields/flatforward.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;

const DayCounter act365 = DayCounter::actual365_fixed();
const char* no_date = "no evaluation date set: an event needs a reference date";

// The curve's reference date, and four semiannual 4 % coupons on 100 from
// it, followed by a redemption of 100.
const Date today(15, 1, 2024);
const std::vector<Date> dates{today, Date(15, 7, 2024), Date(15, 1, 2025), Date(15, 7, 2025), Date(15, 1, 2026)};
// Days from today to each payment date, and of each accrual period.
const int payment_days[] = {182, 366, 547, 731};
const int accrual_days[] = {182, 184, 181, 184};

double df(int days) { return std::exp(-0.03 * days / 365.0); }

struct HandSums {
    double coupons = 0.0, bps = 0.0, redemption = 0.0;
};

// The coupons from `first` on, and the redemption.
HandSums hand_sums(int first) {
    HandSums s;
    for (int i = first; i < 4; ++i) {
        s.coupons += 100.0 * 0.04 * accrual_days[i] / 365.0 * df(payment_days[i]);
        s.bps += 100.0 * accrual_days[i] / 365.0 * df(payment_days[i]);
    }
    s.redemption = 100.0 * df(731);
    return s;
}

class CashFlowsTest : public ::testing::Test {
  protected:
    CashFlowsTest() { settings.set_evaluation_date(today); }

    static FixedRateLeg fixed_leg() {
        FixedRateLeg builder{Schedule(dates)};
        builder.with_notional(100.0).with_coupon_rate(0.04, act365, Compounding::Simple, Frequency::Annual);
        return builder;
    }
    static Leg bond_leg() {
        Leg leg = FixedRateLeg::into_leg(fixed_leg().build());
        leg.push_back(std::make_shared<SimpleCashFlow>(100.0, dates.back()));
        return leg;
    }

    // Flat 3 %, continuously compounded, Actual/365 (Fixed).
    const FlatForward curve{today, 0.03, act365, Compounding::Continuous, Frequency::Annual};
    Settings settings;
};

TEST_F(CashFlowsTest, NpvAndBpsAgainstHandSums) {
    const Leg leg = bond_leg();
    const HandSums h = hand_sums(0);
    const CashFlows::NpvBps r = CashFlows::npv_bps(leg, curve, settings);
    EXPECT_NEAR(r.npv, h.coupons + h.redemption, 1e-12);
    EXPECT_NEAR(r.bps, h.bps, 1e-12);
    EXPECT_NEAR(r.non_coupon_npv, h.redemption, 1e-12);
    EXPECT_EQ(r.npv_discount, 1.0);
    EXPECT_NEAR(CashFlows::npv(leg, curve, settings), h.coupons + h.redemption, 1e-12);

    // Valued at a later NPV date: the same sum over that date's discount.
    const Date npv_date(15, 7, 2024);
    const CashFlows::NpvBps later = CashFlows::npv_bps(leg, curve, settings, std::nullopt, std::nullopt, npv_date);
    EXPECT_NEAR(later.npv, r.npv, 1e-12);
    EXPECT_NEAR(later.npv_discount, df(182), 1e-15);
    EXPECT_NEAR(CashFlows::npv(leg, curve, settings, std::nullopt, std::nullopt, npv_date),
                (h.coupons + h.redemption) / df(182), 1e-12);
}

TEST_F(CashFlowsTest, WhichFlowsCountAtTheSettlementDate) {
    const Leg leg = bond_leg();
    const Date first_payment(15, 7, 2024);
    const HandSums all = hand_sums(0);
    const HandSums rest = hand_sums(1);
    struct Case {
        const char* what;
        std::optional<Date> evaluation;      // settings' evaluation date
        std::optional<bool> todays_flows;    // settings: include_todays_cash_flows
        std::optional<bool> include;         // the caller's flag
        std::optional<Date> settlement;
        double npv;
    } cases[] = {
        {"settling before the first payment", today, std::nullopt, std::nullopt, Date(14, 7, 2024),
         all.coupons + all.redemption},
        {"settling after it", today, std::nullopt, std::nullopt, Date(16, 7, 2024), rest.coupons + rest.redemption},
        {"on it, by default", today, std::nullopt, std::nullopt, first_payment, rest.coupons + rest.redemption},
        {"on it, included", today, std::nullopt, true, first_payment, all.coupons + all.redemption},
        {"on it, today's flows ignored away from today", today, true, std::nullopt, first_payment,
         rest.coupons + rest.redemption},
        {"on the evaluation date, today's flows included", first_payment, true, false, std::nullopt,
         all.coupons + all.redemption},
        {"on the evaluation date, today's flows excluded", first_payment, false, true, std::nullopt,
         rest.coupons + rest.redemption},
    };
    for (const auto& c : cases) {
        Settings s;
        if (c.evaluation) s.set_evaluation_date(*c.evaluation);
        s.set_include_todays_cash_flows(c.todays_flows);
        // The curve stays fixed at `today`: the sums are in its money.
        EXPECT_NEAR(CashFlows::npv_bps(leg, curve, s, c.include, c.settlement).npv, c.npv, 1e-12) << c.what;
    }
}

TEST_F(CashFlowsTest, ExCouponFlowsAreLeftOutButAccrueNegatively) {
    FixedRateLeg builder = fixed_leg();
    builder.with_ex_coupon_period(Period(7, TimeUnit::Days), Calendar::null_calendar(),
                                  BusinessDayConvention::Following);
    const Leg leg = FixedRateLeg::into_leg(builder.build());
    // The first coupon goes ex-coupon on 8 July 2024.
    const Date settlement(10, 7, 2024);
    const HandSums rest = hand_sums(1);
    const CashFlows::NpvBps r = CashFlows::npv_bps(leg, curve, settings, std::nullopt, settlement);
    EXPECT_NEAR(r.npv, rest.coupons, 1e-12);
    EXPECT_NEAR(r.bps, rest.bps, 1e-12);
    const CashFlows::NpvBps on_ex = CashFlows::npv_bps(leg, curve, settings, std::nullopt, Date(8, 7, 2024));
    EXPECT_NEAR(on_ex.npv, rest.coupons, 1e-12);
    const CashFlows::NpvBps before = CashFlows::npv_bps(leg, curve, settings, std::nullopt, Date(7, 7, 2024));
    EXPECT_NEAR(before.npv, hand_sums(0).coupons, 1e-12);
    // The coupon is still the next to pay: it gives back the 5 days left.
    EXPECT_NEAR(CashFlows::accrued_amount(leg, settings, std::nullopt, settlement), -100.0 * 0.04 * 5.0 / 365.0,
                1e-14);
    // At the flat yield the ex-coupon coupon counts no more than in the BPS.
    const InterestRate yield(0.03, act365, Compounding::Continuous, Frequency::NoFrequency);
    double sum = 0.0;
    for (int i = 1; i < 4; ++i)
        sum += std::exp(-0.03 * (payment_days[i] - 177) / 365.0) * 100.0 * accrual_days[i] / 365.0;
    EXPECT_NEAR(CashFlows::bps_at_yield(leg, yield, settings, std::nullopt, settlement), sum * 1e-4, 1e-15);
}

TEST_F(CashFlowsTest, AtmRateOfASimpleFixedLegIsItsRate) {
    const Leg coupons = FixedRateLeg::into_leg(fixed_leg().build());
    EXPECT_NEAR(CashFlows::atm_rate(coupons, curve, settings), 0.04, 1e-15);
    const Leg leg = bond_leg();
    EXPECT_NEAR(CashFlows::atm_rate(leg, curve, settings), 0.04, 1e-15);
    // A target stated at the NPV date: the leg's own value there gives the
    // rate back.
    const Date npv_date(15, 1, 2025);
    const double own = CashFlows::npv(leg, curve, settings, std::nullopt, std::nullopt, npv_date);
    EXPECT_NEAR(CashFlows::atm_rate(leg, curve, settings, std::nullopt, std::nullopt, npv_date, own), 0.04, 1e-15);
    // Any other target: what is left after the redemption, over the BPS.
    const HandSums h = hand_sums(0);
    EXPECT_NEAR(CashFlows::atm_rate(leg, curve, settings, std::nullopt, std::nullopt, npv_date, 100.0),
                (100.0 * df(366) - h.redemption) / h.bps, 1e-14);
}

TEST_F(CashFlowsTest, NullBpsOnlyForANonZeroGap) {
    const Leg flows{std::make_shared<SimpleCashFlow>(100.0, Date(15, 7, 2024)),
                    std::make_shared<SimpleCashFlow>(50.0, Date(15, 1, 2025))};
    EXPECT_EQ(CashFlows::npv_bps(flows, curve, settings).bps, 0.0);
    EXPECT_EQ(CashFlows::atm_rate(flows, curve, settings), 0.0);
    const double own = CashFlows::npv(flows, curve, settings);
    EXPECT_EQ(CashFlows::atm_rate(flows, curve, settings, std::nullopt, std::nullopt, std::nullopt, own), 0.0);
    EXPECT_EQ(error_text([&] {
                  CashFlows::atm_rate(flows, curve, settings, std::nullopt, std::nullopt, std::nullopt, own + 1.0);
              }),
              "null bps: impossible atm rate");
    // Coupons that have all been paid leave no BPS either.
    const Leg paid = FixedRateLeg::into_leg(fixed_leg().build());
    EXPECT_EQ(error_text([&] {
                  CashFlows::atm_rate(paid, curve, settings, std::nullopt, Date(1, 2, 2026), Date(1, 2, 2026), 1.0);
              }),
              "null bps: impossible atm rate");
}

TEST_F(CashFlowsTest, BpsAtYieldAgainstAHandSum) {
    const Leg leg = bond_leg();
    // 5 % compounded annually from a settlement date of 15 July 2024: the
    // first coupon has occurred, the redemption adds nothing.
    const InterestRate yield(0.05, act365, Compounding::Compounded, Frequency::Annual);
    const Date settlement(15, 7, 2024);
    double sum = 0.0;
    for (int i = 1; i < 4; ++i)
        sum += std::pow(1.05, -(payment_days[i] - 182) / 365.0) * (100.0 * accrual_days[i] / 365.0);
    EXPECT_NEAR(CashFlows::bps_at_yield(leg, yield, settings, std::nullopt, settlement), sum * 1e-4, 1e-15);
    // Valued at a later date.
    const Date npv_date(15, 1, 2025);
    EXPECT_NEAR(CashFlows::bps_at_yield(leg, yield, settings, std::nullopt, settlement, npv_date),
                sum * 1e-4 / std::pow(1.05, -184.0 / 365.0), 1e-15);
    // A Simple yield carries no frequency into the flat curve and needs none.
    const InterestRate simple(0.05, act365, Compounding::Simple, Frequency::OtherFrequency);
    double simple_sum = 0.0;
    for (int i = 0; i < 4; ++i)
        simple_sum += 100.0 * accrual_days[i] / 365.0 / (1.0 + 0.05 * payment_days[i] / 365.0);
    EXPECT_NEAR(CashFlows::bps_at_yield(leg, simple, settings), simple_sum * 1e-4, 1e-15);
}

// A flow whose amount cannot be computed, and which counts the questions
// about its date.
class FailingFlow final : public CashFlow {
  public:
    explicit FailingFlow(Date date) : date_(date) {}
    Observable& observable() const override { return observable_; }
    Date date() const override {
        ++date_queries;
        return date_;
    }
    double amount() const override { KS_FAIL("no amount for this flow"); }

    mutable int date_queries = 0;

  private:
    mutable Observable observable_;
    Date date_;
};

TEST_F(CashFlowsTest, AmountsOfOtherFlowsAreStillEvaluatedAtAFlatYield) {
    Leg leg = bond_leg();
    leg.push_back(std::make_shared<FailingFlow>(Date(15, 2, 2026)));
    const InterestRate yield(0.05, act365, Compounding::Continuous, Frequency::NoFrequency);
    EXPECT_EQ(error_text([&] { CashFlows::bps_at_yield(leg, yield, settings); }), "no amount for this flow");
    EXPECT_EQ(error_text([&] { CashFlows::npv_bps(leg, curve, settings); }), "no amount for this flow");
    // Once it has occurred it is not asked.
    EXPECT_NO_THROW(CashFlows::bps_at_yield(leg, yield, settings, std::nullopt, Date(1, 3, 2026)));
}

TEST_F(CashFlowsTest, AccruedAmountAddsTheCouponsOfTheNextPaymentDate) {
    // Two coupons paying on 15 July 2024, then an annual one accruing since
    // today too but paying on 15 January 2025, which is left out.
    FixedRateLeg second{Schedule(std::vector<Date>{today, Date(15, 7, 2024)})};
    second.with_notional(50.0).with_coupon_rate(0.02, act365, Compounding::Simple, Frequency::Annual);
    FixedRateLeg annual{Schedule(std::vector<Date>{today, Date(15, 1, 2025)})};
    annual.with_notional(1000.0).with_coupon_rate(0.05, act365, Compounding::Simple, Frequency::Annual);
    const Leg leg{fixed_leg().build()[0], second.build()[0], annual.build()[0]};
    // 77 days accrued on 1 April 2024.
    EXPECT_NEAR(CashFlows::accrued_amount(leg, settings, std::nullopt, Date(1, 4, 2024)),
                (100.0 * 0.04 + 50.0 * 0.02) * 77.0 / 365.0, 1e-14);
    // On their payment date the two have fully accrued when included; by
    // default they have occurred and the annual coupon is next.
    EXPECT_NEAR(CashFlows::accrued_amount(leg, settings, true, Date(15, 7, 2024)),
                (100.0 * 0.04 + 50.0 * 0.02) * 182.0 / 365.0, 1e-14);
    EXPECT_NEAR(CashFlows::accrued_amount(leg, settings, std::nullopt, Date(15, 7, 2024)),
                1000.0 * 0.05 * 182.0 / 365.0, 1e-12);
    // Settling at the evaluation date by default.
    Settings s;
    s.set_evaluation_date(Date(1, 4, 2024));
    EXPECT_NEAR(CashFlows::accrued_amount(leg, s), (100.0 * 0.04 + 50.0 * 0.02) * 77.0 / 365.0, 1e-14);
    EXPECT_NEAR(CashFlows::accrued_amount(leg, settings, std::nullopt, Date(16, 7, 2024)),
                1000.0 * 0.05 * 183.0 / 365.0, 1e-12);
    // Everything paid: nothing accrues.
    EXPECT_EQ(CashFlows::accrued_amount(leg, settings, std::nullopt, Date(1, 2, 2025)), 0.0);
}

TEST_F(CashFlowsTest, EmptyLeg) {
    const Leg empty;
    const Settings no_evaluation_date;
    const InterestRate yield(0.05, act365, Compounding::Continuous, Frequency::NoFrequency);
    EXPECT_EQ(CashFlows::npv(empty, curve, no_evaluation_date), 0.0);
    EXPECT_EQ(CashFlows::atm_rate(empty, curve, no_evaluation_date), 0.0);
    EXPECT_EQ(CashFlows::bps_at_yield(empty, yield, no_evaluation_date), 0.0);
    EXPECT_EQ(CashFlows::accrued_amount(empty, no_evaluation_date), 0.0);
    EXPECT_TRUE(CashFlows::all_occurred(empty, no_evaluation_date));
    EXPECT_EQ(error_text([&] { CashFlows::start_date(empty); }), "empty leg");
    EXPECT_EQ(error_text([&] { CashFlows::maturity_date(empty); }), "empty leg");
    // The full record still settles somewhere.
    EXPECT_EQ(error_text([&] { CashFlows::npv_bps(empty, curve, no_evaluation_date); }), no_date);
    const CashFlows::NpvBps r =
        CashFlows::npv_bps(empty, curve, no_evaluation_date, std::nullopt, today, Date(15, 7, 2024));
    EXPECT_EQ(r.npv, 0.0);
    EXPECT_EQ(r.bps, 0.0);
    EXPECT_EQ(r.non_coupon_npv, 0.0);
    EXPECT_NEAR(r.npv_discount, df(182), 1e-15);
}

TEST_F(CashFlowsTest, WithoutAnySettlementDate) {
    const Leg leg = bond_leg();
    const Settings no_evaluation_date;
    const InterestRate yield(0.05, act365, Compounding::Continuous, Frequency::NoFrequency);
    EXPECT_EQ(error_text([&] { CashFlows::npv(leg, curve, no_evaluation_date); }), no_date);
    EXPECT_EQ(error_text([&] { CashFlows::atm_rate(leg, curve, no_evaluation_date); }), no_date);
    EXPECT_EQ(error_text([&] { CashFlows::bps_at_yield(leg, yield, no_evaluation_date); }), no_date);
    EXPECT_EQ(error_text([&] { CashFlows::accrued_amount(leg, no_evaluation_date); }), no_date);
    EXPECT_EQ(error_text([&] { CashFlows::all_occurred(leg, no_evaluation_date); }), no_date);
}

TEST_F(CashFlowsTest, StartAndMaturityDates) {
    // A fee paid before the first accrual starts, coupons paid two days after
    // their accrual ends, and a redemption after the last accrual end.
    FixedRateLeg builder = fixed_leg();
    builder.with_payment_lag(2);
    Leg leg = FixedRateLeg::into_leg(builder.build());
    EXPECT_EQ(CashFlows::start_date(leg), today);
    EXPECT_EQ(CashFlows::maturity_date(leg), Date(15, 1, 2026));
    leg.insert(leg.begin(), std::make_shared<SimpleCashFlow>(1.0, Date(10, 1, 2024)));
    leg.push_back(std::make_shared<SimpleCashFlow>(100.0, Date(20, 1, 2026)));
    EXPECT_EQ(CashFlows::start_date(leg), Date(10, 1, 2024));
    EXPECT_EQ(CashFlows::maturity_date(leg), Date(20, 1, 2026));
}

TEST_F(CashFlowsTest, AllOccurredScansBackwardsAndStopsAtTheFirstLiveFlow) {
    auto early = std::make_shared<FailingFlow>(Date(15, 7, 2024));
    auto late = std::make_shared<FailingFlow>(Date(15, 1, 2025));
    const Leg leg{early, late};
    EXPECT_FALSE(CashFlows::all_occurred(leg, settings));
    EXPECT_EQ(late->date_queries, 1);
    EXPECT_EQ(early->date_queries, 0);
    Settings s;
    s.set_evaluation_date(Date(15, 1, 2025));
    EXPECT_TRUE(CashFlows::all_occurred(leg, s));
    s.set_include_reference_date_events(true);
    EXPECT_FALSE(CashFlows::all_occurred(leg, s));
    EXPECT_TRUE(CashFlows::all_occurred(leg, s, std::nullopt, false));
    EXPECT_FALSE(CashFlows::all_occurred(leg, s, Date(1, 1, 2025)));
}

// Each flow reads the curve at its payment date; the `anywhere` flag makes
// every flow read every date.
struct PaymentReads final : CashFlows::CurveReads {
    bool anywhere = false;
    CashFlows::FlowReads reads(const CashFlow& flow) const override {
        if (anywhere) return {Date::min_date(), Date::max_date()};
        return {flow.date(), flow.date()};
    }
};

// Under a fit's scope a flow kept in the base state adds its kept shares
// when its reads lie outside the window, and is valued afresh otherwise.
// The kept state is the flat 3 % curve, the valuations run on a flat 3.5 %
// one: a reused flow shows as a 3 % share. Where nothing is reused the sums
// are bit for bit the plain valuation's.
TEST_F(CashFlowsTest, ReusesKeptFlowsOnlyOutsideTheMovedWindow) {
    const Leg leg = bond_leg();
    const FlatForward moved{today, 0.035, act365, Compounding::Continuous, Frequency::Annual};
    const auto df_moved = [](int days) { return std::exp(-0.035 * days / 365.0); };
    const CashFlows::NpvBps old_sums = CashFlows::npv_bps(leg, curve, settings);
    const CashFlows::NpvBps new_sums = CashFlows::npv_bps(leg, moved, settings);
    const Date last_payment = dates.back();
    const Date none_first = Date::max_date(), none_last = Date::min_date();

    // Coupons 1-3 at 3 %, the last coupon and the redemption at 3.5 %.
    double mixed_npv = 0.0, mixed_bps = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double d = i < 3 ? df(payment_days[i]) : df_moved(payment_days[i]);
        mixed_npv += 100.0 * 0.04 * accrual_days[i] / 365.0 * d;
        mixed_bps += 100.0 * accrual_days[i] / 365.0 * d;
    }
    mixed_npv += 100.0 * df_moved(731);

    struct Case {
        const char* what;
        bool kept_base;  // the scope's base is the stamp the sums were kept under
        Date first, last;
        bool anywhere;
        std::optional<double> npv, bps;  // none: the plain valuation on the moved curve
        bool all_kept = false;           // bit for bit the kept (3 %) valuation
    } cases[] = {
        {"everything moved", true, Date::min_date(), Date::max_date(), false, {}, {}},
        {"nothing moved", true, none_first, none_last, false, {}, {}, true},
        {"only the last payment date moved", true, last_payment, Date::max_date(), false, mixed_npv, mixed_bps},
        {"from the first to the last payment date", true, Date(15, 7, 2024), last_payment, false, {}, {}},
        {"a window just after the last payment date", true, Date(16, 1, 2026), Date::max_date(), false, {}, {},
         true},
        {"flows that read anywhere", true, none_first, none_last, true, {}, {}},
        {"nothing kept under the base", false, none_first, none_last, false, {}, {}},
    };
    for (const Case& c : cases) {
        PaymentReads reads;
        reads.anywhere = c.anywhere;
        CashFlows::LegReuse reuse;
        const std::uint64_t base = ChangeScope::next_stamp();
        const CashFlows::NpvBps kept =
            CashFlows::npv_bps(leg, curve, settings, false, today, today, ChangeScope{base, base}, reads, reuse);
        EXPECT_EQ(kept.npv, old_sums.npv) << c.what;
        EXPECT_EQ(kept.bps, old_sums.bps) << c.what;
        const ChangeScope scope{ChangeScope::next_stamp(), c.kept_base ? base : ChangeScope::next_stamp(), c.first,
                                c.last};
        const CashFlows::NpvBps r = CashFlows::npv_bps(leg, moved, settings, false, today, today, scope, reads, reuse);
        if (c.all_kept) {
            EXPECT_EQ(r.npv, old_sums.npv) << c.what;
            EXPECT_EQ(r.bps, old_sums.bps) << c.what;
            EXPECT_EQ(r.non_coupon_npv, old_sums.non_coupon_npv) << c.what;
        } else if (c.npv) {
            EXPECT_NEAR(r.npv, *c.npv, 1e-12) << c.what;
            EXPECT_NEAR(r.bps, *c.bps, 1e-12) << c.what;
            EXPECT_NEAR(r.non_coupon_npv, 100.0 * df_moved(731), 1e-12) << c.what;
        } else {
            EXPECT_EQ(r.npv, new_sums.npv) << c.what;
            EXPECT_EQ(r.bps, new_sums.bps) << c.what;
            EXPECT_EQ(r.non_coupon_npv, new_sums.non_coupon_npv) << c.what;
        }
        // The NPV-date discount is always read afresh.
        EXPECT_EQ(r.npv_discount, 1.0) << c.what;
        // A scope that is not a reference keeps nothing new: the base's
        // shares still serve the next step.
        const ChangeScope again{ChangeScope::next_stamp(), scope.base, none_first, none_last};
        const CashFlows::NpvBps r2 = CashFlows::npv_bps(leg, moved, settings, false, today, today, again, reads, reuse);
        if (c.kept_base && !c.anywhere) {
            EXPECT_EQ(r2.npv, old_sums.npv) << c.what;
        }
    }
}

// What was kept serves only the live test it was kept under, and a
// reference valuation that fails keeps nothing; a reference scope keeps
// what each of its valuations computed, and no scope reuses nothing.
TEST_F(CashFlowsTest, KeptSharesServeOnlyTheirOwnStateAndCompletedValuations) {
    const Leg leg = bond_leg();
    const FlatForward moved{today, 0.035, act365, Compounding::Continuous, Frequency::Annual};
    const PaymentReads reads;
    const ChangeScope nothing_moves{0, 0, Date::max_date(), Date::min_date()};
    const auto scope_on = [&](std::uint64_t base) {
        ChangeScope scope = nothing_moves;
        scope.stamp = ChangeScope::next_stamp();
        scope.base = base;
        return scope;
    };

    // Kept at today's settlement; valued after the first payment, where the
    // first coupon no longer counts.
    CashFlows::LegReuse reuse;
    const std::uint64_t base = ChangeScope::next_stamp();
    CashFlows::npv_bps(leg, curve, settings, false, today, today, ChangeScope{base, base}, reads, reuse);
    const Date later(16, 7, 2024);
    EXPECT_EQ(CashFlows::npv_bps(leg, moved, settings, false, later, today, scope_on(base), reads, reuse).npv,
              CashFlows::npv_bps(leg, moved, settings, false, later, today).npv);
    // The include flag is part of the live test too.
    EXPECT_EQ(CashFlows::npv_bps(leg, moved, settings, true, today, today, scope_on(base), reads, reuse).npv,
              CashFlows::npv_bps(leg, moved, settings, true, today, today).npv);

    // A curve that starts after the first payment cannot discount it: the
    // reference valuation fails at the first flow and leaves nothing kept.
    const FlatForward late{Date(16, 7, 2024), 0.03, act365, Compounding::Continuous, Frequency::Annual};
    const std::uint64_t failed = ChangeScope::next_stamp();
    EXPECT_FALSE(error_text([&] {
                     CashFlows::npv_bps(leg, late, settings, false, today, today, ChangeScope{failed, failed}, reads,
                                        reuse);
                 }).empty());
    EXPECT_EQ(CashFlows::npv_bps(leg, moved, settings, false, today, today, scope_on(failed), reads, reuse).npv,
              CashFlows::npv_bps(leg, moved, settings, false, today, today).npv);

    // Under one reference stamp every valuation refills: the second one's
    // shares (3.5 %) are what a later step reuses.
    const std::uint64_t reference = ChangeScope::next_stamp();
    CashFlows::npv_bps(leg, curve, settings, false, today, today, ChangeScope{reference, reference}, reads, reuse);
    CashFlows::npv_bps(leg, moved, settings, false, today, today,
                       ChangeScope{reference, reference, Date::min_date(), Date::max_date()}, reads, reuse);
    EXPECT_EQ(CashFlows::npv_bps(leg, curve, settings, false, today, today, scope_on(reference), reads, reuse).npv,
              CashFlows::npv_bps(leg, moved, settings, false, today, today).npv);

    // Without a scope nothing kept is used.
    EXPECT_EQ(CashFlows::npv_bps(leg, curve, settings, false, today, today, ChangeScope{}, reads, reuse).npv,
              CashFlows::npv_bps(leg, curve, settings).npv);
}

}  // namespace
