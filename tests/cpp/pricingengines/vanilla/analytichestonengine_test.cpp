#include "pricingengines/vanilla/analytichestonengine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "instruments/vanillaoption.hpp"
#include "math/integrals/gaussianquadratures.hpp"
#include "models/equity/hestonmodel.hpp"
#include "testing/error_text.hpp"
#include "testing/heston_market.hpp"

namespace {

using namespace kestrone;
using kestrone::testing::error_text;
using kestrone::testing::flat_heston_market;
using kestrone::testing::HestonMarket;
using kestrone::testing::HestonValues;
using kestrone::testing::settings_on;

constexpr double pi = std::numbers::pi;
const Date today(15, 1, 2025);
const double tan15 = std::tan(pi / 12.0);

// A flat market with spot 100 and one set of Heston parameters.
struct HestonSet {
    HestonValues p;
    double r, q;
    int days;
};
const HestonSet set_a{{0.04, 1.5, 0.5, -0.7, 0.04}, 0.03, 0.01, 365};
const HestonSet set_b{{0.01, 0.3, 1.0, 0.9, 0.01}, 0.02, 0.0, 730};
const HestonSet set_c{{0.09, 2.0, 0.8, -0.3, 0.0625}, 0.01, 0.02, 36};
// Fang and Oosterlee (2008), "A novel pricing method for European options
// based on Fourier-cosine series expansions", SIAM J. Sci. Comput. 31.
const HestonSet set_d{{0.0398, 1.5768, 0.5751, -0.5711, 0.0175}, 0.0, 0.0, 365};

HestonParameters parameters(const HestonValues& v) { return {v.kappa, v.theta, v.sigma, v.rho, v.v0}; }

struct Priced {
    HestonMarket market;
    std::shared_ptr<HestonModel> model;
    std::shared_ptr<AnalyticHestonEngine> engine;
    std::shared_ptr<Settings> settings = settings_on(today);

    Priced(const HestonSet& set, std::size_t order)
        : market(flat_heston_market(today, 100.0, set.r, set.q)),
          model(HestonModel::make(market.process(set.p))),
          engine(std::make_shared<AnalyticHestonEngine>(model, order)) {}

