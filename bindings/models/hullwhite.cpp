// zelmar.models: the one-factor Hull-White model and the swaption
// calibration helper.
//
// The model object holds the one shared core model. Engines built on it (a
// swaption's Jamshidian engine, the tree engines, the engine a calibration
// installs in its helpers) share that model, so what a calibration writes
// into it is what they all price with afterwards.

#include "models/pyhullwhite.hpp"

#include "instruments/pyoption.hpp"
#include "modules.hpp"
#include "termstructures/pycurve.hpp"

namespace zelmar {

const hullwhite::HullWhitePtr& extract_hull_white(Call& call, nb::handle object, const char* parameter) {
    return extract_value<hullwhite::PyHullWhite>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::hullwhite {

namespace {

constexpr const char* module_path = "zelmar.models";

constexpr ClassRow hull_white_class{
    module_path,
    "HullWhite(curve, a, sigma)\n--\n\n"
    "One-factor Hull-White short-rate model dr = (theta(t) - a r) dt + sigma dW, fitted to a yield curve.\n\n"
    "Engines and helpers built on the model share it: a calibration rewrites a and sigma in place, and every "
    "engine priced through the model sees the new values. The model observes its curve, so a change of the "
    "curve reaches them too."};

void define_model(Class<PyHullWhite>& cls) {
    cls.constructor(
           "(self, curve: zelmar.termstructures.YieldTermStructure, a: float, sigma: float) -> None",
           [](Call& call, nb::handle curve, nb::handle a, nb::handle sigma) {
               const curve::CurveHandle& handle = extract_yield_term_structure(call, curve, "curve");
               const double reversion = extract_float(a, "a");
               const double volatility = extract_float(sigma, "sigma");
               return PyHullWhite(kestrone::HullWhite::make(handle, reversion, volatility));
           },
           arg("curve"), arg("a"), arg("sigma"),
           "Build the model on the curve.\n\n"
           "Args:\n    curve (YieldTermStructure): the curve the model is fitted to, shared.\n"
           "    a (float): the mean-reversion speed, positive.\n"
           "    sigma (float): the short-rate volatility, positive.\n\n"
           "Raises:\n    ZelmarError: for an empty curve, a failing curve query, or a or sigma not positive "
           "(\"0: invalid value\").")
        .method(
            "a", Access::Shared, "(self) -> float",
            [](PyHullWhite& self, Call&) { return self.value()->params()[0]; },
            "Return the current mean-reversion speed: the fitted one after a calibration.")
        .method(
            "sigma", Access::Shared, "(self) -> float",
            [](PyHullWhite& self, Call&) { return self.value()->params()[1]; },
            "Return the current short-rate volatility: the fitted one after a calibration.")
        .method(
            "r0", Access::Shared, "(self) -> float",
            [](PyHullWhite& self, Call&) { return self.value()->r0(); },
            "Return the initial short rate implied by the fitted term structure: the curve's continuously "
            "compounded zero rate at time 0.\n\n"
            "Raises:\n    ZelmarError: while the curve cannot give it.")
        .method(
            "discount_bond_option", Access::Shared,
            "(self, option_type: zelmar.instruments.OptionType, strike: float, maturity: float, "
            "bond_maturity: float) -> float",
            [](PyHullWhite& self, Call&, nb::handle option_type, nb::handle strike, nb::handle maturity,
               nb::handle bond_maturity) {
                const kestrone::OptionType type = extract_option_type(option_type, "option_type");
                const double k = extract_float(strike, "strike");
                const double expiry = extract_float(maturity, "maturity");
                const double end = extract_float(bond_maturity, "bond_maturity");
                return self.value()->discount_bond_option(type, k, expiry, end);
            },
            arg("option_type"), arg("strike"), arg("maturity"), arg("bond_maturity"),
            "Return the price today of a European option on a zero-coupon bond under the model.\n\n"
            "Args:\n    option_type (OptionType): Call or Put.\n"
            "    strike (float): the strike, a bond price per unit paid at the bond's maturity.\n"
            "    maturity (float): the option's expiry, in years from the curve's reference date.\n"
            "    bond_maturity (float): the bond's maturity, in years.\n\n"
            "Raises:\n    ZelmarError: when the curve or the Black formula refuses the inputs.");
}

}  // namespace

}  // namespace zelmar::hullwhite

void zelmar::register_hull_white(Modules& modules) {
    using namespace hullwhite;
    Class<PyHullWhite> cls(modules.models, hull_white_class);
    define_model(cls);
    define_cap_calibration(cls);
}
