// zelmar.termstructures: the bridge between the global bootstrap and the
// user's Python functions, and `SimpleQuoteVariables`.
//
// The penalty function is called at every evaluation of the least-squares
// cost with copies of the node times and values (node 0 at time 0 with
// value 1) and returns extra residuals; the dates function is called once at
// the start of every calculation and returns extra node dates. Both calls
// hold the interpreter lock (a nested acquisition: a fit runs inside a
// Python query) and raise the thread's callback depth for exactly the Python
// work: building the arguments, the call, and the conversion of its result.
// A Python exception, or a result that does not convert, becomes the
// library error "{name} callback failed: {Type}: {text}", which the fit
// reports as its failure once the optimiser returns.
//
// One residual-count record is shared by the two functions of a curve: the
// dates function clears it when a calculation starts, the first penalty
// call of that calculation fixes the count, and every later call must
// return as many residuals. A later calculation may fix another count.

#include "termstructures/pyglobalbootstrap.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "modules.hpp"
#include "pymarket.hpp"
#include "pytime.hpp"
#include "termstructures/globalbootstrapvars.hpp"

namespace zelmar::bootstrap {

namespace {

using kestrone::Date;

constexpr const char* module_path = "zelmar.termstructures";
constexpr const char* penalties_name = "additional_penalties";
constexpr const char* dates_name = "additional_dates";

// --- References the library may drop anywhere ------------------------------------

int release_pending(void* object) {
    Py_DECREF(static_cast<PyObject*>(object));
    return 0;
}

// A strong reference to the user's function, held by the library's
// bootstrap. The curve that holds the bootstrap may be released by code
// that does not hold the interpreter lock; the reference is then handed to
// the interpreter, which drops it the next time it runs its pending calls
// (with the lock held). Left alone once the interpreter is gone.
class PythonFunction {
  public:
    explicit PythonFunction(nb::handle function) : function_(function.inc_ref().ptr()) {}
    PythonFunction(const PythonFunction&) = delete;
    PythonFunction& operator=(const PythonFunction&) = delete;
    ~PythonFunction() {
        if (!Py_IsInitialized()) return;
        if (PyGILState_Check()) {
            Py_DECREF(function_);
            return;
        }
        // A full queue of pending calls leaves the reference leaked, which
        // is safe, where dropping it without the lock is not.
        (void)Py_AddPendingCall(&release_pending, function_);
    }

    PyObject* get() const noexcept { return function_; }

  private:
    PyObject* function_;
};

std::shared_ptr<const PythonFunction> function_of(nb::handle object) {
    if (object.is_none()) return nullptr;
    return std::make_shared<const PythonFunction>(object);
}

// --- The Python work of one callback ------------------------------------------------

// Raised by one for the life of a scope, on every way out.
class CallbackDepth {
  public:
    CallbackDepth() noexcept { ++bootstrap_callback_depth(); }
    ~CallbackDepth() { --bootstrap_callback_depth(); }
    CallbackDepth(const CallbackDepth&) = delete;
    CallbackDepth& operator=(const CallbackDepth&) = delete;
};

// "Type: text" of the exception being handled, with the Python error it
// makes; the error is cleared. The plain type name is shown, as the
// interpreter's own tracebacks show built-in exceptions.
std::string render_current_exception() noexcept {
    try {
        try {
            throw;
        } catch (nb::python_error& error) {
            error.restore();
        } catch (...) {
            set_error_from_current_exception();
        }
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        const nb::object owned_type = nb::steal(type), owned_value = nb::steal(value),
                         owned_traceback = nb::steal(traceback);
        if (!value) return "<unknown exception>";
        std::string text = python_type_name(owned_value) + ": ";
        const nb::object rendered = nb::steal(PyObject_Str(value));
        Py_ssize_t size = 0;
        const char* data = rendered ? PyUnicode_AsUTF8AndSize(rendered.ptr(), &size) : nullptr;
        if (!data) {
            PyErr_Clear();
            return text + "<exception str() failed>";
        }
        return text.append(data, static_cast<std::size_t>(size));
    } catch (...) {
        PyErr_Clear();
        return "<exception could not be rendered>";
    }
}

nb::object float_list(std::span<const double> values) {
    nb::object list = nb::steal(PyList_New(static_cast<Py_ssize_t>(values.size())));
    if (!list) throw nb::python_error();
    for (std::size_t i = 0; i < values.size(); ++i) {
        PyObject* item = PyFloat_FromDouble(values[i]);
        if (!item) throw nb::python_error();
        PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), item);
    }
    return list;
}