    std::shared_ptr<VanillaOption> option(OptionType type, double strike, Date expiry) const {
        auto o = std::make_shared<VanillaOption>(std::make_shared<PlainVanillaPayoff>(type, strike),
                                                 std::make_shared<EuropeanExercise>(expiry), settings);
        o->set_pricing_engine(engine);
        return o;
    }
};

// The references: Lewis's (2000) single integral with the characteristic
// function of Albrecher et al. (2007) integrated adaptively to u = 20000,
// and Gil-Pelaez inversion of Heston's (1993) two probabilities in 30-digit
// arithmetic; the two agree to about 1e-14. Puts by parity.
struct PriceCase {
    const char* set_name;
    const HestonSet* set;
    OptionType type;
    double strike;
    double reference;
    double tolerance;  // at 64 points
};
const PriceCase price_cases[] = {
    {"A", &set_a, OptionType::Call, 80, 23.0065346325650, 1e-10},
    {"A", &set_a, OptionType::Call, 100, 8.11348903232974, 1e-10},
    {"A", &set_a, OptionType::Put, 100, 6.15305901226375, 1e-10},
    {"A", &set_a, OptionType::Call, 120, 0.956586740067627, 1e-10},
    {"A", &set_a, OptionType::Put, 120, 18.4050673909718, 1e-10},
    {"B", &set_b, OptionType::Call, 90, 13.6657616270849, 5e-6},
    {"B", &set_b, OptionType::Put, 90, 0.136811150793992, 5e-6},
    {"B", &set_b, OptionType::Call, 100, 4.35485363708895, 5e-6},
    {"B", &set_b, OptionType::Call, 110, 1.61999199162005, 5e-6},
    {"C", &set_c, OptionType::Call, 95, 6.20041634407565, 1e-10},
    {"C", &set_c, OptionType::Call, 105, 1.15806788508962, 1e-10},
    {"D", &set_d, OptionType::Call, 100, 5.78515543437620, 1e-10},
};

std::string name(const PriceCase& c) {
    return std::string("set ") + c.set_name + (c.type == OptionType::Put ? " put " : " call ") +
           std::to_string(c.strike);
}

TEST(AnalyticHestonEngine, PricesThePublishedReferences) {
    for (const auto& c : price_cases) {
        for (std::size_t order : {64u, 128u}) {
            // At 128 points the slow-decaying set B is good to 1e-8.
            const double tolerance = order == 64 ? c.tolerance : 1e-8;
            const Priced priced(*c.set, order);
            const auto o = priced.option(c.type, c.strike, today + c.set->days);
            EXPECT_NEAR(o->npv(), c.reference, tolerance) << name(c) << " at " << order << " points";
        }
    }
}

TEST(AnalyticHestonEngine, MatchesFangAndOosterleesPublishedFigure) {
    // Their reference value for set D, 5.785155450, to the digits printed.
    const Priced priced(set_d, 64);
    EXPECT_NEAR(priced.option(OptionType::Call, 100, today + 365)->npv(), 5.785155450, 2e-8);
}

TEST(AnalyticHestonEngine, CallMinusPutIsTheDiscountedForward) {
    for (const auto& c : price_cases) {
        const Priced priced(*c.set, 64);
        const Date expiry = today + c.set->days;
        const double call = priced.option(OptionType::Call, c.strike, expiry)->npv();
        const double put = priced.option(OptionType::Put, c.strike, expiry)->npv();
        const double t = c.set->days / 365.0;
        const double forward = 100.0 * std::exp((c.set->r - c.set->q) * t);
        EXPECT_NEAR(call - put, std::exp(-c.set->r * t) * (forward - c.strike), 1e-12 * forward) << name(c);
    }
}

TEST(AnalyticHestonEngine, ChoosesTheAsymptoticVariateOnlyForLongDatedVolatileVariance) {
    EXPECT_EQ(heston_optimal_control_variate(1.0, parameters(set_a.p)), HestonControlVariate::AngledContour);
    EXPECT_EQ(heston_optimal_control_variate(2.0, parameters(set_b.p)), HestonControlVariate::AsymptoticChF);
    EXPECT_EQ(heston_optimal_control_variate(36 / 365.0, parameters(set_c.p)), HestonControlVariate::AngledContour);
    EXPECT_EQ(heston_optimal_control_variate(1.0, parameters(set_d.p)), HestonControlVariate::AngledContour);
    // Set B at short maturities, and with a NaN anywhere.
    for (double t : {0.15, 0.1, 0.0})
        EXPECT_EQ(heston_optimal_control_variate(t, parameters(set_b.p)), HestonControlVariate::AngledContour) << t;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(heston_optimal_control_variate(nan, parameters(set_b.p)), HestonControlVariate::AngledContour);
    for (double HestonParameters::*field : {&HestonParameters::kappa, &HestonParameters::theta,
                                             &HestonParameters::sigma, &HestonParameters::rho, &HestonParameters::v0}) {
        HestonParameters p = parameters(set_b.p);
        p.*field = nan;
        EXPECT_EQ(heston_optimal_control_variate(2.0, p), HestonControlVariate::AngledContour);
    }
}

TEST(AnalyticHestonEngine, TiltsTheContourTowardsTheMoneyness) {
    // Set A, F = 100 e^0.02: at K = 110, (rho - sigma freq / tt) freq = +0.024.
    const double forward = 100.0 * std::exp(0.02);
    const struct {
        double strike, tan_angle;
    } cases[] = {{80, tan15}, {100, tan15}, {110, 0.0}, {120, -tan15}};
    for (const auto& c : cases) {
        const HestonIntegrand f =
            heston_integrand(1.0, forward, c.strike, HestonControlVariate::AngledContour, parameters(set_a.p));
        EXPECT_DOUBLE_EQ(f.alpha, c.tan_angle) << c.strike;
        EXPECT_EQ(f.beta, -0.5);
        EXPECT_EQ(f.v_avg, 0.04);  // v0 = theta
    }
}

// The discounted value of a call priced through one record.
double call_value(const HestonIntegrand& f, const GaussLaguerreIntegration& rule, double discount) {
    return discount * (heston_control_variate_value(f) + f.forward / pi * rule.integrate([&f](double u) {
                                                                return f.value(u);
                                                            }));
}

TEST(AnalyticHestonEngine, BothControlVariatesReachTheReferenceOnSetB) {
    const double t = 2.0;
    const double forward = 100.0 * std::exp(0.02 * t);
    const double discount = std::exp(-0.02 * t);
    const GaussLaguerreIntegration rule(128);
    const double reference = 13.6657616270849;
    const double angled = call_value(
        heston_integrand(t, forward, 90, HestonControlVariate::AngledContour, parameters(set_b.p)), rule, discount);
    const double asymptotic = call_value(
        heston_integrand(t, forward, 90, HestonControlVariate::AsymptoticChF, parameters(set_b.p)), rule, discount);
    EXPECT_NEAR(angled, reference, 1e-11);
    EXPECT_NEAR(asymptotic, reference, 1e-8);
}

TEST(AnalyticHestonEngine, SmallVolatilityOfVarianceTendsToBlackScholes) {
    // kappa 2, theta = v0 = 0.04, rho -0.5, r 3 %, q 1 %, K 100, one year.
    // The limit: Black-Scholes at variance 0.04, F = 100 e^0.02.
    const double forward = 100.0 * std::exp(0.02);
    const double d1 = std::log(forward / 100.0) / 0.2 + 0.1;
    const auto n = [](double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); };
    const double black = std::exp(-0.03) * (forward * n(d1) - 100.0 * n(d1 - 0.2));
    EXPECT_NEAR(black, 8.82732122535213, 1e-13);
    const struct {
        double sigma, reference;
    } cases[] = {
        {1e-3, 8.82731874686643},  // the logarithmic form
        {5e-7, 8.82732122535151},  // the expansion in sigma
    };
    for (const auto& c : cases) {
        const Priced priced({{0.04, 2.0, c.sigma, -0.5, 0.04}, 0.03, 0.01, 365}, 64);
        const double value = priced.option(OptionType::Call, 100, today + 365)->npv();
        EXPECT_NEAR(value, c.reference, 1e-10) << c.sigma;
        // The gap to the limit closes as sigma^2 (-2.5e-6 at 1e-3).
        EXPECT_NEAR(value, black, 3.0 * c.sigma * c.sigma) << c.sigma;
    }
}

