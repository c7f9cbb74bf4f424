// zelmar.termstructures: the rate helpers (deposit, FRA, futures, swap) that
// the piecewise curves bootstrap from, and the helper enumerations.
//
// Every constructor converts its arguments in signature order, then makes
// the quote handles and resolves the pillar choice, and only then calls the
// library: a refused argument or pillar builds nothing. The fitted quote is
// the caller's own `SimpleQuote` behind a registered handle, so a later
// `set_value` on it reaches every curve built over the helper.

#include "termstructures/pyhelpers.hpp"

#include <memory>
#include <optional>
#include <utility>

#include "enums.hpp"
#include "indexes/pyindexes.hpp"
#include "modules.hpp"
#include "pymarket.hpp"
#include "pytime.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/yields/bondhelpers.hpp"

namespace zelmar {

// Converts each item of the iterable `object` to its core rate helper and collects them in
// iteration order. Every item is checked against `PyRateHelper`, so an instance of any registered
// helper subclass is accepted. The first item that is refused raises and ends the loop, and no
// partial list is returned. A refused item is reported under the whole argument's name,
// `parameter`, not under its position in the list.
std::vector<helpers::RateHelperPtr> extract_rate_helpers(Call& call, nb::handle object, const char* parameter) {
    std::vector<helpers::RateHelperPtr> result;
    for_each_item(object, parameter, [&](nb::object item) {
        // `push_back` stores a copy of the value that `extract_value` returns, so the vector keeps
        // each helper beyond the call's own view of it.
        result.push_back(extract_value<helpers::PyRateHelper>(call, item, parameter));
    });
    return result;
}

}  // namespace zelmar

