// zelmar.termstructures: the multiplicative and the Kerkhof seasonal
// corrections of an inflation curve.
//
// The objects never change once built; a curve given one shares it. The
// binding checks argument types only: the factor-count and frequency
// refusals are the library's.

#include <memory>
#include <utility>
#include <vector>

#include "modules.hpp"
#include "pytime.hpp"
#include "termstructures/pyinflation.hpp"

namespace zelmar {

// Maps an optional Python argument to the correction a curve applies. The argument is read as a
// multiplicative-correction wrapper, and its held value can carry a Kerkhof object as well as a
// multiplicative one.
std::shared_ptr<const kestrone::Seasonality> extract_optional_seasonality(Call& call, nb::handle object,
                                                                         const char* parameter) {
    // None gives a null pointer, so the curve receives no seasonal correction at all.
    if (object.is_none()) return nullptr;
    const inflation::SeasonalityValue& value =
        extract_value<inflation::PyMultiplicativePriceSeasonality>(call, object, parameter);
    // A value built by the Kerkhof constructor holds both objects. The Kerkhof one wins here. The
    // monthly multiplicative copy beside it is what the accessors read, and returning it would
    // make the curve apply the plain per-period factors instead of the cumulative Kerkhof
    // correction.
    if (value.kerkhof) return value.kerkhof;
    // Values from the multiplicative constructor leave the Kerkhof pointer null and end here.
    return value.seasonality;
}

}  // namespace zelmar