TEST(AnalyticHestonEngine, PricesFullCorrelationFinitely) {
    // |rho| = 1 takes the asymptotic variate, whose exponent has real part
    // ln 0: the variate is then the forward itself.
    for (double rho : {-1.0, 1.0}) {
        for (const HestonSet* set : {&set_a, &set_b}) {
            HestonSet s = *set;
            s.p.rho = rho;
            const Priced priced(s, 64);
            for (OptionType type : {OptionType::Call, OptionType::Put}) {
                const double value = priced.option(type, 100, today + s.days)->npv();
                EXPECT_TRUE(std::isfinite(value) && value > 0.0) << rho << " " << type << ": " << value;
            }
        }
    }
    HestonSet s = set_b;
    s.p.rho = 1.0;
    const Priced priced(s, 192);
    EXPECT_NEAR(priced.option(OptionType::Call, 90, today + s.days)->npv(), 13.5331911, 1e-6);
}

TEST(AnalyticHestonEngine, AnOptionOnItsMaturityDateIsWorthItsIntrinsicValue) {
    const Priced priced(set_a, 64);
    priced.settings->set_include_reference_date_events(true);
    EXPECT_EQ(priced.option(OptionType::Call, 90, today)->npv(), 10.0);
    EXPECT_EQ(priced.option(OptionType::Put, 110, today)->npv(), 10.0);
    EXPECT_EQ(priced.option(OptionType::Call, 110, today)->npv(), 0.0);
}

class TestPayoff final : public Payoff {
  public:
    std::string name() const override { return "Test"; }
    std::string description() const override { return "Test"; }
    double value(double) const override { return 0.0; }
    OptionType option_type() const override { return OptionType::Call; }
    double strike() const override { return 100.0; }
};