namespace zelmar::helpers {

using kestrone::Date;
using kestrone::Pillar;
using kestrone::QuoteHandle;

// The cast turns the member's index in `PillarEnum` directly into the library's `Pillar` value.
kestrone::Pillar extract_pillar(nb::handle object, const char* parameter) {
    return static_cast<Pillar>(PillarEnum::extract(object, parameter));
}

// Works the same way as `extract_pillar`: the member's index in the Python enumeration becomes the
// library's `FuturesType` value.
kestrone::FuturesType extract_futures_type(nb::handle object, const char* parameter) {
    return static_cast<kestrone::FuturesType>(Enumeration<FuturesTypeTag>::extract(object, parameter));
}

// Works the same way for bond quotes: the member's index becomes the library's `BondPriceType`.
kestrone::BondPriceType extract_bond_price_type(nb::handle object, const char* parameter) {
    return static_cast<kestrone::BondPriceType>(Enumeration<BondPriceTypeTag>::extract(object, parameter));
}

// Enforces one rule: a custom date is given if, and only if, the pillar is `CustomDate`. For
// example, (`CustomDate`, 2030-06-17) returns that pair, and (`CustomDate`, none) raises.
// (`MaturityDate`, none) returns `MaturityDate` with a default `Date()`, because the library
// always takes a date argument. (`MaturityDate`, some date) raises, so a date is never silently
// dropped.
std::pair<Pillar, Date> resolve_pillar_choice(Pillar pillar, std::optional<Date> custom_date) {
    if (pillar == Pillar::CustomDate) {
        if (!custom_date) raise_zelmar_error("custom pillar date must be provided");
        return {pillar, *custom_date};
    }
    if (custom_date) raise_zelmar_error("custom pillar date requires CustomDate convention");
    return {pillar, Date()};
}

// The FRA paths use this to convert the pillar first and the custom date second, so an unknown
// pillar member is reported before a bad date. Only after both conversions succeed does it check
// that they agree. The swap constructor repeats these steps inline so that it can check its tenor
// between the conversions and the agreement check.
std::pair<Pillar, Date> pillar_argument(Call& call, nb::handle pillar, nb::handle custom_pillar_date) {
    const Pillar choice = extract_pillar(pillar, "pillar");
    std::optional<Date> custom = extract_optional_date(call, custom_pillar_date, "custom_pillar_date");
    return resolve_pillar_choice(choice, custom);
}

// The caller's `SimpleQuote` goes into a handle built with the plain constructor, which registers
// observers. This is why a later `set_value` on the Python quote reaches every curve built over
// the helper.
QuoteHandle fitted_quote(Call& call, nb::handle quote, const char* parameter) {
    return QuoteHandle(extract_simple_quote(call, quote, parameter));
}

// A null target gives an empty handle. For example, `conv_adj=None` leads `convexity_adjustment`
// to report 0.0. With `registered` false, the quote is still read but sends no notifications, so
// changing it does not make the curves recalculate.
QuoteHandle optional_quote(std::shared_ptr<kestrone::Quote> target, bool registered) {
    if (!target) return QuoteHandle();
    return registered ? QuoteHandle(std::move(target)) : QuoteHandle::new_unregistered(std::move(target));
}

namespace {

// This module path is given to every class row and every enumeration defined in this file.
constexpr const char* module_path = "zelmar.termstructures";

// --- The class registry rows of this area -------------------------------------------

constexpr ClassRow rate_helper_class{
    module_path,
    "Shared base of the rate helpers: one market quote and the instrument it prices.\n\n"
    "A curve bootstraps from a list of helpers and shares them; each helper reprices its quote off the curve "
    "linked to it. The class has no constructor: build one of its subclasses.",
    /*subclassable=*/true};

// The text before "\n--\n\n" follows CPython's text-signature convention. The rest of the string
// is the class docstring.
constexpr ClassRow deposit_class{
    module_path,
    "DepositRateHelper(quote, index)\n--\n\n"
    "A deposit over the index tenor from the index's value date, priced off the index fixing.\n\n"
    "The dates follow the evaluation date of the index's Settings. DepositRateHelper.from_rate fits a fixed rate."};

// This row names only the constructor's signature. The three alternative builders on the class
// carry their own signatures, built with `fra_signature`.
constexpr ClassRow fra_class{
    module_path,
    "FraRateHelper(quote, period_to_start, index, use_indexed_coupon=True, pillar=..., custom_pillar_date=None)"
    "\n--\n\n"
    "A forward-rate agreement over the index tenor, starting period_to_start after the index's spot date.\n\n"
    "With use_indexed_coupon the implied rate is the index forecast at the fixing date, otherwise the simple "
    "forward over the window. The dates follow the evaluation date of the index's Settings, except for "
    "FraRateHelper.from_dates."};

// The implied-price formula in this docstring describes the library's pricing; these bindings add
// no arithmetic of their own. For example, a forward of 3% with a 0.1% adjustment gives 100 × (1 −
// 0.031) = 96.9.
constexpr ClassRow futures_class{
    module_path,
    "FuturesRateHelper(price, ibor_start_date, length_in_months, calendar, convention, end_of_month, day_counter, "
    "conv_adj, futures_type, *, register_conv_adj=True)\n--\n\n"
    "An interest-rate future quoted as 100 minus the rate in percent, over a fixed window.\n\n"
    "The implied price is 100 x (1 - (forward + convexity adjustment)). With register_conv_adj=False changes of "
    "the conv_adj quote reach no curve."};

// The "spot-starting" and "without spread" in this docstring correspond to the zero-day forward
// start and the empty spread handle that `register_swap` passes to the library.
constexpr ClassRow swap_class{
    module_path,
    "SwapRateHelper(quote, tenor, calendar, fixed_frequency, fixed_convention, fixed_day_count, ibor_index, "
    "discount=None, pillar=..., custom_pillar_date=None)\n--\n\n"
    "The par rate of a spot-starting swap, fixed against the index, without spread.\n\n"
    "The swap follows the evaluation date of the index's Settings. With discount None it discounts on the curve "
    "being bootstrapped, else on the given curve."};

// --- RateHelper ---------------------------------------------------------------------

template <class Query>
auto date_query(Query query) {
    // Builds one binding for any no-argument `RateHelper` method that returns a `Date`. The method
    // is called through a member pointer on the core helper, and the result is wrapped as a Python
    // `Date`. The `Call` argument is not used.
    return [query](PyRateHelper& self, Call&) { return time::PyDate(((*self.value()).*query)()); };
}

// Registers the base class. It has no constructor, so Python can only obtain instances through the
// subclasses registered below. Every method reads the core helper through `value()`, which is why
// each one works on a helper of any subclass.
void register_rate_helper(nb::handle module) {
    using Helper = kestrone::RateHelper;
    // The row marks the class as subclassable. This lets the deposit, FRA, futures and swap
    // classes, which are registered after it, derive from it.
    Class<PyRateHelper> cls(module, rate_helper_class);
    // `quote_value` reads whatever quote the handle currently links to, without touching a curve.
    // This is why it works before any bootstrap has run, unlike `implied_quote`.
    cls.method(
           "quote_value", Access::Shared, "(self) -> float",
           [](PyRateHelper& self, Call&) { return self.value()->quote().current_link()->value(); },
           "Return the current value of the quote the helper fits; needs no curve.")
        .method(
            "implied_quote", Access::Shared, "(self) -> float",
            [](PyRateHelper& self, Call&) { return self.value()->implied_quote(); },
            "Return the quote implied by the curve linked to the helper.\n\n"
            "Raises:\n    ZelmarError: when no live curve has bootstrapped over the helper.")
        .method(
            "quote_error", Access::Shared, "(self) -> float",
            [](PyRateHelper& self, Call&) { return self.value()->quote_error(); },
            "Return the quote value minus the implied quote: the residual a bootstrap drives to zero.\n\n"
            "A curve made stale by a quote change is brought up to date first.")
        .method("earliest_date", Access::Shared, "(self) -> zelmar.time.Date", date_query(&Helper::earliest_date),
                "Return the earliest date at which the helper needs curve data.")
        .method("maturity_date", Access::Shared, "(self) -> zelmar.time.Date", date_query(&Helper::maturity_date),
                "Return the instrument's maturity.")
        .method("latest_relevant_date", Access::Shared, "(self) -> zelmar.time.Date",
                date_query(&Helper::latest_relevant_date),
                "Return the latest date whose curve data the helper is relevant for.")
        .method("pillar_date", Access::Shared, "(self) -> zelmar.time.Date", date_query(&Helper::pillar_date),
                "Return the date of the curve node the helper sets.")
        .method("latest_date", Access::Shared, "(self) -> zelmar.time.Date", date_query(&Helper::latest_date),
                "Return the latest date at which the helper needs curve data.");
}

// --- Deposits and FRAs -------------------------------------------------------------------

void register_deposit(nb::handle module) {
    // The deposit class has only two ways to build a helper: over a live quote through the
    // constructor, and over a fixed rate through `from_rate`.
    Class<PyDepositRateHelper> cls(module, deposit_class);
    cls.constructor(
           "(self, quote: zelmar.quotes.SimpleQuote, index: zelmar.indexes.IborIndex) -> None",
           [](Call& call, nb::handle quote, nb::handle index) {
               // The quote is converted before the index, following the signature's order, so when
               // both arguments are bad the quote is the one reported.
               QuoteHandle handle = fitted_quote(call, quote, "quote");
               const auto& ibor = extract_ibor_index(call, index, "index");
               // `*ibor` passes the index itself. `extract_ibor_index` returned a reference to the
               // caller's index object.
               return PyDepositRateHelper(kestrone::DepositRateHelper::make(std::move(handle), *ibor));
           },
           arg("quote"), arg("index"),
           "Build the helper over a live quote.\n\n"
           "Args:\n    quote (SimpleQuote): the deposit rate, simply compounded in the index day count.\n"
           "    index (IborIndex): the index whose tenor and conventions the deposit follows.\n\n"
           "Raises:\n    ZelmarError: when the index's Settings has no evaluation date.")
        .static_method(
            "from_rate", "(rate: float, index: zelmar.indexes.IborIndex) -> DepositRateHelper",
            [](Call& call, nb::handle rate, nb::handle index) {
                // A plain float is enough here. The library keeps the rate in its own quote, so
                // the Python caller has nothing to move later.
                const double value = extract_float(rate, "rate");
                const auto& ibor = extract_ibor_index(call, index, "index");
                return PyDepositRateHelper(kestrone::DepositRateHelper::from_rate(value, *ibor));
            },
            arg("rate"), arg("index"),
            "Build the helper over a fixed rate, held in a quote that no caller can move.");
}

// This tail is shared by all four FRA signatures. Its defaults must stay in step with the
// `arg(...)` defaults given to each of the four bindings below.
constexpr const char* fra_tail =
    "index: zelmar.indexes.IborIndex, use_indexed_coupon: bool = True, "
    "pillar: zelmar.termstructures.Pillar = zelmar.termstructures.Pillar.LastRelevantDate, "
    "custom_pillar_date: zelmar.time.Date | None = None)";

// Joins a signature from its head, the shared tail and the result. For example, the head "(rate:
// float, period_to_start: zelmar.time.Period, " with the result "FraRateHelper" gives "(rate:
// float, period_to_start: …, index: …, …, custom_pillar_date: zelmar.time.Date | None = None) ->
// FraRateHelper".
std::string fra_signature(const char* head, const char* result) {
    return std::string(head) + fra_tail + " -> " + result;
}

// Registers the FRA helper. All four builders convert the same trailing arguments in the same
// order before calling the library.
void register_fra(nb::handle module) {
    Class<PyFraRateHelper> cls(module, fra_class);
    // One `Pillar` default object is made here and reused for all four bindings.
    const nb::object pillar_default = default_pillar();
    // Being `static`, these strings live for the rest of the process. This keeps the `c_str()`
    // pointers handed to the registry valid after registration returns.
    static const std::string constructor_sig =
        fra_signature("(self, quote: zelmar.quotes.SimpleQuote, period_to_start: zelmar.time.Period, ", "None");
    static const std::string rate_sig = fra_signature("(rate: float, period_to_start: zelmar.time.Period, ",
                                                      "FraRateHelper");
    static const std::string dates_sig = fra_signature(
        "(quote: zelmar.quotes.SimpleQuote, start_date: zelmar.time.Date, end_date: zelmar.time.Date, ",
        "FraRateHelper");
    static const std::string months_sig =
        fra_signature("(quote: zelmar.quotes.SimpleQuote, months_to_start: int, ", "FraRateHelper");
    cls.constructor(
           constructor_sig.c_str(),
           [](Call& call, nb::handle quote, nb::handle period_to_start, nb::handle index, nb::handle indexed,
              nb::handle pillar, nb::handle custom_pillar_date) {
               // `q` is the caller's `SimpleQuote`. Wrapping it in `QuoteHandle(q)` below gives
               // the same registered handle that `fitted_quote` builds.
               const auto& q = extract_simple_quote(call, quote, "quote");
               const kestrone::Period start = extract_period(call, period_to_start, "period_to_start");
               const auto& ibor = extract_ibor_index(call, index, "index");
               // `use_indexed_coupon` is converted with `extract_bool`. When the argument is
               // omitted, the default `True` comes from the `arg` list.
               const bool use_indexed = extract_bool(indexed, "use_indexed_coupon");
               // The pair unpacks into the resolved pillar and its date. The date is a default
               // `Date()` unless the pillar is `CustomDate`.
               const auto [choice, custom] = pillar_argument(call, pillar, custom_pillar_date);
               return PyFraRateHelper(
                   kestrone::FraRateHelper::make(QuoteHandle(q), start, *ibor, use_indexed, choice, custom));
           },
           arg("quote"), arg("period_to_start"), arg("index"), arg("use_indexed_coupon") = true,
           arg("pillar") = pillar_default, arg("custom_pillar_date") = nb::none(),
           "Build the helper over a live quote.\n\n"
           "Raises:\n    ZelmarError: for an inconsistent pillar choice, or when the index's Settings has no "
           "evaluation date.")
        .static_method(
            "from_rate", rate_sig.c_str(),
            [](Call& call, nb::handle rate, nb::handle period_to_start, nb::handle index, nb::handle indexed,
               nb::handle pillar, nb::handle custom_pillar_date) {
                // Unlike the other three builders, this one reads a float rather than a quote. The
                // remaining arguments are converted in the same order.
                const double value = extract_float(rate, "rate");
                const kestrone::Period start = extract_period(call, period_to_start, "period_to_start");
                const auto& ibor = extract_ibor_index(call, index, "index");
                const bool use_indexed = extract_bool(indexed, "use_indexed_coupon");
                const auto [choice, custom] = pillar_argument(call, pillar, custom_pillar_date);
                return PyFraRateHelper(
                    kestrone::FraRateHelper::from_rate(value, start, *ibor, use_indexed, choice, custom));
            },
            arg("rate"), arg("period_to_start"), arg("index"), arg("use_indexed_coupon") = true,
            arg("pillar") = pillar_default, arg("custom_pillar_date") = nb::none(),
            "Build the helper over a fixed rate, held in a quote that no caller can move.")
        .static_method(
            "from_dates", dates_sig.c_str(),
            [](Call& call, nb::handle quote, nb::handle start_date, nb::handle end_date, nb::handle index,
               nb::handle indexed, nb::handle pillar, nb::handle custom_pillar_date) {
                const auto& q = extract_simple_quote(call, quote, "quote");
                // Both window dates are converted before the index. These fixed dates replace the
                // period-based start, so the window does not follow the evaluation date.
                const Date start = extract_date(call, start_date, "start_date");
                const Date end = extract_date(call, end_date, "end_date");
                const auto& ibor = extract_ibor_index(call, index, "index");
                const bool use_indexed = extract_bool(indexed, "use_indexed_coupon");
                const auto [choice, custom] = pillar_argument(call, pillar, custom_pillar_date);
                return PyFraRateHelper(kestrone::FraRateHelper::from_dates(QuoteHandle(q), start, end, *ibor,
                                                                           use_indexed, choice, custom));
            },
            arg("quote"), arg("start_date"), arg("end_date"), arg("index"), arg("use_indexed_coupon") = true,
            arg("pillar") = pillar_default, arg("custom_pillar_date") = nb::none(),
            "Build the helper over an explicit window, whose dates never move.")
        .static_method(
            "from_months", months_sig.c_str(),
            [](Call& call, nb::handle quote, nb::handle months_to_start, nb::handle index, nb::handle indexed,
               nb::handle pillar, nb::handle custom_pillar_date) {
                const auto& q = extract_simple_quote(call, quote, "quote");
                // The month count must convert to an unsigned 32-bit integer, so a negative count
                // is refused at conversion, before the index is read.
                const std::uint32_t months = extract_uint32(months_to_start, "months_to_start");
                const auto& ibor = extract_ibor_index(call, index, "index");
                const bool use_indexed = extract_bool(indexed, "use_indexed_coupon");
                const auto [choice, custom] = pillar_argument(call, pillar, custom_pillar_date);
                return PyFraRateHelper(kestrone::FraRateHelper::from_months(QuoteHandle(q), months, *ibor,
                                                                            use_indexed, choice, custom));
            },
            arg("quote"), arg("months_to_start"), arg("index"), arg("use_indexed_coupon") = true,
            arg("pillar") = pillar_default, arg("custom_pillar_date") = nb::none(),
            "Build the helper starting months_to_start months after the index's spot date.");
}

// --- Futures -----------------------------------------------------------------------------

PyFuturesRateHelper wrap_futures(std::shared_ptr<kestrone::FuturesRateHelper> helper) {
    // A copy of the pointer is made as the base-class `RateHelperPtr` before `helper` is moved.
    // The wrapper then holds both views of the same object: `value()` serves the shared
    // `RateHelper` methods, and `own()` serves `convexity_adjustment`.
    RateHelperPtr base = helper;
    return PyFuturesRateHelper(std::move(base), std::move(helper));
}

// In the futures signatures, `conv_adj` is required but may be `None`. The part after `*` matches
// the `nb::kw_only()` marker, so `register_conv_adj` can only be passed by keyword.
constexpr const char* futures_tail =
    "conv_adj: zelmar.quotes.SimpleQuote | None, futures_type: zelmar.termstructures.FuturesType, *, "
    "register_conv_adj: bool = True)";

// Registers the futures helper. Each of its three builders passes its result through
// `wrap_futures`, so `own()` is set for every instance.
void register_futures(nb::handle module) {
    Class<PyFuturesRateHelper> cls(module, futures_class);
    // Like the FRA signatures, this is kept `static` so that its `c_str()` stays valid after
    // registration.
    static const std::string constructor_sig =
        std::string("(self, price: zelmar.quotes.SimpleQuote, ibor_start_date: zelmar.time.Date, "
                    "length_in_months: int, calendar: zelmar.time.Calendar, "
                    "convention: zelmar.time.BusinessDayConvention, end_of_month: bool, "
                    "day_counter: zelmar.time.DayCounter, ") +
        futures_tail + " -> None";
    // The `from_index` signature replaces the constructor's window arguments (length, calendar,
    // convention, end-of-month and day counter) with the index.
    static const std::string index_sig =
        std::string("(price: zelmar.quotes.SimpleQuote, ibor_start_date: zelmar.time.Date, "
                    "index: zelmar.indexes.IborIndex, ") +
        futures_tail + " -> FuturesRateHelper";
    // `ibor_end_date` is optional in this signature. It maps to `extract_optional_date` in
    // `from_end_date`.
    static const std::string end_sig =
        std::string("(price: zelmar.quotes.SimpleQuote, ibor_start_date: zelmar.time.Date, "
                    "ibor_end_date: zelmar.time.Date | None, day_counter: zelmar.time.DayCounter, ") +
        futures_tail + " -> FuturesRateHelper";
    cls.constructor(
           constructor_sig.c_str(),
           [](Call& call, nb::handle price, nb::handle ibor_start_date, nb::handle length_in_months,
              nb::handle calendar, nb::handle convention, nb::handle end_of_month, nb::handle day_counter,
              nb::handle conv_adj, nb::handle futures_type, nb::handle register_conv_adj) {
               // The price quote gets a registered handle, so moving the caller's quote always
               // reaches the curves. Only the convexity quote's registration can be switched off.
               QuoteHandle quote = fitted_quote(call, price, "price");
               const Date start = extract_date(call, ibor_start_date, "ibor_start_date");
               const std::uint32_t months = extract_uint32(length_in_months, "length_in_months");
               const kestrone::Calendar& holidays = extract_calendar(call, calendar, "calendar");
               // The Python convention member is first read as the binding's own enumeration, then
               // converted to the library's convention.
               const auto roll = convention_from_python(extract_business_day_convention(convention, "convention"));
               const bool eom = extract_bool(end_of_month, "end_of_month");
               const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               // `None` gives a null pointer here. `optional_quote` below turns that into an empty
               // handle.
               auto adjustment = extract_optional_simple_quote(call, conv_adj, "conv_adj");
               const auto type = extract_futures_type(futures_type, "futures_type");
               const bool registered = extract_bool(register_conv_adj, "register_conv_adj");
               // The convexity handle is built only after every argument has converted, so a
               // refused `register_conv_adj` builds nothing.
               QuoteHandle convexity = optional_quote(std::move(adjustment), registered);
               return wrap_futures(kestrone::FuturesRateHelper::make(std::move(quote), start, months, holidays, roll,
                                                                     eom, dc, std::move(convexity), type));
           },
           arg("price"), arg("ibor_start_date"), arg("length_in_months"), arg("calendar"), arg("convention"),
           arg("end_of_month"), arg("day_counter"), arg("conv_adj"), arg("futures_type"), nb::kw_only(),
           arg("register_conv_adj") = true,
           "Build the helper over a window of length_in_months months from ibor_start_date.\n\n"
           "Raises:\n    ZelmarError: for a start date that the futures type refuses.")
        .static_method(
            "from_index", index_sig.c_str(),
            [](Call& call, nb::handle price, nb::handle ibor_start_date, nb::handle index, nb::handle conv_adj,
               nb::handle futures_type, nb::handle register_conv_adj) {
                // `from_index` follows the constructor's order: price, start date, then the index
                // in place of the explicit window arguments.
                QuoteHandle quote = fitted_quote(call, price, "price");
                const Date start = extract_date(call, ibor_start_date, "ibor_start_date");
                const auto& ibor = extract_ibor_index(call, index, "index");
                auto adjustment = extract_optional_simple_quote(call, conv_adj, "conv_adj");
                const auto type = extract_futures_type(futures_type, "futures_type");
                const bool registered = extract_bool(register_conv_adj, "register_conv_adj");
                QuoteHandle convexity = optional_quote(std::move(adjustment), registered);
                return wrap_futures(
                    kestrone::FuturesRateHelper::from_index(std::move(quote), start, *ibor, std::move(convexity), type));
            },
            arg("price"), arg("ibor_start_date"), arg("index"), arg("conv_adj"), arg("futures_type"), nb::kw_only(),
            arg("register_conv_adj") = true, "Build the helper over the index tenor from ibor_start_date.")
        .static_method(
            "from_end_date", end_sig.c_str(),
            [](Call& call, nb::handle price, nb::handle ibor_start_date, nb::handle ibor_end_date,
               nb::handle day_counter, nb::handle conv_adj, nb::handle futures_type, nb::handle register_conv_adj) {
                // `from_end_date` reads the price first, like the other futures builders.
                QuoteHandle quote = fitted_quote(call, price, "price");
                const Date start = extract_date(call, ibor_start_date, "ibor_start_date");
                // An omitted end date is kept as an empty optional. It reaches the library as
                // `Date()` through `value_or`, which, as the docstring states, selects the third
                // IMM or ASX date after the start.
                const std::optional<Date> end = extract_optional_date(call, ibor_end_date, "ibor_end_date");
                const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                auto adjustment = extract_optional_simple_quote(call, conv_adj, "conv_adj");
                const auto type = extract_futures_type(futures_type, "futures_type");
                const bool registered = extract_bool(register_conv_adj, "register_conv_adj");
                QuoteHandle convexity = optional_quote(std::move(adjustment), registered);
                return wrap_futures(kestrone::FuturesRateHelper::from_end_date(
                    std::move(quote), start, end.value_or(Date()), dc, std::move(convexity), type));
            },
            arg("price"), arg("ibor_start_date"), arg("ibor_end_date"), arg("day_counter"), arg("conv_adj"),
            arg("futures_type"), nb::kw_only(), arg("register_conv_adj") = true,
            "Build the helper up to ibor_end_date; without one, up to the third IMM or ASX date after the start.")
        .method(
            "convexity_adjustment", Access::Shared, "(self) -> float",
            [](PyFuturesRateHelper& self, Call&) { return self.own()->convexity_adjustment(); },
            "Return the current value of the conv_adj quote, or 0.0 when none was given.");
}

// --- Swaps -------------------------------------------------------------------------------

void register_swap(nb::handle module) {
    // Registers the swap helper. It has a single constructor and no alternative builders.
    Class<PySwapRateHelper> cls(module, swap_class);
    cls.constructor(
        "(self, quote: zelmar.quotes.SimpleQuote, tenor: zelmar.time.Period, calendar: zelmar.time.Calendar, "
        "fixed_frequency: zelmar.time.Frequency, fixed_convention: zelmar.time.BusinessDayConvention, "
        "fixed_day_count: zelmar.time.DayCounter, ibor_index: zelmar.indexes.IborIndex, "
        "discount: zelmar.termstructures.YieldTermStructure | None = None, "
        "pillar: zelmar.termstructures.Pillar = zelmar.termstructures.Pillar.LastRelevantDate, "
        "custom_pillar_date: zelmar.time.Date | None = None) -> None",
        [](Call& call, nb::handle quote, nb::handle tenor, nb::handle calendar, nb::handle fixed_frequency,
           nb::handle fixed_convention, nb::handle fixed_day_count, nb::handle ibor_index, nb::handle discount,
           nb::handle pillar, nb::handle custom_pillar_date) {
            // As in every builder in this file, all arguments are converted before anything is
            // checked or built.
            const auto& q = extract_simple_quote(call, quote, "quote");
            const kestrone::Period length = extract_period(call, tenor, "tenor");
            const kestrone::Calendar& holidays = extract_calendar(call, calendar, "calendar");
            // The frequency goes through the same two-step conversion as the business-day
            // convention: first the binding's enumeration, then the library's value.
            const auto frequency = frequency_from_python(extract_frequency(fixed_frequency, "fixed_frequency"));
            const auto roll =
                convention_from_python(extract_business_day_convention(fixed_convention, "fixed_convention"));
            const kestrone::DayCounter& dc = extract_day_counter(call, fixed_day_count, "fixed_day_count");
            const auto& ibor = extract_ibor_index(call, ibor_index, "ibor_index");
            // A `None` discount gives a null pointer. That is passed on as an empty `CurveHandle`,
            // which, as the docstring states, discounts on the curve being bootstrapped.
            const curve::CurveHandle* curve = extract_optional_yield_term_structure(call, discount, "discount");
            const Pillar choice = extract_pillar(pillar, "pillar");
            const std::optional<Date> custom = extract_optional_date(call, custom_pillar_date, "custom_pillar_date");
            // The tenor is checked after every argument converts but before the pillar choice is
            // resolved. For example, a 0-year tenor together with `CustomDate` and no date raises
            // "swap tenor must be positive", not the pillar error. Negative tenors are refused in
            // the same way.
            if (length.length() < 1) raise_zelmar_error("swap tenor must be positive");
            // Only the resolved pair reaches the library, so a default `Date()` is passed for
            // every pillar except `CustomDate`.
            const auto [resolved, custom_date] = resolve_pillar_choice(choice, custom);
            // A zero-day forward start and an empty spread handle make the swap start at spot with
            // no spread.
            return PySwapRateHelper(kestrone::SwapRateHelper::make(
                QuoteHandle(q), length, holidays, frequency, roll, dc, *ibor, curve ? *curve : curve::CurveHandle(),
                kestrone::Period(0, kestrone::TimeUnit::Days), QuoteHandle(), resolved, custom_date));
        },
        arg("quote"), arg("tenor"), arg("calendar"), arg("fixed_frequency"), arg("fixed_convention"),
        arg("fixed_day_count"), arg("ibor_index"), arg("discount") = nb::none(),
        arg("pillar") = default_pillar(),
        arg("custom_pillar_date") = nb::none(),
        "Build the helper over a live quote.\n\n"
        "Raises:\n    ZelmarError: for a tenor below one unit (\"swap tenor must be positive\", checked before the "
        "pillar choice), an inconsistent pillar choice, or when the index's Settings has no evaluation date.");
}

}  // namespace

}  // namespace zelmar::helpers

