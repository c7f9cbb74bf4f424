/*
 * Implements the Hull-White model on the Vasicek parameter record, with a and sigma as its only
 * live parameters and r0 read from the linked curve. `make` reads the curve, constructs the model,
 * then hooks a weakly held observer to the curve handle so curve notifications rerun
 * `generate_arguments`, whose failure is stored in `r0_error_` for `r0` to rethrow. The bond
 * coefficients, zero-bond price and bond-option formulas read the current curve link on each call.
 * `tree` fits the time-dependent shift on a trinomial lattice one grid step at a time.
 */
#include "models/shortrate/onefactormodels/hullwhite.hpp"

#include <cmath>
#include <utility>

#include "errors.hpp"
#include "math/timegrid.hpp"
#include "methods/lattices/trinomialtree.hpp"
#include "models/shortrate/shortratetree.hpp"
#include "pricingengines/blackformula.hpp"
#include "processes/ornsteinuhlenbeckprocess.hpp"

namespace kestrone {

namespace {

// 2^-26, the square root of the double-precision epsilon: below it the
// exponential forms in a lose every digit and their limits are used.
constexpr double small_a = 1.4901161193847656e-8;

// A new constraint object per parameter: positive for a and sigma, none for b and lambda.
std::shared_ptr<const Constraint> positive() { return std::make_shared<const PositiveConstraint>(); }
std::shared_ptr<const Constraint> unconstrained() { return std::make_shared<const NoConstraint>(); }

// Rewraps a failing handle lookup with the model's prefix, keeping the original message after the
// colon.
std::shared_ptr<YieldTermStructure> model_curve(const Handle<YieldTermStructure>& curve) {
    try {
        return curve.current_link();
    } catch (const KestroneError& e) {
        KS_FAIL("the Hull-White model requires a non-empty term-structure handle: {}", e.message());
    }
}

// The same rewrap for discount factors, used by `bond_coefficient_a`; the bond-option formulas
// call the curve directly, so their errors carry no prefix.
double model_discount(const YieldTermStructure& curve, double t) {
    try {
        return curve.discount(t);
    } catch (const KestroneError& e) {
        KS_FAIL("the Hull-White model's discount is well-defined on its curve: {}", e.message());
    }
}

}  // namespace

// Slot order fixes the indices the accessors read: 0 a, 1 b, 2 sigma, 3 lambda.
Vasicek::Vasicek(double r0, double a, double b, double sigma, double lambda) : CalibratedModel(4), r0_(r0) {
    arguments_[0] = Parameter::constant(a, positive());
    arguments_[1] = Parameter::constant(b, unconstrained());
    arguments_[2] = Parameter::constant(sigma, positive());
    arguments_[3] = Parameter::constant(lambda, unconstrained());
}

std::shared_ptr<HullWhite> HullWhite::make(Handle<YieldTermStructure> curve, double a, double sigma) {
    // The curve must answer before the parameters are looked at.
    const double f0 = curve.current_link()
                          ->forward_rate(0.0, 0.0, Compounding::Continuous, Frequency::NoFrequency, false)
                          .rate();
    // The forward at 0 is only a first r0; the constructor's `generate_arguments` replaces it with
    // the zero rate at 0. `Private` is nameable only inside the class, so construction goes
    // through `make`.
    auto model = std::make_shared<HullWhite>(Private{}, std::move(curve), f0, a, sigma);
    // The observer holds the model through a weak pointer, which needs the model already owned by
    // a shared_ptr, so this cannot happen in the constructor.
    model->registration_ = register_with_handle(model, model->curve_);
    return model;
}

HullWhite::HullWhite(Private, Handle<YieldTermStructure> curve, double f0, double a, double sigma)
    : Vasicek(f0, a, 0.0, sigma, 0.0), curve_(std::move(curve)) {
    // b and lambda take no place in the flat vector.
    arguments_[1] = Parameter::null();
    arguments_[3] = Parameter::null();
    // A failing curve makes the constructor, and so `make`, throw here, before any registration.
    generate_arguments();
}

std::shared_ptr<Observer> HullWhite::register_with_handle(const std::shared_ptr<HullWhite>& model,
                                                          const Handle<YieldTermStructure>& curve) {
    // Weak, because the handle holds the observer and the model holds it through `registration_`;
    // a strong capture would keep the model alive through its own curve.
    const std::weak_ptr<HullWhite> weak = model;
    auto observer = CallbackObserver::make(
        [weak] {
            const std::shared_ptr<HullWhite> m = weak.lock();
            // A model already destroyed ignores late curve notifications.
            if (!m) return;
            try {
                m->generate_arguments();
            } catch (const KestroneError&) {
                // Kept by the model; `r0` reports it.
            }
        },
        model->shared_observable());
    curve.register_observer(observer);
    return observer;
}

// The inner try prefixes a zero-rate failure; the outer one records any failure, including the
// handle's, before rethrowing, and success clears the record.
void HullWhite::generate_arguments() {
    try {
        const std::shared_ptr<YieldTermStructure> link = model_curve(curve_);
        double rate = 0.0;
        try {
            rate = link->zero_rate(0.0, Compounding::Continuous, Frequency::NoFrequency, false).rate();
        } catch (const KestroneError& e) {
            KS_FAIL("the Hull-White zero rate at t=0 is well-defined on its curve: {}", e.message());
        }
        r0_ = rate;
        r0_error_ = nullptr;
    } catch (const KestroneError&) {
        r0_error_ = std::current_exception();
        throw;
    }
}

double HullWhite::r0() const {
    if (r0_error_) std::rethrow_exception(r0_error_);
    return r0_;
}

// Example: a = 0.1 and maturity - t = 2 give (1 - e^-0.2) / 0.1 ≈ 1.813; with a below `small_a`
// the result is just 2.
double HullWhite::bond_coefficient_b(double t, double maturity) const noexcept {
    const double a_ = a();
    const double dt = maturity - t;
    if (a_ < small_a) return dt;
    return (1.0 - std::exp(-a_ * dt)) / a_;
}

double HullWhite::bond_coefficient_a(double t, double maturity) const {
    const std::shared_ptr<YieldTermStructure> link = model_curve(curve_);
    const double discount_t = model_discount(*link, t);
    const double discount_maturity = model_discount(*link, maturity);
    double forward = 0.0;
    try {
        forward = link->forward_rate(t, t, Compounding::Continuous, Frequency::NoFrequency, false).rate();
    } catch (const KestroneError& e) {
        KS_FAIL("the Hull-White model's forward rate is well-defined on its curve: {}", e.message());
    }
    const double b = bond_coefficient_b(t, maturity);
    const double s = sigma() * b;
    // B(0, 2t) is (1 - e^-2at) / a, so the second term is sigma^2 B^2 (1 - e^-2at) / (4a), and
    // sigma^2 B^2 t / 2 when a is below `small_a`.
    const double v = b * forward - 0.25 * s * s * bond_coefficient_b(0.0, 2.0 * t);
    return std::exp(v) * discount_maturity / discount_t;
}

double HullWhite::discount_bond(double t, double maturity, double r) const {
    return bond_coefficient_a(t, maturity) * std::exp(-bond_coefficient_b(t, maturity) * r);
}

double HullWhite::discount_bond_option(OptionType type, double strike, double maturity,
                                       double bond_maturity) const {
    const double a_ = a();
    const double b = bond_coefficient_b(maturity, bond_maturity);
    // sigma B sqrt((1 - e^-2aT) / (2a)) with T the expiry, and sigma B sqrt(T) when a is below
    // `small_a`.
    const double std_dev = a_ < small_a ? sigma() * b * std::sqrt(maturity)
                                        : sigma() * b * std::sqrt(0.5 * (1.0 - std::exp(-2.0 * a_ * maturity)) / a_);
    const std::shared_ptr<YieldTermStructure> link = curve_.current_link();
    const double forward = link->discount(bond_maturity);
    const double discount = link->discount(maturity);
    // Scaling the strike by the discount to the expiry puts it in time-0 money beside the forward
    // P(bond_maturity), so the Black formula runs with unit discount.
    return black_formula(type, strike * discount, forward, std_dev, 1.0, 0.0);
}

double HullWhite::discount_bond_option_with_start(OptionType type, double strike, double maturity,
                                                  double bond_start, double bond_maturity) const {
    const double a_ = a();
    double std_dev = 0.0;
    if (a_ < small_a) {
        std_dev = sigma() * bond_coefficient_b(bond_start, bond_maturity) * std::sqrt(maturity);
    } else {
        const double s = bond_start;
        const double e = bond_maturity;
        double c = std::exp(-2.0 * a_ * (s - maturity)) - std::exp(-2.0 * a_ * s) -
                   2.0 * (std::exp(-a_ * (s + e - 2.0 * maturity)) - std::exp(-a_ * (s + e))) +
                   std::exp(-2.0 * a_ * (e - maturity)) - std::exp(-2.0 * a_ * e);
        // Rounding can take c below zero (and a NaN counts as nothing):
        // the standard deviation is then zero.
        if (!(c > 0.0)) c = 0.0;
        // The variance used is sigma^2 c / (2 a^3).
        std_dev = sigma() / (a_ * std::sqrt(2.0 * a_)) * std::sqrt(c);
    }
    const std::shared_ptr<YieldTermStructure> link = curve_.current_link();
    const double forward = link->discount(bond_maturity);
    const double discount = link->discount(bond_start);
    // The strike is discounted to `bond_start`, when the forward bond's strike is paid, not to the
    // expiry.
    return black_formula(type, strike * discount, forward, std_dev, 1.0, 0.0);
}

std::shared_ptr<ShortRateTree> HullWhite::tree(const TimeGrid& grid) const {
    const double speed = a();
    const double volatility = sigma();
    // The lattice reads its shift from this same object, so the values appended below become the
    // lattice's phi.
    const auto fitting = std::make_shared<FittingParameter>(curve_);
    const auto process = std::make_shared<OrnsteinUhlenbeckProcess>(speed, volatility, 0.0, 0.0);
    const auto dynamics = std::make_shared<const ShortRateDynamics>(FittingParameter::parameter(fitting), process);
    const auto trinomial = std::make_shared<const TrinomialTree>(*process, grid);
    auto lattice = std::make_shared<ShortRateTree>(trinomial, dynamics, grid);

    // Emptied first so entry i lines up with grid index i, which `ShortRateTree::shift` checks by
    // index and by time.
    fitting->clear();
    const std::shared_ptr<YieldTermStructure> curve = curve_.current_link();
    const std::size_t n = grid.size() - 1;
    for (std::size_t i = 0; i < n; ++i) {
        const double discount = curve->discount(grid[i + 1], false);
        // `state_prices(i)` needs shifts only at earlier times, all appended in earlier passes,
        // and step i's discounts are not built until phi_i is appended.
        const Array& q = lattice->state_prices(i);
        const double dt = grid.dt()[i];
        const double dx = trinomial->dx(i);
        // x advanced by repeated addition, node to node.
        double x = lattice->underlying(i, 0);
        double sum = 0.0;
        for (std::size_t j = 0; j < q.size(); ++j) {
            sum += q[j] * std::exp(-x * dt);
            x += dx;
        }
        // Example: sum 0.995, P(t_{i+1}) 0.985 and dt 1 give phi ≈ ln(1.01015) ≈ 0.0101.
        fitting->append(grid[i], std::log(sum / discount) / dt);
    }
    return lattice;
}

}  // namespace kestrone
