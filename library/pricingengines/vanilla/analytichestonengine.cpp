#include "pricingengines/vanilla/analytichestonengine.hpp"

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
    double value = control + forward / pi * integral;
    if (payoff->option_type() == OptionType::Put) value -= forward - strike;
    // Infinite parameters pass their constraints and make every node NaN.
    KS_REQUIRE(std::isfinite(value), "Heston option value ({}) is not finite", value);
    results_.instrument.npv = discount * value;
}

}  // namespace kestrone
