#include "pricingengines/credit/isdacdsengine.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "instruments/makecds.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/bootstrap/testhelpers.hpp"
#include "termstructures/credit/flathazardrate.hpp"
#include "termstructures/credit/interpolateddefaultdensitycurve.hpp"
#include "termstructures/credit/interpolatedhazardratecurve.hpp"
#include "termstructures/yields/discountcurve.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/forwardcurve.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "termstructures/yields/zerocurve.hpp"
#include "testing/cds_contract.hpp"
#include "testing/error_text.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace kestrone {
namespace {

using testing::error_text;
using namespace testing::cds;

const Date maturity = coupon_dates.back();

// Act/365 (Fixed) time from today.
double t_of(Date d) { return (d - today) / 365.0; }

struct Market {
    std::shared_ptr<Settings> settings = std::make_shared<Settings>();
    Handle<YieldTermStructure> discount;
    Handle<DefaultProbabilityTermStructure> probability;

    explicit Market(double r = 0.03, double h = 0.02) {
        settings->set_evaluation_date(today);
        discount.link_to(std::make_shared<FlatForward>(today, r, act365));
        probability.link_to(FlatHazardRate::with_rate(today, h, act365));
    }
    std::shared_ptr<IsdaCdsEngine> engine(std::optional<bool> include = std::nullopt) const {
        return std::make_shared<IsdaCdsEngine>(probability, 0.4, discount, include, settings);
    }
    std::shared_ptr<CreditDefaultSwap> swap(const std::shared_ptr<IsdaCdsEngine>& engine,
                                            CdsTerms terms = hand_worked_terms(),
                                            const DayCounter& day_counter = act360,
                                            const Schedule& schedule = premium_dates,
                                            std::optional<double> upfront = std::nullopt) const {
        auto swap = CreditDefaultSwap::from_terms(ProtectionSide::Buyer, 1e6, upfront, 0.01, schedule,
                                                  BusinessDayConvention::Following, day_counter, terms, settings);
        swap->set_pricing_engine(engine);
        return swap;
    }
};

// The premium of the flat market written out: each coupon times the discount
// factor at its payment and the survival to the day before it.
double flat_premium(double r, double h, double basis) {
    double premium = 0.0;
    for (std::size_t i = 1; i < coupon_dates.size(); ++i) {
        const Date pay = coupon_dates[i];
        const double amount = 1e6 * 0.01 * (pay - coupon_dates[i - 1]) / basis;
        premium += amount * std::exp(-r * t_of(pay)) * std::exp(-h * t_of(pay - 1));
    }
    return premium;
}

TEST(IsdaCdsEngine, FlatCurvesInClosedForm) {
    const Market market;
    const auto engine = market.engine();
    const auto swap = market.swap(engine);
    // Protection over one interval from today (the day before the effective
    // start) to maturity, exactly one year: (1 - R) N h / (r + h) (1 - e^-0.05).
    const double default_leg = 0.6e6 * 0.02 / 0.05 * (1.0 - std::exp(-0.05));
    EXPECT_NEAR(default_leg, 11704.938119828636, 1e-12 * 11705.0);
    EXPECT_NEAR(swap->default_leg_npv(), default_leg, 1e-12 * 11705.0);
    const double premium = flat_premium(0.03, 0.02, 360.0);
    EXPECT_NEAR(premium, 9828.433883544642, 1e-12 * 9828.4);
    EXPECT_NEAR(swap->coupon_leg_npv(), -9853.384153533794, 1e-12 * 9853.4);
    // The accrual paid on default, against its quadrature.
    EXPECT_NEAR(-swap->coupon_leg_npv() - premium, 24.95026998915266, 1e-9);
    // The rebate is one day of premium paid on 2024-03-25.
    EXPECT_NEAR(*swap->accrual_rebate_npv(), 1e6 * 0.01 / 360.0 * std::exp(-0.03 * t_of(Date(25, 3, 2024))), 1e-10);
    EXPECT_NEAR(swap->npv(), 1879.3203308928778, 1e-11 * 1879.3);
    EXPECT_NEAR(swap->fair_spread(), 0.01191267396235288, 1e-12 * 0.0119);
    EXPECT_NEAR(swap->fair_upfront(), 0.0018800928130348678, 1e-11 * 0.00188);
    EXPECT_EQ(swap->upfront_npv(), 0.0);
    EXPECT_FALSE(swap->upfront_bps().has_value());

    // Without the half-day bias every interval's accrued time shrinks by
    // 1/730: sum over coupons of (1/730) integral of h e^-0.05t over the
    // coupon's window, times N c 365/360.
    double shift = 0.0;
    for (std::size_t i = 1; i < coupon_dates.size(); ++i) {
        const double t0 = t_of(std::max(coupon_dates[i - 1], today + 1) - 1);
        const double t1 = t_of(coupon_dates[i] - 1);
        shift += 0.02 / 0.05 * (std::exp(-0.05 * t0) - std::exp(-0.05 * t1)) / 730.0;
    }
    EXPECT_NEAR(shift * 1e6 * 0.01 * 365.0 / 360.0, 0.2702236731846359, 1e-12);
    engine->set_accrual_bias(AccrualBias::NoBias);
    swap->recalculate();
    EXPECT_NEAR(swap->coupon_leg_npv(), -9853.384153533794 + 0.2702236731846359, 1e-9);
    // On flat curves the grid adds no date inside a coupon.
    engine->set_forwards_in_coupon_period(ForwardsInCouponPeriod::Flat);
    swap->recalculate();
    EXPECT_NEAR(swap->coupon_leg_npv(), -9853.384153533794 + 0.2702236731846359, 1e-9);
}

TEST(IsdaCdsEngine, VanishingRatesStayFinite) {
    // With r = h = 0 nothing defaults: both fixes give 0, not 0/0.
    for (const NumericalFix fix : {NumericalFix::NoFix, NumericalFix::Taylor}) {
        const Market market(0.0, 0.0);
        const auto engine = market.engine();
        engine->set_numerical_fix(fix);
        const auto swap = market.swap(engine);
        EXPECT_EQ(swap->default_leg_npv(), 0.0);
        EXPECT_NEAR(swap->coupon_leg_npv(), -1e6 * 0.01 * 365.0 / 360.0, 1e-9);
        EXPECT_TRUE(std::isfinite(swap->npv()));
    }
    // At h = 1e-5 the series and the exact form agree: N (1 - R) (1 - e^-h).
    for (const NumericalFix fix : {NumericalFix::NoFix, NumericalFix::Taylor}) {
        const Market market(0.0, 1e-5);
        const auto engine = market.engine();
        engine->set_numerical_fix(fix);
        EXPECT_NEAR(market.swap(engine)->default_leg_npv(), 5.999970000103438, 1e-9);
        EXPECT_NEAR(0.6e6 * -std::expm1(-1e-5), 5.999970000103438, 1e-9);
    }
}

TEST(IsdaCdsEngine, IntervalFormsSwitchAtTheThreshold) {
    // Survival falling from 1 by about 1e-4 over an interval without
    // discounting, stepped one double at a time through the threshold: the
    // Taylor fix takes the series strictly below 1e-4 and the exact form at
    // or above it, where it equals the unfixed form.
    double q1 = std::exp(-1e-4);
    for (int k = 0; k < 40; ++k) q1 = std::nextafter(q1, 0.0);
    int below = 0;
    int above = 0;
    for (int k = 0; k < 80; ++k, q1 = std::nextafter(q1, 1.0)) {
        const double x = -std::log(q1);
        const double protection = isda_protection_interval(1.0, 1.0, 1.0, q1, NumericalFix::Taylor);
        const double accrual = isda_accrual_interval(1.0, 1.0, 1.0, q1, 0.5, 1.5, 0.25, NumericalFix::Taylor);
        if (x < 1e-4) {
            ++below;
            EXPECT_EQ(protection, x * (1.0 - x / 2.0 + x * x / 6.0 - x * x * x / 24.0 + x * x * x * x / 120.0));
            EXPECT_EQ(accrual, x * (0.25 * (1.0 - x / 2.0 + x * x / 6.0 - x * x * x / 24.0) +
                                    1.0 * (0.5 - x / 3.0 + x * x / 8.0 - x * x * x / 30.0)));
        } else {
            ++above;
            EXPECT_EQ(protection, isda_protection_interval(1.0, 1.0, 1.0, q1, NumericalFix::NoFix));
            EXPECT_EQ(accrual, isda_accrual_interval(1.0, 1.0, 1.0, q1, 0.5, 1.5, 0.25, NumericalFix::NoFix));
        }
        // Both forms integrate x over the interval: close to it either way.
        EXPECT_NEAR(protection, -std::expm1(-x), 1e-15);
    }
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);
    // A negative integrated rate (forwards below minus the hazard) takes the
    // series as well.
    const double hhat = -std::log(std::exp(-5e-4));
    const double x = -std::log(1.001) + hhat;
    EXPECT_LT(x, 0.0);
    EXPECT_NEAR(isda_protection_interval(1.0, 1.001, 1.0, std::exp(-5e-4), NumericalFix::Taylor),
                hhat * (1.0 - x / 2.0 + x * x / 6.0 - x * x * x / 24.0 + x * x * x * x / 120.0), 1e-18);
    // A vanishing interval under NoFix adds 0 through the guard.
    EXPECT_EQ(isda_protection_interval(0.9, 0.9, 0.8, 0.8, NumericalFix::NoFix), 0.0);
    EXPECT_EQ(isda_accrual_interval(0.9, 0.9, 0.8, 0.8, 1.0, 1.0, 0.5, NumericalFix::NoFix), 0.0);
}

