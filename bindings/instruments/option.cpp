// zelmar.instruments: the call/put flag and the vanilla option.
//
// An option values itself lazily through the engine attached last and keeps
// its results until attaching an engine (the same one again included), a
// notification of the engine or a change of its evaluation date reaches it.
// Engines are shared: one engine may value many options, each keeping its
// own results. A valuation that fails keeps the engine attached.

#include <memory>
#include <string>

#include "exercise.hpp"
#include "instruments/payoffs.hpp"
#include "instruments/pyoption.hpp"
#include "models/pyheston.hpp"
#include "modules.hpp"
#include "pricingengines/pymcengine.hpp"
#include "pricingengines/vanilla/analyticeuropeanengine.hpp"
#include "pricingengines/vanilla/analytichestonengine.hpp"
#include "processes/pyprocess.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "results/pyresults.hpp"

namespace zelmar::option {

namespace {

// Registers the OptionType enum and the VanillaOption class with its construction, engine and
// result methods. Each of the two constructors goes through make_option, which pairs a plain
// vanilla payoff with a European or American exercise and the shared Settings. Engine methods come
// in pairs: a set_ form that only attaches through attach, and a price form that attaches and then
// returns npv(). The Monte Carlo pairs are stamped out by define_shared_engine from one template,
// while the analytic engines are made fresh on each call. Most result methods value the option
// first and take exclusive access, since valuing updates its cache.
constexpr const char* module_path = "zelmar.instruments";

// Class row for VanillaOption: the first line, up to "--", gives the constructor signature and the
// rest is the class docstring.
constexpr ClassRow vanilla_option_class{
    module_path,
    "VanillaOption(option_type, strike, expiry, settings)\n--\n\n"
    "Option on one underlying paying max(S - K, 0) for a call, max(K - S, 0) for a put.\n\n"
    "The option shares its Settings, whose evaluation date decides whether it has expired: once its last "
    "exercise date has occurred it is worth 0.0, every greek and the error estimate 0.0, without an engine. "
    "It values itself lazily through the engine attached last and keeps the results until attaching an "
    "engine, a change reaching the engine or a new evaluation date makes them stale."};

// The payoff is built const from type and strike; the exercise pointer is moved in and the
// Settings pointer shared, so several options can share one Settings.
PyVanillaOption make_option(kestrone::OptionType type, double strike,
                            std::shared_ptr<const kestrone::Exercise> exercise,
                            const std::shared_ptr<kestrone::Settings>& settings) {
    return PyVanillaOption(std::make_shared<kestrone::VanillaOption>(
        std::make_shared<const kestrone::PlainVanillaPayoff>(type, strike), std::move(exercise), settings));
}

// Single attaching point for every engine method; the engine pointer is moved, so the option
// shares ownership with any other holder of that engine.
void attach(PyVanillaOption& self, std::shared_ptr<kestrone::PricingEngine> engine) {
    self.value()->set_pricing_engine(std::move(engine));
}

// Builds the engine before the option is touched, so that a refused order
// leaves the engine attached before in place.
void attach_heston(PyVanillaOption& self, Call& call, nb::handle model, nb::handle integration_order) {
    // The model handle is taken by reference and passed to the engine, which shares the model.
    const heston::HestonModelPtr& heston = extract_heston_model(call, model, "model");
    const std::uint64_t order = extract_uint64(integration_order, "integration_order");
    attach(self, std::make_shared<kestrone::AnalyticHestonEngine>(heston, order));
}

// The attaching method of a Monte Carlo engine class and its one-shot form.
template <class Engine>
void define_shared_engine(Class<PyVanillaOption>& cls, const char* setter, const char* pricer, const char* type,
                          const char* purpose) {
    // For type "MCEuropeanEngine" this gives "(self, engine:
    // zelmar.pricingengines.MCEuropeanEngine)", completed below with " -> None" for the setter and
    // " -> float" for the pricer.
    const std::string argument = std::string("(self, engine: zelmar.pricingengines.") + type + ")";
    cls.method(
           setter, Access::Exclusive, (argument + " -> None").c_str(),
           [](PyVanillaOption& self, Call& call, nb::handle engine) {
               // extract_value<Engine> takes only the one engine class this template was
               // instantiated with, so each setter accepts a single engine type.
               attach(self, extract_value<Engine>(call, engine, "engine"));
           },
           arg("engine"),
           (std::string("Attach the engine, shared with the engine object, to ") + purpose +
            "; the option is marked stale.\n\nArgs:\n    engine (" + type +
            "): the engine; no other class is taken.")
               .c_str())
        .method(
            pricer, Access::Exclusive, (argument + " -> float").c_str(),
            [](PyVanillaOption& self, Call& call, nb::handle engine) {
                // The engine is attached before npv() runs, so if valuation throws the new engine
                // remains attached.
                attach(self, extract_value<Engine>(call, engine, "engine"));
                return self.value()->npv();
            },
            arg("engine"),
            (std::string("Attach the engine as ") + setter +
             " does and return the NPV under it; the engine stays attached if the valuation fails.")
                .c_str());
}

// Defines the two ways to build an option: the constructor for a European exercise and the
// american class method.
void define_construction(Class<PyVanillaOption>& cls) {
    cls.constructor(
           "(self, option_type: zelmar.instruments.OptionType, strike: float, expiry: zelmar.time.Date, "
           "settings: zelmar.Settings) -> None",
           [](Call& call, nb::handle option_type, nb::handle strike, nb::handle expiry, nb::handle settings) {
               const kestrone::OptionType type = extract_option_type(option_type, "option_type");
               const double k = extract_float(strike, "strike");
               const kestrone::Date date = extract_date(call, expiry, "expiry");
               const auto& context = extract_settings(call, settings, "settings");
               // A European exercise on the single expiry date; all four arguments are converted
               // before the option is made.
               return make_option(type, k, std::make_shared<const kestrone::EuropeanExercise>(date), context);
           },
           arg("option_type"), arg("strike"), arg("expiry"), arg("settings"),
           "Build a European option, without engine; nothing is checked.\n\n"
           "Args:\n    option_type (OptionType): Call or Put.\n    strike (float): the strike.\n"
           "    expiry (Date): the exercise date.\n"
           "    settings (Settings): the evaluation context, shared.")
        .class_method(
            "american",
            "(cls, option_type: zelmar.instruments.OptionType, strike: float, earliest: zelmar.time.Date, "
            "latest: zelmar.time.Date, settings: zelmar.Settings) -> zelmar.instruments.VanillaOption",
            [](Call& call, nb::handle, nb::handle option_type, nb::handle strike, nb::handle earliest,
               nb::handle latest, nb::handle settings) {
                const kestrone::OptionType type = extract_option_type(option_type, "option_type");
                const double k = extract_float(strike, "strike");
                const kestrone::Date first = extract_date(call, earliest, "earliest");
                const kestrone::Date last = extract_date(call, latest, "latest");
                const auto& context = extract_settings(call, settings, "settings");
                // The exercise window runs from first to last; the docstring gives the refusal
                // when earliest is after latest.
                return make_option(type, k, std::make_shared<const kestrone::AmericanExercise>(first, last),
                                   context);
            },
            arg("option_type"), arg("strike"), arg("earliest"), arg("latest"), arg("settings"),
            "Build an American option, exercisable on any day from earliest to latest, both included, and "
            "paying on exercise; without engine. Only MCAmericanEngine values it.\n\n"
            "Args:\n    option_type (OptionType): Call or Put.\n    strike (float): the strike.\n"
            "    earliest (Date): the first exercise date.\n    latest (Date): the last exercise date.\n"
            "    settings (Settings): the evaluation context, shared.\n\n"
            "Raises:\n    ZelmarError: \"earliest > latest exercise date\".");
}

// Defines the engine methods: the analytic European and Heston pairs inline, then four Monte Carlo
// pairs through define_shared_engine.
void define_engines(Class<PyVanillaOption>& cls) {
    cls.method(
           "set_engine", Access::Exclusive, "(self, process: zelmar.processes.BlackScholesProcess) -> None",
           [](PyVanillaOption& self, Call& call, nb::handle process) {
               // A new engine is made on every call, so two calls with the same process attach two
               // distinct engines sharing that process.
               attach(self, std::make_shared<kestrone::AnalyticEuropeanEngine>(
                                extract_black_scholes_process(call, process, "process")));
           },
           arg("process"),
           "Attach a new analytic European engine on the process, which it shares; the option is marked "
           "stale.\n\n"
           "The engine gives the value, six greeks and seven additional results, but no error estimate; it "
           "values European options only.\n\n"
           "Args:\n    process (BlackScholesProcess): the process.")
        .method(
            "price", Access::Exclusive, "(self, process: zelmar.processes.BlackScholesProcess) -> float",
            [](PyVanillaOption& self, Call& call, nb::handle process) {
                // Same engine construction as set_engine, followed by the valuation.
                attach(self, std::make_shared<kestrone::AnalyticEuropeanEngine>(
                                 extract_black_scholes_process(call, process, "process")));
                return self.value()->npv();
            },
            arg("process"),
            "Attach the analytic European engine as set_engine does and return the NPV under it; the engine "
            "stays attached if the valuation fails.")
        .method(
            "set_heston_engine", Access::Exclusive,
            "(self, model: zelmar.models.HestonModel, integration_order: int) -> None",
            [](PyVanillaOption& self, Call& call, nb::handle model, nb::handle integration_order) {
                // Both Heston forms go through attach_heston, so they refuse the same arguments
                // and leave the earlier engine in place in the same way.
                attach_heston(self, call, model, integration_order);
            },
            arg("model"), arg("integration_order"),
            "Attach a new analytic Heston engine on the model, which it shares (a calibration of the model "
            "reaches it); the option is marked stale.\n\n"
            "The engine gives the value only; it values European options only.\n\n"
            "Args:\n    model (HestonModel): the model.\n"
            "    integration_order (int): the points of the Gauss-Laguerre rule, 1 to 192.\n\n"
            ZELMAR_HESTON_ACCURACY_DOC "\n\n"
            "Raises:\n    ZelmarError: \"maximum integration order (192) exceeded: got n\" or \"at least one "
            "integration point required\"; the engine attached before then stays.")
        .method(
            "price_heston", Access::Exclusive,
            "(self, model: zelmar.models.HestonModel, integration_order: int) -> float",
            [](PyVanillaOption& self, Call& call, nb::handle model, nb::handle integration_order) {
                // attach_heston runs first; npv() is reached only if the engine was built and
                // attached.
                attach_heston(self, call, model, integration_order);
                return self.value()->npv();
            },
            arg("model"), arg("integration_order"),
            "Attach the analytic Heston engine as set_heston_engine does and return the NPV under it; the engine "
            "stays attached if the valuation fails.\n\n"
            "Args:\n    model (HestonModel): the model.\n"
            "    integration_order (int): the points of the Gauss-Laguerre rule, 1 to 192.\n\n"
            ZELMAR_HESTON_ACCURACY_DOC "\n\n"
            "Raises:\n    ZelmarError: the refusals of set_heston_engine, and the engine's: \"Heston option "
            "value (v) lies outside its no-arbitrage bounds [lower, upper]: integration order n is too low for "
            "this option; use a higher integration order (at most 192)\" (at order 192: \"... even at the highest "
            "integration order (192)\"), a strike or spot that is not positive.");
    // Each pair gets a setter and a pricer name, the engine class name used in the signature and
    // docstring, and a purpose phrase.
    define_shared_engine<mcengine::PyMCEuropeanEngine>(cls, "set_mc_engine", "price_mc", "MCEuropeanEngine",
                                                       "value a European option");
    define_shared_engine<mcengine::PyQMCEuropeanEngine>(cls, "set_qmc_engine", "price_qmc", "QMCEuropeanEngine",
                                                        "value a European option");
    define_shared_engine<mcengine::PyMCEuropeanHestonEngine>(cls, "set_mc_heston_engine", "price_mc_heston",
                                                             "MCEuropeanHestonEngine", "value a European option");
    // Only this pair's purpose names VanillaOption.american, the one builder of options this
    // engine values.
    define_shared_engine<mcengine::PyMCAmericanEngine>(cls, "set_mc_american_engine", "price_mc_american",
                                                       "MCAmericanEngine",
                                                       "value an option built by VanillaOption.american");
}

// Defines the result methods; apart from is_calculated they go through the option's lazy
// valuation.
void define_results(Class<PyVanillaOption>& cls) {
    // Exclusive because calculate may run the engine and write the cached results.
    cls.method(
           "calculate", Access::Exclusive, "(self) -> None",
           [](PyVanillaOption& self, Call&) { self.value()->calculate(); },
           "Value the option unless its results are current.")
        .method(
            "is_calculated", Access::Shared, "(self) -> bool",
            [](PyVanillaOption& self, Call&) { return self.value()->is_calculated(); },
            "Return whether the cached results are current; nothing is valued.")
        .method(
            "npv", Access::Exclusive, "(self) -> float",
            [](PyVanillaOption& self, Call&) { return self.value()->npv(); },
            "Return the NPV, valuing the option first when its results are stale.\n\n"
            "Raises:\n    ZelmarError: \"no evaluation date set: an event needs a reference date\", \"null pricing "
            "engine\", or the engine's refusal or failure.")
        .method(
            "error_estimate", Access::Exclusive, "(self) -> float",
            [](PyVanillaOption& self, Call&) { return self.value()->error_estimate(); },
            "Return the standard error of a Monte Carlo value, valuing the option first.\n\n"
            "Raises:\n    ZelmarError: \"error estimate not provided\" under an engine without one (analytic, "
            "quasi-Monte Carlo).");
    using Greek = double (kestrone::VanillaOption::*)() const;
    // The helper captures cls by reference, which holds because it is only called before
    // define_results returns. Each registered method captures its own member pointer read by
    // value. For example greek("dividend_rho", "dividend rho", ...) registers dividend_rho, whose
    // docstring cites the error "dividend rho not provided".
    const auto greek = [&cls](const char* name, const char* label, Greek read, const char* what) {
        cls.method(
            name, Access::Exclusive, "(self) -> float",
            [read](PyVanillaOption& self, Call&) { return ((*self.value()).*read)(); },
            (std::string("Return ") + what + ", valuing the option first.\n\nRaises:\n    ZelmarError: \"" + label +
             " not provided\" under an engine that gives no greeks (any but the analytic European one).")
                .c_str());
    };
    // Each call registers one greek method under the given name, with label used only in its error
    // text.
    greek("delta", "delta", &kestrone::VanillaOption::delta, "the derivative of the value by the spot");
    greek("gamma", "gamma", &kestrone::VanillaOption::gamma, "the second derivative of the value by the spot");
    greek("theta", "theta", &kestrone::VanillaOption::theta, "the derivative of the value by time, per year");
    greek("vega", "vega", &kestrone::VanillaOption::vega, "the derivative of the value by the volatility, per unit");
    greek("rho", "rho", &kestrone::VanillaOption::rho, "the derivative of the value by the risk-free rate, per unit");
    greek("dividend_rho", "dividend rho", &kestrone::VanillaOption::dividend_rho,
          "the derivative of the value by the dividend yield, per unit");
    cls.method(
           "exercise_probability", Access::Exclusive, "(self) -> float",
           [](PyVanillaOption& self, Call&) {
               // Reads the additional result stored under the key "exerciseProbability" as a
               // double.
               return self.value()->additional_result<double>("exerciseProbability");
           },
           "Return the share of the priced paths that were exercised, which MCAmericanEngine reports, valuing "
           "the option first.\n\n"
           "Raises:\n    ZelmarError: \"exerciseProbability not provided\" under any other engine.")
        .method(
            "results", Access::Exclusive, "(self) -> zelmar.results.Results",
            [](PyVanillaOption& self, Call&) {
                // Bound as a const reference; calculate() is called on it explicitly so the
                // snapshot is taken from current results.
                const kestrone::VanillaOption& option = *self.value();
                option.calculate();
                // The snapshot copies the results out, so later valuations of the option leave the
                // returned object unchanged.
                return snapshot_results(option.results());
            },
            "Return a frozen snapshot of the valuation, valuing the option first: a later valuation does not "
            "change it.");
}

}  // namespace

}  // namespace zelmar::option

// Defines the OptionType enum on the instruments module with its docstring.
void zelmar::register_option_type(Modules& modules) {
    option::OptionTypeEnum::define(modules.instruments, "zelmar.instruments",
                                   "Whether an option is a call or a put: Call pays max(F - K, 0), Put pays "
                                   "max(K - F, 0).");
}

// Creates the class once, then the three helpers add construction, engine and result methods to it
// in turn.
void zelmar::register_vanilla_options(Modules& modules) {
    using namespace option;
    Class<PyVanillaOption> cls(modules.instruments, vanilla_option_class);
    define_construction(cls);
    define_engines(cls);
    define_results(cls);
}
