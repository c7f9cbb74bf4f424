// zelmar.termstructures: the swaption volatility matrix, five ways (fixed or
// moving reference date, copied values or live quotes, option tenors or
// option dates).
//
// Every entry converts all its arguments first, in parameter order, then
// checks the volatility grid's shape and the shift grid's (bare messages),
// and leaves the axes and the agreement of grid and axes to the core, whose
// refusals carry their location.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "modules.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pyswaptionvol.hpp"
#include "termstructures/volatility/swaption/swaptionvolmatrix.hpp"

namespace zelmar::swaptionvol {

namespace {

using kestrone::Date;
using kestrone::Matrix;
using kestrone::Period;

// Class docstring in the CPython text-signature form, with the call signature, then a "--" line,
// then a blank line, then the prose. The prose is shared by the constructor and the four static
// entries registered below.
constexpr ClassRow swaption_volatility_matrix_class{
    module_path,
    "SwaptionVolatilityMatrix(reference_date, calendar, business_day_convention, option_tenors, swap_tenors, "
    "volatilities, day_counter, volatility_type, shifts=None, flat_extrapolation=False)\n--\n\n"
    "An at-the-money volatility grid, bilinear over an option-tenor x\nswap-tenor lattice.\n\n"
    "Every grid is a row per option tenor and a column per swap tenor; shifts,\nwhen given, must match that "
    "shape, and None means all-zero shifts. The grid\nis at the money, so a query's strike is range-checked "
    "and then ignored.\nflat_extrapolation clamps a query past the grid to the nearest edge or\ncorner vol "
    "instead of extending the boundary surface."};

// The shift rows as given, or none for None.
std::optional<FloatRows> extract_shift_rows(nb::handle shifts) {
    // None maps to an empty optional, so the later helpers skip the shift shape check entirely.
    // Any other object goes to extract_float_rows, and its errors are labelled "shifts".
    if (shifts.is_none()) return std::nullopt;
    // Rows are only converted here, not shape-checked. The shape check waits until every argument
    // of the entry has been converted.
    return extract_float_rows(shifts, "shifts");
}

// Checked; no rows for no shifts.
Matrix shift_matrix(const std::optional<FloatRows>& rows) {
    // The label "shift" names this grid in a shape-check message. With no rows, a default Matrix()
    // goes to the core, which the class docstring describes as all-zero shifts.
    return rows ? swaption_grid_matrix(*rows, "shift") : Matrix();
}

// Takes the optional by value so the checked rows can be moved out rather than copied. The
// quote-based entries use this instead of shift_matrix because their core factories take shift
// rows, not a Matrix. Without shifts the result is a default-constructed SwaptionShiftRows.
kestrone::SwaptionShiftRows checked_shift_rows(std::optional<FloatRows> rows) {
    if (!rows) return {};
    check_swaption_grid(*rows, "shift");
    return std::move(*rows);
}

// The volatility shape is checked before the quotes become handles. This keeps the volatility
// error ahead of any shift error, since callers run this before checked_shift_rows. The handles
// refer to the caller's SimpleQuote objects, which the docs describe as shared and observed.
kestrone::SwaptionQuoteRows checked_quote_rows(const SimpleQuoteRows& rows) {
    check_swaption_grid(rows, "volatility");
    return quote_handle_rows_from_quotes(rows);
}

// Upcasts the concrete matrix to the base volatility-structure pointer that SwaptionVolHandle
// holds. Moving `built` hands over its ownership without an extra reference-count round trip.
PySwaptionVolatilityMatrix matrix_surface(std::shared_ptr<kestrone::SwaptionVolatilityMatrix> built) {
    return PySwaptionVolatilityMatrix(
        SwaptionVolHandle(std::shared_ptr<kestrone::SwaptionVolatilityStructure>(std::move(built))));
}

// Two steps: the Python-side enum is read first, with errors labelled by the parameter name. It is
// then mapped to the core's BusinessDayConvention.
kestrone::BusinessDayConvention extract_convention(nb::handle convention) {
    return convention_from_python(extract_business_day_convention(convention, "business_day_convention"));
}

// The parts of every argument list that follow the grid, in parameter order.
struct GridTerms {
    // Converted first, so a bad day_counter is reported before any later grid argument.
    kestrone::DayCounter day_counter;
    kestrone::VolatilityType volatility_type;
    // Stays nullptr for the three fixed-reference entries, which pass a null handle for settings.
    std::shared_ptr<kestrone::Settings> settings;  // moving entries only
    // Unchecked rows; the shape check happens in shift_matrix or checked_shift_rows.
    std::optional<FloatRows> shifts;
    // The default member value is false; the actual value is always overwritten by
    // extract_grid_terms.
    bool flat_extrapolation;
};

// Converts the trailing arguments strictly in parameter order, so the first bad one is the one
// reported. A default-constructed (null) `settings` handle means the entry has no settings
// parameter.
GridTerms extract_grid_terms(Call& call, nb::handle day_counter, nb::handle volatility_type, nb::handle settings,
                             nb::handle shifts, nb::handle flat_extrapolation) {
    // The braced initializer evaluates day_counter before volatility_type, as list-initialization
    // guarantees left-to-right order. The last three members get placeholders and are filled in
    // below, in order.
    GridTerms terms{extract_day_counter(call, day_counter, "day_counter"),
                    extract_volatility_type(volatility_type, "volatility_type"), nullptr, std::nullopt, false};
    // The nanobind handle tests false only when null, which is what the fixed entries pass as
    // `{}`. A Python None from a moving entry is not null, so it still reaches extract_settings.
    if (settings) terms.settings = extract_settings(call, settings, "settings");
    // Shifts are converted after settings, matching the moving entries' parameter order, where
    // settings precedes shifts.
    terms.shifts = extract_shift_rows(shifts);
    // The binding defaults make this false when the caller omits it.
    terms.flat_extrapolation = extract_bool(flat_extrapolation, "flat_extrapolation");
    return terms;
}

// Argument lines shared by the constructor and the fixed_quotes and with_option_dates docstrings.
// Each full docstring is assembled from these fragments inside register_matrix.
constexpr const char* fixed_arguments_doc =
    "Args:\n    reference_date (Date): the date option times run from.\n"
    "    calendar (Calendar): resolves option tenors to dates.\n"
    "    business_day_convention (BusinessDayConvention): the roll of an option date.\n";

// The moving entries take no reference_date, so their argument list starts at calendar.
constexpr const char* moving_arguments_doc =
    "Args:\n    calendar (Calendar): resolves option tenors to dates.\n"
    "    business_day_convention (BusinessDayConvention): the roll of an option date.\n";

// Appended after each entry's own argument lines, since shifts and flat_extrapolation are the last
// two parameters everywhere.
constexpr const char* shifts_doc =
    "    shifts (Sequence[Sequence[float]] | None): lognormal shifts in the grid's shape, copied; None for "
    "all-zero shifts.\n"
    "    flat_extrapolation (bool): past the grid, read the nearest edge or corner value.\n";

// Ends every docstring. The moving docstring appends one more sentence after it.
constexpr const char* errors_doc =
    "Raises:\n    ZelmarError: on an empty or ragged grid, a mismatched shifts shape, and whatever the library "
    "rejects about the axes.";

}  // namespace

// Registers the class with one constructor and four static factories. Each builds a core
// SwaptionVolatilityMatrix and wraps it through matrix_surface.
void register_matrix(nb::handle module) {
    Class<PySwaptionVolatilityMatrix> cls(module, swaption_volatility_matrix_class);
    // Function-local statics keep each assembled string, and so the pointer from c_str(), alive
    // after register_matrix returns. This docstring has no Returns section, because the
    // constructor returns None.
    static const std::string constructor_doc =
        std::string("Build a fixed-reference grid from copied volatility values.\n\n") + fixed_arguments_doc +
        "    option_tenors (Sequence[Period]): the option axis, increasing.\n"
        "    swap_tenors (Sequence[Period]): the swap axis, increasing.\n"
        "    volatilities (Sequence[Sequence[float]]): a row per option tenor, a column per swap tenor.\n"
        "    day_counter (DayCounter): option times are year fractions under it.\n"
        "    volatility_type (VolatilityType): the quoting convention.\n" +
        shifts_doc + "\n" + errors_doc;
    static const std::string fixed_quotes_doc =
        std::string("Build a fixed-reference grid retaining live volatility quotes.\n\n") + fixed_arguments_doc +
        "    option_tenors (Sequence[Period]): the option axis, increasing.\n"
        "    swap_tenors (Sequence[Period]): the swap axis, increasing.\n"
        "    volatilities (Sequence[Sequence[SimpleQuote]]): a row per option tenor, a column per swap tenor; "
        "the quotes are shared and observed.\n"
        "    day_counter (DayCounter): option times are year fractions under it.\n"
        "    volatility_type (VolatilityType): the quoting convention.\n" +
        shifts_doc + "\nReturns:\n    SwaptionVolatilityMatrix: the grid over the caller's quotes.\n\n" +
        errors_doc;
    // Only this docstring states the zero-settlement-days reference and ends with the
    // missing-evaluation-date sentence.
    static const std::string moving_doc =
        std::string("Build a grid whose reference date floats off the evaluation date.\n\n"
                    "The reference date sits at zero settlement days from the evaluation\n"
                    "date, and each node is read from the caller's quote.\n\n") +
        moving_arguments_doc +
        "    option_tenors (Sequence[Period]): the option axis; the option dates are derived again from it "
        "whenever the evaluation date moves.\n"
        "    swap_tenors (Sequence[Period]): the swap axis, increasing.\n"
        "    volatilities (Sequence[Sequence[SimpleQuote]]): a row per option tenor, a column per swap tenor; "
        "the quotes are shared and observed.\n"
        "    day_counter (DayCounter): option times are year fractions under it.\n"
        "    volatility_type (VolatilityType): the quoting convention.\n"
        "    settings (Settings): whose evaluation date the grid follows; it must have one already.\n" +
        shifts_doc + "\nReturns:\n    SwaptionVolatilityMatrix: the moving grid.\n\n" + errors_doc +
        " Without an evaluation date the construction fails.";
    static const std::string moving_matrix_doc =
        std::string("Build a moving-reference grid from copied volatility values.\n\n") + moving_arguments_doc +
        "    option_tenors (Sequence[Period]): the option axis.\n"
        "    swap_tenors (Sequence[Period]): the swap axis, increasing.\n"
        "    volatilities (Sequence[Sequence[float]]): a row per option tenor, a column per swap tenor.\n"
        "    day_counter (DayCounter): option times are year fractions under it.\n"
        "    volatility_type (VolatilityType): the quoting convention.\n"
        "    settings (Settings): whose evaluation date the grid follows; it must have one already.\n" +
        shifts_doc + "\nReturns:\n    SwaptionVolatilityMatrix: the moving grid.\n\n" + errors_doc;
    static const std::string with_option_dates_doc =
        std::string("Build a fixed-reference grid with explicit option dates.\n\n") + fixed_arguments_doc +
        "    option_dates (Sequence[Date]): the option axis, increasing, the first after the reference date.\n"
        "    swap_tenors (Sequence[Period]): the swap axis, increasing.\n"
        "    volatilities (Sequence[Sequence[float]]): a row per option date, a column per swap tenor.\n"
        "    day_counter (DayCounter): option times are year fractions under it.\n"
        "    volatility_type (VolatilityType): the quoting convention.\n" +
        shifts_doc + "\nReturns:\n    SwaptionVolatilityMatrix: the grid.\n\n" + errors_doc;

    // The argument names and defaults at the end of this call must match the lambda's parameter
    // order and the signature string.
    cls.constructor(
           "(self, reference_date: zelmar.time.Date, calendar: zelmar.time.Calendar, "
           "business_day_convention: zelmar.time.BusinessDayConvention, "
           "option_tenors: collections.abc.Sequence[zelmar.time.Period], "
           "swap_tenors: collections.abc.Sequence[zelmar.time.Period], "
           "volatilities: collections.abc.Sequence[collections.abc.Sequence[float]], "
           "day_counter: zelmar.time.DayCounter, volatility_type: VolatilityType, "
           "shifts: collections.abc.Sequence[collections.abc.Sequence[float]] | None = None, "
           "flat_extrapolation: bool = False) -> None",
           [](Call& call, nb::handle reference_date, nb::handle calendar, nb::handle business_day_convention,
              nb::handle option_tenors, nb::handle swap_tenors, nb::handle volatilities, nb::handle day_counter,
              nb::handle volatility_type, nb::handle shifts, nb::handle flat_extrapolation) {
               // Every argument is converted before any shape check, in parameter order: reference
               // date, calendar, convention, both axes, grid, then the trailing terms.
               const Date reference = extract_date(call, reference_date, "reference_date");
               const kestrone::Calendar& cal = extract_calendar(call, calendar, "calendar");
               const auto convention = extract_convention(business_day_convention);
               std::vector<Period> options = extract_period_sequence(call, option_tenors, "option_tenors");
               std::vector<Period> swaps = extract_period_sequence(call, swap_tenors, "swap_tenors");
               // The volatility rows are extracted here but checked only at 182. A ragged grid
               // therefore does not hide a bad day_counter or shifts argument.
               const FloatRows rows = extract_float_rows(volatilities, "volatilities");
               // `{}` is a null handle, so no settings are extracted and terms.settings stays
               // nullptr.
               GridTerms terms = extract_grid_terms(call, day_counter, volatility_type, {}, shifts, flat_extrapolation);
               // The volatility grid is checked before the shift grid, so a ragged volatility grid
               // is reported even when the shifts are also wrong.
               const Matrix vols = swaption_grid_matrix(rows, "volatility");
               const Matrix shift = shift_matrix(terms.shifts);
               // The axes, and whether the grid's rows and columns match them, are left to the
               // core constructor. Its errors, rather than these bindings, describe those
               // failures.
               return matrix_surface(std::make_shared<kestrone::SwaptionVolatilityMatrix>(
                   reference, cal, convention, std::move(options), std::move(swaps), vols, terms.day_counter,
                   terms.volatility_type, shift, terms.flat_extrapolation));
           },
           arg("reference_date"), arg("calendar"), arg("business_day_convention"), arg("option_tenors"),
           arg("swap_tenors"), arg("volatilities"), arg("day_counter"), arg("volatility_type"),
           arg("shifts") = nb::none(), arg("flat_extrapolation") = false, constructor_doc.c_str())
        .static_method(
            "fixed_quotes",
            "(reference_date: zelmar.time.Date, calendar: zelmar.time.Calendar, "
            "business_day_convention: zelmar.time.BusinessDayConvention, "
            "option_tenors: collections.abc.Sequence[zelmar.time.Period], "
            "swap_tenors: collections.abc.Sequence[zelmar.time.Period], "
            "volatilities: collections.abc.Sequence[collections.abc.Sequence[zelmar.quotes.SimpleQuote]], "
            "day_counter: zelmar.time.DayCounter, volatility_type: VolatilityType, "
            "shifts: collections.abc.Sequence[collections.abc.Sequence[float]] | None = None, "
            "flat_extrapolation: bool = False) -> SwaptionVolatilityMatrix",
            [](Call& call, nb::handle reference_date, nb::handle calendar, nb::handle business_day_convention,
               nb::handle option_tenors, nb::handle swap_tenors, nb::handle volatilities, nb::handle day_counter,
               nb::handle volatility_type, nb::handle shifts, nb::handle flat_extrapolation) {
                // Same conversion order as the constructor. The only difference is that the grid
                // is read as SimpleQuote rows instead of floats.
                const Date reference = extract_date(call, reference_date, "reference_date");
                const kestrone::Calendar& cal = extract_calendar(call, calendar, "calendar");
                const auto convention = extract_convention(business_day_convention);
                std::vector<Period> options = extract_period_sequence(call, option_tenors, "option_tenors");
                std::vector<Period> swaps = extract_period_sequence(call, swap_tenors, "swap_tenors");
                // Only converted here. Its shape check and the conversion to handles both happen
                // in checked_quote_rows, after the trailing terms are converted.
                const SimpleQuoteRows quotes = extract_simple_quote_rows(call, volatilities, "volatilities");
                GridTerms terms =
                    extract_grid_terms(call, day_counter, volatility_type, {}, shifts, flat_extrapolation);
                // Checked before the shifts, matching the constructor's order of shape errors.
                kestrone::SwaptionQuoteRows vols = checked_quote_rows(quotes);
                // The shifts are moved out of terms, and terms.shifts is not read again.
                kestrone::SwaptionShiftRows shift = checked_shift_rows(std::move(terms.shifts));
                // fixed_quotes builds the shared pointer itself, so no make_shared is needed here,
                // unlike the constructor.
                return matrix_surface(kestrone::SwaptionVolatilityMatrix::fixed_quotes(
                    reference, cal, convention, std::move(options), std::move(swaps), std::move(vols),
                    terms.day_counter, terms.volatility_type, std::move(shift), terms.flat_extrapolation));
            },
            arg("reference_date"), arg("calendar"), arg("business_day_convention"), arg("option_tenors"),
            arg("swap_tenors"), arg("volatilities"), arg("day_counter"), arg("volatility_type"),
            arg("shifts") = nb::none(), arg("flat_extrapolation") = false, fixed_quotes_doc.c_str())
        .static_method(
            "moving",
            "(calendar: zelmar.time.Calendar, business_day_convention: zelmar.time.BusinessDayConvention, "
            "option_tenors: collections.abc.Sequence[zelmar.time.Period], "
            "swap_tenors: collections.abc.Sequence[zelmar.time.Period], "
            "volatilities: collections.abc.Sequence[collections.abc.Sequence[zelmar.quotes.SimpleQuote]], "
            "day_counter: zelmar.time.DayCounter, volatility_type: VolatilityType, settings: zelmar.Settings, "
            "shifts: collections.abc.Sequence[collections.abc.Sequence[float]] | None = None, "
            "flat_extrapolation: bool = False) -> SwaptionVolatilityMatrix",
            [](Call& call, nb::handle calendar, nb::handle business_day_convention, nb::handle option_tenors,
               nb::handle swap_tenors, nb::handle volatilities, nb::handle day_counter, nb::handle volatility_type,
               nb::handle settings, nb::handle shifts, nb::handle flat_extrapolation) {
                // There is no reference_date, so conversion starts at the calendar. The reference
                // date comes from the settings' evaluation date inside the core.
                const kestrone::Calendar& cal = extract_calendar(call, calendar, "calendar");
                const auto convention = extract_convention(business_day_convention);
                std::vector<Period> options = extract_period_sequence(call, option_tenors, "option_tenors");
                std::vector<Period> swaps = extract_period_sequence(call, swap_tenors, "swap_tenors");
                // As in fixed_quotes, the quote rows stay unchecked until all trailing arguments
                // are converted.
                const SimpleQuoteRows quotes = extract_simple_quote_rows(call, volatilities, "volatilities");
                // The real settings handle is passed, so terms.settings is filled from it, between
                // volatility_type and shifts as in the parameter list.
                GridTerms terms =
                    extract_grid_terms(call, day_counter, volatility_type, settings, shifts, flat_extrapolation);
                kestrone::SwaptionQuoteRows vols = checked_quote_rows(quotes);
                kestrone::SwaptionShiftRows shift = checked_shift_rows(std::move(terms.shifts));
                // The settings pointer is moved into the core. Per the docstring, the core refuses
                // a Settings without an evaluation date.
                return matrix_surface(kestrone::SwaptionVolatilityMatrix::moving(
                    cal, convention, std::move(options), std::move(swaps), std::move(vols), terms.day_counter,
                    terms.volatility_type, std::move(shift), std::move(terms.settings), terms.flat_extrapolation));
            },
            arg("calendar"), arg("business_day_convention"), arg("option_tenors"), arg("swap_tenors"),
            arg("volatilities"), arg("day_counter"), arg("volatility_type"), arg("settings"),
            arg("shifts") = nb::none(), arg("flat_extrapolation") = false, moving_doc.c_str())
        .static_method(
            "moving_matrix",
            "(calendar: zelmar.time.Calendar, business_day_convention: zelmar.time.BusinessDayConvention, "
            "option_tenors: collections.abc.Sequence[zelmar.time.Period], "
            "swap_tenors: collections.abc.Sequence[zelmar.time.Period], "
            "volatilities: collections.abc.Sequence[collections.abc.Sequence[float]], "
            "day_counter: zelmar.time.DayCounter, volatility_type: VolatilityType, settings: zelmar.Settings, "
            "shifts: collections.abc.Sequence[collections.abc.Sequence[float]] | None = None, "
            "flat_extrapolation: bool = False) -> SwaptionVolatilityMatrix",
            [](Call& call, nb::handle calendar, nb::handle business_day_convention, nb::handle option_tenors,
               nb::handle swap_tenors, nb::handle volatilities, nb::handle day_counter, nb::handle volatility_type,
               nb::handle settings, nb::handle shifts, nb::handle flat_extrapolation) {
                // Same steps as the constructor without the reference date, plus settings. The
                // values are copied into Matrix grids, not observed as quotes.
                const kestrone::Calendar& cal = extract_calendar(call, calendar, "calendar");
                const auto convention = extract_convention(business_day_convention);
                std::vector<Period> options = extract_period_sequence(call, option_tenors, "option_tenors");
                std::vector<Period> swaps = extract_period_sequence(call, swap_tenors, "swap_tenors");
                const FloatRows rows = extract_float_rows(volatilities, "volatilities");
                // Settings are extracted here, so terms.settings is non-null before it is moved at
                // 270.
                GridTerms terms =
                    extract_grid_terms(call, day_counter, volatility_type, settings, shifts, flat_extrapolation);
                // The volatility grid is checked first, then the shifts, as in every other entry.
                const Matrix vols = swaption_grid_matrix(rows, "volatility");
                const Matrix shift = shift_matrix(terms.shifts);
                // The grids go in as Matrix values, while the settings pointer is moved into the
                // core.
                return matrix_surface(kestrone::SwaptionVolatilityMatrix::moving_matrix(
                    cal, convention, std::move(options), std::move(swaps), vols, terms.day_counter,
                    terms.volatility_type, shift, std::move(terms.settings), terms.flat_extrapolation));
            },
            arg("calendar"), arg("business_day_convention"), arg("option_tenors"), arg("swap_tenors"),
            arg("volatilities"), arg("day_counter"), arg("volatility_type"), arg("settings"),
            arg("shifts") = nb::none(), arg("flat_extrapolation") = false, moving_matrix_doc.c_str())
        .static_method(
            "with_option_dates",
            "(reference_date: zelmar.time.Date, calendar: zelmar.time.Calendar, "
            "business_day_convention: zelmar.time.BusinessDayConvention, "
            "option_dates: collections.abc.Sequence[zelmar.time.Date], "
            "swap_tenors: collections.abc.Sequence[zelmar.time.Period], "
            "volatilities: collections.abc.Sequence[collections.abc.Sequence[float]], "
            "day_counter: zelmar.time.DayCounter, volatility_type: VolatilityType, "
            "shifts: collections.abc.Sequence[collections.abc.Sequence[float]] | None = None, "
            "flat_extrapolation: bool = False) -> SwaptionVolatilityMatrix",
            [](Call& call, nb::handle reference_date, nb::handle calendar, nb::handle business_day_convention,
               nb::handle option_dates, nb::handle swap_tenors, nb::handle volatilities, nb::handle day_counter,
               nb::handle volatility_type, nb::handle shifts, nb::handle flat_extrapolation) {
                // Like the constructor, except the option axis is a sequence of dates rather than
                // tenors.
                const Date reference = extract_date(call, reference_date, "reference_date");
                const kestrone::Calendar& cal = extract_calendar(call, calendar, "calendar");
                const auto convention = extract_convention(business_day_convention);
                // Each date is converted here. Ordering, and the docstring's requirement that the
                // first date follows the reference date, are left to the core.
                std::vector<Date> dates = extract_date_sequence(call, option_dates, "option_dates");
                std::vector<Period> swaps = extract_period_sequence(call, swap_tenors, "swap_tenors");
                const FloatRows rows = extract_float_rows(volatilities, "volatilities");
                // `{}` leaves settings null, as in the other fixed-reference entries.
                GridTerms terms =
                    extract_grid_terms(call, day_counter, volatility_type, {}, shifts, flat_extrapolation);
                // The grid rows must correspond to option dates. Only the grid's own shape is
                // checked here, not its agreement with the date count.
                const Matrix vols = swaption_grid_matrix(rows, "volatility");
                const Matrix shift = shift_matrix(terms.shifts);
                // with_option_dates returns the shared pointer that matrix_surface wraps, as the
                // other static factories do.
                return matrix_surface(kestrone::SwaptionVolatilityMatrix::with_option_dates(
                    reference, cal, convention, std::move(dates), std::move(swaps), vols, terms.day_counter,
                    terms.volatility_type, shift, terms.flat_extrapolation));
            },
            arg("reference_date"), arg("calendar"), arg("business_day_convention"), arg("option_dates"),
            arg("swap_tenors"), arg("volatilities"), arg("day_counter"), arg("volatility_type"),
            arg("shifts") = nb::none(), arg("flat_extrapolation") = false, with_option_dates_doc.c_str());
}

}  // namespace zelmar::swaptionvol