namespace zelmar::inflation {

namespace {

using kestrone::Date;

// Both class rows register under this module path.
constexpr const char* module_path = "zelmar.termstructures";

// This row is marked subclassable; the Kerkhof row passes no such flag.
constexpr ClassRow multiplicative_class{
    module_path,
    "MultiplicativePriceSeasonality(seasonality_base_date, frequency, seasonality_factors)\n--\n\n"
    "A seasonal correction whose factors multiply the price level, one per period of the frequency from the "
    "base date on.\n\n"
    "The factors come in whole years (twelve monthly, four quarterly, two semi-annual, or a multiple) and are "
    "reused as long as needed, so one year of them is stationary. A curve applies the correction to the rates "
    "it reads by date, normalised at its base date; set_seasonality refuses factors whose base period differs "
    "from year to year.",
    /*subclassable=*/true};

constexpr ClassRow kerkhof_class{
    module_path,
    "KerkhofSeasonality(base_date, factors)\n--\n\n"
    "The Kerkhof monthly correction of zero inflation rates: twelve factors whose running product from the base "
    "month gives the correction.\n\n"
    "A curve given one corrects its zero rates by date with it; a year-on-year curve accepts it, but then "
    "refuses every rate read by date. The inherited accessors answer the twelve factors as a monthly set."};

void register_multiplicative(nb::handle module) {
    using kestrone::MultiplicativePriceSeasonality;
    Class<PyMultiplicativePriceSeasonality> cls(module, multiplicative_class);
    cls.constructor(
           "(self, seasonality_base_date: zelmar.time.Date, frequency: zelmar.time.Frequency, "
           "seasonality_factors: collections.abc.Sequence[float]) -> None",
           [](Call& call, nb::handle seasonality_base_date, nb::handle frequency, nb::handle seasonality_factors) {
               // The arguments are read in parameter order: date, then frequency, then factors. A
               // type error names the first bad argument before the library checks any count or
               // frequency.
               const Date base = extract_date(call, seasonality_base_date, "seasonality_base_date");
               // The Python frequency is converted to the library's frequency only. Annual passes
               // this step and is refused by the library constructor with the first message listed
               // below.
               const auto per_year = frequency_from_python(extract_frequency(frequency, "frequency"));
               std::vector<double> factors = extract_float_sequence(seasonality_factors, "seasonality_factors");
               // The Kerkhof slot is left null, so extract_optional_seasonality hands a curve this
               // multiplicative object.
               return PyMultiplicativePriceSeasonality(SeasonalityValue{
                   std::make_shared<const MultiplicativePriceSeasonality>(base, per_year, std::move(factors)),
                   nullptr});
           },
           arg("seasonality_base_date"), arg("frequency"), arg("seasonality_factors"),
           "Build the correction; the factors are kept in the given order.\n\n"
           "Raises:\n    ZelmarError: \"bad frequency specified: Annual, only semi-annual through daily "
           "permitted.\", \"For frequency <f> require multiple of <n> factors <count> were given.\", \"no "
           "seasonality factors given\", in that order.")
        .method(
            "seasonality_base_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyMultiplicativePriceSeasonality& self, Call&) {
                // The library date is wrapped in a fresh Python Date on each call.
                return time::PyDate(self.value().seasonality->seasonality_base_date());
            },
            "Return the date the first factor belongs to.")
        .method(
            "frequency", Access::Shared, "(self) -> zelmar.time.Frequency",
            [](PyMultiplicativePriceSeasonality& self, Call&) {
                // On a Kerkhof object this reads the monthly copy built beside it, hence Monthly.
                return frequency_to_python(self.value().seasonality->frequency());
            },
            "Return the frequency of the factors (Monthly for a KerkhofSeasonality).")
        .method(
            "seasonality_factors", Access::Shared, "(self) -> list[float]",
            [](PyMultiplicativePriceSeasonality& self, Call&) {
                // A new Python list is built each call, so editing it leaves the stored factors
                // untouched.
                return float_list(self.value().seasonality->seasonality_factors());
            },
            "Return a new list of the factors as given.")
        .method(
            "seasonality_factor", Access::Shared, "(self, to: zelmar.time.Date) -> float",
            [](PyMultiplicativePriceSeasonality& self, Call& call, nb::handle to) {
                // This delegates to the multiplicative object's raw factor lookup; no
                // normalisation at a curve's base date happens here.
                return self.value().seasonality->seasonality_factor(extract_date(call, to, "to"));
            },
            arg("to"),
            "Return the raw factor covering to: the first on the base date, then one per whole factor period "
            "from it, the set wrapping round in both directions. It is not the correction a curve applies.");
}

void register_kerkhof(nb::handle module) {
    using kestrone::KerkhofSeasonality;
    using kestrone::MultiplicativePriceSeasonality;
    Class<PyKerkhofSeasonality> cls(module, kerkhof_class);
    cls.constructor(
           "(self, base_date: zelmar.time.Date, factors: collections.abc.Sequence[float]) -> None",
           [](Call& call, nb::handle base_date, nb::handle factors) {
               const Date base = extract_date(call, base_date, "base_date");
               std::vector<double> values = extract_float_sequence(factors, "factors");
               // values is passed here as an lvalue and only moved on the next line. The Kerkhof
               // object is therefore built, and its factor count checked, before the vector is
               // emptied. A wrong count raises the Kerkhof message, not the multiplicative one.
               auto kerkhof = std::make_shared<const KerkhofSeasonality>(base, values);
               // A monthly multiplicative object with the same base date and factors backs the
               // accessors that read the seasonality slot. Twelve factors also satisfy its
               // whole-year rule for Monthly.
               auto monthly = std::make_shared<const MultiplicativePriceSeasonality>(
                   base, kestrone::Frequency::Monthly, std::move(values));
               // Both slots are filled. The non-null Kerkhof slot is what makes
               // extract_optional_seasonality return the Kerkhof object.
               return PyKerkhofSeasonality(SeasonalityValue{std::move(monthly), std::move(kerkhof)});
           },
           arg("base_date"), arg("factors"),
           "Build the correction from twelve monthly factors.\n\n"
           "Raises:\n    ZelmarError: \"12 monthly seasonal factors needed for Kerkhof Seasonality: got <n>\".")
        .method(
            "seasonality_factor", Access::Shared, "(self, to: zelmar.time.Date) -> float",
            [](PyKerkhofSeasonality& self, Call& call, nb::handle to) {
                // This reads the Kerkhof object, not the monthly copy, so the answer is the
                // cumulative correction rather than the single factor that seasonality_factor on
                // the multiplicative object returns.
                return self.value().kerkhof->seasonality_factor(extract_date(call, to, "to"));
            },
            arg("to"),
            "Return the cumulative factor from the base date's month to the month of to: 1 in the same month, "
            "the product of the factors at positions base month to month - 1 (from 0) for a later month, its "
            "inverse for an earlier one. Years play no part, and the first factor never enters.");
}

}  // namespace

}  // namespace zelmar::inflation

void zelmar::register_seasonality(Modules& modules) {
    // The multiplicative class is registered before the Kerkhof class.
    inflation::register_multiplicative(modules.termstructures);
    inflation::register_kerkhof(modules.termstructures);
}