TEST(AnalyticHestonEngine, RefusesWhatItCannotPrice) {
    const Priced priced(set_a, 64);
    const auto model = priced.model;
    EXPECT_EQ(error_text([&] { AnalyticHestonEngine(model, 192); }), "<no error>");
    EXPECT_EQ(error_text([&] { AnalyticHestonEngine(model, 193); }),
              "maximum integration order (192) exceeded: got 193");
    EXPECT_EQ(error_text([&] { AnalyticHestonEngine(model, 0); }), "at least one integration point required");

    const Date expiry = today + 365;
    const auto priced_with = [&](std::shared_ptr<const Payoff> payoff, std::shared_ptr<const Exercise> exercise) {
        VanillaOption o(std::move(payoff), std::move(exercise), priced.settings);
        o.set_pricing_engine(priced.engine);
        return error_text([&] { o.npv(); });
    };
    const auto european = std::make_shared<EuropeanExercise>(expiry);
    const auto call = [](double strike) { return std::make_shared<PlainVanillaPayoff>(OptionType::Call, strike); };
    EXPECT_EQ(priced_with(call(100), std::make_shared<AmericanExercise>(today, expiry)), "not an European option");
    EXPECT_EQ(priced_with(std::make_shared<TestPayoff>(), european), "non plain vanilla payoff given");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double strike;
        const char* message;
    } strikes[] = {
        {0.0, "strike (0) must be positive for the analytic Heston engine"},
        {-10.0, "strike (-10) must be positive for the analytic Heston engine"},
        {nan, "strike (NaN) must be positive for the analytic Heston engine"},
        {inf, "strike (inf) must be positive for the analytic Heston engine"},
    };
    for (const auto& c : strikes) EXPECT_EQ(priced_with(call(c.strike), european), c.message);
    for (double spot : {0.0, -1.0, nan}) {
        priced.market.spot->set_value(spot);
        EXPECT_EQ(priced_with(call(100), european), "negative or null underlying given") << spot;
    }
}

TEST(AnalyticHestonEngine, RefusesANonFiniteValue) {
    // Infinite parameters pass their constraints and give NaN at every node.
    const double inf = std::numeric_limits<double>::infinity();
    for (HestonValues p : {HestonValues{0.04, inf, 0.5, -0.7, 0.04}, HestonValues{0.04, 1.5, inf, -0.7, 0.04}}) {
        const Priced priced({p, 0.03, 0.01, 365}, 64);
        const auto o = priced.option(OptionType::Call, 100, today + 365);
        EXPECT_EQ(error_text([&] { o->npv(); }), "Heston option value (NaN) is not finite");
    }
}

