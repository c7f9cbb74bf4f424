#pragma once
// The Hull-White one-factor short-rate model r(t) = x(t) + phi(t),
// dx = -a x dt + sigma dW, fitted to a yield curve: closed forms for zero
// bonds and for options on zero bonds, with a and sigma calibratable.
//
// Hull and White, "Pricing interest-rate-derivative securities", Review of
// Financial Studies 3 (1990); the bond and bond-option formulas as in
// Brigo and Mercurio, "Interest Rate Models - Theory and Practice", 2nd ed.,
// section 3.3. With B(t, T) = (1 - exp(-a (T - t))) / a the zero bond is
// P(t, T) = A(t, T) exp(-B(t, T) r(t)) with
// A(t, T) = P(T) / P(t) exp(B f(t) - sigma^2 / (4 a) (1 - exp(-2 a t)) B^2),
// P and f the curve's discount factor and instantaneous forward. Below
// a = 2^-26 the expressions take their limits as a goes to 0 (B = T - t).
//
// The model is a `Vasicek` record (parameters a, b, sigma, lambda) with b
// and lambda switched off, so its flat vector is [a, sigma], both under
// `PositiveConstraint`. It observes its curve handle: a relinking or a
// change of the curve refreshes r0 (the curve's continuously compounded zero
// rate at time 0) and reaches the engines built on the model; a and sigma
// change only through a calibration.
//
// `tree` builds the trinomial lattice of the model on a time grid, with phi
// fitted so that the lattice reprices the curve's discount factor at every
// grid time: the state prices of each time are known before phi there is
// needed, so phi_i = ln(sum_j Q_i[j] exp(-x_ij dt_i) / P(t_{i+1})) / dt_i
// follows one step at a time (Hull and White, "Using Hull-White interest
// rate trees", Journal of Derivatives 3, 1996).
//
// Curve failures in `generate_arguments` and the bond coefficient A are
// thrown as `KestroneError` with a prefix saying what the model asked for,
// ending a root search or a pricing call that needs them. The refresh on a
// curve notification has no caller to tell: it keeps its failure, and `r0`
// throws the kept error until a refresh succeeds.

#include <exception>
#include <memory>

#include "handle.hpp"
#include "models/model.hpp"
#include "option.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

class ShortRateTree;
class TimeGrid;

// The parameter record of the Vasicek family: a (index 0), b (1),
// sigma (2), lambda (3), and the short rate at time 0.
class Vasicek : public CalibratedModel {
  public:
    // Each parameter's value at time 0; a slot switched off reads 0.
    double a() const { return arguments_[0].value(0.0); }
    double b() const { return arguments_[1].value(0.0); }
    double sigma() const { return arguments_[2].value(0.0); }
    double lambda() const { return arguments_[3].value(0.0); }

  protected:
    // a and sigma under `PositiveConstraint`, b and lambda under
    // `NoConstraint`, tested in the order a, b, sigma, lambda ("{}: invalid
    // value" for the first refused).
    Vasicek(double r0, double a, double b, double sigma, double lambda);

    double r0_;
};

class HullWhite final : public Vasicek {
    struct Private {};

  public:
    // Throws the handle's error for an empty handle and the curve's for a
    // failing instantaneous forward at 0, then the parameter errors (a
    // before sigma: "0: invalid value"), then the `generate_arguments`
    // failures; nothing is registered when it throws.
    static std::shared_ptr<HullWhite> make(Handle<YieldTermStructure> curve, double a, double sigma);

    // For `make` only.
    HullWhite(Private, Handle<YieldTermStructure> curve, double f0, double a, double sigma);

    // The curve's continuous zero rate at time 0 as last refreshed; throws
    // the refresh's error while the last refresh failed.
    double r0() const;
    // A copy of the caller's handle: relinking either relinks both.
    const Handle<YieldTermStructure>& term_structure() const noexcept { return curve_; }

    double bond_coefficient_b(double t, double maturity) const noexcept;
    // Throws "the Hull-White model requires a non-empty term-structure
    // handle: ...", "the Hull-White model's discount is well-defined on its
    // curve: ..." or "the Hull-White model's forward rate is well-defined on
    // its curve: ...", each with the underlying message.
    double bond_coefficient_a(double t, double maturity) const;
    // The price at t of the zero bond maturing at `maturity` when the short
    // rate at t is r; fails as `bond_coefficient_a`.
    double discount_bond(double t, double maturity, double r) const;

    // The price at time 0 of an option expiring at `maturity` on the zero
    // bond maturing at `bond_maturity`, struck at `strike` (per unit paid at
    // the bond's maturity). The handle's, the curve's and the Black
    // formula's errors pass up unchanged.
    double discount_bond_option(OptionType type, double strike, double maturity, double bond_maturity) const;
    // The same for an option expiring at `maturity` on the forward bond
    // from `bond_start` to `bond_maturity`, struck at `strike` per unit
    // paid at `bond_start`. With `bond_start` equal to `maturity` it is
    // `discount_bond_option`.
    double discount_bond_option_with_start(OptionType type, double strike, double maturity, double bond_start,
                                           double bond_maturity) const;

    // The lattice of the model on `grid` (which should start at 0), fitted
    // to the curve at the grid's times; each call fits a new one. The
    // handle's and the curve's errors (no extrapolation) and the tree's pass
    // up unchanged.
    std::shared_ptr<ShortRateTree> tree(const TimeGrid& grid) const;

  protected:
    // Reads r0 from the curve; keeps (and throws) its failure.
    void generate_arguments() override;

  private:
    // The observer that refreshes the model on every notification of the
    // curve handle and then notifies the model's observers. Its closure
    // holds the model weakly, so the registration keeps nothing alive.
    static std::shared_ptr<Observer> register_with_handle(const std::shared_ptr<HullWhite>& model,
                                                          const Handle<YieldTermStructure>& curve);

    Handle<YieldTermStructure> curve_;
    std::shared_ptr<Observer> registration_;
    // The failure of the last refresh, if it failed.
    std::exception_ptr r0_error_;
};

}  // namespace kestrone
