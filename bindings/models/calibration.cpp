// zelmar.optimization and zelmar.models: the optimiser settings of a model
// calibration and how it compares market and model.
//
// Both settings classes are immutable values; the checks of the stopping
// rule are the library's, so their messages are located.

#include "models/pycalibration.hpp"

#include <optional>

#include "modules.hpp"

namespace zelmar {

// Returns a reference to the EndCriteria held by the Python wrapper, so the caller reads the
// settings without copying them.
const kestrone::EndCriteria& extract_end_criteria(Call& call, nb::handle object, const char* parameter) {
    return extract_value<calibration::PyEndCriteria>(call, object, parameter);
}

// Unlike the other extractors, this one checks the type itself and borrows the wrapper's owner
// with exclusive access. The optimiser then stays held for as long as the returned
// BorrowedOptimizer lives, which is the whole calibrate call.
calibration::BorrowedOptimizer extract_levenberg_marquardt(nb::handle object, const char* parameter) {
    using calibration::PyLevenbergMarquardt;
    // A wrong type raises naming both the expected Python class and the parameter, before the
    // wrapper pointer is formed.
    if (!is_instance<PyLevenbergMarquardt>(object)) [[unlikely]]
        raise_type_mismatch(object, PyLevenbergMarquardt::python_name, parameter);
    PyLevenbergMarquardt& wrapper = *nb::inst_ptr<PyLevenbergMarquardt>(object);
    check_thread(wrapper);
    try {
        // The first member keeps the exclusive borrow alive, and the second is the optimiser that
        // the calibrate methods pass on as optimizer.method.
        return {Borrow(wrapper.owner(), Access::Exclusive), wrapper.value()};
    } catch (PyFailure& failure) {
        // A failed borrow is rethrown with a note naming the parameter, so the user learns which
        // argument could not be taken.
        throw std::move(failure).with_note(processing_note(parameter));
    }
}

}  // namespace zelmar