// A fixed rule can miss the integral by more than the option is worth. Such
// a price lies outside the bounds no price can leave, [max(0, DF (F - K)),
// DF F] for a call and [max(0, DF (K - F)), DF K] for a put, and is refused
// with the rule's order; a price within 1e-9 S of them stands as computed.
// References by Lewis's integral in 30-digit arithmetic (mpmath, adaptive
// to infinity), puts by parity; "refused" where the rule cannot get there.
TEST(AnalyticHestonEngine, RefusesAPriceOutsideItsNoArbitrageBounds) {
    // The worst of 1,960 options at order 64: a 30-day call at 105 priced at
    // -8.25e-4 where it is worth 1.1419e-3.
    const HestonSet w{{0.04, 2.0, 1.0, -0.99, 0.04}, 0.0, 0.05, 30};
    // A 30-day call at 95 that order 64 and even 192 price below its
    // intrinsic value; its put is worth 1.7e-8.
    const HestonSet v{{0.01, 0.3, 0.3, 0.99, 0.01}, 0.0, 0.05, 30};
    // A one-year call at 1 that a one-point rule prices above S e^(-qT).
    const HestonSet u{{0.04, 1.5, 1.0, 0.9, 0.04}, 0.03, 0.01, 365};
    const double refused = std::numeric_limits<double>::quiet_NaN();
    const double w_forward = 100.0 * std::exp(-0.05 * 30.0 / 365.0);
    const struct {
        const char* name;
        const HestonSet* set;
        OptionType type;
        double strike;
        std::size_t order;
        double reference, tolerance;
        bool upper;  // refused above its upper bound rather than below its lower one
    } cases[] = {
        {"W call below 0", &w, OptionType::Call, 105, 64, refused, 0, false},
        {"W put below K - F", &w, OptionType::Put, 105, 64, refused, 0, false},
        {"W call", &w, OptionType::Call, 105, 192, 1.14191455656864e-3, 3e-6, false},
        {"W put", &w, OptionType::Put, 105, 192, 1.14191455656864e-3 + 105.0 - w_forward, 3e-6, false},
        {"W call at 128", &w, OptionType::Call, 105, 128, 1.14191455656864e-3, 2e-4, false},
        {"V call below F - K", &v, OptionType::Call, 95, 64, refused, 0, false},
        {"V call at the highest order", &v, OptionType::Call, 95, 192, refused, 0, false},
        {"V put below 0", &v, OptionType::Put, 95, 64, refused, 0, false},
        {"V put at 128", &v, OptionType::Put, 95, 128, 1.67301634758118e-8, 3e-5, false},
        {"U call above S e^-qT", &u, OptionType::Call, 1, 1, refused, 0, true},
        {"U put above K e^-rT", &u, OptionType::Put, 1, 1, refused, 0, true},
        {"U call", &u, OptionType::Call, 1, 192, 100.0 * std::exp(-0.01) - std::exp(-0.03), 1e-9, false},
    };
    for (const auto& c : cases) {
        const Priced priced(*c.set, c.order);
        const auto o = priced.option(c.type, c.strike, today + c.set->days);
        if (!std::isnan(c.reference)) {
            EXPECT_NEAR(o->npv(), c.reference, c.tolerance) << c.name;
            continue;
        }
        const std::string text = error_text([&] { o->npv(); });
        // "Heston option value (x) lies outside its no-arbitrage bounds [lo, hi]: ..."
        double value = 0.0, lower = 0.0, upper = 0.0;
        ASSERT_EQ(std::sscanf(text.c_str(), "Heston option value (%lf) lies outside its no-arbitrage bounds [%lf, %lf]",
                              &value, &lower, &upper),
                  3)
            << c.name << ": " << text;
        const double t = c.set->days / 365.0;
        const double df = std::exp(-c.set->r * t);
        const double forward = 100.0 * std::exp((c.set->r - c.set->q) * t);
        const bool call = c.type == OptionType::Call;
        EXPECT_NEAR(lower, df * std::max(0.0, call ? forward - c.strike : c.strike - forward), 1e-12) << c.name;
        EXPECT_NEAR(upper, df * (call ? forward : c.strike), 1e-12) << c.name;
        if (c.upper)
            EXPECT_GT(value, upper + 1e-9 * 100.0) << c.name;
        else
            EXPECT_LT(value, lower - 1e-9 * 100.0) << c.name;
        const std::string advice =
            c.order == AnalyticHestonEngine::max_integration_order
                ? "] even at the highest integration order (192)"
                : "]: integration order " + std::to_string(c.order) +
                      " is too low for this option; use a higher integration order (at most 192)";
        EXPECT_TRUE(text.ends_with(advice)) << c.name << ": " << text;
    }
}

TEST(AnalyticHestonEngine, GivesTheValueOnly) {
    const Priced priced(set_a, 64);
    const auto o = priced.option(OptionType::Call, 100, today + 365);
    EXPECT_NEAR(o->npv(), 8.11348903232974, 1e-10);
    EXPECT_EQ(error_text([&] { o->delta(); }), "delta not provided");
    EXPECT_EQ(error_text([&] { o->error_estimate(); }), "error estimate not provided");
}

TEST(AnalyticHestonEngine, RepricesWhenTheSpotOrTheModelChanges) {
    const Priced priced(set_a, 64);
    const auto o = priced.option(OptionType::Call, 110, today + 365);
    o->npv();
    // The price is homogeneous in spot and strike: at spot 110 the 110 call
    // is 1.1 times set A's 100 call.
    priced.market.spot->set_value(110.0);
    EXPECT_NEAR(o->npv(), 1.1 * 8.11348903232974, 1e-10);
    EXPECT_EQ(priced.model->sigma(), 0.5);

    // The small-sigma case above, at spot 100.
    priced.market.spot->set_value(100.0);
    const auto atm = priced.option(OptionType::Call, 100, today + 365);
    EXPECT_NEAR(atm->npv(), 8.11348903232974, 1e-10);
    ASSERT_TRUE(priced.model->try_set_params(Array{0.04, 2.0, 1e-3, -0.5, 0.04}));
    EXPECT_NEAR(atm->npv(), 8.82731874686643, 1e-10);
}

}  // namespace
