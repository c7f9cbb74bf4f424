// zelmar.models: the cap calibration helper and the cap calibration of the
// Hull-White model; zelmar.pricingengines: the Hull-White tree cap/floor
// engine that both use.
//
// A cap helper prices its cap twice: at the quoted volatility with a flat
// Black or Bachelier engine (the market side, recomputed after the quote
// moves) and with the tree engine installed on it (the model side, which
// follows the model's parameters). A cap calibration installs one tree
// engine on every helper and fits the model's parameters to their errors.

#include "models/pycaphelper.hpp"

#include <cmath>
#include <memory>
#include <vector>

#include "indexes/pyindexes.hpp"
#include "models/pycalibration.hpp"
#include "models/pyhullwhite.hpp"
#include "modules.hpp"
#include "pymarket.hpp"
#include "pytime.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyswaptionvol.hpp"

namespace zelmar {

// Returns a reference to the engine pointer held by the Python wrapper. set_tree_engine copies
// that pointer into the helper, so several helpers can share one engine.
const caphelper::TreeCapFloorEnginePtr& extract_tree_cap_floor_engine(Call& call, nb::handle object,
                                                                      const char* parameter) {
    return extract_value<caphelper::PyTreeCapFloorEngine>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::caphelper {

namespace {

constexpr ClassRow tree_engine_class{
    "zelmar.pricingengines",
    "TreeCapFloorEngine(model, time_steps)\n--\n\n"
    "Hull-White tree cap/floor engine.\n\n"
    "It values caps, floors and collars by rolling their coupons back on a trinomial tree of the model, fitted "
    "to the model's curve, on a grid through every coupon's start and end time. It shares the model, so a "
    "calibration of the model changes its next price."};

constexpr ClassRow cap_helper_class{
    "zelmar.models",
    "CapHelper(length, volatility, index, fixed_leg_frequency, fixed_leg_day_counter, include_first_swaplet, "
    "curve, error_type, volatility_type, shift=0.0)\n--\n\n"
    "Cap calibration instrument: the at-the-money cap of a given length on an Ibor index, quoted by one flat "
    "volatility.\n\n"
    "Its market value is the cap's price at the quoted volatility under a flat Black or Bachelier engine; its "
    "model value is the price under the tree engine installed on it. It observes its quote, index and curve."};

// The times a grid is made of: at least one, each finite and not negative.
std::vector<double> grid_times(nb::handle times) {
    // The sequence is converted whole first, so a non-float element raises the conversion error
    // before any range check.
    std::vector<double> values = extract_float_sequence(times, "times");
    // The flag starts false for an empty sequence and is ANDed over every element. For example,
    // [0.5, -1.0] fails on -1.0, and [1.0, nan] fails the finiteness check.
    bool valid = !values.empty();
    for (double t : values) valid = valid && std::isfinite(t) && t >= 0.0;
    // One message covers all three failures. A list made only of zeros passes here and is refused
    // later by the grid itself.
    if (!valid) raise_zelmar_error("grid times must be finite, non-negative and nonempty");
    return values;
}

void register_tree_engine(nb::handle module) {
    Class<PyTreeCapFloorEngine> cls(module, tree_engine_class);
    cls.constructor(
           "(self, model: zelmar.models.HullWhite, time_steps: int) -> None",
           [](Call& call, nb::handle model, nb::handle time_steps) {
               // The engine receives the model's shared pointer, not a copy, so later calibrations
               // of that model change its prices.
               const hullwhite::HullWhitePtr& hull_white = extract_hull_white(call, model, "model");
               const std::uint64_t steps = extract_uint64(time_steps, "time_steps");
               // A step count of 0 is refused by the core engine constructor, after both arguments
               // have converted.
               return PyTreeCapFloorEngine(std::make_shared<kestrone::TreeCapFloorEngine>(hull_white, steps));
           },
           arg("model"), arg("time_steps"),
           "Build a Hull-White tree cap/floor engine whose grid runs through the coupons' start and end times with "
           "about time_steps steps in all.\n\n"
           "The engine shares the model: it prices with the model's parameters at pricing time, calibrated ones "
           "included.\n\n"
           "Args:\n    model (HullWhite): the model, shared.\n"
           "    time_steps (int): the number of steps, positive.\n\n"
           "Raises:\n    ZelmarError: \"timeSteps must be positive\" for 0.")
        .static_method(
            "with_time_grid",
            "(model: zelmar.models.HullWhite, times: collections.abc.Sequence[float]) -> "
            "zelmar.pricingengines.TreeCapFloorEngine",
            [](Call& call, nb::handle model, nb::handle times) {
                const hullwhite::HullWhitePtr& hull_white = extract_hull_white(call, model, "model");
                // The times are validated before the grid is built. The grid then sorts them and
                // adds 0 in front, so [1.0, 0.5] becomes the grid 0, 0.5, 1.0.
                const std::vector<double> values = grid_times(times);
                return PyTreeCapFloorEngine(kestrone::TreeCapFloorEngine::with_time_grid(
                    hull_white, kestrone::TimeGrid::from_times(values)));
            },
            arg("model"), arg("times"),
            "Build the engine on a fixed time grid: the given times, sorted, near-duplicates dropped, with 0 "
            "added in front when they start later. Every coupon's start and end time must be on it.\n\n"
            "Args:\n    model (HullWhite): the model, shared.\n"
            "    times (Sequence[float]): the grid times, in years from the model curve's reference date.\n\n"
            "Raises:\n    ZelmarError: \"grid times must be finite, non-negative and nonempty\", or \"positive "
            "grid end required\" when every time is 0.");
}

void register_cap_helper(nb::handle module) {
    Class<PyCapHelper> cls(module, cap_helper_class);
    cls.constructor(
           "(self, length: zelmar.time.Period, volatility: zelmar.quotes.SimpleQuote, "
           "index: zelmar.indexes.IborIndex, fixed_leg_frequency: zelmar.time.Frequency, "
           "fixed_leg_day_counter: zelmar.time.DayCounter, include_first_swaplet: bool, "
           "curve: zelmar.termstructures.YieldTermStructure, error_type: zelmar.models.CalibrationErrorType, "
           "volatility_type: zelmar.termstructures.VolatilityType, shift: float = 0.0) -> None",
           [](Call& call, nb::handle length, nb::handle volatility, nb::handle index, nb::handle fixed_leg_frequency,
              nb::handle fixed_leg_day_counter, nb::handle include_first_swaplet, nb::handle curve,
              nb::handle error_type, nb::handle volatility_type, nb::handle shift) {
               // Every argument is converted in order before the helper is built, so any failing
               // conversion raises before a CapHelper exists.
               const kestrone::Period tenor = extract_period(call, length, "length");
               // The SimpleQuote pointer is copied into a Quote pointer and moved into the handle.
               // The helper therefore observes the same quote the caller holds, and a later
               // set_value on it changes market_value.
               std::shared_ptr<kestrone::Quote> quote = extract_simple_quote(call, volatility, "volatility");
               const hullwhite::IborIndexPtr& ibor = extract_ibor_index(call, index, "index");
               // The Python frequency value is mapped to the core enumeration before it reaches
               // the helper.
               const kestrone::Frequency frequency =
                   frequency_from_python(extract_frequency(fixed_leg_frequency, "fixed_leg_frequency"));
               const kestrone::DayCounter& fixed_dc =
                   extract_day_counter(call, fixed_leg_day_counter, "fixed_leg_day_counter");
               const bool first = extract_bool(include_first_swaplet, "include_first_swaplet");
               // The curve handle is shared. It serves as the discount curve and also supplies the
               // reference date and day counter behind mandatory_times.
               const curve::CurveHandle& discount = extract_yield_term_structure(call, curve, "curve");
               const kestrone::CalibrationErrorType error = extract_calibration_error_type(error_type, "error_type");
               const kestrone::VolatilityType type = extract_volatility_type(volatility_type, "volatility_type");
               // A nonzero shift with a normal volatility type is not refused here. The helper
               // constructor raises "normal cap shift must be zero".
               const double displacement = extract_float(shift, "shift");
               // The core constructor performs the checks listed under Raises and builds the cap
               // at once, so a cap that cannot be built fails here rather than at pricing time.
               return PyCapHelper(std::make_shared<kestrone::CapHelper>(tenor, kestrone::QuoteHandle(std::move(quote)),
                                                                        ibor, frequency, fixed_dc, first, discount,
                                                                        error, type, displacement));
           },
           arg("length"), arg("volatility"), arg("index"), arg("fixed_leg_frequency"), arg("fixed_leg_day_counter"),
           arg("include_first_swaplet"), arg("curve"), arg("error_type"), arg("volatility_type"),
           arg("shift") = 0.0,
           "Build the at-the-money cap helper: a cap of the given length from the curve's reference date on the "
           "index, struck at the rate of the swap of that leg against a fixed leg of the given frequency and "
           "day counter, quoted by one flat volatility.\n\n"
           "Args:\n    length (Period): the cap's length, at least one unit.\n"
           "    volatility (SimpleQuote): the quoted volatility, observed: a later set_value moves the market "
           "value.\n"
           "    index (IborIndex): the index, shared; its tenor sets the caplet periods.\n"
           "    fixed_leg_frequency (Frequency): the fixed payments of the swap that sets the strike.\n"
           "    fixed_leg_day_counter (DayCounter): their accrual.\n"
           "    include_first_swaplet (bool): start at the curve's reference date; False leaves out the first "
           "caplet.\n"
           "    curve (YieldTermStructure): the discount curve, shared.\n"
           "    error_type (CalibrationErrorType): how market and model are compared.\n"
           "    volatility_type (VolatilityType): how the volatility is quoted: shifted-lognormal (Black) or "
           "normal (Bachelier).\n"
           "    shift (float): the displacement of a shifted-lognormal quote; 0.0 for a normal one.\n\n"
           "Raises:\n    ZelmarError: \"cap length must be positive\", \"cap shift must be finite\", \"normal cap "
           "shift must be zero\", \"cap volatility must be finite and non-negative\", or when the cap cannot be "
           "built.")
        .method(
            "market_value", Access::Exclusive, "(self) -> float",
            [](PyCapHelper& self, Call&) { return self.value()->market_value(); },
            "Return the cap's price at the quoted volatility; computed again once the quote or the market moved.")
        .method(
            "black_price", Access::Shared, "(self, volatility: float) -> float",
            [](PyCapHelper& self, Call&, nb::handle volatility) {
                // The given volatility is used in place of the quote without changing it. It
                // follows the helper's own volatility type and shift.
                return self.value()->black_price(extract_float(volatility, "volatility"));
            },
            arg("volatility"),
            "Return the cap's price at a flat volatility of the helper's type (and shift).\n\n"
            "Raises:\n    ZelmarError: \"cap volatility must be finite and non-negative\".")
        .method(
            "model_value", Access::Shared, "(self) -> float",
            [](PyCapHelper& self, Call&) { return self.value()->model_value(); },
            "Return the cap's price under the installed tree engine, with the model's current parameters.\n\n"
            "Raises:\n    ZelmarError: \"no model pricing engine set on the cap helper\" before an engine is "
            "installed.")
        .method(
            "calibration_error", Access::Exclusive, "(self) -> float",
            [](PyCapHelper& self, Call&) { return self.value()->calibration_error(); },
            "Return the helper's error under its error type: the market value at the quoted volatility against "
            "the model value.\n\n"
            "Raises:\n    ZelmarError: \"no model pricing engine set on the cap helper\" before an engine is "
            "installed, or when a price cannot be computed.")
        .method(
            "mandatory_times", Access::Shared, "(self) -> list[float]",
            [](PyCapHelper& self, Call&) { return float_list(self.value()->mandatory_times()); },
            "Return the times a lattice must hit to price the cap: the year fractions on the curve's day counter "
            "from its reference date to the coupons' start dates, then to their end dates.")
        .method(
            "set_tree_engine", Access::Exclusive, "(self, engine: zelmar.pricingengines.TreeCapFloorEngine) -> None",
            [](PyCapHelper& self, Call& call, nb::handle engine) {
                // The engine pointer is copied into the helper and replaces any engine installed
                // earlier, including one from calibrate_caps.
                self.value()->set_pricing_engine(extract_tree_cap_floor_engine(call, engine, "engine"));
            },
            arg("engine"), "Install the tree engine as the helper's model engine, shared, replacing any other.");
}

}  // namespace

}  // namespace zelmar::caphelper

void zelmar::hullwhite::define_cap_calibration(Class<PyHullWhite>& cls) {
    using caphelper::CapHelperPtr;
    cls.method(
        "calibrate_caps", Access::Shared,
        "(self, helpers: collections.abc.Sequence[zelmar.models.CapHelper], "
        "method: zelmar.optimization.LevenbergMarquardt, end_criteria: zelmar.optimization.EndCriteria, "
        "fix_reversion: bool, time_steps: int) -> None",
        [](PyHullWhite& self, Call& call, nb::handle helpers, nb::handle method, nb::handle end_criteria,
           nb::handle fix_reversion, nb::handle time_steps) {
            // The helpers are converted first, then the optimiser is borrowed exclusively, then
            // the stopping rule, flag and step count follow. A failure at any step raises before
            // the engine is built.
            const std::vector<CapHelperPtr> instruments =
                extract_calibration_helpers<caphelper::PyCapHelper>(call, helpers);
            const calibration::BorrowedOptimizer optimizer = extract_levenberg_marquardt(method, "method");
            const kestrone::EndCriteria& criteria = extract_end_criteria(call, end_criteria, "end_criteria");
            const bool fixed = extract_bool(fix_reversion, "fix_reversion");
            const std::uint64_t steps = extract_uint64(time_steps, "time_steps");
            // Built before any helper is touched, so that a refused step count
            // installs nothing.
            auto engine = std::make_shared<kestrone::TreeCapFloorEngine>(self.value(), steps);
            // The same engine is installed on every helper. The returned sequence is what the
            // model calibrates against, and the engine stays on the helpers after the call.
            auto calibrated = install_calibration_engine(instruments, engine);
            std::vector<bool> fixed_parameters;
            // The two flags follow the model's parameter order, a then sigma, so {true, false}
            // holds a and frees sigma. An empty vector fixes nothing.
            if (fixed) fixed_parameters = {true, false};
            // The engine shares this model, so each trial parameter set written during the fit is
            // what the tree prices with.
            self.value()->calibrate(calibrated, optimizer.method, criteria, {}, std::move(fixed_parameters));
        },
        arg("helpers"), arg("method"), arg("end_criteria"), arg("fix_reversion"), arg("time_steps"),
        "Fit a and sigma to the cap helpers, pricing each with one tree cap/floor engine on this model.\n\n"
        "Every helper gets the one engine, which stays installed after the call. The fit minimises the sum of "
        "the helpers' squared calibration errors; on success the model holds the fitted values, on failure the "
        "values it had before the call.\n\n"
        "Args:\n    helpers (Sequence[CapHelper]): the instruments to fit.\n"
        "    method (LevenbergMarquardt): the optimiser, held exclusively during the call.\n"
        "    end_criteria (EndCriteria): the stopping rule.\n"
        "    fix_reversion (bool): keep a at its value and fit sigma alone.\n"
        "    time_steps (int): the tree's number of steps, positive.\n\n"
        "Raises:\n    ZelmarError: \"timeSteps must be positive\" for 0 (no helper is touched), \"no instruments "
        "provided\" for no helper, or the optimiser's or a helper's failure.");
}

void zelmar::register_cap_helpers(Modules& modules) {
    using namespace caphelper;
    // The engine class goes into zelmar.pricingengines and the helper into zelmar.models. The
    // Hull-White method calibrate_caps is attached elsewhere through define_cap_calibration.
    register_tree_engine(modules.pricingengines);
    register_cap_helper(modules.models);
}
