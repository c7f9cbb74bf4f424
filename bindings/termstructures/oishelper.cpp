// zelmar.termstructures: the OIS rate helper, which fits the fixed rate of an
// overnight-indexed swap.
//
// The swap starts from the evaluation date of the `Settings` passed in (not
// that of the index) and is built again whenever that date moves. Without a
// discounting curve it discounts on the curve being bootstrapped. The
// library keeps its payment lag unsigned; Python passes a signed one, and a
// negative lag is refused here rather than converted.

#include <cstdint>
#include <optional>
#include <utility>

#include "indexes/pyindexes.hpp"
#include "modules.hpp"
#include "pymarket.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyhelpers.hpp"

namespace zelmar::helpers {

namespace {

using kestrone::Date;
using kestrone::QuoteHandle;

// The text before "--" is the Python-visible signature. The "..." defaults stand for values the
// arg list sets: default_pillar() and Compound averaging.
constexpr ClassRow ois_class{
    "zelmar.termstructures",
    "OISRateHelper(settlement_days, tenor, quote, overnight_index, payment_lag, payment_convention, "
    "payment_frequency, forward_start, settings, discounting_curve=None, overnight_spread=None, pillar=..., "
    "averaging_method=..., custom_pillar_date=None)\n--\n\n"
    "The fixed rate of an overnight-indexed swap against the index, plus an optional spread.\n\n"
    "The swap starts settlement_days after the evaluation date of settings, moved by forward_start, and follows "
    "that date. With discounting_curve None it discounts on the curve being bootstrapped."};

// Registers OISRateHelper with a single constructor: it extracts all fourteen arguments, checks
// the lag, resolves the pillar, and then calls the library.
void register_ois(nb::handle module) {
    Class<PyOISRateHelper> cls(module, ois_class);
    cls.constructor(
        "(self, settlement_days: int, tenor: zelmar.time.Period, quote: zelmar.quotes.SimpleQuote, "
        "overnight_index: zelmar.indexes.OvernightIndex, payment_lag: int, "
        "payment_convention: zelmar.time.BusinessDayConvention, payment_frequency: zelmar.time.Frequency, "
        "forward_start: zelmar.time.Period, settings: zelmar.Settings, "
        "discounting_curve: zelmar.termstructures.YieldTermStructure | None = None, "
        "overnight_spread: zelmar.quotes.SimpleQuote | None = None, "
        "pillar: zelmar.termstructures.Pillar = zelmar.termstructures.Pillar.LastRelevantDate, "
        "averaging_method: zelmar.termstructures.RateAveraging = zelmar.termstructures.RateAveraging.Compound, "
        "custom_pillar_date: zelmar.time.Date | None = None) -> None",
        [](Call& call, nb::handle settlement_days, nb::handle tenor, nb::handle quote, nb::handle overnight_index,
           nb::handle payment_lag, nb::handle payment_convention, nb::handle payment_frequency,
           nb::handle forward_start, nb::handle settings, nb::handle discounting_curve, nb::handle overnight_spread,
           nb::handle pillar, nb::handle averaging_method, nb::handle custom_pillar_date) {
            // Arguments are extracted in signature order, so the first faulty argument in that
            // order is the one reported.
            const std::uint32_t days = extract_uint32(settlement_days, "settlement_days");
            const kestrone::Period length = extract_period(call, tenor, "tenor");
            const auto& fitted = extract_simple_quote(call, quote, "quote");
            const auto& index = extract_overnight_index(call, overnight_index, "overnight_index");
            const std::int32_t lag = extract_int32(payment_lag, "payment_lag");
            const auto roll = convention_from_python(extract_business_day_convention(payment_convention,
                                                                                     "payment_convention"));
            const auto frequency = frequency_from_python(extract_frequency(payment_frequency, "payment_frequency"));
            const kestrone::Period start = extract_period(call, forward_start, "forward_start");
            const auto& evaluation = extract_settings(call, settings, "settings");
            // A null pointer when None is passed; the make call turns that into an empty
            // CurveHandle.
            const curve::CurveHandle* discount =
                extract_optional_yield_term_structure(call, discounting_curve, "discounting_curve");
            // Kept as an optional and later moved into optional_quote, so an absent spread stays
            // absent instead of becoming a zero quote.
            auto spread = extract_optional_simple_quote(call, overnight_spread, "overnight_spread");
            const kestrone::Pillar choice = extract_pillar(pillar, "pillar");
            const auto averaging = extract_rate_averaging(averaging_method, "averaging_method");
            const std::optional<Date> custom = extract_optional_date(call, custom_pillar_date, "custom_pillar_date");
            // A lag counts business days from the accrual end to the payment;
            // there is no paying ahead of the accrual.
            if (lag < 0) raise_zelmar_error(kestrone::format("payment_lag ({}) must not be negative", lag));
            // Resolved after the lag check and before make, so an inconsistent pillar pair is
            // refused before the library builds anything.
            const auto [resolved, custom_date] = resolve_pillar_choice(choice, custom);
            // The library takes its arguments in a different order from Python: index before the
            // discount handle, then the lag. The cast is exact because the lag was checked to be
            // non-negative: 2 becomes 2u, while -1 would otherwise have wrapped to 4294967295.
            return PyOISRateHelper(kestrone::OISRateHelper::make(
                days, length, QuoteHandle(fitted), *index, discount ? *discount : curve::CurveHandle(),
                static_cast<std::uint32_t>(lag), roll, frequency, start, optional_quote(std::move(spread)), resolved,
                custom_date, averaging, evaluation));
        },
        arg("settlement_days"), arg("tenor"), arg("quote"), arg("overnight_index"), arg("payment_lag"),
        arg("payment_convention"), arg("payment_frequency"), arg("forward_start"), arg("settings"),
        arg("discounting_curve") = nb::none(), arg("overnight_spread") = nb::none(), arg("pillar") = default_pillar(),
        arg("averaging_method") = RateAveragingEnum::member(static_cast<int>(kestrone::RateAveraging::Compound)),
        arg("custom_pillar_date") = nb::none(),
        "Build the helper over a live quote.\n\n"
        "Args:\n    settlement_days (int): business days from the evaluation date to spot.\n"
        "    tenor (Period): the swap's length.\n"
        "    quote (SimpleQuote): the swap rate, shared.\n"
        "    overnight_index (OvernightIndex): the floating index.\n"
        "    payment_lag (int): business days from each accrual end to its payment, 0 or more.\n"
        "    payment_convention (BusinessDayConvention): how payment dates roll.\n"
        "    payment_frequency (Frequency): the payment frequency of both legs.\n"
        "    forward_start (Period): the delay of the start after spot.\n"
        "    settings (Settings): the evaluation date the swap follows and the stored fixings.\n"
        "    discounting_curve (YieldTermStructure | None): an exogenous discounting curve.\n"
        "    overnight_spread (SimpleQuote | None): a spread over the index; its changes move the curve.\n\n"
        "Raises:\n    ZelmarError: for a negative payment_lag or an inconsistent pillar choice (both before "
        "anything is built), or when settings has no evaluation date.");
}

}  // namespace

}  // namespace zelmar::helpers

// Registers the OIS helper in the termstructures module, the same module that holds the other rate
// helpers.
void zelmar::register_ois_rate_helper(Modules& modules) { helpers::register_ois(modules.termstructures); }
