// zelmar.pricingengines: the Monte Carlo engines of vanilla options.
//
// Each class is a constructor and nothing else: it converts its arguments,
// in signature order, into the core engine's settings and builds the engine,
// whose constructor checks them. An argument given as None counts as not
// given.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "models/pyheston.hpp"
#include "modules.hpp"
#include "pricingengines/pymcengine.hpp"
#include "processes/pyprocess.hpp"

namespace zelmar::mcengine {

namespace {

// The four engine classes all register under this path.
constexpr const char* module_path = "zelmar.pricingengines";

// Spliced by string-literal concatenation into each class's "--" signature line. It is undefined
// again at the end of the namespace so it stays local to this file.
#define ZELMAR_MC_PARAMETERS                                                                                    \
    "steps=None, steps_per_year=None, samples=None, absolute_tolerance=None, max_samples=None, seed=None, "     \
    "antithetic=None"
// The typed form of the same seven arguments, appended after the process argument. Its order must
// match the arg(...) lists and the lambda parameters of both constructors below.
#define ZELMAR_MC_SIGNATURE                                                                                     \
    "steps: int | None = None, steps_per_year: int | None = None, samples: int | None = None, "                 \
    "absolute_tolerance: float | None = None, max_samples: int | None = None, seed: int | None = None, "        \
    "antithetic: bool | None = None"

// What the engines' documentation says of the shared arguments: the
// pseudo-random engines, then the quasi-Monte Carlo one, whose Sobol points
// take no tolerance and no fresh seed.
#define ZELMAR_MC_STEPS_DOC                                                                                     \
    "    steps (int | None): the number of time steps to expiry.\n"                                             \
    "    steps_per_year (int | None): time steps per year instead, at least one step in all; exactly one of "   \
    "steps and steps_per_year is given.\n"
// Kept as a macro so it concatenates at compile time into both constexpr settings docs. Antithetic
// pairing is allowed for the pseudo-random and quasi-random engines alike.
#define ZELMAR_MC_ANTITHETIC_DOC "    antithetic (bool | None): pair every path with its mirror (default False).\n"

// The documentation for the pseudo-random engines: samples and absolute_tolerance are
// alternatives, and max_samples bounds a tolerance run.
constexpr const char* settings_doc =
    ZELMAR_MC_STEPS_DOC
    "    samples (int | None): a fixed number of paths.\n"
    "    absolute_tolerance (float | None): simulate until the error estimate is at most this instead; it must "
    "be positive. A run to a tolerance starts with 1023 paths.\n"
    "    max_samples (int | None): the cap on the paths of a run to a tolerance.\n"
    "    seed (int | None): the generator's seed, 0 to 2**32 - 1; 0 (the default) takes a fresh seed at every "
    "valuation, any other repeats the same paths.\n" ZELMAR_MC_ANTITHETIC_DOC;

// The quasi-random engine accepts the same arguments but refuses tolerance and max_samples, and it
// requires samples. These refusals come from its core constructor, not from the conversion here.
constexpr const char* qmc_settings_doc =
    ZELMAR_MC_STEPS_DOC
    "    samples (int | None): the number of points, 1 to 2**32 - 1; required.\n"
    "    absolute_tolerance (float | None): refused: the engine gives no error estimate.\n"
    "    max_samples (int | None): refused.\n"
    "    seed (int | None): the Sobol generator's seed, 0 to 2**32 - 1, used as given (0 included): every "
    "valuation takes the same points, and the seed changes them only past the dimensions of the "
    "direction-number table.\n" ZELMAR_MC_ANTITHETIC_DOC;

#undef ZELMAR_MC_STEPS_DOC
#undef ZELMAR_MC_ANTITHETIC_DOC

// Used by both pseudo-random European engines and extended by the American engine's own
// polynomial-order message.
constexpr const char* refusals_doc =
    "Raises:\n    ZelmarError: \"number of steps not given\", \"number of steps overspecified\", \"number of "
    "samples already set\", a zero step count, or a tolerance that is not positive.";

// Lists the extra QMC refusals, including a count above 2**32 - 1: extract_settings accepts 64-bit
// counts, so that limit is enforced below.
constexpr const char* qmc_refusals_doc =
    "Raises:\n    ZelmarError: \"number of steps not given\", \"number of steps overspecified\", \"number of "
    "samples already set\", a tolerance (\"chosen random generator policy does not allow an error estimate\"), "
    "more than 2**32 - 1 samples, no or zero samples, a zero step count, or max_samples.";

// Every valuation restarts from the seed, so with a nonzero seed two valuations of the same option
// draw the same paths.
constexpr ClassRow mc_european_class{
    module_path,
    "MCEuropeanEngine(process, " ZELMAR_MC_PARAMETERS ")\n--\n\n"
    "Monte Carlo engine of European options on a Black-Scholes process, with its error estimate.\n\n"
    "Paths are exact log-normal steps on Mersenne Twister Gaussians; the process must have a constant Black "
    "volatility. Every valuation starts again from the seed. A strike that is not finite is refused."};

constexpr ClassRow qmc_european_class{
    module_path,
    "QMCEuropeanEngine(process, " ZELMAR_MC_PARAMETERS ")\n--\n\n"
    "Quasi-Monte Carlo engine of European options on a Black-Scholes process: Sobol points, a fixed number of "
    "samples and no error estimate.\n\n"
    "The process must have a constant Black volatility; the seed has no effect on the points. A strike that is "
    "not finite is refused."};

// The Heston engine shares settings_doc and refusals_doc with the Black-Scholes engine; only the
// process type differs.
constexpr ClassRow mc_heston_class{
    module_path,
    "MCEuropeanHestonEngine(process, " ZELMAR_MC_PARAMETERS ")\n--\n\n"
    "Monte Carlo engine of European options on a Heston process, with its error estimate.\n\n"
    "Paths of the price and the variance follow Andersen's martingale-corrected quadratic-exponential scheme "
    "on Mersenne Twister Gaussians. Every valuation starts again from the seed. Before anything is simulated, "
    "a process whose parameters HestonModel refuses is refused with the model's message (\"{value}: invalid "
    "value\" for the first of theta, kappa, sigma, rho, v0 out of range), and so is a strike that is not "
    "finite."};

// The extra polynomial_order and calibration_samples parameters are why this class gets its own
// constructor instead of define_engine.
constexpr ClassRow mc_american_class{
    module_path,
    "MCAmericanEngine(process, " ZELMAR_MC_PARAMETERS ", polynomial_order=None, calibration_samples=None)\n--\n\n"
    "Longstaff-Schwartz Monte Carlo engine of American options on a Black-Scholes process, with its error "
    "estimate and the exercise probability.\n\n"
    "A calibration run fits the exercise rule by regression on powers of S / K, then fresh paths are valued "
    "under it. Exercise happens only at the grid times, so the value is that of the Bermudan option on the "
    "grid, biased low by the regression. The process must have a constant Black volatility."};

// None becomes an empty optional, meaning "not given". Any other value, 0 included, is a given
// count: samples=0 reaches the core engine as an explicit zero, and the QMC docs list that as
// refused.
std::optional<std::uint64_t> optional_count(nb::handle object, const char* parameter) {
    if (object.is_none()) return std::nullopt;
    return extract_uint64(object, parameter);
}

// The settings of every engine, converted in signature order.
kestrone::McEngineSettings extract_settings(nb::handle steps, nb::handle steps_per_year, nb::handle samples,
                                            nb::handle absolute_tolerance, nb::handle max_samples, nb::handle seed,
                                            nb::handle antithetic) {
    // Fields whose argument is None keep the defaults of McEngineSettings.
    kestrone::McEngineSettings settings;
    settings.time_steps = optional_count(steps, "steps");
    settings.time_steps_per_year = optional_count(steps_per_year, "steps_per_year");
    // samples and absolute_tolerance may both be set here. Choosing between them, and the "number
    // of samples already set" refusal, are left to the engine constructor.
    settings.required_samples = optional_count(samples, "samples");
    if (!absolute_tolerance.is_none())
        settings.required_tolerance = extract_float(absolute_tolerance, "absolute_tolerance");
    settings.max_samples = optional_count(max_samples, "max_samples");
    // The seed is narrowed to 32 bits, while counts are 64-bit, matching the documented range of 0
    // to 2**32 - 1.
    if (!seed.is_none()) settings.seed = extract_uint32(seed, "seed");
    if (!antithetic.is_none()) settings.antithetic = extract_bool(antithetic, "antithetic");
    return settings;
}

// An engine whose constructor takes the process and the shared settings.
template <class Wrapper, class Engine, auto extract_process>
void define_engine(nb::handle module, const ClassRow& row, const char* process_type, const char* process_name,
                   const char* settings, const char* raises) {
    // Each instantiation registers one class. The process converter is a template argument, so the
    // lambda needs no captures.
    Class<Wrapper> cls(module, row);
    cls.constructor(
        (std::string("(self, process: ") + process_type + ", " ZELMAR_MC_SIGNATURE ") -> None").c_str(),
        [](Call& call, nb::handle process, nb::handle steps, nb::handle steps_per_year, nb::handle samples,
           nb::handle absolute_tolerance, nb::handle max_samples, nb::handle seed, nb::handle antithetic) {
            // extract_process is the converter chosen at registration: Black-Scholes for the
            // European and QMC engines, Heston for the Heston engine.
            const auto& simulated = extract_process(call, process, "process");
            const kestrone::McEngineSettings settings =
                extract_settings(steps, steps_per_year, samples, absolute_tolerance, max_samples, seed, antithetic);
            // Every combination check on the settings happens inside the Engine constructor. An
            // invalid mix raises while the object is built, before any Python object exists.
            return Wrapper(std::make_shared<Engine>(simulated, settings));
        },
        arg("process"), arg("steps") = nb::none(), arg("steps_per_year") = nb::none(), arg("samples") = nb::none(),
        arg("absolute_tolerance") = nb::none(), arg("max_samples") = nb::none(), arg("seed") = nb::none(),
        arg("antithetic") = nb::none(),
        (std::string("Build the engine.\n\nArgs:\n    process (") + process_name + "): the process, shared.\n" +
         settings + "\n" + raises)
            .c_str());
}

// Builds the American class. It converts the shared settings the same way as define_engine, then
// adds the regression order and the calibration paths.
void define_american_engine(nb::handle module) {
    Class<PyMCAmericanEngine> cls(module, mc_american_class);
    cls.constructor(
        "(self, process: zelmar.processes.BlackScholesProcess, " ZELMAR_MC_SIGNATURE
        ", polynomial_order: int | None = None, calibration_samples: int | None = None) -> None",
        [](Call& call, nb::handle process, nb::handle steps, nb::handle steps_per_year, nb::handle samples,
           nb::handle absolute_tolerance, nb::handle max_samples, nb::handle seed, nb::handle antithetic,
           nb::handle polynomial_order, nb::handle calibration_samples) {
            const process::BlackScholesProcessPtr& simulated = extract_black_scholes_process(call, process, "process");
            const kestrone::McEngineSettings settings =
                extract_settings(steps, steps_per_year, samples, absolute_tolerance, max_samples, seed, antithetic);
            // None gives order 2. A given value is passed unchecked; the limit of 100 in the
            // docstring belongs to the core engine.
            const std::uint64_t order =
                polynomial_order.is_none() ? 2 : extract_uint64(polynomial_order, "polynomial_order");
            // When this is left empty, the core engine picks the calibration path count, 2048 by
            // its docstring.
            const std::optional<std::uint64_t> regression = optional_count(calibration_samples, "calibration_samples");
            // The core constructor takes the calibration count before the polynomial order, the
            // reverse of the Python argument order.
            return PyMCAmericanEngine(
                std::make_shared<kestrone::MCAmericanEngine>(simulated, settings, regression, order));
        },
        arg("process"), arg("steps") = nb::none(), arg("steps_per_year") = nb::none(), arg("samples") = nb::none(),
        arg("absolute_tolerance") = nb::none(), arg("max_samples") = nb::none(), arg("seed") = nb::none(),
        arg("antithetic") = nb::none(), arg("polynomial_order") = nb::none(), arg("calibration_samples") = nb::none(),
        (std::string("Build the engine; the options it values are built by VanillaOption.american.\n\n"
                     "Args:\n    process (BlackScholesProcess): the process, shared.\n") +
         settings_doc +
         "    polynomial_order (int | None): the highest power of S / K in the regression, at most 100 "
         "(default 2).\n"
         "    calibration_samples (int | None): the paths of the calibration run (default 2048); their seed "
         "derives from seed.\n\n" +
         refusals_doc + " Also \"polynomial order (n) must not exceed 100\".")
            .c_str());
}

#undef ZELMAR_MC_PARAMETERS
#undef ZELMAR_MC_SIGNATURE

}  // namespace

}  // namespace zelmar::mcengine

