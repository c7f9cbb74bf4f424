// zelmar.processes and zelmar.models: the Heston process, the Heston model
// with its calibration, and the Heston calibration helper.
//
// Everything here is built from plain numbers: the curves and quotes behind
// the process and the helpers are made by the constructors and never reach
// Python. A calibration writes its trial and fitted values into the one
// shared core model, so engines built on the model before the fit price
// with the fitted values afterwards.

#include "models/pyheston.hpp"

#include <memory>
#include <vector>

#include "models/pycalibration.hpp"
#include "modules.hpp"
#include "pricingengines/vanilla/analytichestonengine.hpp"
#include "processes/pyprocess.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"

namespace zelmar {

// Both extractors return a reference to the pointer inside the Python wrapper. The model
// constructor and the calibrate method then share those core objects rather than copying them.
const heston::HestonProcessPtr& extract_heston_process(Call& call, nb::handle object, const char* parameter) {
    return extract_value<heston::PyHestonProcess>(call, object, parameter);
}

const heston::HestonModelPtr& extract_heston_model(Call& call, nb::handle object, const char* parameter) {
    return extract_value<heston::PyHestonModel>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::heston {

namespace {

constexpr ClassRow heston_process_class{
    "zelmar.processes",
    "HestonProcess(risk_free_rate, dividend_yield, spot, v0, kappa, theta, sigma, rho, reference_date, "
    "day_counter)\n--\n\n"
    "Heston stochastic-volatility process dS / S = (r - q) dt + sqrt(v) dW1, dv = kappa (theta - v) dt + "
    "sigma sqrt(v) dW2 with d<W1, W2> = rho dt.\n\n"
    "The process holds a flat risk-free and a flat dividend curve (continuous, annual) fixed at the reference "
    "date, and the spot; it never changes. Monte Carlo engines step it with Andersen's martingale-corrected "
    "quadratic-exponential scheme."};

constexpr ClassRow heston_model_class{
    "zelmar.models",
    "HestonModel(process)\n--\n\n"
    "Heston model: the five parameters theta, kappa, sigma, rho and v0 over the curves and spot of a Heston "
    "process.\n\n"
    "Engines and options priced through the model share it: calibrate rewrites its parameters in place and "
    "everything priced through it sees the fitted values. The process it was built from keeps its own values."};

constexpr ClassRow heston_model_helper_class{
    "zelmar.models",
    "HestonModelHelper(maturity, calendar, s0, strike, volatility, risk_free_rate, dividend_yield, error_type, "
    "reference_date, day_counter, settings)\n--\n\n"
    "Heston calibration instrument: the out-of-the-money European option of a tenor and strike, quoted by a "
    "Black volatility.\n\n"
    "The helper holds its volatility, spot and two flat curves (continuous, annual, fixed at the reference "
    "date); its exercise date is the tenor rolled from the reference date on the calendar (Following). It "
    "shares the Settings, whose evaluation date decides whether the option has expired. HestonModel.calibrate "
    "installs the engine it prices the model value with."};

void register_process(nb::handle module) {
    Class<PyHestonProcess> cls(module, heston_process_class);
    cls.constructor(
        "(self, risk_free_rate: float, dividend_yield: float, spot: float, v0: float, kappa: float, "
        "theta: float, sigma: float, rho: float, reference_date: zelmar.time.Date, "
        "day_counter: zelmar.time.DayCounter) -> None",
        [](Call& call, nb::handle risk_free_rate, nb::handle dividend_yield, nb::handle spot, nb::handle v0,
           nb::handle kappa, nb::handle theta, nb::handle sigma, nb::handle rho, nb::handle reference_date,
           nb::handle day_counter) {
            // All ten arguments are converted in order with no range checks. Negative or
            // out-of-range parameters pass here and are refused only by HestonModel or the Monte
            // Carlo engine.
            const double r = extract_float(risk_free_rate, "risk_free_rate");
            const double q = extract_float(dividend_yield, "dividend_yield");
            const double s = extract_float(spot, "spot");
            const double variance = extract_float(v0, "v0");
            const double reversion = extract_float(kappa, "kappa");
            const double level = extract_float(theta, "theta");
            const double volatility = extract_float(sigma, "sigma");
            const double correlation = extract_float(rho, "rho");
            const kestrone::Date reference = extract_date(call, reference_date, "reference_date");
            const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            // The two curves and the spot quote are built here and held only by the process, so no
            // Python code can move them afterwards.
            return PyHestonProcess(std::make_shared<kestrone::HestonProcess>(
                flat_curve_handle(reference, r, dc), flat_curve_handle(reference, q, dc), simple_quote_handle(s),
                variance, reversion, level, volatility, correlation));
        },
        arg("risk_free_rate"), arg("dividend_yield"), arg("spot"), arg("v0"), arg("kappa"), arg("theta"),
        arg("sigma"), arg("rho"), arg("reference_date"), arg("day_counter"),
        "Build the process; nothing is checked (HestonModel and the Monte Carlo Heston engine check the "
        "parameters, the engines the spot).\n\n"
        "Args:\n    risk_free_rate (float): the continuously compounded risk-free rate.\n"
        "    dividend_yield (float): the continuously compounded dividend yield.\n"
        "    spot (float): the spot price.\n    v0 (float): the initial variance.\n"
        "    kappa (float): the mean-reversion speed of the variance.\n"
        "    theta (float): the long-run variance.\n    sigma (float): the volatility of the variance.\n"
        "    rho (float): the correlation of the spot and variance drivers.\n"
        "    reference_date (Date): the date the curves start from.\n"
        "    day_counter (DayCounter): the day count of the curves.");
    // A single helper registers the five read-only getters. Each one calls the given member
    // function through the shared process, and cls is captured by reference because it is used
    // only before this function returns.
    const auto accessor = [&cls](const char* name, double (kestrone::HestonProcess::*read)() const noexcept,
                                 const char* doc) {
        cls.method(
            name, Access::Shared, "(self) -> float",
            [read](PyHestonProcess& self, Call&) { return ((*self.value()).*read)(); }, doc);
    };
    // The process never changes, so these values stay those given to the constructor even after
    // the model built from it is calibrated.
    accessor("v0", &kestrone::HestonProcess::v0, "Return the initial variance.");
    accessor("kappa", &kestrone::HestonProcess::kappa, "Return the mean-reversion speed.");
    accessor("theta", &kestrone::HestonProcess::theta, "Return the long-run variance.");
    accessor("sigma", &kestrone::HestonProcess::sigma, "Return the volatility of the variance.");
    accessor("rho", &kestrone::HestonProcess::rho, "Return the spot/variance correlation.");
}

void register_model(nb::handle module) {
    Class<PyHestonModel> cls(module, heston_model_class);
    cls.constructor(
        "(self, process: zelmar.processes.HestonProcess) -> None",
        [](Call& call, nb::handle process) {
            // HestonModel::make copies the five parameters and checks them in the order theta,
            // kappa, sigma, rho, v0. With a valid theta and a negative kappa, for example, the
            // reported value is kappa's even if v0 is also invalid.
            return PyHestonModel(kestrone::HestonModel::make(extract_heston_process(call, process, "process")));
        },
        arg("process"),
        "Build the model with the process's five parameters, over its curves and spot.\n\n"
        "Args:\n    process (HestonProcess): the process; the model shares its curves and spot.\n\n"
        "Raises:\n    ZelmarError: \"{value}: invalid value\" for the first parameter, in the order theta, kappa, "
        "sigma, rho, v0, outside its range (theta, kappa, sigma, v0 positive; rho within [-1, 1]).");
    // This helper is separate from the process one because the model getters are not noexcept.
    // Each call reads the model's current parameters, so the values change after calibrate.
    const auto accessor = [&cls](const char* name, double (kestrone::HestonModel::*read)() const,
                                 const char* doc) {
        cls.method(
            name, Access::Shared, "(self) -> float",
            [read](PyHestonModel& self, Call&) { return ((*self.value()).*read)(); }, doc);
    };
    // The order of these getters matches the order in which the model checks its parameters.
    accessor("theta", &kestrone::HestonModel::theta, "Return the current long-run variance.");
    accessor("kappa", &kestrone::HestonModel::kappa, "Return the current mean-reversion speed.");
    accessor("sigma", &kestrone::HestonModel::sigma, "Return the current volatility of the variance.");
    accessor("rho", &kestrone::HestonModel::rho, "Return the current spot/variance correlation.");
    accessor("v0", &kestrone::HestonModel::v0, "Return the current initial variance.");
    cls.method(
        "calibrate", Access::Shared,
        "(self, helpers: collections.abc.Sequence[zelmar.models.HestonModelHelper], "
        "method: zelmar.optimization.LevenbergMarquardt, end_criteria: zelmar.optimization.EndCriteria, "
        "integration_order: int) -> None",
        [](PyHestonModel& self, Call& call, nb::handle helpers, nb::handle method, nb::handle end_criteria,
           nb::handle integration_order) {
            // The helpers are converted first, then the optimiser is borrowed exclusively, then
            // the stopping rule and integration order follow. Any failure raises before the engine
            // exists or a helper is touched.
            const std::vector<HestonModelHelperPtr> quoted =
                extract_calibration_helpers<PyHestonModelHelper>(call, helpers);
            const calibration::BorrowedOptimizer optimizer = extract_levenberg_marquardt(method, "method");
            const kestrone::EndCriteria& criteria = extract_end_criteria(call, end_criteria, "end_criteria");
            const std::uint64_t order = extract_uint64(integration_order, "integration_order");
            // One engine, and so one quadrature rule, for every helper; an
            // order it refuses fails before any helper is touched.
            auto engine = std::make_shared<kestrone::AnalyticHestonEngine>(self.value(), order);
            // No fixed parameters are passed here, so all five are fitted. The helpers come back
            // from install_calibration_engine already carrying the engine.
            self.value()->calibrate(install_calibration_engine(quoted, engine), optimizer.method, criteria);
        },
        arg("helpers"), arg("method"), arg("end_criteria"), arg("integration_order"),
        "Fit the five parameters to the helpers by Levenberg-Marquardt, pricing each with an analytic Heston "
        "engine on this model.\n\n"
        "Every helper gets the one engine, which stays installed after the call (also after a failure). The fit "
        "minimises the sum of the helpers' squared calibration errors; on success the model holds the fitted "
        "values, on failure the values it had before the call.\n\n"
        "Args:\n    helpers (Sequence[HestonModelHelper]): the instruments to fit; one may appear twice.\n"
        "    method (LevenbergMarquardt): the optimiser, held exclusively during the call.\n"
        "    end_criteria (EndCriteria): the stopping rule.\n"
        "    integration_order (int): the points of the engine's Gauss-Laguerre rule, 1 to 192.\n\n"
        ZELMAR_HESTON_ACCURACY_DOC "\n\n"
        "A helper whose price the order cannot give within those bounds counts as a failed evaluation, as any "
        "helper failure does: the optimiser steps back from such trial parameters, so no impossible price "
        "enters the fit, and at the starting parameters the call fails (\"initial cost values ... are not all "
        "finite\"); the helper's calibration_error() then names the order.\n\n"
        "Raises:\n    ZelmarError: the engine's refusal of the order, \"no instruments provided\" for no helper, "
        "\"less functions (n) than available variables (5)\" for fewer than five, or the optimiser's or a "
        "helper's failure.");
}

void register_helper(nb::handle module) {
    Class<PyHestonModelHelper> cls(module, heston_model_helper_class);
    cls.constructor(
           "(self, maturity: zelmar.time.Period, calendar: zelmar.time.Calendar, s0: float, strike: float, "
           "volatility: float, risk_free_rate: float, dividend_yield: float, "
           "error_type: zelmar.models.CalibrationErrorType, reference_date: zelmar.time.Date, "
           "day_counter: zelmar.time.DayCounter, settings: zelmar.Settings) -> None",
           [](Call& call, nb::handle maturity, nb::handle calendar, nb::handle s0, nb::handle strike,
              nb::handle volatility, nb::handle risk_free_rate, nb::handle dividend_yield, nb::handle error_type,
              nb::handle reference_date, nb::handle day_counter, nb::handle settings) {
               // All eleven arguments are converted in order, and nothing is validated or priced
               // until calibration_error or a calibration runs.
               const kestrone::Period tenor = extract_period(call, maturity, "maturity");
               const kestrone::Calendar& rolling = extract_calendar(call, calendar, "calendar");
               const double spot = extract_float(s0, "s0");
               const double k = extract_float(strike, "strike");
               const double vol = extract_float(volatility, "volatility");
               const double r = extract_float(risk_free_rate, "risk_free_rate");
               const double q = extract_float(dividend_yield, "dividend_yield");
               const kestrone::CalibrationErrorType error = extract_calibration_error_type(error_type, "error_type");
               const kestrone::Date reference = extract_date(call, reference_date, "reference_date");
               const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               // The Settings object is shared, not copied, so moving its evaluation date later
               // changes whether the helper's option counts as expired.
               const std::shared_ptr<kestrone::Settings>& context = extract_settings(call, settings, "settings");
               // The reference date reaches the helper only as the curves'.
               return PyHestonModelHelper(std::make_shared<kestrone::HestonModelHelper>(
                   tenor, rolling, spot, k, simple_quote_handle(vol), flat_curve_handle(reference, r, dc),
                   flat_curve_handle(reference, q, dc), error, context));
           },
           arg("maturity"), arg("calendar"), arg("s0"), arg("strike"), arg("volatility"), arg("risk_free_rate"),
           arg("dividend_yield"), arg("error_type"), arg("reference_date"), arg("day_counter"), arg("settings"),
           "Build the helper; nothing is checked or priced yet.\n\n"
           "Args:\n    maturity (Period): the option's tenor.\n"
           "    calendar (Calendar): the calendar the tenor is rolled on.\n    s0 (float): the spot price.\n"
           "    strike (float): the strike.\n    volatility (float): the quoted Black volatility.\n"
           "    risk_free_rate (float): the continuously compounded risk-free rate.\n"
           "    dividend_yield (float): the continuously compounded dividend yield.\n"
           "    error_type (CalibrationErrorType): how market and model are compared.\n"
           "    reference_date (Date): the date the curves start from and the tenor is rolled from.\n"
           "    day_counter (DayCounter): the day count of the curves.\n"
           "    settings (Settings): the evaluation context of the helper's options, shared.")
        .method(
            "calibration_error", Access::Shared, "(self) -> float",
            [](PyHestonModelHelper& self, Call&) { return self.value()->calibration_error(); },
            "Return the helper's error under its error type: its Black value at the quoted volatility against "
            "its value under the engine that the last HestonModel.calibrate installed, at the model's current "
            "parameters.\n\n"
            "Raises:\n    ZelmarError: \"no model pricing engine set on the heston model helper\" before any "
            "calibration, \"calibration volatility must be finite and non-negative\" for such a quote, or when "
            "a price cannot be computed.");
}

}  // namespace

}  // namespace zelmar::heston

void zelmar::register_heston(Modules& modules) {
    using namespace heston;
    // The process class goes into zelmar.processes, while the model and its helper go into
    // zelmar.models.
    register_process(modules.processes);
    register_model(modules.models);
    register_helper(modules.models);
}