// Defines the helper enumerations and classes on the termstructures module. The base class is
// registered before its four subclasses.
void zelmar::register_rate_helpers(Modules& modules) {
    using namespace helpers;
    nb::handle module = modules.termstructures;
    // `Pillar` and `FuturesType` are defined before the helper classes. The FRA and swap
    // registrations take their pillar default from `default_pillar()`.
    Enumeration<PillarTag>::define(module, module_path,
                                   "Where a helper's curve node sits: MaturityDate, LastRelevantDate or CustomDate.");
    Enumeration<FuturesTypeTag>::define(module, module_path,
                                        "How the start of an interest-rate future is checked: Imm (third Wednesday), "
                                        "Asx (second Friday) or Custom (any date).");
    // The base `RateHelper` class is registered first, followed by its subclasses.
    register_rate_helper(module);
    register_deposit(module);
    register_fra(module);
    register_futures(module);
    register_swap(module);
    // `RateAveraging` and `BondPriceType` are defined on the same module. No class registered in
    // this file takes either of them as an argument.
    RateAveragingEnum::define(module, module_path,
                              "How an overnight coupon combines its daily fixings: Simple or Compound.");
    Enumeration<BondPriceTypeTag>::define(module, module_path,
                                          "How a bond quote is read: Clean (without accrued interest) or Dirty.");
}