// Defines the three template-built engines and then the American engine in the pricingengines
// sub-module. The QMC engine gets its own settings and refusal docs.
void zelmar::register_mc_engines(Modules& modules) {
    using namespace mcengine;
    nb::handle module = modules.pricingengines;
    constexpr const char* black_scholes = "zelmar.processes.BlackScholesProcess";
    // The pointer to extract_black_scholes_process is the non-type template argument that becomes
    // extract_process inside define_engine.
    define_engine<PyMCEuropeanEngine, kestrone::MCEuropeanEngine, &extract_black_scholes_process>(
        module, mc_european_class, black_scholes, "BlackScholesProcess", settings_doc, refusals_doc);
    define_engine<PyQMCEuropeanEngine, kestrone::QMCEuropeanEngine, &extract_black_scholes_process>(
        module, qmc_european_class, black_scholes, "BlackScholesProcess", qmc_settings_doc, qmc_refusals_doc);
    // The Heston engine is the only one built on a HestonProcess converter, taken from the Heston
    // model header.
    define_engine<PyMCEuropeanHestonEngine, kestrone::MCEuropeanHestonEngine, &extract_heston_process>(
        module, mc_heston_class, "zelmar.processes.HestonProcess", "HestonProcess", settings_doc, refusals_doc);
    define_american_engine(module);
}
