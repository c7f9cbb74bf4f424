// zelmar.termstructures: the SABR and the interpolated swaption volatility
// cubes over an at-the-money surface.
//
// A grid given per node has one row per (option tenor, swap tenor) pair, the
// swap tenor varying fastest. The binding checks the shape of the node grids
// and the count of fixed-parameter flags itself (bare messages) before the
// core sees anything; the core checks the rest. No smile is fitted at
// construction: the SABR cube fits lazily, at its first query, so a fitting
// failure is raised there.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "indexes/pyindexes.hpp"
#include "modules.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pyswaptionvol.hpp"
#include "termstructures/volatility/swaption/interpolatedswaptionvolatilitycube.hpp"
#include "termstructures/volatility/swaption/sabrvolcube/sabrcube.hpp"

namespace zelmar::swaptionvol {

namespace {

using kestrone::Period;

constexpr ClassRow sabr_cube_class{
    module_path,
    "SabrSwaptionVolatilityCube(atm_vol, option_tenors, swap_tenors, strike_spreads, vol_spreads, "
    "swap_index_base, short_swap_index_base, parameters_guess, is_parameter_fixed, is_atm_calibrated, settings, "
    "vega_weighted_smile_fit=False, use_max_error=False, max_guesses=50, cutoff_strike=0.0001, "
    "backward_flat=False)\n--\n\n"
    "Smile cube of SABR smiles fitted per node.\n\n"
    "Every (option tenor, swap tenor) node carries a SABR smile fitted to the at-the-money volatility plus the "
    "node's volatility spreads, at strikes offset from the node's at-the-money swap rate. The fit runs at the "
    "first query and again at the first query after any input changes; a fitting failure is raised by that "
    "query, not by the constructor."};

constexpr ClassRow interpolated_cube_class{
    module_path,
    "InterpolatedSwaptionVolatilityCube(atm_vol, option_tenors, swap_tenors, strike_spreads, vol_spreads, "
    "swap_index_base, short_swap_index_base, settings, vega_weighted_smile_fit=False)\n--\n\n"
    "Smile cube adding interpolated volatility spreads to an at-the-money surface.\n\n"
    "The spreads of each strike offset are interpolated bilinearly over option time and swap length and added "
    "to the at-the-money volatility; the smile runs linearly in strike between the quoted offsets."};

// The arguments both cubes take first, in parameter order.
struct CubeInputs {
    // Handle to the at-the-money surface the cube spreads are added to.
    SwaptionVolHandle atm_vol;
    std::vector<Period> option_tenors;
    std::vector<Period> swap_tenors;
    std::vector<double> strike_spreads;
    // Raw quote rows, shape not yet checked; checked_vol_spreads validates them against nodes()
    // and the strike spread count.
    SimpleQuoteRows vol_spreads;
    // Base swap index used beyond the short index's own tenor.
    std::shared_ptr<kestrone::SwapIndex> swap_index_base;
    // Base swap index used for swap tenors up to its own tenor.
    std::shared_ptr<kestrone::SwapIndex> short_swap_index_base;