struct PenaltyResidualCount {
    bool recorded = false;
    std::size_t count = 0;
};

// The library's penalty function: the user's function, or none (no
// residuals), and the record it shares with the dates function.
class PenaltiesCallback {
  public:
    PenaltiesCallback(std::shared_ptr<const PythonFunction> function, std::shared_ptr<PenaltyResidualCount> count)
        : function_(std::move(function)), count_(std::move(count)) {}

    std::vector<double> operator()(std::span<const double> times, std::span<const double> data) const {
        std::vector<double> residuals;
        if (function_) {
            std::optional<std::string> failure;
            {
                const nb::gil_scoped_acquire lock;
                const CallbackDepth depth;
                try {
                    const nb::object arguments[] = {float_list(times), float_list(data)};
                    PyObject* const call_arguments[] = {arguments[0].ptr(), arguments[1].ptr()};
                    const nb::object result =
                        nb::steal(PyObject_Vectorcall(function_->get(), call_arguments, 2, nullptr));
                    if (!result) throw nb::python_error();
                    residuals = extract_float_sequence(result, nullptr);
                } catch (...) {
                    failure = render_current_exception();
                }
            }
            if (failure) KS_FAIL("{} callback failed: {}", penalties_name, *failure);
        }
        for (const double residual : residuals)
            KS_REQUIRE(std::isfinite(residual), "additional_penalties must return finite residuals");
        PenaltyResidualCount& record = *count_;
        KS_REQUIRE(!record.recorded || record.count == residuals.size(),
                   "additional_penalties residual count changed during calculation");
        record.recorded = true;
        record.count = residuals.size();
        return residuals;
    }

  private:
    std::shared_ptr<const PythonFunction> function_;
    std::shared_ptr<PenaltyResidualCount> count_;
};

// The library's additional-dates function: the user's function, or none
// (no dates). Every calculation calls it first, so it opens the count.
class DatesCallback {
  public:
    DatesCallback(std::shared_ptr<const PythonFunction> function, std::shared_ptr<PenaltyResidualCount> count)
        : function_(std::move(function)), count_(std::move(count)) {}

    std::vector<Date> operator()() const {
        count_->recorded = false;
        if (!function_) return {};
        std::vector<Date> dates;
        std::optional<std::string> failure;
        {
            const nb::gil_scoped_acquire lock;
            const CallbackDepth depth;
            try {
                const nb::object result = nb::steal(PyObject_CallNoArgs(function_->get()));
                if (!result) throw nb::python_error();
                Call call;
                dates = extract_date_sequence(call, result, dates_name);
            } catch (...) {
                failure = render_current_exception();
            }
        }
        if (failure) KS_FAIL("{} callback failed: {}", dates_name, *failure);
        return dates;
    }

  private:
    std::shared_ptr<const PythonFunction> function_;
    std::shared_ptr<PenaltyResidualCount> count_;
};

std::unique_ptr<kestrone::SimpleQuoteVariables> library_variables(const SimpleQuoteVariablesInputs& inputs) {
    return std::make_unique<kestrone::SimpleQuoteVariables>(inputs.quotes, inputs.initial_guesses,
                                                            inputs.lower_bounds);
}

// --- SimpleQuoteVariables ------------------------------------------------------------

