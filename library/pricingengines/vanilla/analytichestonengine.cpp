#include "pricingengines/vanilla/analytichestonengine.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>

#include "errors.hpp"
#include "math/integrals/exponential_integrals.hpp"
#include "pricingengines/blackcalculator.hpp"

namespace kestrone {

namespace {

using complex = std::complex<double>;

constexpr double pi = std::numbers::pi;
// The contour's damping: Im z = -0.5 at u = 0 for both control variates.
constexpr double damping = -0.5;

std::size_t checked_order(std::size_t n) {
    KS_REQUIRE(n <= AnalyticHestonEngine::max_integration_order, "maximum integration order ({}) exceeded: got {}",
               AnalyticHestonEngine::max_integration_order, n);
    return n;
}

// How far a price may lie outside its no-arbitrage bounds, as a fraction of
// the spot, before the rule is deemed too coarse for the option. Rounding in
// the integral is near 1e-14 S, and where a rule is accurate it is far
// closer than this (order 192 agreed with an exact integration to 4.2e-11 S
// over a study of 1,960 options), so a price this far out is the rule's
// error, never rounding; yet the tolerance is small beside any price that
// matters (1e-7 on a spot of 100). Near |rho| = 1 with a month to expiry
// order 64 lands up to 2e-5 S out, order 192 up to 5e-8 S.
constexpr double bound_tolerance = 1e-9;

// The refusal of a price outside [lower, upper] by more than the tolerance,
// all three discounted, naming the rule's order.
[[noreturn, gnu::cold, gnu::noinline]] void fail_outside_bounds(double value, double lower, double upper,
                                                                 std::size_t order) {
    if (order < AnalyticHestonEngine::max_integration_order)
        KS_FAIL("Heston option value ({}) lies outside its no-arbitrage bounds [{}, {}]: integration order {} is "
                "too low for this option; use a higher integration order (at most {})",
                value, lower, upper, order, AnalyticHestonEngine::max_integration_order);
    KS_FAIL("Heston option value ({}) lies outside its no-arbitrage bounds [{}, {}] even at the highest "
            "integration order ({})",
            value, lower, upper, order);
}

}  // namespace

HestonControlVariate heston_optimal_control_variate(double t, const HestonParameters& m) {
    // Each test is false for NaN; later ones are not evaluated once one fails.
    if (!(t > 0.15)) return HestonControlVariate::AngledContour;
    const double tt = m.v0 + t * m.kappa * m.theta;
    if (!(std::sqrt(1.0 - m.rho * m.rho) * tt / m.sigma < 0.15)) return HestonControlVariate::AngledContour;
    const double exponent =
        ((m.kappa - 0.5 * m.rho * m.sigma) * tt + m.kappa * m.theta * std::log(4.0 * (1.0 - m.rho * m.rho))) /
        (m.sigma * m.sigma);
    return exponent < 0.1 ? HestonControlVariate::AsymptoticChF : HestonControlVariate::AngledContour;
}

HestonIntegrand heston_integrand(double t, double forward, double strike, HestonControlVariate control_variate,
                                 const HestonParameters& m) {
    HestonIntegrand f;
    f.t = t;
    f.forward = forward;
    f.strike = strike;
    f.log_moneyness = std::log(forward / strike);
    f.beta = damping;
    f.scale = std::exp(damping * f.log_moneyness);
    // (1 - e^-kt) / kt tends to 1: at kt = 0 (an option on its maturity
    // date) the average variance is v0, where the quotient would be 0/0.
    const double kt = m.kappa * t;
    f.v_avg = kt == 0.0 ? m.v0 : (m.v0 - m.theta) * (-std::expm1(-kt)) / kt + m.theta;
    f.model = m;
    f.control_variate = control_variate;

    const double freq = f.log_moneyness;
    const double tt = m.kappa * m.theta * t + m.v0;
    const double angle = (m.rho - m.sigma * freq / tt) * freq < 0.0 ? std::copysign(pi / 12.0, freq) : 0.0;
    f.alpha = std::tan(angle);

    if (control_variate == HestonControlVariate::AsymptoticChF) {
        // At |rho| = 1 the real part of b is ln 0 = -inf, and e^b is 0.
        const double one_minus_rho2 = 1.0 - m.rho * m.rho;
        const double s = std::sqrt(one_minus_rho2);
        const double sigma2 = m.sigma * m.sigma;
        f.a = -(tt / m.sigma) * complex(s, m.rho);
        const double b_real =
            (m.kappa - 0.5 * m.rho * m.sigma) * tt + m.kappa * m.theta * std::log(4.0 * one_minus_rho2);
        const double b_imag = -((0.5 * m.rho * m.rho * m.sigma - m.kappa * m.rho) / s * tt -
                                2.0 * m.kappa * m.theta * std::atan(m.rho / s));
        f.b = complex(b_real, b_imag) / sigma2;
    }
    return f;
}

double heston_control_variate_value(const HestonIntegrand& f) {
    if (f.control_variate == HestonControlVariate::AsymptoticChF) {
        const complex z(0.5 * f.a.real(), 0.5 * (f.a.imag() + f.log_moneyness));
        const complex ci = cosine_integral_ci(-z);
        const complex si = sine_integral_si(z);
        const complex bracket = -2.0 * ci * std::sin(z) + std::cos(z) * (pi + 2.0 * si);
        return f.forward - std::sqrt(f.strike * f.forward) / pi * (std::exp(f.b) * bracket).real();
    }
    return BlackCalculator(OptionType::Call, f.strike, f.forward, std::sqrt(f.v_avg * f.t), 1.0).value();
}

AnalyticHestonEngine::AnalyticHestonEngine(std::shared_ptr<HestonModel> model, std::size_t integration_order)
    : model_(std::move(model)),
      rule_(checked_order(integration_order), 0.0) {
    KS_STOP_UNLESS(model_ != nullptr, "the analytic Heston engine needs a model");
    model_->observable().register_observer(observer());
}

void AnalyticHestonEngine::calculate() {
    const OneAssetOptionArguments& arguments = arguments_;
    KS_REQUIRE(arguments.exercise != nullptr, "no exercise given");
    KS_REQUIRE(arguments.exercise->kind() == ExerciseType::European, "not an European option");
    KS_REQUIRE(arguments.payoff != nullptr, "no payoff given");
    const auto* payoff = dynamic_cast<const PlainVanillaPayoff*>(arguments.payoff.get());
    KS_REQUIRE(payoff != nullptr, "non plain vanilla payoff given");
    const double strike = payoff->strike();
    // A zero strike would make every node 0 * NaN and the value NaN.
    KS_REQUIRE(std::isfinite(strike) && strike > 0.0, "strike ({}) must be positive for the analytic Heston engine",
               strike);
    const Date maturity = arguments.exercise->last_date();

    const HestonModel& model = *model_;
    const HestonParameters parameters{model.kappa(), model.theta(), model.sigma(), model.rho(), model.v0()};
    const std::shared_ptr<HestonProcess> process = model.process();

    const double spot = process->spot()->value();
    KS_REQUIRE(spot > 0.0, "negative or null underlying given");
    const double dividend_discount = process->dividend_yield()->discount_date(maturity, false);
    const std::shared_ptr<YieldTermStructure> risk_free = process->risk_free_rate().current_link();
    const double risk_free_discount = risk_free->discount_date(maturity, false);
    const double t = risk_free->time_from_reference(maturity);
    const double discount = risk_free->discount(t, false);
    const double forward = spot * dividend_discount / risk_free_discount;

    const HestonControlVariate control_variate = heston_optimal_control_variate(t, parameters);
    const HestonIntegrand integrand = heston_integrand(t, forward, strike, control_variate, parameters);
    const double control = heston_control_variate_value(integrand);
    const double integral = rule_.integrate([&integrand](double u) { return integrand.value(u); });
    const double call = control + forward / pi * integral;
    const bool put = payoff->option_type() == OptionType::Put;
    double value = call;
    if (put) value -= forward - strike;
    // Infinite parameters pass their constraints and make every node NaN.
    KS_REQUIRE(std::isfinite(value), "Heston option value ({}) is not finite", value);
    // A fixed rule can miss the integral by more than the option is worth.
    // The forward call value lies within [max(0, F - K), F]; by parity that
    // is the put's [max(0, K - F), K] too, tested on the call so that the
    // put's subtraction of F - K adds no rounding to the test.
    const double slack = bound_tolerance * spot / discount;
    if (!(call >= std::max(0.0, forward - strike) - slack && call <= forward + slack)) {
        const double intrinsic = put ? strike - forward : forward - strike;
        fail_outside_bounds(discount * value, discount * std::max(0.0, intrinsic),
                            discount * (put ? strike : forward), rule_.order());
    }
    results_.instrument.npv = discount * value;
}

}  // namespace kestrone