    // Row count every node grid must have, for example 3 option tenors × 4 swap tenors = 12 rows.
    std::size_t nodes() const { return option_tenors.size() * swap_tenors.size(); }
};

// Converts the seven shared arguments in parameter order, so the first argument of the wrong type
// raises. No shape or consistency check happens here.
CubeInputs extract_cube_inputs(Call& call, nb::handle atm_vol, nb::handle option_tenors, nb::handle swap_tenors,
                               nb::handle strike_spreads, nb::handle vol_spreads, nb::handle swap_index_base,
                               nb::handle short_swap_index_base) {
    CubeInputs inputs;
    inputs.atm_vol = extract_swaption_volatility_structure(call, atm_vol, "atm_vol");
    inputs.option_tenors = extract_period_sequence(call, option_tenors, "option_tenors");
    inputs.swap_tenors = extract_period_sequence(call, swap_tenors, "swap_tenors");
    inputs.strike_spreads = extract_float_sequence(strike_spreads, "strike_spreads");
    inputs.vol_spreads = extract_simple_quote_rows(call, vol_spreads, "vol_spreads");
    inputs.swap_index_base = extract_swap_index(call, swap_index_base, "swap_index_base");
    inputs.short_swap_index_base = extract_swap_index(call, short_swap_index_base, "short_swap_index_base");
    return inputs;
}

// A node grid: the swaption grid's shape, then one row per node, then the
// expected row length; its quotes as handles.
kestrone::SwaptionQuoteRows check_cube_grid(const SimpleQuoteRows& rows, std::size_t expected_rows,
                                            std::size_t expected_columns, const char* grid_name,
                                            const char* column_name) {
    // check_swaption_grid gives the column count that the checks below compare against.
    const std::size_t columns = check_swaption_grid(rows, grid_name);
    // One row per node is required; for example, 2 option tenors and 3 swap tenors need 6 rows,
    // and 5 rows raise "expected 6, got 5".
    if (rows.size() != expected_rows)
        raise_zelmar_error(
            kestrone::format("{} grid must have one row per (option tenor, swap tenor) node: expected {}, got {}",
                             grid_name, expected_rows, rows.size()));
    // The column check runs only after the row count matches, so a grid wrong in both reports rows
    // first.
    if (columns != expected_columns)
        raise_zelmar_error(kestrone::format("{} rows must have one column per {}: expected {}, got {}", grid_name,
                                            column_name, expected_columns, columns));
    // Quotes become handles, so the cube observes the caller's SimpleQuote objects and sees later
    // changes to them.
    return quote_handle_rows_from_quotes(rows);
}

kestrone::SwaptionQuoteRows checked_vol_spreads(const CubeInputs& inputs) {
    // A vol spread row has one column per strike spread; for example, 5 strike spreads need 5
    // quotes per node.
    return check_cube_grid(inputs.vol_spreads, inputs.nodes(), inputs.strike_spreads.size(), "vol spread",
                           "strike spread");
}

std::vector<bool> extract_flags(nb::handle object, const char* parameter) {
    std::vector<bool> flags;
    // Each item must convert to bool. The count is deliberately left to checked_fixed_flags so
    // that a wrong count raises the bare message there.
    for_each_item(object, parameter, [&](nb::handle item) { flags.push_back(extract_bool(item, parameter)); });
    return flags;
}

kestrone::SabrSwaptionVolatilityCube::FixedFlags checked_fixed_flags(const std::vector<bool>& flags) {
    // Brace initialisation starts every flag as false before the copy below.
    kestrone::SabrSwaptionVolatilityCube::FixedFlags fixed{};
    // The count must equal fixed.size() exactly; for example, three flags raise "expected 4, got
    // 3" when the array holds four.
    if (flags.size() != fixed.size())
        raise_zelmar_error(kestrone::format(
            "is_parameter_fixed must hold one flag per SABR parameter (alpha, beta, nu, rho): expected {}, got {}",
            fixed.size(), flags.size()));
    // Flags are copied by position, so their order must follow the array's parameter order.
    for (std::size_t i = 0; i < fixed.size(); ++i) fixed[i] = flags[i];
    return fixed;
}

// Builds the Python wrapper from a newly made cube. The same cube is stored twice with shared
// ownership: as a base-class structure handle, so the object can go anywhere a swaption volatility
// structure is accepted, and as the typed pointer that own() returns.
template <class PyCube, class Cube>
PyCube cube_object(std::shared_ptr<Cube> cube) {
    // The handle is made from a copy of the shared pointer before cube is moved into the wrapper
    // below; reversing the order would hand the wrapper an empty pointer.
    SwaptionVolHandle handle{std::shared_ptr<kestrone::SwaptionVolatilityStructure>(cube)};
    return PyCube(std::move(handle), std::move(cube));
}

// Adds the same at-the-money strike method to both cube classes. PyCube must provide own()
// returning a pointer whose target has atm_strike(Period, Period).
template <class PyCube>
void define_atm_strike(Class<PyCube>& cls) {
    cls.method(
        "atm_strike_from_tenor", Access::Shared,
        "(self, option_tenor: zelmar.time.Period, swap_tenor: zelmar.time.Period) -> float",
        [](PyCube& self, Call& call, nb::handle option_tenor, nb::handle swap_tenor) {
            // Both tenors are converted before the library is called; any failure of the fixing
            // itself comes from atm_strike.
            const Period option = extract_period(call, option_tenor, "option_tenor");
            const Period swap = extract_period(call, swap_tenor, "swap_tenor");
            return self.own()->atm_strike(option, swap);
        },
        arg("option_tenor"), arg("swap_tenor"),
        "Return the at-the-money strike of a node.\n\n"
        "The strike is the fixing, on the option date the option tenor gives from the cube's reference date on "
        "its calendar, of the base swap index the swap tenor selects (the short base up to its own tenor, the "
        "long base beyond), with that swap tenor.\n\n"
        "Args:\n    option_tenor (Period): time to the option date.\n"
        "    swap_tenor (Period): length of the underlying swap.\n\n"
        "Raises:\n    ZelmarError: whatever the index fixing reports.");
}

constexpr const char* cube_arguments_doc =
    "Args:\n    atm_vol (SwaptionVolatilityStructure): the at-the-money surface; the cube switches its "
    "extrapolation on.\n"
    "    option_tenors (Sequence[Period]): option axis of the node grid.\n"
    "    swap_tenors (Sequence[Period]): swap axis of the node grid.\n"
    "    strike_spreads (Sequence[float]): strike offsets from the at-the-money strike, increasing.\n"
    "    vol_spreads (Sequence[Sequence[SimpleQuote]]): one row per node (the swap tenor varying fastest), one "
    "quote per strike spread; the quotes are shared and observed.\n"
    "    swap_index_base (SwapIndex): the long base swap index.\n"
    "    short_swap_index_base (SwapIndex): the short base swap index.\n";

void register_sabr_cube(nb::handle module) {
    Class<PySabrSwaptionVolatilityCube> cls(module, sabr_cube_class);
    // The docstring is static because only its c_str() is handed to the binding; a local string
    // would be destroyed when registration returned, leaving a dangling pointer.
    static const std::string doc =
        std::string("Build the cube; nothing is fitted yet.\n\n") + cube_arguments_doc +
        "    parameters_guess (Sequence[Sequence[SimpleQuote]]): one row per node: alpha, beta, nu, rho.\n"
        "    is_parameter_fixed (Sequence[bool]): four flags, alpha, beta, nu, rho: a set flag pins the parameter "
        "at its guess.\n"
        "    is_atm_calibrated (bool): refit on the dense grid re-anchored on the at-the-money surface.\n"
        "    settings (Settings): the evaluation date the grid follows.\n"
        "    vega_weighted_smile_fit (bool): weight the fit by vega.\n"
        "    use_max_error (bool): judge a fit by its maximum error rather than its aggregate error.\n"
        "    max_guesses (int): how many starting guesses a node may try.\n"
        "    cutoff_strike (float): strikes below it are left out of the fit.\n"
        "    backward_flat (bool): interpolate the parameters backward-flat in option time.\n\n"
        "Raises:\n    ZelmarError: on a node grid of the wrong shape, not four flags, or what the library "
        "rejects.";
    cls.constructor(
        "(self, atm_vol: SwaptionVolatilityStructure, option_tenors: collections.abc.Sequence[zelmar.time.Period], "
        "swap_tenors: collections.abc.Sequence[zelmar.time.Period], strike_spreads: "
        "collections.abc.Sequence[float], vol_spreads: "
        "collections.abc.Sequence[collections.abc.Sequence[zelmar.quotes.SimpleQuote]], "
        "swap_index_base: zelmar.indexes.SwapIndex, short_swap_index_base: zelmar.indexes.SwapIndex, "
        "parameters_guess: collections.abc.Sequence[collections.abc.Sequence[zelmar.quotes.SimpleQuote]], "
        "is_parameter_fixed: collections.abc.Sequence[bool], is_atm_calibrated: bool, settings: zelmar.Settings, "
        "vega_weighted_smile_fit: bool = False, use_max_error: bool = False, max_guesses: int = 50, "
        "cutoff_strike: float = 0.0001, backward_flat: bool = False) -> None",
        [](Call& call, nb::handle atm_vol, nb::handle option_tenors, nb::handle swap_tenors,
           nb::handle strike_spreads, nb::handle vol_spreads, nb::handle swap_index_base,
           nb::handle short_swap_index_base, nb::handle parameters_guess, nb::handle is_parameter_fixed,
           nb::handle is_atm_calibrated, nb::handle settings, nb::handle vega_weighted_smile_fit,
           nb::handle use_max_error, nb::handle max_guesses, nb::handle cutoff_strike, nb::handle backward_flat) {
            // Every argument is converted before any shape check. A type error in any position
            // therefore precedes a grid-shape or flag-count error.
            CubeInputs inputs = extract_cube_inputs(call, atm_vol, option_tenors, swap_tenors, strike_spreads,
                                                    vol_spreads, swap_index_base, short_swap_index_base);
            const SimpleQuoteRows guesses = extract_simple_quote_rows(call, parameters_guess, "parameters_guess");
            const std::vector<bool> flags = extract_flags(is_parameter_fixed, "is_parameter_fixed");
            const bool atm_calibrated = extract_bool(is_atm_calibrated, "is_atm_calibrated");
            std::shared_ptr<kestrone::Settings> context = extract_settings(call, settings, "settings");
            const bool vega_weighted = extract_bool(vega_weighted_smile_fit, "vega_weighted_smile_fit");
            const bool max_error = extract_bool(use_max_error, "use_max_error");
            // max_guesses must convert to an unsigned 32-bit value, so a negative count is refused
            // here, not by the library.
            const std::uint32_t guesses_allowed = extract_uint32(max_guesses, "max_guesses");
            const double cutoff = extract_float(cutoff_strike, "cutoff_strike");
            const bool flat = extract_bool(backward_flat, "backward_flat");

            // Checks run in the order vol spread grid, then guess grid, then flag count; that
            // order decides which message a caller sees when several are wrong.
            kestrone::SwaptionQuoteRows spreads = checked_vol_spreads(inputs);
            // Each guess row must hold exactly 4 quotes (alpha, beta, nu, rho); the rows follow
            // the same node order as the vol spreads.
            kestrone::SwaptionQuoteRows guess_rows =
                check_cube_grid(guesses, inputs.nodes(), 4, "parameters guess", "SABR parameter (alpha, beta, nu, rho)");
            const auto fixed = checked_fixed_flags(flags);
            // No end criteria, tolerance, optimiser or accepted error: the
            // cube's own defaults apply.
            return cube_object<PySabrSwaptionVolatilityCube>(std::make_shared<kestrone::SabrSwaptionVolatilityCube>(
                std::move(inputs.atm_vol), std::move(inputs.option_tenors), std::move(inputs.swap_tenors),
                std::move(inputs.strike_spreads), std::move(spreads), std::move(inputs.swap_index_base),
                std::move(inputs.short_swap_index_base), vega_weighted, std::move(guess_rows), fixed, atm_calibrated,
                std::nullopt, std::nullopt, nullptr, std::nullopt, max_error, guesses_allowed, flat, cutoff,
                std::move(context)));
        },
        arg("atm_vol"), arg("option_tenors"), arg("swap_tenors"), arg("strike_spreads"), arg("vol_spreads"),
        arg("swap_index_base"), arg("short_swap_index_base"), arg("parameters_guess"), arg("is_parameter_fixed"),
        arg("is_atm_calibrated"), arg("settings"), arg("vega_weighted_smile_fit") = false,
        arg("use_max_error") = false, arg("max_guesses") = 50, arg("cutoff_strike") = 0.0001,
        arg("backward_flat") = false, doc.c_str());
    // Adds atm_strike_from_tenor to the class.
    define_atm_strike(cls);
}

void register_interpolated_cube(nb::handle module) {
    Class<PyInterpolatedSwaptionVolatilityCube> cls(module, interpolated_cube_class);
    // Static for the same reason as the SABR docstring: the binding keeps only the c_str()
    // pointer.
    static const std::string doc =
        std::string("Build the cube.\n\n") + cube_arguments_doc +
        "    settings (Settings): the evaluation date the grid follows.\n"
        "    vega_weighted_smile_fit (bool): kept for the record; the interpolation does not read it.\n\n"
        "Raises:\n    ZelmarError: on a node grid of the wrong shape, or what the library rejects.";
    cls.constructor(
        "(self, atm_vol: SwaptionVolatilityStructure, option_tenors: collections.abc.Sequence[zelmar.time.Period], "
        "swap_tenors: collections.abc.Sequence[zelmar.time.Period], strike_spreads: "
        "collections.abc.Sequence[float], vol_spreads: "
        "collections.abc.Sequence[collections.abc.Sequence[zelmar.quotes.SimpleQuote]], "
        "swap_index_base: zelmar.indexes.SwapIndex, short_swap_index_base: zelmar.indexes.SwapIndex, "
        "settings: zelmar.Settings, vega_weighted_smile_fit: bool = False) -> None",
        [](Call& call, nb::handle atm_vol, nb::handle option_tenors, nb::handle swap_tenors,
           nb::handle strike_spreads, nb::handle vol_spreads, nb::handle swap_index_base,
           nb::handle short_swap_index_base, nb::handle settings, nb::handle vega_weighted_smile_fit) {
            CubeInputs inputs = extract_cube_inputs(call, atm_vol, option_tenors, swap_tenors, strike_spreads,
                                                    vol_spreads, swap_index_base, short_swap_index_base);
            std::shared_ptr<kestrone::Settings> context = extract_settings(call, settings, "settings");
            const bool vega_weighted = extract_bool(vega_weighted_smile_fit, "vega_weighted_smile_fit");

            // Only the vol spread grid is checked; this cube takes no guesses or flags.
            kestrone::SwaptionQuoteRows spreads = checked_vol_spreads(inputs);
            // The library receives vega_weighted even though the docstring says the interpolation
            // does not read it.
            return cube_object<PyInterpolatedSwaptionVolatilityCube>(
                std::make_shared<kestrone::InterpolatedSwaptionVolatilityCube>(
                    std::move(inputs.atm_vol), std::move(inputs.option_tenors), std::move(inputs.swap_tenors),
                    std::move(inputs.strike_spreads), std::move(spreads), std::move(inputs.swap_index_base),
                    std::move(inputs.short_swap_index_base), vega_weighted, std::move(context)));
        },
        arg("atm_vol"), arg("option_tenors"), arg("swap_tenors"), arg("strike_spreads"), arg("vol_spreads"),
        arg("swap_index_base"), arg("short_swap_index_base"), arg("settings"),
        arg("vega_weighted_smile_fit") = false, doc.c_str());
    define_atm_strike(cls);
}

}  // namespace

void register_cubes(nb::handle module) {
    // The interpolated cube is registered before the SABR cube.
    register_interpolated_cube(module);
    register_sabr_cube(module);
}

}  // namespace zelmar::swaptionvol