constexpr ClassRow variables_class{
    module_path,
    "SimpleQuoteVariables(quotes, initial_guesses=None, lower_bounds=None)\n--\n\n"
    "Quotes that a global bootstrap solves together with the curve's nodes.\n\n"
    "A fit from scratch starts quote i at initial_guesses[i] (0.0 beyond the list), a refit from the quotes' "
    "current values; every trial value and the solution are written into the quotes. A quote with a lower bound "
    "stays strictly above it. Each variable needs a residual of its own, from a helper or a penalty, and a helper "
    "that reads one of these quotes must not pass the quote's changes on to the curve being fitted."};

void register_variables(nb::handle module) {
    Class<PySimpleQuoteVariables> cls(module, variables_class);
    cls.constructor(
        "(self, quotes: collections.abc.Sequence[zelmar.quotes.SimpleQuote], "
        "initial_guesses: collections.abc.Sequence[float] | None = None, "
        "lower_bounds: collections.abc.Sequence[float] | None = None) -> None",
        [](Call& call, nb::handle quotes, nb::handle initial_guesses, nb::handle lower_bounds) {
            SimpleQuoteVariablesInputs inputs;
            for_each_item(quotes, "quotes", [&](nb::object item) {
                inputs.quotes.push_back(extract_simple_quote(call, item, "quotes"));
            });
            if (!initial_guesses.is_none())
                inputs.initial_guesses = extract_float_sequence(initial_guesses, "initial_guesses");
            if (!lower_bounds.is_none()) inputs.lower_bounds = extract_float_sequence(lower_bounds, "lower_bounds");
            // The library's own checks of the list lengths come first.
            library_variables(inputs);
            // A fit from scratch must be able to start every variable: its
            // optimiser value is ln(guess - bound) for a bounded one.
            for (std::size_t i = 0; i < inputs.quotes.size(); ++i) {
                const double guess = i < inputs.initial_guesses.size() ? inputs.initial_guesses[i] : 0.0;
                const bool bounded = i < inputs.lower_bounds.size();
                const bool usable = std::isfinite(guess) && (!bounded || (std::isfinite(inputs.lower_bounds[i]) &&
                                                                          guess > inputs.lower_bounds[i]));
                if (!usable)
                    raise_zelmar_error("initial guesses must be finite and strictly above finite lower bounds");
            }
            return PySimpleQuoteVariables(std::move(inputs));
        },
        arg("quotes"), arg("initial_guesses") = nb::none(), arg("lower_bounds") = nb::none(),
        "Check and keep the quotes, their starting values and their lower bounds.\n\n"
        "Raises:\n    ZelmarError: for more guesses or bounds than quotes, or a starting value (a guess, or 0.0 "
        "without one) that is not finite or not strictly above a finite lower bound.");
}

}  // namespace

const SimpleQuoteVariablesInputs* extract_optional_simple_quote_variables(Call& call, nb::handle object,
                                                                         const char* parameter) {
    return extract_optional_value<PySimpleQuoteVariables>(call, object, parameter);
}

kestrone::GlobalBootstrap build_global_bootstrap(std::vector<helpers::RateHelperPtr> additional_helpers,
                                                 nb::handle penalties, nb::handle dates,
                                                 const SimpleQuoteVariablesInputs* variables) {
    for (const auto& [object, name] : {std::pair{penalties, penalties_name}, std::pair{dates, dates_name}}) {
        if (!object.is_none() && !PyCallable_Check(object.ptr()))
            raise_zelmar_error(kestrone::format("{} must be callable", name));
    }
    const auto count = std::make_shared<PenaltyResidualCount>();
    // Without a function there is no penalty at all: the fit then knows
    // that no residual reads every node.
    kestrone::GlobalBootstrap::AdditionalPenalties penalty_function;
    if (!penalties.is_none()) penalty_function = PenaltiesCallback(function_of(penalties), count);
    kestrone::GlobalBootstrap bootstrap(std::move(additional_helpers), DatesCallback(function_of(dates), count),
                                        std::nullopt, std::nullopt, {}, std::move(penalty_function));
    if (!variables) return bootstrap;
    return std::move(bootstrap).with_additional_variables(library_variables(*variables));
}

}  // namespace zelmar::bootstrap

void zelmar::register_global_bootstrap(Modules& modules) { bootstrap::register_variables(modules.termstructures); }
