// zelmar.models: the one-factor Hull-White model and the swaption
// calibration helper.
//
// The model object holds the one shared core model. Engines built on it (a
// swaption's Jamshidian engine, the tree engines, the engine a calibration
// installs in its helpers) share that model, so what a calibration writes
// into it is what they all price with afterwards.

#include "models/pyhullwhite.hpp"

#include <memory>
#include <vector>

#include "indexes/pyindexes.hpp"
#include "instruments/pyoption.hpp"
#include "models/pycalibration.hpp"
#include "modules.hpp"
#include "pricingengines/swaption/jamshidianswaptionengine.hpp"
#include "pytime.hpp"
#include "quotes/simplequote.hpp"
#include "termstructures/pycurve.hpp"

namespace zelmar {

// Returns the shared core model held by a HullWhite argument, as extract_value gives it for this
// call; `parameter` is handed on unchanged, and the result is a reference rather than a fresh
// shared pointer.
const hullwhite::HullWhitePtr& extract_hull_white(Call& call, nb::handle object, const char* parameter) {
    return extract_value<hullwhite::PyHullWhite>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::hullwhite {

namespace {

// Both class rows below use this path, so HullWhite and SwaptionHelper are registered in the same
// Python module.
constexpr const char* module_path = "zelmar.models";

// The docstring opens with a text signature, a "--" line and a blank line, so Python can show the
// constructor's signature apart from the description.
constexpr ClassRow hull_white_class{
    module_path,
    "HullWhite(curve, a, sigma)\n--\n\n"
    "One-factor Hull-White short-rate model dr = (theta(t) - a r) dt + sigma dW, fitted to a yield curve.\n\n"
    "Engines and helpers built on the model share it: a calibration rewrites a and sigma in place, and every "
    "engine priced through the model sees the new values. The model observes its curve, so a change of the "
    "curve reaches them too."};

// Receives the class object that register_hull_white creates, so the constructor and methods added
// here sit on the same class that define_cap_calibration extends afterwards.
void define_model(Class<PyHullWhite>& cls) {
    // The readers a, sigma, r0 and discount_bond_option take Shared access, while calibrate takes
    // Exclusive because it rewrites the model in place. a reads params()[0] and sigma reads
    // params()[1], and calibrate's fixed-parameter mask relies on that same order.
    cls.constructor(
           "(self, curve: zelmar.termstructures.YieldTermStructure, a: float, sigma: float) -> None",
           [](Call& call, nb::handle curve, nb::handle a, nb::handle sigma) {
               // The handle is shared with the caller's curve object, so the model follows any
               // later change of that curve rather than a snapshot.
               const curve::CurveHandle& handle = extract_yield_term_structure(call, curve, "curve");
               // Only the type is checked here; any range check on a or sigma is left to
               // kestrone::HullWhite::make.
               const double reversion = extract_float(a, "a");
               const double volatility = extract_float(sigma, "sigma");
               // Each construction builds a new core model, so two HullWhite objects never share
               // parameters even when they are built on the same curve.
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
                // Converted first, so a bad option type fails before any float argument is read;
                // the four conversions run in argument order.
                const kestrone::OptionType type = extract_option_type(option_type, "option_type");
                const double k = extract_float(strike, "strike");
                const double expiry = extract_float(maturity, "maturity");
                const double end = extract_float(bond_maturity, "bond_maturity");
                // The times are used as given, in years. The model prices with whatever a and
                // sigma it holds now, including values written by an earlier calibrate.
                return self.value()->discount_bond_option(type, k, expiry, end);
            },
            arg("option_type"), arg("strike"), arg("maturity"), arg("bond_maturity"),
            "Return the price today of a European option on a zero-coupon bond under the model.\n\n"
            "Args:\n    option_type (OptionType): Call or Put.\n"
            "    strike (float): the strike, a bond price per unit paid at the bond's maturity.\n"
            "    maturity (float): the option's expiry, in years from the curve's reference date.\n"
            "    bond_maturity (float): the bond's maturity, in years.\n\n"
            "Raises:\n    ZelmarError: when the curve or the Black formula refuses the inputs.")
        .method(
            "calibrate", Access::Exclusive,
            "(self, helpers: collections.abc.Sequence[zelmar.models.SwaptionHelper], "
            "method: zelmar.optimization.LevenbergMarquardt, end_criteria: zelmar.optimization.EndCriteria, "
            "fix_reversion: bool) -> None",
            [](PyHullWhite& self, Call& call, nb::handle helpers, nb::handle method, nb::handle end_criteria,
               nb::handle fix_reversion) {
                // Keeps the sequence order and allows one helper to appear more than once, since
                // each entry is a shared pointer taken for the call.
                const std::vector<SwaptionHelperPtr> instruments =
                    extract_calibration_helpers<PySwaptionHelper>(call, helpers);
                // The exclusive borrow lives in `optimizer` until the lambda returns. Another
                // calibration using the same LevenbergMarquardt object meanwhile is refused, not
                // interleaved.
                const calibration::BorrowedOptimizer optimizer = extract_levenberg_marquardt(method, "method");
                // A view of the EndCriteria value, valid for this call only; it is not copied into
                // the model.
                const kestrone::EndCriteria& criteria = extract_end_criteria(call, end_criteria, "end_criteria");
                const bool fixed = extract_bool(fix_reversion, "fix_reversion");
                // One engine is built on this very model, not a copy. Each trial a and sigma the
                // optimiser writes into the model is what the helpers price with during the fit.
                auto engine = std::make_shared<kestrone::JamshidianSwaptionEngine>(self.value());
                // Sets this engine on every helper in list order and returns them as base
                // CalibrationHelper pointers. The engine is installed before calibrate runs, so it
                // stays on the helpers even when calibrate throws.
                auto calibrated = install_calibration_engine(instruments, engine);
                // Left empty when fix_reversion is false, which fixes no parameter.
                std::vector<bool> fixed_parameters;
                // The mask lines up with params(): true fixes index 0 (a), and false lets index 1
                // (sigma) move.
                if (fixed) fixed_parameters = {true, false};
                // The fourth argument is passed as an empty brace list; the mask is moved in
                // because it is not used after this call.
                self.value()->calibrate(calibrated, optimizer.method, criteria, {}, std::move(fixed_parameters));
            },
            arg("helpers"), arg("method"), arg("end_criteria"), arg("fix_reversion"),
            "Fit a and sigma to the swaption helpers, pricing each with a Jamshidian engine on this model.\n\n"
            "Every helper gets the one engine, which stays installed after the call. The fit minimises the sum "
            "of the helpers' squared calibration errors; on success the model holds the fitted values, on "
            "failure the values it had before the call.\n\n"
            "Args:\n    helpers (Sequence[SwaptionHelper]): the instruments to fit.\n"
            "    method (LevenbergMarquardt): the optimiser, held exclusively during the call.\n"
            "    end_criteria (EndCriteria): the stopping rule.\n"
            "    fix_reversion (bool): keep a at its value and fit sigma alone.\n\n"
            "Raises:\n    ZelmarError: \"no instruments provided\" for no helper, or the optimiser's or a "
            "helper's failure.");
}

// The SwaptionHelper row uses the same module path and signature-docstring layout as
// hull_white_class.
constexpr ClassRow swaption_helper_class{
    module_path,
    "SwaptionHelper(maturity, length, volatility, index, fixed_leg_tenor, fixed_leg_day_counter, "
    "floating_leg_day_counter, curve, error_type, nominal)\n--\n\n"
    "A co-terminal swaption calibration instrument: the at-the-money European swaption maturity x length on "
    "the index, quoted by a shifted-lognormal volatility.\n\n"
    "The helper builds its own swap and swaption from the curve's reference date and the index's conventions. "
    "It observes the index and the curve; its volatility never changes."};

// Unlike define_model, this function creates its own class object from the module, so it does not
// depend on the HullWhite class being defined first.
void define_swaption_helper(nb::handle module) {
    Class<PySwaptionHelper> cls(module, swaption_helper_class);
    cls.constructor(
           "(self, maturity: zelmar.time.Period, length: zelmar.time.Period, volatility: float, "
           "index: zelmar.indexes.IborIndex, fixed_leg_tenor: zelmar.time.Period, "
           "fixed_leg_day_counter: zelmar.time.DayCounter, floating_leg_day_counter: zelmar.time.DayCounter, "
           "curve: zelmar.termstructures.YieldTermStructure, error_type: zelmar.models.CalibrationErrorType, "
           "nominal: float) -> None",
           [](Call& call, nb::handle maturity, nb::handle length, nb::handle volatility, nb::handle index,
              nb::handle fixed_leg_tenor, nb::handle fixed_leg_day_counter, nb::handle floating_leg_day_counter,
              nb::handle curve, nb::handle error_type, nb::handle nominal) {
               // Period conversions take the call, unlike the float, bool and enum conversions,
               // which take only the handle and the parameter name.
               const kestrone::Period expiry = extract_period(call, maturity, "maturity");
               const kestrone::Period tenor = extract_period(call, length, "length");
               const double vol = extract_float(volatility, "volatility");
               // The index is held shared, so fixings or curves changed on the Python IborIndex
               // reach the helper.
               const IborIndexPtr& ibor = extract_ibor_index(call, index, "index");
               const kestrone::Period fixed_tenor = extract_period(call, fixed_leg_tenor, "fixed_leg_tenor");
               // Both day counters are bound as references to converted values and are passed
               // straight into the helper's constructor within this call.
               const kestrone::DayCounter& fixed_dc =
                   extract_day_counter(call, fixed_leg_day_counter, "fixed_leg_day_counter");
               const kestrone::DayCounter& floating_dc =
                   extract_day_counter(call, floating_leg_day_counter, "floating_leg_day_counter");
               // The discount curve handle is shared with the caller's curve object.
               const curve::CurveHandle& discount = extract_yield_term_structure(call, curve, "curve");
               // The cast in extract_calibration_error_type depends on the static_assert in
               // pycalibration.hpp that keeps the Python member order equal to the library's enum
               // values 0, 1 and 2.
               const kestrone::CalibrationErrorType error = extract_calibration_error_type(error_type, "error_type");
               const double notional = extract_float(nominal, "nominal");
               // A fresh SimpleQuote owned through this handle alone; no Python object holds it,
               // so the quoted volatility cannot be changed after construction.
               kestrone::QuoteHandle quote(std::make_shared<kestrone::SimpleQuote>(vol));
               // The arguments follow the library constructor's order. The second-to-last position
               // is passed as std::nullopt, and the notional comes last.
               return PySwaptionHelper(std::make_shared<kestrone::SwaptionHelper>(
                   expiry, tenor, std::move(quote), ibor, fixed_tenor, fixed_dc, floating_dc, discount, error,
                   std::nullopt, notional));
           },
           arg("maturity"), arg("length"), arg("volatility"), arg("index"), arg("fixed_leg_tenor"),
           arg("fixed_leg_day_counter"), arg("floating_leg_day_counter"), arg("curve"), arg("error_type"),
           arg("nominal"),
           "Build the helper; nothing is priced yet.\n\n"
           "Args:\n    maturity (Period): the option's expiry.\n    length (Period): the underlying swap's length.\n"
           "    volatility (float): the market (shifted-lognormal, unshifted) volatility; the helper keeps a copy.\n"
           "    index (IborIndex): the floating index, shared.\n    fixed_leg_tenor (Period): the fixed payments.\n"
           "    fixed_leg_day_counter (DayCounter): the fixed accrual.\n"
           "    floating_leg_day_counter (DayCounter): the floating accrual.\n"
           "    curve (YieldTermStructure): the discount curve, shared.\n"
           "    error_type (CalibrationErrorType): how market and model are compared.\n"
           "    nominal (float): the swap's notional.")
        .method(
            "calibration_error", Access::Exclusive, "(self) -> float",
            [](PySwaptionHelper& self, Call&) { return self.value()->calibration_error(); },
            "Return the helper's error under its error type: the market value at the quoted volatility against "
            "the value under the model engine that a calibration installed.\n\n"
            "Raises:\n    ZelmarError: \"no model pricing engine set on the swaption helper\" before any "
            "calibration, or when a price cannot be computed.");
}

}  // namespace

}  // namespace zelmar::hullwhite

// Registration order: create HullWhite in the models module, add its core methods, add the cap
// calibration methods to the same class, then define SwaptionHelper.
void zelmar::register_hull_white(Modules& modules) {
    using namespace hullwhite;
    Class<PyHullWhite> cls(modules.models, hull_white_class);
    define_model(cls);
    // Extends the same class object that define_model filled, so it must run after the class has
    // been created above.
    define_cap_calibration(cls);
    // Given the module itself rather than cls, because SwaptionHelper is a separate class in the
    // same module.
    define_swaption_helper(modules.models);
}
