// zelmar.termstructures: the credit curves whose nodes are default densities,
// given or bootstrapped, interpolated backward-flat or linearly.
//
// The interpolation name is checked here, byte for byte, before the core is
// asked to build anything; everything else is the core's check.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "modules.hpp"
#include "pytime.hpp"
#include "termstructures/credit/interpolateddefaultdensitycurve.hpp"
#include "termstructures/pycredit.hpp"

namespace zelmar {

// Maps the interpolation name to a choice between Linear (true) and BackwardFlat (false). The
// match is exact and case-sensitive, so "linear" or "Backward Flat" raises ValueError. The check
// runs before any core curve is built.
bool linear_density_interpolation(const std::string& name) {
    if (name == "Linear") return true;
    if (name == "BackwardFlat") return false;
    throw PyFailure(PyExc_ValueError, "interpolation must be BackwardFlat or Linear");
}

}  // namespace zelmar

namespace zelmar::credit {

namespace {

using kestrone::BackwardFlat;
using kestrone::Date;
using kestrone::DayCounter;
using kestrone::Linear;

// Module path reported by both density-curve classes, the same one the hazard-rate curves use.
constexpr const char* module_path = "zelmar.termstructures";

// The docstring states that the node accessors return the construction lists. The binding keeps
// those lists itself instead of reading them back from the core curve.
constexpr ClassRow interpolated_density_class{
    module_path,
    "InterpolatedDefaultDensityCurve(dates, densities, day_counter, interpolation=\"BackwardFlat\", "
    "calendar=None)\n--\n\n"
    "A credit curve given by default densities at node dates, \"BackwardFlat\" or \"Linear\" in between.\n\n"
    "The first date is the reference date. The survival probability is one minus the integral of the density, "
    "never below 0, and the hazard rate is density over survival (0 once the survival is 0). Past the last node "
    "the last density is held, and a query there needs extrapolate=True. The node accessors return the lists of "
    "construction."};

// Row for the bootstrapped density curve, whose node values exist only after the first bootstrap.
constexpr ClassRow piecewise_density_class{
    module_path,
    "PiecewiseDefaultDensityCurve(reference_date, helpers, day_counter, interpolation=\"BackwardFlat\")\n--\n\n"
    "A default-density curve bootstrapped from CDS helpers, \"BackwardFlat\" or \"Linear\" between its nodes.\n\n"
    "Nothing is solved at construction: the first query (or calculate()) runs the bootstrap, and a change of a "
    "helper marks the curve stale and tells its observers at once. After a failed first bootstrap a query "
    "without extrapolate reports \"time (t) is past max curve time (0)\", while calculate(), the node accessors "
    "and queries with extrapolate=True report the bootstrap's own message."};

// Bundles the caller's dates and densities with the node times the curve computed. For example,
// dates [d0, d1] give times starting at 0.0 for d0.
template <class Curve>
DensityNodes density_nodes(std::vector<Date> dates, std::vector<double> densities, const Curve& curve) {
    // The times come from the curve; the dates and densities are the caller's lists, moved in.
    return DensityNodes{std::move(dates), curve.times(), std::move(densities)};
}

// Registers the density curve built from given nodes. The constructor builds either a Linear or a
// BackwardFlat core curve.
void register_interpolated_density(nb::handle module) {
    Class<PyInterpolatedDefaultDensityCurve> cls(module, interpolated_density_class);
    cls.constructor(
           "(self, dates: Sequence[zelmar.time.Date], densities: Sequence[float], "
           "day_counter: zelmar.time.DayCounter, interpolation: str = \"BackwardFlat\", "
           "calendar: zelmar.time.Calendar | None = None) -> None",
           [](Call& call, nb::handle dates, nb::handle densities, nb::handle day_counter, nb::handle interpolation,
              nb::handle calendar) {
               // Every argument is converted before the interpolation name is checked. A type
               // error in any argument therefore comes before the ValueError for an unknown name.
               std::vector<Date> nodes = extract_date_sequence(call, dates, "dates");
               std::vector<double> values = extract_float_sequence(densities, "densities");
               const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               // The name is only read here; linear_density_interpolation checks it below.
               const std::string name = extract_str(interpolation, "interpolation");
               // A calendar of None becomes an empty optional. The calendar is carried into the
               // curve and takes part in no calculation here.
               std::optional<kestrone::Calendar> holidays = extract_optional_calendar(call, calendar, "calendar");
               // This templated lambda builds the curve for the chosen interpolator. nodes and
               // values are passed as lvalues, which leaves them intact for density_nodes on the
               // next statement. Moving them here would leave the kept lists empty.
               const auto build = [&]<class Interpolator>() {
                   auto curve = std::make_shared<kestrone::InterpolatedDefaultDensityCurve<Interpolator>>(
                       nodes, values, dc, holidays);
                   // The kept copy of dates, times and densities backs all five node accessors, so
                   // they return the lists as passed.
                   DensityNodes kept = density_nodes(nodes, values, *curve);
                   // The wrapper holds the handle and the kept nodes, but no typed pointer.
                   // Nothing after construction needs to know which interpolator was chosen.
                   return PyInterpolatedDefaultDensityCurve(new_handle(std::move(curve)), std::move(kept));
               };
               // The name check happens here. A bad name raises before make_shared runs, so no
               // core check is reached.
               if (linear_density_interpolation(name)) return build.template operator()<Linear>();
               return build.template operator()<BackwardFlat>();
           },
           arg("dates"), arg("densities"), arg("day_counter"), arg("interpolation") = "BackwardFlat",
           arg("calendar") = nb::none(),
           "Build the curve from its nodes; the calendar is only carried.\n\n"
           "Raises:\n    ValueError: \"interpolation must be BackwardFlat or Linear\".\n"
           "    ZelmarError: \"not enough input dates given\" (one date is not enough for \"Linear\"), "
           "\"dates/data count mismatch\", \"default densities must be finite and nonnegative\", \"null curve "
           "date\", then the date-order messages.")
        .method(
            "dates", Access::Shared, "(self) -> list[zelmar.time.Date]",
            [](PyInterpolatedDefaultDensityCurve& self, Call&) { return date_list(self.own().dates); },
            "Return the node dates as passed.")
        .method(
            "times", Access::Shared, "(self) -> list[float]",
            [](PyInterpolatedDefaultDensityCurve& self, Call&) { return float_list(self.own().times); },
            "Return the node times, starting with 0.0.")
        .method(
            "data", Access::Shared, "(self) -> list[float]",
            [](PyInterpolatedDefaultDensityCurve& self, Call&) { return float_list(self.own().densities); },
            "Return the node densities as passed.")
        .method(
            "default_densities", Access::Shared, "(self) -> list[float]",
            [](PyInterpolatedDefaultDensityCurve& self, Call&) { return float_list(self.own().densities); },
            "Return the node densities as passed; the same as data().")
        .method(
            "nodes", Access::Shared, "(self) -> list[tuple[zelmar.time.Date, float]]",
            [](PyInterpolatedDefaultDensityCurve& self, Call&) {
                // dated_nodes pairs each kept date with its density in order. The result feeds the
                // same tuple conversion the hazard-rate curves use.
                return node_list(kestrone::detail::dated_nodes(self.own().dates, self.own().densities));
            },
            "Return the (date, density) pairs in node order.");
}

// Registers the bootstrapped density curve. The interpolator chosen at construction is remembered
// as an alternative of a variant.
void register_piecewise_density(nb::handle module) {
    Class<PyPiecewiseDefaultDensityCurve> cls(module, piecewise_density_class);
    cls.constructor(
        "(self, reference_date: zelmar.time.Date, helpers: Sequence[DefaultProbabilityHelper], "
        "day_counter: zelmar.time.DayCounter, interpolation: str = \"BackwardFlat\") -> None",
        [](Call& call, nb::handle reference_date, nb::handle helpers, nb::handle day_counter,
           nb::handle interpolation) {
            // All arguments are converted here, before the interpolation name is tested.
            const Date reference = extract_date(call, reference_date, "reference_date");
            std::vector<HelperPtr> fitted = extract_default_probability_helpers(call, helpers, "helpers");
            const DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            const std::string name = extract_str(interpolation, "interpolation");
            // fitted is moved into make. Only one of the two instantiations runs, so the helpers
            // are moved once.
            const auto build = [&]<class Interpolator>() {
                auto curve = kestrone::PiecewiseDefaultDensityCurve<Interpolator>::make(reference, std::move(fitted),
                                                                                        dc);
                // The curve pointer is stored as a PiecewiseDensityChoice variant. The accessors
                // below dispatch on it.
                return PyPiecewiseDefaultDensityCurve(new_handle(curve), PiecewiseDensityChoice(curve));
            };
            // The name is checked before make, so an unknown name never reaches the helper checks.
            if (linear_density_interpolation(name)) return build.template operator()<Linear>();
            return build.template operator()<BackwardFlat>();
        },
        arg("reference_date"), arg("helpers"), arg("day_counter"), arg("interpolation") = "BackwardFlat",
        "Build the curve over the helpers, which it shares; nothing is solved.\n\n"
        "Raises:\n    ValueError: \"interpolation must be BackwardFlat or Linear\", before anything else.\n"
        "    ZelmarError: \"no bootstrap helpers given\" for an empty list.");
    // std::visit hands read the pointer for whichever interpolator the variant holds. One accessor
    // body therefore serves both curve types.
    const auto visit = [](PyPiecewiseDefaultDensityCurve& self, auto read) {
        return std::visit([&](const auto& curve) { return read(curve); }, self.own());
    };
    // Shares the bootstrap accessors with the hazard curve, through this variant visitor.
    add_bootstrap_accessors(cls, visit, "Return the solved node densities, the first repeating the second.");
    cls.method(
           "default_densities", Access::Shared, "(self) -> list[float]",
           [visit](PyPiecewiseDefaultDensityCurve& self, Call&) {
               // default_densities returns the same list as data(), reading the solved densities.
               return float_list(visit(self, [](const auto& curve) { return curve->data(); }));
           },
           "Return the solved node densities; the same as data().")
        .method(
            "nodes", Access::Shared, "(self) -> list[tuple[zelmar.time.Date, float]]",
            [visit](PyPiecewiseDefaultDensityCurve& self, Call&) {
                // Node pairs after bootstrapping. A failed bootstrap raises its own message here.
                return node_list(visit(self, [](const auto& curve) { return curve->nodes(); }));
            },
            "Return the (date, density) pairs after bootstrapping.");
}

}  // namespace

}  // namespace zelmar::credit

namespace zelmar {

// Registers both density classes into the termstructures module.
void register_credit_density(Modules& modules) {
    credit::register_interpolated_density(modules.termstructures);
    credit::register_piecewise_density(modules.termstructures);
}

}  // namespace zelmar