TEST(IsdaCdsEngine, UnfixedIntervalsNearZeroTakeTheirLimit) {
    // One interval with P0 = 0.9, Q0 = 0.8, hhat = 0.005 and fhat + hhat = x.
    // Its protection is P0 Q0 hhat (1 - e^-x) / x and its accrual (from
    // t0 = 0.5 to t1 = 0.75, counted from 0.25) P0 Q0 hhat [0.25 (1 - e^-x) / x
    // + 0.25 (1 - (1 + x) e^-x) / x^2], with the limits P0 Q0 hhat and
    // P0 Q0 hhat (0.25 + 0.25 / 2) at x = 0. Near 0 the unfixed form agrees
    // with the Taylor fix to 1e-10; far from it both are the exact integral.
    const double p0 = 0.9;
    const double q0 = 0.8;
    const double hhat = 0.005;
    const auto closed_forms = [&](double x) {
        // (1 - e^-x) / x and (1 - (1 + x) e^-x) / x^2 by their series where
        // the quotients would cancel.
        const double a = std::fabs(x) < 1e-3 ? 1.0 - x / 2.0 + x * x / 6.0 - x * x * x / 24.0 : -std::expm1(-x) / x;
        const double b = std::fabs(x) < 1e-3 ? 0.5 - x / 3.0 + x * x / 8.0 - x * x * x / 30.0
                                             : (-std::expm1(-x) - x * std::exp(-x)) / (x * x);
        return std::pair{p0 * q0 * hhat * a, p0 * q0 * hhat * (0.25 * a + 0.25 * b)};
    };
    struct Case {
        double x;
        bool near_zero;
    };
    const Case cases[] = {{0.0, true},  {1e-14, true}, {-1e-14, true}, {1e-9, true},
                          {-1e-9, true}, {0.05, false}, {-0.03, false}, {2e-4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const double q1 = q0 * std::exp(-hhat);
        const double p1 = p0 * std::exp(-(c.x - hhat));
        const auto [protection, accrual] = closed_forms(c.x);
        const double unfixed = isda_protection_interval(p0, p1, q0, q1, NumericalFix::NoFix);
        const double unfixed_accrual = isda_accrual_interval(p0, p1, q0, q1, 0.5, 0.75, 0.25, NumericalFix::NoFix);
        if (c.near_zero) {
            const double taylor = isda_protection_interval(p0, p1, q0, q1, NumericalFix::Taylor);
            const double taylor_accrual =
                isda_accrual_interval(p0, p1, q0, q1, 0.5, 0.75, 0.25, NumericalFix::Taylor);
            EXPECT_NEAR(unfixed, taylor, 1e-10 * std::fabs(taylor));
            EXPECT_NEAR(unfixed_accrual, taylor_accrual, 1e-10 * std::fabs(taylor_accrual));
        }
        // The exact form keeps about eps / x^2 of the accrual: 1e-8 at 2e-4.
        EXPECT_NEAR(unfixed, protection, 1e-12 * protection);
        EXPECT_NEAR(unfixed_accrual, accrual, (c.x == 2e-4 ? 1e-7 : 1e-12) * accrual);
    }
}

TEST(IsdaCdsEngine, UnfixedModelAtForwardsOfMinusTheHazard) {
    // A flat 2% hazard against flat forwards of -2% + e: for e = 0 the
    // discounting cancels the survival, so the protection is (1 - R) N h
    // over the 365 days from today to maturity, 12,000, and the NPV 1,862.72
    // (an independent quadrature of the contract). For small e the unfixed
    // model agrees with the Taylor fix to 1e-10; for a large one it is the
    // exact integral (1 - R) N h / (r + h) (1 - e^-(r + h)).
    struct Case {
        double e;
        double default_leg;
    };
    const Case cases[] = {
        {0.0, 0.6e6 * 0.02},
        {1e-14, 0.6e6 * 0.02},
        {-1e-14, 0.6e6 * 0.02},
        {1e-9, 0.6e6 * 0.02 * (1.0 - 0.5e-9)},
        {-1e-9, 0.6e6 * 0.02 * (1.0 + 0.5e-9)},
        {0.05, 0.6e6 * 0.02 / 0.05 * -std::expm1(-0.05)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        const Market market(-0.02 + c.e, 0.02);
        const auto unfixed_engine = market.engine();
        unfixed_engine->set_numerical_fix(NumericalFix::NoFix);
        const auto unfixed = market.swap(unfixed_engine);
        const auto taylor = market.swap(market.engine());
        EXPECT_NEAR(unfixed->default_leg_npv(), c.default_leg, 1e-12 * c.default_leg);
        if (c.e == 0.0) {
            EXPECT_NEAR(unfixed->npv(), 1862.72, 0.005);
        }
        if (std::fabs(c.e) < 1e-4) {
            EXPECT_NEAR(unfixed->npv(), taylor->npv(), 1e-10 * std::fabs(taylor->npv()));
            EXPECT_NEAR(unfixed->coupon_leg_npv(), taylor->coupon_leg_npv(),
                        1e-10 * std::fabs(taylor->coupon_leg_npv()));
            EXPECT_NEAR(unfixed->default_leg_npv(), taylor->default_leg_npv(), 1e-10 * c.default_leg);
        }
    }
}

TEST(IsdaCdsEngine, CurvesWithNodes) {
    // Five grid dates: the discount nodes 2024-11-15 and 2025-06-20, the
    // hazard nodes 2024-08-01 and 2025-03-20, and today.
    Market market;
    market.discount.link_to(std::make_shared<DiscountCurve>(
        std::vector<Date>{today, Date(15, 11, 2024), Date(20, 6, 2025)}, std::vector<double>{1.0, 0.98, 0.965},
        act365));
    market.probability.link_to(std::make_shared<InterpolatedHazardRateCurve>(
        std::vector<Date>{today, Date(1, 8, 2024), maturity}, std::vector<double>{0.01, 0.01, 0.03}, act365));
    const auto engine = market.engine();
    const auto swap = market.swap(engine);
    EXPECT_NEAR(swap->default_leg_npv(), 13200.986549456693, 1e-12 * 13201.0);
    EXPECT_NEAR(swap->coupon_leg_npv(), -9864.044053052365, 1e-12 * 9864.0);
    EXPECT_NEAR(swap->npv(), 3364.708585260603, 1e-11 * 3364.7);
    // The accrual on default, against the premium written out: each coupon's
    // payment discounted log-linearly and its survival before the payment.
    const auto& yield = *market.discount;
    const auto& credit = *market.probability;
    double premium = 0.0;
    for (std::size_t i = 1; i < coupon_dates.size(); ++i)
        premium += 1e6 * 0.01 * (coupon_dates[i] - coupon_dates[i - 1]) / 360.0 *
                   yield.discount_date(coupon_dates[i]) * credit.survival_probability_date(coupon_dates[i] - 1);
    EXPECT_NEAR(-swap->coupon_leg_npv() - premium, 29.57093963066824, 1e-9);

    // One interval per coupon.
    engine->set_forwards_in_coupon_period(ForwardsInCouponPeriod::Flat);
    swap->recalculate();
    EXPECT_NEAR(-swap->coupon_leg_npv() - premium, 28.000429410568948, 1e-9);
    EXPECT_NEAR(swap->npv(), 3366.279095480702, 1e-11 * 3366.3);
}

TEST(IsdaCdsEngine, AccrualOnDefaultInTheCouponsOwnBasis) {
    const Market market;
    // Actual/365 (Fixed) coupons: premium in days/365, and the accrual on
    // default the plain quadrature x N c, without 365/360.
    const auto fixed = market.swap(market.engine(), hand_worked_terms(), act365);
    const double premium = flat_premium(0.03, 0.02, 365.0);
    EXPECT_NEAR(premium, 9693.79780294814, 1e-12 * 9693.8);
    EXPECT_NEAR(-fixed->coupon_leg_npv() - premium, 24.608485468753308, 1e-9);
    EXPECT_NEAR(24.608485468753308 * 365.0 / 360.0, 24.95026998915266, 1e-9);

    // Actual/360 with the last day: its coupons are one day longer, the
    // accrual still scaled by 365/360.
    const auto inclusive = market.swap(market.engine(), hand_worked_terms(), DayCounter::actual360_with(true));
    EXPECT_GT(-inclusive->coupon_leg_npv(), 9853.384153533794);

    const auto thirty =
        market.swap(market.engine(), hand_worked_terms(), DayCounter::thirty360(Thirty360Convention::BondBasis));
    EXPECT_EQ(error_text([&] { thirty->npv(); }),
              "ISDA engine requires a coupon day counter Act/365Fixed or Act/360 (30/360 (Bond Basis))");
}

TEST(IsdaCdsEngine, NodeGrid) {
    // Union of both curves' nodes, sorted, without repeats and uncut: today
    // and a date past maturity stay.
    const auto discount = std::make_shared<DiscountCurve>(
        std::vector<Date>{today, Date(1, 8, 2024), Date(20, 6, 2026)}, std::vector<double>{1.0, 0.99, 0.94}, act365);
    const auto hazard = std::make_shared<InterpolatedHazardRateCurve>(
        std::vector<Date>{today, Date(15, 5, 2024), Date(1, 8, 2024)}, std::vector<double>{0.01, 0.02, 0.03}, act365);
    const IsdaNodeGrid grid = IsdaNodeGrid::make(Handle<YieldTermStructure>(discount),
                                                 Handle<DefaultProbabilityTermStructure>(hazard), maturity);
    EXPECT_EQ(grid.dates(), (std::vector<Date>{today, Date(15, 5, 2024), Date(1, 8, 2024), Date(20, 6, 2026)}));
    const auto forwards = std::make_shared<ForwardCurve>(std::vector<Date>{today, Date(2, 2, 2025)},
                                                         std::vector<double>{0.02, 0.03}, act365);
    const Handle<DefaultProbabilityTermStructure> flat(FlatHazardRate::with_rate(today, 0.02, act365));
    EXPECT_EQ(IsdaNodeGrid::make(Handle<YieldTermStructure>(forwards), flat, maturity).dates(),
              (std::vector<Date>{today, Date(2, 2, 2025)}));
    // Flat curves have no node: the maturity alone.
    const Market market;
    EXPECT_EQ(IsdaNodeGrid::make(market.discount, market.probability, maturity).dates(), std::vector<Date>{maturity});
    EXPECT_EQ(error_text([&] { IsdaNodeGrid::make(Handle<YieldTermStructure>(), market.probability, maturity); }),
              "empty Handle cannot be dereferenced");
}

TEST(IsdaCdsEngine, NodeGridOfBootstrappedYieldCurves) {
    // Two deposits from today quoting a flat 3% (continuous): the fitted
    // discount curves on log-linear discount factors (iterative or global)
    // or backward-flat forwards give their node dates to the grid, and a
    // valuation on them equals the one on the interpolated curve on the same
    // nodes; linear discount factors are refused.
    const std::vector<Date> ends{Date(20, 9, 2024), Date(20, 3, 2025)};
    std::vector<std::shared_ptr<RateHelper>> deposits;
    for (const Date end : ends)
        deposits.push_back(testing::DepositLikeHelper::make(
            quote_handle_from_value(testing::flat_deposit_quote(0.03, today, end)), today, end));
    const Market market;
    const std::vector<Date> nodes{today, ends[0], ends[1]};
    const auto log_linear = PiecewiseLogLinearDiscount::make(today, deposits, act365);
    const std::vector<std::shared_ptr<YieldTermStructure>> accepted{
        log_linear, PiecewiseGlobalLogLinearDiscount::make(today, deposits, act365),
        PiecewiseFlatForward::make(today, deposits, act365)};
    for (const auto& curve : accepted)
        EXPECT_EQ(IsdaNodeGrid::make(Handle<YieldTermStructure>(curve), market.probability, maturity).dates(), nodes);
    EXPECT_EQ(error_text([&] {
                  IsdaNodeGrid::make(Handle<YieldTermStructure>(PiecewiseLinearDiscount::make(today, deposits, act365)),
                                     market.probability, maturity);
              }),
              "Yield curve must be flat forward interpolated");

    Market fitted;
    fitted.discount.link_to(log_linear);
    Market given;
    given.discount.link_to(std::make_shared<DiscountCurve>(nodes, log_linear->data(), act365));
    const auto on_fitted = fitted.swap(fitted.engine());
    const auto on_given = given.swap(given.engine());
    EXPECT_NEAR(on_fitted->npv(), on_given->npv(), 1e-12 * std::fabs(on_given->npv()));
    EXPECT_NEAR(on_fitted->coupon_leg_npv(), on_given->coupon_leg_npv(), 1e-12 * 9853.4);
}

TEST(IsdaCdsEngine, ProtectionRunsToMaturityPastTheLastGridDate) {
    // Curves whose nodes end before maturity: the last interval runs to
    // maturity on the curve's own extrapolation, which on these curves
    // continues the flat rates, so the swap is worth what it is worth on the
    // flat curves. Without extrapolation the read past the curve's end is
    // refused (the curves read dates as Act/365 times).
    struct Case {
        const char* name;
        Date maturity;
        std::function<void(Market&, bool)> link;
        const char* refusal;
    };
    const auto discount_nodes = [](Market& m, bool extrapolates) {
        // Nodes at 2024, 2025 and 2027 on e^(-0.03 t); the contract runs to
        // 2029-06-20.
        std::vector<Date> dates{today, Date(20, 3, 2025), Date(20, 3, 2027)};
        std::vector<double> discounts;
        for (const Date d : dates) discounts.push_back(std::exp(-0.03 * t_of(d)));
        auto curve = std::make_shared<DiscountCurve>(dates, discounts, act365);
        if (extrapolates) curve->enable_extrapolation();
        m.discount.link_to(curve);
    };
    const auto hazard_nodes = [](Market& m, bool extrapolates) {
        auto curve = std::make_shared<InterpolatedHazardRateCurve>(std::vector<Date>{today, Date(20, 9, 2024)},
                                                                   std::vector<double>{0.02, 0.02}, act365);
        if (extrapolates) curve->enable_extrapolation();
        m.probability.link_to(curve);
    };
    const Case cases[] = {
        {"discount nodes to 2027", Date(20, 6, 2029), discount_nodes,
         "time (5.254794520547946) is past max curve time (3)"},
        {"hazard nodes to 2024-09", maturity, hazard_nodes, "time (1) is past max curve time (0.5041095890410959)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto swap_on = [&](const Market& m) {
            const auto swap = MakeCreditDefaultSwap::from_term_date(c.maturity, 0.01, m.settings)
                                  .with_nominal(1e6)
                                  .build();
            swap->set_pricing_engine(m.engine());
            return swap;
        };
        const Market flat;
        Market nodes;
        c.link(nodes, true);
        const auto on_flat = swap_on(flat);
        const auto on_nodes = swap_on(nodes);
        // Protection from today (the day before the effective start) to
        // maturity: (1 - R) N h / (r + h) (1 - e^-(r + h) t).
        const double protection = 0.6e6 * 0.4 * -std::expm1(-0.05 * t_of(c.maturity));
        EXPECT_NEAR(on_nodes->default_leg_npv(), protection, 1e-6 * protection);
        EXPECT_NEAR(on_nodes->default_leg_npv(), on_flat->default_leg_npv(), 1e-11 * protection);
        EXPECT_NEAR(on_nodes->coupon_leg_npv(), on_flat->coupon_leg_npv(), 1e-11 * protection);
        EXPECT_NEAR(on_nodes->fair_spread(), on_flat->fair_spread(), 1e-12);

        Market strict;
        c.link(strict, false);
        EXPECT_EQ(error_text([&] { swap_on(strict)->npv(); }), c.refusal);
    }
    // The reproducer's protection to 2029-06-20, 1918 days.
    EXPECT_NEAR(0.6e6 * 0.4 * -std::expm1(-0.05 * 1918.0 / 365.0), 55453.92, 0.005);
}

TEST(IsdaCdsEngine, CouponPaidBeforeProtectionStartsAccruesNothing) {
    // Today is Friday 2024-03-22. The first coupon accrues to Sunday 03-24
    // and is paid on the Preceding business day, today: its accrual ends
    // after the effective protection start (03-23) but its payment comes
    // before it. It adds neither premium nor accrual, so the swap is worth
    // what the swap without it is worth.
    const Date friday(22, 3, 2024);
    Market market;
    market.settings->set_evaluation_date(friday);
    market.discount.link_to(std::make_shared<FlatForward>(friday, 0.03, act365));
    market.probability.link_to(FlatHazardRate::with_rate(friday, 0.02, act365));
    const auto schedule = [](std::vector<Date> dates) {
        const std::size_t periods = dates.size() - 1;
        return Schedule(std::move(dates), calendars::weekends_only(), BusinessDayConvention::Preceding,
                        BusinessDayConvention::Unadjusted, std::nullopt, std::nullopt, std::nullopt,
                        std::vector<bool>(periods, true));
    };
    const CdsTerms terms{.protection_start = Date(1, 3, 2024),
                         .upfront_date = Date(27, 3, 2024),
                         .trade_date = friday,
                         .rebates_accrual = false};
    const auto make = [&](const Schedule& s) {
        auto swap = CreditDefaultSwap::from_terms(ProtectionSide::Buyer, 1e6, std::nullopt, 0.01, s,
                                                  BusinessDayConvention::Preceding, act360, terms, market.settings);
        swap->set_pricing_engine(market.engine());
        return swap;
    };
    const auto with_short = make(schedule({Date(1, 3, 2024), Date(24, 3, 2024), Date(20, 6, 2024)}));
    const auto without = make(schedule({Date(24, 3, 2024), Date(20, 6, 2024)}));
    ASSERT_EQ(with_short->coupons().front()->date(), friday);
    EXPECT_EQ(with_short->coupon_leg_npv(), without->coupon_leg_npv());
    EXPECT_EQ(with_short->default_leg_npv(), without->default_leg_npv());
}

TEST(IsdaCdsEngine, UpfrontAndRebateAgainstToday) {
    // Upfront and rebate paid today: counted exactly when the include flag
    // (the engine's, replaced by the settings' today flag when set, else the
    // settings' reference-date flag) says so.
    struct Case {
        std::optional<bool> engine_flag;
        std::optional<bool> todays_flag;
        bool reference_events;
        bool counted;
    };
    const Case cases[] = {
        {true, std::nullopt, false, true},
        {false, std::nullopt, true, false},
        {std::nullopt, std::nullopt, true, true},
        {std::nullopt, std::nullopt, false, false},
        {false, true, false, true},
        {true, false, true, false},
    };
    for (const Case& c : cases) {
        const Market market;
        market.settings->set_include_todays_cash_flows(c.todays_flag);
        market.settings->set_include_reference_date_events(c.reference_events);
        const CdsTerms paid_today{.upfront_date = today, .trade_date = today};
        const auto swap = market.swap(market.engine(c.engine_flag), paid_today, act360, premium_dates, 0.02);
        swap->npv();
        if (c.counted) {
            EXPECT_EQ(swap->upfront_npv(), -20000.0);
            EXPECT_NEAR(*swap->upfront_bps(), -20000.0 * 1e-4 / 0.02, 1e-9);
            // The rebate of one day of premium, paid today.
            EXPECT_NEAR(*swap->accrual_rebate_npv(), 1e6 * 0.01 / 360.0, 1e-9);
            EXPECT_NEAR(swap->fair_upfront(), (*swap->accrual_rebate_npv() + swap->coupon_leg_npv() +
                                               swap->default_leg_npv()) / 1e6,
                        1e-15);
        } else {
            EXPECT_EQ(swap->upfront_npv(), 0.0);
            EXPECT_EQ(swap->accrual_rebate_npv(), 0.0);
            EXPECT_EQ(error_text([&] { swap->fair_upfront(); }), "fair upfront not available");
        }
    }
}

// A credit curve that does not let itself be recognised.
class AnonymousCurve final : public DefaultProbabilityTermStructure {
  public:
    AnonymousCurve()
        : DefaultProbabilityTermStructure(TermStructureBase::with_reference_date(today, std::nullopt, act365)) {}
    Date max_date() const override { return Date::max_date(); }
    double survival_probability_impl(double t) const override { return std::exp(-0.02 * t); }
    double default_density_impl(double t) const override { return 0.02 * std::exp(-0.02 * t); }
    double hazard_rate_impl(double) const override { return 0.02; }
};

// Claims a recovery without being a face-value claim.
class OtherClaim final : public Claim {
  public:
    double amount(Date, double notional, double recovery_rate) const override {
        return (1.0 - recovery_rate) * notional;
    }
};

TEST(IsdaCdsEngine, RefusesInputsInOrder) {
    const Market market;
    const auto settings = market.settings;
    const auto swap = market.swap(market.engine());
    const auto run = [&](const Handle<DefaultProbabilityTermStructure>& probability,
                         const Handle<YieldTermStructure>& discount, const CdsTerms& terms = hand_worked_terms(),
                         std::shared_ptr<Settings> s = nullptr) {
        const auto engine =
            std::make_shared<IsdaCdsEngine>(probability, 0.4, discount, std::nullopt, s ? s : settings);
        const auto priced = CreditDefaultSwap::from_terms(ProtectionSide::Buyer, 1e6, std::nullopt, 0.01,
                                                          premium_dates, BusinessDayConvention::Following, act360,
                                                          terms, settings);
        priced->set_pricing_engine(engine);
        return error_text([&] { priced->npv(); });
    };
    const Handle<YieldTermStructure> act360_yield(std::make_shared<FlatForward>(today, 0.03, act360));
    const Handle<DefaultProbabilityTermStructure> act360_credit(FlatHazardRate::with_rate(today, 0.02, act360));
    const Handle<YieldTermStructure> late_yield(std::make_shared<FlatForward>(today + 1, 0.03, act365));
    const Handle<DefaultProbabilityTermStructure> late_credit(FlatHazardRate::with_rate(today + 1, 0.02, act365));
    const Handle<YieldTermStructure> zero_curve(std::make_shared<ZeroCurve>(
        std::vector<Date>{today, Date(20, 3, 2026)}, std::vector<double>{0.03, 0.03}, act365));
    const Handle<DefaultProbabilityTermStructure> density(std::make_shared<InterpolatedDefaultDensityCurve<Linear>>(
        std::vector<Date>{today, Date(20, 3, 2026)}, std::vector<double>{0.02, 0.02}, act365));
    const Handle<DefaultProbabilityTermStructure> anonymous(std::make_shared<AnonymousCurve>());
    CdsTerms no_accrual = hand_worked_terms();
    no_accrual.settles_accrual = false;
    CdsTerms at_period_end = hand_worked_terms();
    at_period_end.pays_at_default_time = false;
    CdsTerms other_claim = hand_worked_terms();
    other_claim.claim = std::make_shared<OtherClaim>();

    struct Case {
        std::string message;
        std::string expected;
    };
    const Case cases[] = {
        {run(Handle<DefaultProbabilityTermStructure>(), Handle<YieldTermStructure>()),
         "no discount term structure set"},
        {run(Handle<DefaultProbabilityTermStructure>(), market.discount), "no probability term structure set"},
        {run(act360_credit, act360_yield), "yield term structure day counter (Actual/360) should be Act/365(Fixed)"},
        {run(act360_credit, market.discount),
         "probability term structure day counter (Actual/360) should be Act/365(Fixed)"},
        {run(market.probability, market.discount, hand_worked_terms(), std::make_shared<Settings>()),
         "no evaluation date set: the ISDA CDS engine needs today's date"},
        {run(late_credit, late_yield),
         "yield term structure reference date (2024-03-21) should be evaluation date (2024-03-20)"},
        {run(late_credit, market.discount),
         "probability term structure reference date (2024-03-21) should be evaluation date (2024-03-20)"},
        {run(market.probability, market.discount, no_accrual),
         "ISDA engine not compatible with non accrual paying CDS"},
        // Refused before the grid would refuse the zero curve.
        {run(market.probability, zero_curve, at_period_end), "ISDA engine not compatible with end period payment"},
        {run(market.probability, zero_curve, other_claim), "ISDA engine not compatible with non face value claim"},
        {run(market.probability, zero_curve), "Yield curve must be flat forward interpolated"},
        {run(density, market.discount), "Credit curve must be flat forward interpolated"},
        {run(anonymous, market.discount), "Credit curve must be flat forward interpolated"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.message, c.expected);

    EXPECT_EQ(error_text([] { IsdaCdsEngine::check_day_counter(std::nullopt, "yield"); }),
              "yield term structure day counter (none) should be Act/365(Fixed)");

    // The argument block filled by hand, one field at a time.
    IsdaCdsEngine engine(market.probability, 0.4, market.discount, std::nullopt, settings);
    auto& a = argument_block<CreditDefaultSwapArguments>(engine.arguments());
    swap->setup_arguments(a);
    std::vector<std::string> messages;
    const auto calculate = [&] { messages.push_back(error_text([&] { engine.calculate(); })); };
    a.claim = nullptr;
    calculate();
    a.claim = swap->claim();
    a.maturity = Date();
    calculate();
    a.maturity = maturity;
    a.protection_start = Date();
    calculate();
    a.protection_start = today;
    a.side.reset();
    calculate();
    a.side = ProtectionSide::Buyer;
    a.notional = null_real;
    calculate();
    a.notional = 1e6;
    a.spread = null_real;
    calculate();
    a.spread = 0.01;
    a.upfront_payment = nullptr;
    calculate();
    const std::vector<std::string> expected{
        "claim not set",
        "maturity or protection start date not set",
        "maturity or protection start date not set",
        "side, notional or spread not set",
        "side, notional or spread not set",
        "side, notional or spread not set",
        "upfront payment not set",
    };
    EXPECT_EQ(messages, expected);
}

TEST(IsdaCdsEngine, OptionsAndDefaults) {
    const Market market;
    IsdaCdsEngine engine(market.probability, 0.4, market.discount, false, market.settings);
    EXPECT_EQ(engine.numerical_fix(), NumericalFix::Taylor);
    EXPECT_EQ(engine.accrual_bias(), AccrualBias::HalfDayBias);
    EXPECT_EQ(engine.forwards_in_coupon_period(), ForwardsInCouponPeriod::Piecewise);
    EXPECT_EQ(engine.include_settlement_date_flows(), false);
    EXPECT_EQ(engine.recovery(), 0.4);
    static_assert(sizeof(NumericalFix) == 1 && sizeof(AccrualBias) == 1 && sizeof(ForwardsInCouponPeriod) == 1);
    static_assert(static_cast<int>(NumericalFix::Taylor) == 1 && static_cast<int>(AccrualBias::NoBias) == 1 &&
                  static_cast<int>(ForwardsInCouponPeriod::Piecewise) == 1);
}

}  // namespace
}  // namespace kestrone
