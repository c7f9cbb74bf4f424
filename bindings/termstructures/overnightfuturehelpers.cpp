// zelmar.termstructures: the helpers that fit the quoted price of a future on
// an overnight rate, over explicit dates or over a listed SOFR contract.
//
// The price is 100 (1 - R - c): R the overnight rate of the reference period
// (compounded or averaged), c the convexity adjustment, zero without a quote.
// The dates are fixed at construction; the price quote and a given
// convexity quote are registered, so their changes move the curves built
// over the helper.

#include <cstdint>
#include <optional>
#include <utility>

#include "indexes/pyindexes.hpp"
#include "modules.hpp"
#include "pymarket.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pyhelpers.hpp"
#include "termstructures/yields/overnightfutureratehelpers.hpp"

namespace zelmar::overnightfuture {

namespace {

using kestrone::Date;
using kestrone::QuoteHandle;

// The Python module both helper classes are registered in; the two class rows below share it.
constexpr const char* module_path = "zelmar.termstructures";

// The text before the "\n--\n\n" separator is the constructor's signature line, following
// CPython's text-signature convention; the rest is the class docstring.
constexpr ClassRow overnight_future_class{
    module_path,
    "OvernightIndexFutureRateHelper(price, value_date, maturity_date, index, convexity_adjustment=None, "
    "averaging_method=..., pillar=..., custom_pillar_date=None)\n--\n\n"
    "The quoted price of a future on the overnight index over [value_date, maturity_date).\n\n"
    "The implied price is 100 x (1 - R - c), R the period's rate from the stored fixings and the curve, c the "
    "convexity adjustment. The dates never move."};

// Unlike the overnight helper, the SOFR helper takes no dates: the reference month, year and
// frequency select the contract, and the settings object is handed to the core helper.
constexpr ClassRow sofr_future_class{
    module_path,
    "SofrFutureRateHelper(price, reference_month, reference_year, reference_frequency, settings, "
    "convexity_adjustment=None, pillar=..., custom_pillar_date=None)\n--\n\n"
    "The quoted price of a listed SOFR future, on a new Sofr index over settings.\n\n"
    "A Monthly contract averages the calendar month of its reference month; a Quarterly one compounds from the "
    "third Wednesday of its reference month to the third Wednesday three months on."};

// Binds the overnight helper's constructor. The lambda receives every argument as a raw handle and
// converts each one itself, so a bad argument is reported under the parameter name passed to its
// extractor.
void register_overnight_future(nb::handle module) {
    Class<PyOvernightIndexFutureRateHelper> cls(module, overnight_future_class);
    cls.constructor(
        "(self, price: zelmar.quotes.SimpleQuote, value_date: zelmar.time.Date, maturity_date: zelmar.time.Date, "
        "index: zelmar.indexes.OvernightIndex, convexity_adjustment: zelmar.quotes.SimpleQuote | None = None, "
        "averaging_method: zelmar.termstructures.RateAveraging = zelmar.termstructures.RateAveraging.Compound, "
        "pillar: zelmar.termstructures.Pillar = zelmar.termstructures.Pillar.LastRelevantDate, "
        "custom_pillar_date: zelmar.time.Date | None = None) -> None",
        [](Call& call, nb::handle price, nb::handle value_date, nb::handle maturity_date, nb::handle index,
           nb::handle convexity_adjustment, nb::handle averaging_method, nb::handle pillar,
           nb::handle custom_pillar_date) {
            // The price becomes a QuoteHandle here and is moved into the core helper at
            // construction.
            QuoteHandle quote = helpers::fitted_quote(call, price, "price");
            // Both dates are passed to make unchanged; this lambda does not compare them.
            const Date start = extract_date(call, value_date, "value_date");
            const Date end = extract_date(call, maturity_date, "maturity_date");
            // The extracted index is dereferenced when passed to make, so the core helper receives
            // the index object itself rather than the wrapper's pointer.
            const auto& overnight = extract_overnight_index(call, index, "index");
            // A None adjustment stays empty and reaches make through helpers::optional_quote; a
            // given quote is moved in.
            auto adjustment = extract_optional_simple_quote(call, convexity_adjustment, "convexity_adjustment");
            // Unlike the other extractors, this one takes no Call, and it converts only the enum
            // argument.
            const auto averaging = helpers::extract_rate_averaging(averaging_method, "averaging_method");
            // The pillar and the custom pillar date are checked together in one call and returned
            // as a pair, which is unpacked into the choice and the custom date passed to make.
            const auto [choice, custom] = helpers::pillar_argument(call, pillar, custom_pillar_date);
            return PyOvernightIndexFutureRateHelper(kestrone::OvernightIndexFutureRateHelper::make(
                std::move(quote), start, end, *overnight, helpers::optional_quote(std::move(adjustment)), averaging,
                choice, custom));
        },
        arg("price"), arg("value_date"), arg("maturity_date"), arg("index"), arg("convexity_adjustment") = nb::none(),
        arg("averaging_method") =
            helpers::RateAveragingEnum::member(static_cast<int>(kestrone::RateAveraging::Compound)),
        arg("pillar") = helpers::default_pillar(), arg("custom_pillar_date") = nb::none(),
        "Build the helper over a live price quote.\n\n"
        "Args:\n    price (SimpleQuote): the quoted futures price, shared.\n"
        "    value_date (Date): the first day of the reference period.\n"
        "    maturity_date (Date): the exclusive end of the reference period.\n"
        "    index (OvernightIndex): the index whose fixings make the rate.\n"
        "    convexity_adjustment (SimpleQuote | None): subtracted from the rate; None for none.\n"
        "    averaging_method (RateAveraging): how the daily fixings combine.\n\n"
        "Raises:\n    ZelmarError: for an inconsistent pillar choice, a custom pillar date outside the period, "
        "or a value date not before the maturity date.");
}

// Binds the SOFR helper's constructor. Every argument is converted first, then the month range is
// checked, then the pillar is resolved, and only then is the core helper built.
void register_sofr_future(nb::handle module) {
    Class<PySofrFutureRateHelper> cls(module, sofr_future_class);
    cls.constructor(
        "(self, price: zelmar.quotes.SimpleQuote, reference_month: int, reference_year: int, "
        "reference_frequency: zelmar.time.Frequency, settings: zelmar.Settings, "
        "convexity_adjustment: zelmar.quotes.SimpleQuote | None = None, "
        "pillar: zelmar.termstructures.Pillar = zelmar.termstructures.Pillar.LastRelevantDate, "
        "custom_pillar_date: zelmar.time.Date | None = None) -> None",
        [](Call& call, nb::handle price, nb::handle reference_month, nb::handle reference_year,
           nb::handle reference_frequency, nb::handle settings, nb::handle convexity_adjustment, nb::handle pillar,
           nb::handle custom_pillar_date) {
            // The quote is kept as a reference to the Python-side quote and wrapped in a
            // QuoteHandle only at the make call.
            const auto& fitted = extract_simple_quote(call, price, "price");
            // The month is read as an unsigned 32-bit integer, and the year as a signed one on the
            // next line.
            const std::uint32_t month = extract_uint32(reference_month, "reference_month");
            const std::int32_t year = extract_int32(reference_year, "reference_year");
            // The frequency is kept as the Python-side integer and converted by
            // frequency_from_python only when passed to make.
            const int frequency = extract_frequency(reference_frequency, "reference_frequency");
            const auto& evaluation = extract_settings(call, settings, "settings");
            auto adjustment = extract_optional_simple_quote(call, convexity_adjustment, "convexity_adjustment");
            const kestrone::Pillar choice = helpers::extract_pillar(pillar, "pillar");
            const std::optional<Date> custom = extract_optional_date(call, custom_pillar_date, "custom_pillar_date");
            // This check runs after all arguments are converted, so a conversion error in any
            // parameter is raised before it. It also runs before the cast to kestrone::Month
            // below, so that cast only sees 1 to 12: month 0 or 13 raises ValueError, month 12
            // passes.
            if (month < 1 || month > 12) throw PyFailure(PyExc_ValueError, "month outside 1-12");
            // Here the pillar choice and the custom date are extracted separately and paired
            // afterwards, where the overnight constructor does both in one call.
            const auto [resolved, custom_date] = helpers::resolve_pillar_choice(choice, custom);
            return PySofrFutureRateHelper(kestrone::SofrFutureRateHelper::make(
                QuoteHandle(fitted), static_cast<kestrone::Month>(month), year, frequency_from_python(frequency),
                evaluation, helpers::optional_quote(std::move(adjustment)), resolved, custom_date));
        },
        arg("price"), arg("reference_month"), arg("reference_year"), arg("reference_frequency"), arg("settings"),
        arg("convexity_adjustment") = nb::none(), arg("pillar") = helpers::default_pillar(),
        arg("custom_pillar_date") = nb::none(),
        "Build the helper of the contract of a reference month.\n\n"
        "Args:\n    price (SimpleQuote): the quoted futures price, shared.\n"
        "    reference_month (int): the contract month, 1 to 12.\n"
        "    reference_year (int): the contract year.\n"
        "    reference_frequency (Frequency): Monthly or Quarterly.\n"
        "    settings (Settings): the evaluation date and the SOFR fixings of the index the helper makes.\n"
        "    convexity_adjustment (SimpleQuote | None): subtracted from the rate; None for none.\n\n"
        "Raises:\n    ValueError: for a month outside 1-12, before anything is built.\n"
        "    ZelmarError: for a frequency other than Monthly or Quarterly, a period outside the supported dates, "
        "or a custom pillar date outside the period.");
}

}  // namespace

}  // namespace zelmar::overnightfuture

// Both helper classes go into the termstructures module.
void zelmar::register_overnight_future_helpers(Modules& modules) {
    overnightfuture::register_overnight_future(modules.termstructures);
    overnightfuture::register_sofr_future(modules.termstructures);
}
