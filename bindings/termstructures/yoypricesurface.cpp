// zelmar.termstructures: the quoted grid of year-on-year cap and floor prices
// and the optionlet volatility surface stripped from it.
//
// The price surface converts every argument before it looks at any: the cap
// grid's shape is checked before the floor grid's, both in the binding's own
// words, and only then does the library validate axes and prices. Nothing is
// computed at construction; the library caches what the first read derives.
//
// The stripped surface builds its own pipeline (one empty volatility handle,
// a unit-displaced engine reading through it and a fresh stripper) because
// the stripper relinks that handle at every trial volatility: an engine the
// caller made would read some other handle and never see the trials.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "grid.hpp"
#include "indexes/pyindexes.hpp"
#include "modules.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "pricingengines/inflation/inflationcapfloorengines.hpp"
#include "termstructures/pycapfloortermvol.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyinflation.hpp"
#include "termstructures/volatility/inflation/yoyoptionletstripper.hpp"

namespace zelmar {

// Gives back the price surface pointer held by a Python YoYCapFloorTermPriceSurface, with
// conversion errors naming parameter. The stripped surface's constructor below uses it, so both
// Python objects share one library object.
const inflation::PriceSurfacePtr& extract_yoy_cap_floor_term_price_surface(Call& call, nb::handle object,
                                                                          const char* parameter) {
    return extract_value<inflation::PyYoYCapFloorTermPriceSurface>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::inflation {

namespace {

using kestrone::Date;
using kestrone::Period;

// Both class rows register under this path, so the two classes appear together as
// zelmar.termstructures members.
constexpr const char* module_path = "zelmar.termstructures";

// The text before the "\n--\n\n" separator is the Python text signature, and the rest is the class
// docstring. The docstring describes the lazy calculation that the read methods below trigger.
constexpr ClassRow price_surface_class{
    module_path,
    "YoYCapFloorTermPriceSurface(fixing_days, yy_lag, yoy_index, interpolation, nominal_term_structure, "
    "day_counter, calendar, business_day_convention, c_strikes, f_strikes, cf_maturities, c_price, f_price, "
    "settings)\n--\n\n"
    "Quoted year-on-year inflation cap and floor prices by strike and maturity.\n\n"
    "c_price holds one row per cap strike and f_price one row per floor strike, each with one column per "
    "maturity. Construction only converts, checks and stores the quotes. The first cap_price, floor_price or "
    "atm_yoy_swap_rate (or a surface stripped from this one) finds, maturity by maturity, the strike where cap "
    "and floor prices cross, draws the at-the-money year-on-year swap rates through those crossings and fits a "
    "year-on-year curve to them; the library keeps the results. Prices are read off natural bicubic splines "
    "over time and strike, the at-the-money rate off a cubic in time.\n\n"
    "The reference date is the evaluation date of settings, read at each query; settings should be the object "
    "behind yoy_index and every surface stripped from this one, which nothing checks."};

// Unlike the price surface, this class does its work in the constructor. Its docstring therefore
// lists stripping failures as construction errors rather than query errors.
constexpr ClassRow k_interpolated_class{
    module_path,
    "KInterpolatedYoYOptionletVolatilitySurface(settlement_days, calendar, business_day_convention, day_counter, "
    "observation_lag, cap_floor_prices, index, nominal_term_structure, slope, settings)\n--\n\n"
    "Year-on-year optionlet volatilities stripped from a YoYCapFloorTermPriceSurface, linear in strike at each "
    "date.\n\n"
    "Construction strips at once: for every strike of the price surface's strike union a volatility curve "
    "whose optionlets, priced under the unit-displaced lognormal model on index and nominal_term_structure, "
    "reprice the quoted floors (strikes up to the last floor strike) or caps (the others). The model and the "
    "engine are built here, not passed in. index must be linked to a year-on-year curve of its own, not the "
    "price surface's fitted one. The surface shares the library object of cap_floor_prices, so a calculation "
    "either of them ran is seen by the other.\n\n"
    "A volatility query observes its date less observation_lag, and the stripped curves apply the price "
    "surface's lag once more. settings should be the object behind index and cap_floor_prices, which nothing "
    "checks. The surface is not an optionlet volatility that the engines or pricers accept."};

// The (date, strike) of a price read.
std::pair<Date, double> grid_point(Call& call, nb::handle date, nb::handle strike) {
    // The date is converted before the strike, so when both are bad the error names date. Only the
    // date conversion needs call; the strike is a plain float.
    const Date d = extract_date(call, date, "date");
    return {d, extract_float(strike, "strike")};
}

// Binds the price surface's constructor and five read methods, each declared with Access::Shared.
// Only cap_price, floor_price and atm_yoy_swap_rate can start the library's calculation; strikes
// and maturities read stored axes.
void register_price_surface(nb::handle module) {
    // Class ties the Python type to PyYoYCapFloorTermPriceSurface and takes its name, signature
    // and docstring from price_surface_class.
    Class<PyYoYCapFloorTermPriceSurface> cls(module, price_surface_class);
    // The signature string is what Python introspection shows. The arg names below must match the
    // lambda's parameters in order, or keyword calls would bind the wrong handles.
    cls.constructor(
           "(self, fixing_days: int, yy_lag: zelmar.time.Period, yoy_index: zelmar.indexes.YoYInflationIndex, "
           "interpolation: zelmar.indexes.CpiInterpolationType, "
           "nominal_term_structure: zelmar.termstructures.YieldTermStructure, day_counter: zelmar.time.DayCounter, "
           "calendar: zelmar.time.Calendar, business_day_convention: zelmar.time.BusinessDayConvention, "
           "c_strikes: collections.abc.Sequence[float], f_strikes: collections.abc.Sequence[float], "
           "cf_maturities: collections.abc.Sequence[zelmar.time.Period], "
           "c_price: collections.abc.Sequence[collections.abc.Sequence[float]], "
           "f_price: collections.abc.Sequence[collections.abc.Sequence[float]], settings: zelmar.Settings) -> None",
           [](Call& call, nb::handle fixing_days, nb::handle yy_lag, nb::handle yoy_index, nb::handle interpolation,
              nb::handle nominal_term_structure, nb::handle day_counter, nb::handle calendar,
              nb::handle business_day_convention, nb::handle c_strikes, nb::handle f_strikes,
              nb::handle cf_maturities, nb::handle c_price, nb::handle f_price, nb::handle settings) {
               // The stripper negates the fixing days as a signed count.
               const std::int32_t days = extract_day_count(fixing_days, "fixing_days");
               // Arguments are converted in the order they are declared, so when several are bad
               // the error names the earliest one.
               const Period& lag = extract_period(call, yy_lag, "yy_lag");
               // Only the library index inside YoYIndexValue reaches make. Nothing here compares
               // its settings with the settings argument.
               const YoYIndexValue& index = extract_yoy_inflation_index(call, yoy_index, "yoy_index");
               // The CPI interpolation type decides how an observation reads the fixings around
               // its date; it is passed through unchanged.
               const auto reading = extract_cpi_interpolation_type(interpolation, "interpolation");
               const auto& nominal =
                   extract_yield_term_structure(call, nominal_term_structure, "nominal_term_structure");
               const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               const kestrone::Calendar& holidays = extract_calendar(call, calendar, "calendar");
               // The Python enum value is mapped to the library's own convention before make,
               // which needs the library type.
               const auto roll =
                   convention_from_python(extract_business_day_convention(business_day_convention,
                                                                          "business_day_convention"));
               // The three axis vectors are not const because they are moved into make, which
               // avoids copying them a second time.
               std::vector<double> cap_strikes = extract_float_sequence(c_strikes, "c_strikes");
               std::vector<double> floor_strikes = extract_float_sequence(f_strikes, "f_strikes");
               std::vector<Period> maturities = extract_period_sequence(call, cf_maturities, "cf_maturities");
               // Rows are taken as nested float sequences here. Turning them into matrices, the
               // step that checks their shape, waits until every argument has been converted.
               const FloatRows cap_rows = extract_float_rows(c_price, "c_price");
               const FloatRows floor_rows = extract_float_rows(f_price, "f_price");
               const auto& context = extract_settings(call, settings, "settings");
               // Settings is extracted before either grid becomes a matrix. A bad settings
               // argument is therefore reported ahead of any grid-shape error, even though it is
               // the last parameter.
               kestrone::Matrix caps = cap_floor_term_quote_matrix(cap_rows);
               kestrone::Matrix floors = cap_floor_term_quote_matrix(floor_rows);
               // make performs the located checks. For example, with floor strikes [0.01, 0.02,
               // 0.03] and cap strikes [0.02, 0.04, 0.05], the strike union is [0.01, 0.02, 0.03,
               // 0.04, 0.05]: every floor strike, then the cap strikes above 0.03. That gives five
               // increasing strikes, more than the three required. The cast to unsigned keeps days
               // unchanged, because it was already limited to 0 through 2147483647.
               return PyYoYCapFloorTermPriceSurface(kestrone::YoYCapFloorTermPriceSurface::make(
                   static_cast<std::uint32_t>(days), lag, index.index, reading, nominal, dc, holidays, roll,
                   std::move(cap_strikes), std::move(floor_strikes), std::move(maturities), std::move(caps),
                   std::move(floors), context));
           },
           arg("fixing_days"), arg("yy_lag"), arg("yoy_index"), arg("interpolation"), arg("nominal_term_structure"),
           arg("day_counter"), arg("calendar"), arg("business_day_convention"), arg("c_strikes"), arg("f_strikes"),
           arg("cf_maturities"), arg("c_price"), arg("f_price"), arg("settings"),
           "Store a grid of quoted cap and floor prices.\n\n"
           "Args:\n"
           "    fixing_days (int): fixing days of the quoted instruments, at most 2147483647.\n"
           "    yy_lag (Period): observation lag of the quoted instruments.\n"
           "    yoy_index (YoYInflationIndex): the index the prices are quoted on.\n"
           "    interpolation (CpiInterpolationType): how an observation reads the fixings around it.\n"
           "    nominal_term_structure (YieldTermStructure): the discount curve of the derived rates.\n"
           "    day_counter (DayCounter): the time measure.\n"
           "    calendar (Calendar): the calendar maturities resolve on.\n"
           "    business_day_convention (BusinessDayConvention): the roll of resolved dates.\n"
           "    c_strikes (Sequence[float]): cap strikes, one per row of c_price.\n"
           "    f_strikes (Sequence[float]): floor strikes, one per row of f_price.\n"
           "    cf_maturities (Sequence[Period]): maturities, one per column of both grids, increasing.\n"
           "    c_price (Sequence[Sequence[float]]): positive cap prices, not increasing with strike.\n"
           "    f_price (Sequence[Sequence[float]]): positive floor prices, not decreasing with strike.\n"
           "    settings (Settings): the evaluation date the surface follows.\n\n"
           "Raises:\n"
           "    OverflowError: for a negative fixing_days or one beyond 32 bits.\n"
           "    ZelmarError: for fixing_days beyond 2147483647; for a cap grid, then a floor grid, without rows, "
           "with an empty first row or with rows of unequal length (without a location; the texts speak of a "
           "volatility grid); then, located, for fewer than two floor strikes, cap strikes or maturities, axes "
           "that do not match the grids, maturities that are not positive and increasing, prices that are not "
           "positive or not monotone in strike, or a strike union (the floor strikes, then the cap strikes "
           "above the last of them) of fewer than three increasing strikes.")
        .method(
            "cap_price", Access::Shared, "(self, date: zelmar.time.Date, strike: float) -> float",
            [](PyYoYCapFloorTermPriceSurface& self, Call& call, nb::handle date, nb::handle strike) {
                // The first read among cap_price, floor_price and atm_yoy_swap_rate runs the
                // library's calculation, and later reads reuse its cached results. A crossing or
                // repricing failure therefore surfaces at the first read, not at construction.
                const auto [d, k] = grid_point(call, date, strike);
                // The evaluation date of settings is read at each query, so changing it moves the
                // reference date between calls.
                return self.value()->cap_price(d, k);
            },
            arg("date"), arg("strike"),
            "Return the cap price interpolated at a date and a strike, extrapolated outside the grid.\n\n"
            "Raises:\n    ZelmarError: when settings has no evaluation date, or the first read's calculation "
            "fails (prices that do not cross, a curve that does not reprice its rates).")
        .method(
            "floor_price", Access::Shared, "(self, date: zelmar.time.Date, strike: float) -> float",
            [](PyYoYCapFloorTermPriceSurface& self, Call& call, nb::handle date, nb::handle strike) {
                // Same path as cap_price, reading the floor grid's spline instead.
                const auto [d, k] = grid_point(call, date, strike);
                return self.value()->floor_price(d, k);
            },
            arg("date"), arg("strike"),
            "Return the floor price interpolated at a date and a strike, extrapolated outside the grid.\n\n"
            "Raises:\n    ZelmarError: as cap_price.")
        .method(
            "atm_yoy_swap_rate", Access::Shared, "(self, date: zelmar.time.Date, extrapolate: bool = True) -> float",
            [](PyYoYCapFloorTermPriceSurface& self, Call& call, nb::handle date, nb::handle extrapolate) {
                // The date is converted before extrapolate, so a bad date is reported first. The
                // default of true is applied by the arg declaration below, not by the lambda.
                const Date d = extract_date(call, date, "date");
                // When extrapolate is false, a date outside the first and last maturities raises
                // instead of extending the cubic.
                const bool extra = extract_bool(extrapolate, "extrapolate");
                // This reads the same cached calculation as the price reads, so whichever of the
                // three runs first pays for it.
                return self.value()->atm_yoy_swap_rate(d, extra);
            },
            arg("date"), arg("extrapolate") = true,
            "Return the at-the-money year-on-year swap rate at a date: the cubic through the strikes where cap "
            "and floor prices cross, one per maturity.\n\n"
            "Args:\n    date (Date): the date read.\n"
            "    extrapolate (bool): answer outside the first and last maturities.\n\n"
            "Raises:\n    ZelmarError: as cap_price, and without extrapolate for a date outside the maturities "
            "(\"atm yoy swap rate time (...) outside the curve range [...]: extrapolation not allowed\").")
        .method(
            "strikes", Access::Shared, "(self) -> list[float]",
            [](PyYoYCapFloorTermPriceSurface& self, Call&) { return float_list(self.value()->strikes()); },
            "Return the strike union: every floor strike, then the cap strikes above the last of them.\n\n"
            "Needs no evaluation date and calculates nothing.")
        .method(
            "maturities", Access::Shared, "(self) -> list[zelmar.time.Period]",
            [](PyYoYCapFloorTermPriceSurface& self, Call&) {
                // The maturities are copied into a fresh list of PyPeriod wrappers on each call,
                // so editing the returned list does not change the surface.
                nb::list result;
                // The tenors come back as quoted and in their stored order, with no date
                // resolution, which is why this needs no evaluation date.
                for (const Period& tenor : self.value()->maturities()) result.append(time::PyPeriod(tenor));
                // An empty list cannot occur here, because make requires at least two maturities.
                return result;
            },
            "Return the quoted maturities.\n\nNeeds no evaluation date and calculates nothing.");
}

// Binds the stripped surface's constructor and six read methods. Every volatility is found during
// construction, so the read methods only interpolate or report stored axes.
void register_k_interpolated_surface(nb::handle module) {
    // Class ties the Python type to PyKInterpolatedYoYOptionletVolatilitySurface and takes its
    // texts from k_interpolated_class.
    Class<PyKInterpolatedYoYOptionletVolatilitySurface> cls(module, k_interpolated_class);
    cls.constructor(
           "(self, settlement_days: int, calendar: zelmar.time.Calendar, "
           "business_day_convention: zelmar.time.BusinessDayConvention, day_counter: zelmar.time.DayCounter, "
           "observation_lag: zelmar.time.Period, "
           "cap_floor_prices: zelmar.termstructures.YoYCapFloorTermPriceSurface, "
           "index: zelmar.indexes.YoYInflationIndex, "
           "nominal_term_structure: zelmar.termstructures.YieldTermStructure, slope: float, "
           "settings: zelmar.Settings) -> None",
           [](Call& call, nb::handle settlement_days, nb::handle calendar, nb::handle business_day_convention,
              nb::handle day_counter, nb::handle observation_lag, nb::handle cap_floor_prices, nb::handle index,
              nb::handle nominal_term_structure, nb::handle slope, nb::handle settings) {
               // Unlike fixing_days above, settlement_days is only limited to 32 unsigned bits. A
               // negative value is rejected with OverflowError.
               const std::uint32_t days = extract_uint32(settlement_days, "settlement_days");
               const kestrone::Calendar& holidays = extract_calendar(call, calendar, "calendar");
               const auto roll =
                   convention_from_python(extract_business_day_convention(business_day_convention,
                                                                          "business_day_convention"));
               // The same day counter measures the surface's times and those of the instruments
               // the stripping prices.
               const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               // Kept as a value rather than a reference because it is stored beside the surface
               // at the end of construction and applied at every volatility query.
               const Period lag = extract_period(call, observation_lag, "observation_lag");
               // The pointer refers to the Python price surface's own library object. A
               // calculation that the stripping triggers here is then already cached for that
               // object's cap_price and floor_price, and the reverse holds too.
               const PriceSurfacePtr& prices =
                   extract_yoy_cap_floor_term_price_surface(call, cap_floor_prices, "cap_floor_prices");
               // The engine forecasts with this index's own curve. An index with no curve makes
               // stripping fail with a ZelmarError.
               const YoYIndexValue& forecast = extract_yoy_inflation_index(call, index, "index");
               const auto& nominal =
                   extract_yield_term_structure(call, nominal_term_structure, "nominal_term_structure");
               // Slope is passed through as given; no sign or range check is made here.
               const double level_slope = extract_float(slope, "slope");
               // Settings must carry an evaluation date by now, because the stripping in make
               // resolves the reference date at once.
               const auto& context = extract_settings(call, settings, "settings");
               // The handle starts empty; the stripper relinks it to each trial volatility in
               // turn.
               auto volatility = kestrone::YoYOptionletVolatilityHandle::empty();
               // The engine is built on volatility before volatility is moved into make. Reversing
               // these two lines would hand the engine a moved-from handle.
               auto engine = kestrone::YoYInflationCapFloorEngine::unit_displaced(forecast.index, volatility, nominal);
               // Each surface gets a new stripper, so two surfaces built from the same price
               // surface never share trial state.
               auto stripper = std::make_shared<kestrone::PiecewiseYoYOptionletStripper>();
               // make strips immediately, one strike of the union at a time. A strike whose
               // volatilities cannot be solved raises here, and no Python object is created.
               auto surface = kestrone::KInterpolatedYoYOptionletVolatilitySurface::make(
                   days, holidays, roll, dc, lag, prices, std::move(engine), std::move(volatility),
                   std::move(stripper), level_slope, context);
               // The lag is kept next to the surface because volatility passes it explicitly,
               // while d_slice and the other reads ignore it.
               return PyKInterpolatedYoYOptionletVolatilitySurface(KInterpolatedSurfaceValue{std::move(surface), lag});
           },
           arg("settlement_days"), arg("calendar"), arg("business_day_convention"), arg("day_counter"),
           arg("observation_lag"), arg("cap_floor_prices"), arg("index"), arg("nominal_term_structure"), arg("slope"),
           arg("settings"),
           "Strip the optionlet volatilities of a price surface.\n\n"
           "Args:\n"
           "    settlement_days (int): business days from the evaluation date to the reference date.\n"
           "    calendar (Calendar): the calendar of the reference date.\n"
           "    business_day_convention (BusinessDayConvention): the roll of resolved dates.\n"
           "    day_counter (DayCounter): the time measure, also that of the instruments the stripping prices.\n"
           "    observation_lag (Period): the lag volatility queries observe with, normally the price surface's.\n"
           "    cap_floor_prices (YoYCapFloorTermPriceSurface): the quotes to strip, shared.\n"
           "    index (YoYInflationIndex): the index the stripping's engine forecasts with.\n"
           "    nominal_term_structure (YieldTermStructure): the curve the stripping's engine discounts on.\n"
           "    slope (float): the assumed proportional change a year of the unobserved early volatility, with "
           "which each strike's first volatility is extended back to the base date.\n"
           "    settings (Settings): the evaluation date, which must be set.\n\n"
           "Raises:\n"
           "    OverflowError: for a negative settlement_days or one beyond 32 bits.\n"
           "    ZelmarError: when settings has no evaluation date, index has no curve, the price surface's "
           "calculation fails, or a strike's volatilities cannot be found (\"failed to find solution here "
           "because: ...\").")
        .method(
            "d_slice", Access::Shared, "(self, date: zelmar.time.Date) -> tuple[list[float], list[float]]",
            [](PyKInterpolatedYoYOptionletVolatilitySurface& self, Call& call, nb::handle date) {
                // The date is used as given: neither lag is subtracted and no range check is made.
                const Date d = extract_date(call, date, "date");
                // The two vectors returned by d_slice are parallel, with one stripped volatility
                // per strike of the union.
                const auto [strikes, volatilities] = self.value().surface->d_slice(d);
                // Both vectors are copied into Python lists and returned together as a tuple of
                // (strikes, volatilities).
                return nb::make_tuple(float_list(strikes), float_list(volatilities));
            },
            arg("date"),
            "Return the slice at a date itself (no lag of this surface, no range check): the strike union and "
            "the volatility stripped at each strike.\n\n"
            "Raises:\n    ZelmarError: when the stripped curves cannot answer at the date.")
        .method(
            "base_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyKInterpolatedYoYOptionletVolatilitySurface& self, Call&) {
                // Reads the evaluation date of settings at each call, so the base date moves with
                // it.
                return time::PyDate(self.value().surface->base_date());
            },
            "Return the reference date less observation_lag, moved to the start of its inflation period.\n\n"
            "Raises:\n    ZelmarError: when settings has no evaluation date.")
        .method(
            "volatility", Access::Shared, "(self, date: zelmar.time.Date, strike: float) -> float",
            [](PyKInterpolatedYoYOptionletVolatilitySurface& self, Call& call, nb::handle date, nb::handle strike) {
                // The date is converted before the strike, so a bad date is reported first.
                const Date d = extract_date(call, date, "date");
                const double k = extract_float(strike, "strike");
                // The stored lag is used rather than one from the call, so every query on this
                // surface observes with the lag given at construction.
                const KInterpolatedSurfaceValue& value = self.value();
                // For example, with observation_lag and the price surface's lag both at three
                // months, a query observes six months before its date. It raises if that
                // observation falls before base_date, or if the strike lies outside the union.
                return value.surface->volatility(d, k, value.observation_lag);
            },
            arg("date"), arg("strike"),
            "Return the volatility at a date, observed with observation_lag, interpolated linearly across the "
            "strikes of its slice.\n\n"
            "Raises:\n    ZelmarError: \"date (...) is before base date (...)\" for a date that, less both lags, "
            "falls before the base date; \"strike (...) is outside the curve domain [...] at date = ...\" for a "
            "strike outside the strike union.")
        .method(
            "min_strike", Access::Shared, "(self) -> float",
            [](PyKInterpolatedYoYOptionletVolatilitySurface& self, Call&) {
                // With the example union [0.01, 0.02, 0.03, 0.04, 0.05] this returns 0.01, the
                // first floor strike.
                return self.value().surface->min_strike();
            },
            "Return the first strike of the price surface's strike union.")
        .method(
            "max_strike", Access::Shared, "(self) -> float",
            [](PyKInterpolatedYoYOptionletVolatilitySurface& self, Call&) {
                // With that same union this returns 0.05, the last cap strike above the last floor
                // strike.
                return self.value().surface->max_strike();
            },
            "Return the last strike of the price surface's strike union.")
        .method(
            "max_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyKInterpolatedYoYOptionletVolatilitySurface& self, Call&) {
                // The null date passes through the PyDate wrapper unchanged, and a caller has to
                // test for it.
                return time::PyDate(self.value().surface->max_date());
            },
            "Return the reference date plus the price surface's last maturity, not rolled; the null date when "
            "the reference date cannot be resolved.");
}

}  // namespace

}  // namespace zelmar::inflation

// Registers both classes on the termstructures module, the price surface first, then the stripped
// surface.
void zelmar::register_yoy_price_surfaces(Modules& modules) {
    inflation::register_price_surface(modules.termstructures);
    inflation::register_k_interpolated_surface(modules.termstructures);
}