namespace zelmar::calibration {

namespace {

constexpr const char* models_path = "zelmar.models";
constexpr const char* optimization_path = "zelmar.optimization";

// The limits in this text, for example the stationarity range, are enforced by the library's
// EndCriteria constructor, not by this binding.
constexpr ClassRow end_criteria_class{
    optimization_path,
    "EndCriteria(max_iterations, max_stationary_state_iterations, root_epsilon, function_epsilon, "
    "gradient_norm_epsilon)\n--\n\n"
    "The optimizer stopping rule.\n\n"
    "The Levenberg-Marquardt minimiser reads the iteration cap (it allows max_iterations times the number of "
    "free parameters plus one cost evaluations) and function_epsilon, its tolerance on the relative reduction of "
    "the sum of squares; the other three are checked here but not read by it."};

// No range checks happen at construction. A negative tolerance surfaces only when a calibration
// runs.
constexpr ClassRow levenberg_marquardt_class{
    optimization_path,
    "LevenbergMarquardt(epsfcn=1e-8, xtol=1e-8, gtol=1e-8, use_cost_functions_jacobian=False)\n--\n\n"
    "The least-squares optimiser used to fit model parameters, by its own tolerances.\n\n"
    "Nothing is checked here: a calibration run with a negative xtol or gtol fails with \"negative x "
    "tolerance\" or \"negative g tolerance\"."};

void register_end_criteria(nb::handle module) {
    Class<PyEndCriteria> cls(module, end_criteria_class);
    cls.constructor(
        "(self, max_iterations: int, max_stationary_state_iterations: int | None, root_epsilon: float, "
        "function_epsilon: float, gradient_norm_epsilon: float | None) -> None",
        [](Call&, nb::handle max_iterations, nb::handle max_stationary_state_iterations, nb::handle root_epsilon,
           nb::handle function_epsilon, nb::handle gradient_norm_epsilon) {
            // The values are converted in argument order, and the first failing conversion raises
            // before any EndCriteria exists.
            const std::uint64_t iterations = extract_uint64(max_iterations, "max_iterations");
            // None leaves the optional empty, and the library then picks the default. For example,
            // max_iterations 50 gives min(25, 100) = 25, and max_iterations 300 gives 100.
            std::optional<std::size_t> stationary;
            if (!max_stationary_state_iterations.is_none())
                stationary = extract_uint64(max_stationary_state_iterations, "max_stationary_state_iterations");
            const double root = extract_float(root_epsilon, "root_epsilon");
            const double function = extract_float(function_epsilon, "function_epsilon");
            // An empty optional makes the library reuse function_epsilon as the gradient
            // threshold.
            std::optional<double> gradient;
            if (!gradient_norm_epsilon.is_none())
                gradient = extract_float(gradient_norm_epsilon, "gradient_norm_epsilon");
            // The library constructor raises for bad combinations. For example, max_iterations 10
            // with a stationarity count of 10 fails, because the count must be below 10.
            return PyEndCriteria(kestrone::EndCriteria(iterations, stationary, root, function, gradient));
        },
        arg("max_iterations"), arg("max_stationary_state_iterations"), arg("root_epsilon"), arg("function_epsilon"),
        arg("gradient_norm_epsilon"),
        "Build the stopping rule.\n\n"
        "Args:\n    max_iterations (int): the iteration cap, non-negative.\n"
        "    max_stationary_state_iterations (int | None): the stationarity count; None takes the smaller of "
        "max_iterations // 2 and 100. It must lie in [2, max_iterations).\n"
        "    root_epsilon (float): the stationarity threshold on the parameters.\n"
        "    function_epsilon (float): the tolerance on the cost.\n"
        "    gradient_norm_epsilon (float | None): the threshold on the gradient; None takes function_epsilon.\n\n"
        "Raises:\n    ZelmarError: for a stationarity count out of range or a tolerance that is negative or not "
        "finite.");
}

void register_levenberg_marquardt(nb::handle module) {
    Class<PyLevenbergMarquardt> cls(module, levenberg_marquardt_class);
    cls.constructor(
        "(self, epsfcn: float = 1e-8, xtol: float = 1e-8, gtol: float = 1e-8, "
        "use_cost_functions_jacobian: bool = False) -> None",
        [](Call&, nb::handle epsfcn, nb::handle xtol, nb::handle gtol, nb::handle use_cost_functions_jacobian) {
            // The four values are converted in order with no checks. Any conversion failure raises
            // before the optimiser settings are built.
            const double step = extract_float(epsfcn, "epsfcn");
            const double x = extract_float(xtol, "xtol");
            const double g = extract_float(gtol, "gtol");
            const bool jacobian = extract_bool(use_cost_functions_jacobian, "use_cost_functions_jacobian");
            return PyLevenbergMarquardt(kestrone::LevenbergMarquardt(step, x, g, jacobian));
        },
        arg("epsfcn") = 1e-8, arg("xtol") = 1e-8, arg("gtol") = 1e-8, arg("use_cost_functions_jacobian") = false,
        "Build the optimiser settings.\n\n"
        "Args:\n    epsfcn (float): the step seed of the forward-difference Jacobian.\n"
        "    xtol (float): the tolerance on the parameters.\n    gtol (float): the tolerance on the gradient.\n"
        "    use_cost_functions_jacobian (bool): take the cost function's own (central-difference) Jacobian "
        "instead of the built-in forward differences.");
}

}  // namespace

}  // namespace zelmar::calibration

void zelmar::register_calibration(Modules& modules) {
    using namespace calibration;
    // The error-type enum goes into zelmar.models beside the helpers that take it, while the two
    // settings classes go into zelmar.optimization.
    CalibrationErrorTypeEnum::define(modules.models, models_path,
                                     "How market and model prices are compared during calibration.\n\n"
                                     "RelativePriceError is |market - model| / market, PriceError is\n"
                                     "market - model, and ImpliedVolError compares the two implied volatilities.");
    register_end_criteria(modules.optimization);
    register_levenberg_marquardt(modules.optimization);
}
