// zelmar.termstructures: the credit bootstrap helpers, quoted by running
// spread or by upfront.
//
// A helper wraps the core CDS helper, which dates itself from the evaluation
// date of its Settings (again on every change) and builds its contract when a
// curve adopts it. The binding converts arguments, supplies the keyword
// defaults and wires the caller's quote in; every check is the core's.

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "modules.hpp"
#include "pymarket.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pycredit.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyhelpers.hpp"

namespace zelmar {

std::vector<credit::HelperPtr> extract_default_probability_helpers(Call& call, nb::handle object,
                                                                   const char* parameter) {
    std::vector<credit::HelperPtr> result;
    for_each_item(object, parameter, [&](nb::object item) {
        // The extracted wrapper converts to credit::HelperPtr as it is pushed. The lambda captures
        // result by reference, so each push lands in the vector returned below, in the order the
        // items were iterated.
        result.push_back(extract_value<credit::PyDefaultProbabilityHelper>(call, item, parameter));
    });
    return result;
}

}  // namespace zelmar

namespace zelmar::credit {

namespace {

using kestrone::CdsHelperTerms;
using kestrone::QuoteHandle;

// Every ClassRow in this file registers its class under this path. It matches the termstructures
// module that register_credit_helpers passes in.
constexpr const char* module_path = "zelmar.termstructures";

// Only this row sets subclassable, so the base can be subclassed from Python. The two concrete
// rows leave the flag unset.
constexpr ClassRow helper_class{
    module_path,
    "Shared base for every credit bootstrap helper.\n\n"
    "A helper describes one CDS quote that a PiecewiseDefaultCurve or PiecewiseDefaultDensityCurve fits; every "
    "curve given it shares it, so a change of its quote or of its evaluation date reaches them.",
    /*subclassable=*/true};

// The first docstring line, ending in "--", follows the CPython text-signature convention, so
// help() shows the constructor's signature ahead of the prose.
constexpr ClassRow spread_helper_class{
    module_path,
    "SpreadCdsHelper(running_spread, tenor, settlement_days, calendar, frequency, payment_convention, rule, "
    "day_counter, recovery_rate, discount_curve, settings)\n--\n\n"
    "A CDS quoted by its fair running spread, dated from the evaluation date of its Settings.\n\n"
    "The protection starts settlement_days calendar days after the evaluation date; under the CDS rules the "
    "maturity is the standard CDS maturity of the tenor. The helper's contract is built when a curve adopts it; "
    "a new evaluation date dates it again. with_terms takes the contract terms and the pricing model. A recovery "
    "rate outside [0, 1] is refused when the helper is built."};

// The keyword-only defaults in this signature line are plain text. They must be kept equal to the
// arg(...) defaults given to the constructor in register_upfront_helper, because nothing ties the
// text to the values.
constexpr ClassRow upfront_helper_class{
    module_path,
    "UpfrontCdsHelper(upfront, running_spread, tenor, settlement_days, calendar, frequency, payment_convention, "
    "rule, day_counter, recovery_rate, discount_curve, settings, *, upfront_settlement_days=3, model=..., "
    "settles_accrual=True, pays_at_default_time=True, start_date=None, last_period_day_counter=None, "
    "rebates_accrual=True)\n--\n\n"
    "A CDS quoted by its fair upfront, as a fraction of the notional, on top of a fixed running spread.\n\n"
    "The upfront is paid upfront_settlement_days business days of the calendar after the evaluation date. The "
    "fair upfront is valued with today's cash flows included; the Settings flag is put back as it was. A "
    "recovery rate outside [0, 1] is refused when the helper is built."};

// Text for the ten contract arguments shared by both helpers, spliced into the three signature
// strings built below. Its order is the order contract_arguments reads them and the order of every
// arg(...) list, so a new shared argument has to be added to all of these together.
constexpr const char* helper_signature_head =
    "tenor: zelmar.time.Period, settlement_days: int, calendar: zelmar.time.Calendar, "
    "frequency: zelmar.time.Frequency, payment_convention: zelmar.time.BusinessDayConvention, "
    "rule: zelmar.time.DateGeneration, day_counter: zelmar.time.DayCounter, recovery_rate: float, "
    "discount_curve: zelmar.termstructures.YieldTermStructure, settings: zelmar.Settings";

// Keyword-only tail for with_terms and the upfront constructor. Each default written here is
// repeated as an arg(...) default and then read by helper_terms, so a changed default has to
// change in both places.
constexpr const char* terms_signature =
    "model: zelmar.instruments.PricingModel = ..., settles_accrual: bool = True, "
    "pays_at_default_time: bool = True, start_date: zelmar.time.Date | None = None, "
    "last_period_day_counter: zelmar.time.DayCounter | None = None, rebates_accrual: bool = True";

// The arguments every CDS helper shares, from the tenor to the settings, in
// signature order.
struct ContractArguments {
    kestrone::Period tenor;
    std::int32_t settlement_days;
    kestrone::Calendar calendar;
    kestrone::Frequency frequency;
    kestrone::BusinessDayConvention payment_convention;
    kestrone::DateGeneration rule;
    kestrone::DayCounter day_counter;
    // The binding does no range check on the recovery rate. The class texts state that a value
    // outside [0, 1] is refused when the core helper is built.
    double recovery_rate;
    kestrone::Handle<kestrone::YieldTermStructure> discount_curve;
    // Held through a shared pointer, so the helper keeps the caller's Settings object itself and
    // sees each later change of its evaluation date.
    std::shared_ptr<kestrone::Settings> settings;
};

// Reads the shared contract arguments one at a time in signature order, so when several are bad
// the earliest in the signature is the one reported. The locals bound below are references into
// the extracted objects. The struct's members are values, so the return copies each of them into
// the result.
ContractArguments contract_arguments(Call& call, nb::handle tenor, nb::handle settlement_days, nb::handle calendar,
                                     nb::handle frequency, nb::handle payment_convention, nb::handle rule,
                                     nb::handle day_counter, nb::handle recovery_rate, nb::handle discount_curve,
                                     nb::handle settings) {
    const kestrone::Period& period = extract_period(call, tenor, "tenor");
    const std::int32_t days = extract_int32(settlement_days, "settlement_days");
    const kestrone::Calendar& holidays = extract_calendar(call, calendar, "calendar");
    // Two steps: the Python-side frequency enum is read first, then mapped to the core Frequency.
    const auto per_year = frequency_from_python(extract_frequency(frequency, "frequency"));
    const auto roll = convention_from_python(extract_business_day_convention(payment_convention, "payment_convention"));
    // A plain cast rather than a mapping function. It requires the Python enum's underlying values
    // to equal the core DateGeneration values.
    const auto generation = static_cast<kestrone::DateGeneration>(extract_date_generation(rule, "rule"));
    const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
    const double recovery = extract_float(recovery_rate, "recovery_rate");
    const auto& discount = extract_yield_term_structure(call, discount_curve, "discount_curve");
    const auto& watched = extract_settings(call, settings, "settings");
    return ContractArguments{period, days, holidays, per_year, roll, generation, dc, recovery, discount, watched};
}

// Starts from a default-constructed CdsHelperTerms and overwrites each field from the caller's
// keywords or their registered defaults.
CdsHelperTerms helper_terms(Call& call, nb::handle model, nb::handle settles_accrual, nb::handle pays_at_default_time,
                            nb::handle start_date, nb::handle last_period_day_counter, nb::handle rebates_accrual) {
    CdsHelperTerms terms;
    terms.model = extract_pricing_model(model, "model");
    terms.settles_accrual = extract_bool(settles_accrual, "settles_accrual");
    terms.pays_at_default_time = extract_bool(pays_at_default_time, "pays_at_default_time");
    terms.start_date = extract_optional_date(call, start_date, "start_date");
    // On None the field keeps the value CdsHelperTerms was constructed with, because
    // extract_day_counter is only called for a real day counter.
    if (!last_period_day_counter.is_none())
        terms.last_period_day_counter = extract_day_counter(call, last_period_day_counter, "last_period_day_counter");
    terms.rebates_accrual = extract_bool(rebates_accrual, "rebates_accrual");
    return terms;
}

// Returns PricingModelEnum::member(0), the member the with_terms docstring names as
// PricingModel.Midpoint. It is called while each arg("model") default is built during
// registration, not on every construction.
nb::object default_model() { return PricingModelEnum::member(0); }

// Appended to each constructor docstring. It ends with the core's error text for a Settings
// without an evaluation date, in which case no helper object is created.
constexpr const char* helper_raises =
    "Raises:\n    ZelmarError: the CDS maturity rule's errors, and \"a relative-date helper always tracks an "
    "evaluation date\" when the Settings has no evaluation date (no helper is made).";

// Registers the base with three queries. Each lambda reaches the core helper through self.value()
// on every call, so the wrapper caches nothing.
void register_helper_base(nb::handle module) {
    Class<PyDefaultProbabilityHelper> cls(module, helper_class);
    // implied_quote depends on a curve having adopted the helper. The contract exists only after
    // adoption, and before that the core raises the message quoted in the docstring.
    cls.method(
           "implied_quote", Access::Shared, "(self) -> float",
           [](PyDefaultProbabilityHelper& self, Call&) { return self.value()->implied_quote(); },
           "Return the quote implied by the adopting curve: the fair running spread or the fair upfront.\n\n"
           "A curve gone stale is bootstrapped first.\n\n"
           "Raises:\n    ZelmarError: \"the helper's credit default swap is built when the bootstrapping curve is "
           "set\" before a curve adopts the helper; the pricing errors and a stored re-dating failure after.")
        .method(
            "pillar_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyDefaultProbabilityHelper& self, Call&) { return time::PyDate(self.value()->pillar_date()); },
            "Return the date of the curve node this helper sets.")
        .method(
            "latest_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyDefaultProbabilityHelper& self, Call&) { return time::PyDate(self.value()->latest_date()); },
            "Return the latest date at which the helper needs the curve; for a CDS helper its pillar date.");
}

// Registers the spread helper with two ways to build it: the constructor with the core's default
// terms, and with_terms with every term given. Both signature strings are assembled here from the
// shared pieces, so they stay in step with helper_signature_head.
void register_spread_helper(nb::handle module) {
    Class<PySpreadCdsHelper> cls(module, spread_helper_class);
    const std::string init_signature =
        std::string("(self, running_spread: zelmar.quotes.SimpleQuote, ") + helper_signature_head + ") -> None";
    const std::string terms_form = std::string("(running_spread: zelmar.quotes.SimpleQuote, ") +
                                   helper_signature_head + ", *, " + terms_signature + ") -> SpreadCdsHelper";
    cls.constructor(
           init_signature.c_str(),
           [](Call& call, nb::handle running_spread, nb::handle tenor, nb::handle settlement_days, nb::handle calendar,
              nb::handle frequency, nb::handle payment_convention, nb::handle rule, nb::handle day_counter,
              nb::handle recovery_rate, nb::handle discount_curve, nb::handle settings) {
               // Read first, matching the signature. fitted_quote wraps the caller's SimpleQuote
               // in a QuoteHandle, so a later change of that quote reaches the helper and every
               // curve that adopted it.
               QuoteHandle quote = helpers::fitted_quote(call, running_spread, "running_spread");
               ContractArguments a = contract_arguments(call, tenor, settlement_days, calendar, frequency,
                                                        payment_convention, rule, day_counter, recovery_rate,
                                                        discount_curve, settings);
               // make takes no CdsHelperTerms, so the core's default terms apply. The core helper
               // is wrapped as a HelperPtr before the Python object is made.
               return PySpreadCdsHelper(HelperPtr(kestrone::SpreadCdsHelper::make(
                   std::move(quote), a.tenor, a.settlement_days, a.calendar, a.frequency, a.payment_convention,
                   a.rule, a.day_counter, a.recovery_rate, a.discount_curve, a.settings)));
           },
           arg("running_spread"), arg("tenor"), arg("settlement_days"), arg("calendar"), arg("frequency"),
           arg("payment_convention"), arg("rule"), arg("day_counter"), arg("recovery_rate"), arg("discount_curve"),
           arg("settings"),
           (std::string("Build the helper with the default terms, on the caller's quote, which it follows.\n\n") +
            helper_raises)
               .c_str())
        .static_method(
            "with_terms", terms_form.c_str(),
            [](Call& call, nb::handle running_spread, nb::handle tenor, nb::handle settlement_days,
               nb::handle calendar, nb::handle frequency, nb::handle payment_convention, nb::handle rule,
               nb::handle day_counter, nb::handle recovery_rate, nb::handle discount_curve, nb::handle settings,
               nb::handle model, nb::handle settles_accrual, nb::handle pays_at_default_time, nb::handle start_date,
               nb::handle last_period_day_counter, nb::handle rebates_accrual) {
                // with_terms reads the same quote and contract arguments as the constructor, in
                // the same order. It then reads the six term arguments, which the arg list marks
                // keyword-only so they cannot be given by position.
                QuoteHandle quote = helpers::fitted_quote(call, running_spread, "running_spread");
                ContractArguments a = contract_arguments(call, tenor, settlement_days, calendar, frequency,
                                                         payment_convention, rule, day_counter, recovery_rate,
                                                         discount_curve, settings);
                CdsHelperTerms terms = helper_terms(call, model, settles_accrual, pays_at_default_time, start_date,
                                                    last_period_day_counter, rebates_accrual);
                // The core with_terms takes the terms just before settings, so its argument list
                // differs from make's and the two calls are not interchangeable.
                return PySpreadCdsHelper(HelperPtr(kestrone::SpreadCdsHelper::with_terms(
                    std::move(quote), a.tenor, a.settlement_days, a.calendar, a.frequency, a.payment_convention,
                    a.rule, a.day_counter, a.recovery_rate, a.discount_curve, std::move(terms), a.settings)));
            },
            arg("running_spread"), arg("tenor"), arg("settlement_days"), arg("calendar"), arg("frequency"),
            arg("payment_convention"), arg("rule"), arg("day_counter"), arg("recovery_rate"), arg("discount_curve"),
            arg("settings"), nb::kw_only(), arg("model") = default_model(), arg("settles_accrual") = true,
            arg("pays_at_default_time") = true, arg("start_date") = nb::none(),
            arg("last_period_day_counter") = nb::none(), arg("rebates_accrual") = true,
            (std::string("Build the helper with the given contract terms and pricing model (default "
                         "PricingModel.Midpoint).\n\n") +
             helper_raises)
                .c_str());
}

// Registers the upfront helper with one constructor that always reads the terms. There is no
// separate with_terms for it.
void register_upfront_helper(nb::handle module) {
    Class<PyUpfrontCdsHelper> cls(module, upfront_helper_class);
    const std::string init_signature = std::string("(self, upfront: zelmar.quotes.SimpleQuote, running_spread: float, ") +
                                       helper_signature_head + ", *, upfront_settlement_days: int = 3, " +
                                       terms_signature + ") -> None";
    cls.constructor(
        init_signature.c_str(),
        [](Call& call, nb::handle upfront, nb::handle running_spread, nb::handle tenor, nb::handle settlement_days,
           nb::handle calendar, nb::handle frequency, nb::handle payment_convention, nb::handle rule,
           nb::handle day_counter, nb::handle recovery_rate, nb::handle discount_curve, nb::handle settings,
           nb::handle upfront_settlement_days, nb::handle model, nb::handle settles_accrual,
           nb::handle pays_at_default_time, nb::handle start_date, nb::handle last_period_day_counter,
           nb::handle rebates_accrual) {
            // Only the upfront is a followed quote. The running spread is read once as a plain
            // float and stays fixed for the helper's life.
            QuoteHandle quote = helpers::fitted_quote(call, upfront, "upfront");
            const double spread = extract_float(running_spread, "running_spread");
            ContractArguments a = contract_arguments(call, tenor, settlement_days, calendar, frequency,
                                                     payment_convention, rule, day_counter, recovery_rate,
                                                     discount_curve, settings);
            // Read as unsigned 32-bit, unlike the signed settlement_days. Its default of 3 matches
            // the signature text and the class docstring.
            const std::uint32_t upfront_days = extract_uint32(upfront_settlement_days, "upfront_settlement_days");
            CdsHelperTerms terms = helper_terms(call, model, settles_accrual, pays_at_default_time, start_date,
                                                last_period_day_counter, rebates_accrual);
            // upfront_days goes after the discount curve and before the terms, and settings stay
            // last as in the spread helper's factories.
            return PyUpfrontCdsHelper(HelperPtr(kestrone::UpfrontCdsHelper::make(
                std::move(quote), spread, a.tenor, a.settlement_days, a.calendar, a.frequency, a.payment_convention,
                a.rule, a.day_counter, a.recovery_rate, a.discount_curve, upfront_days, std::move(terms),
                a.settings)));
        },
        arg("upfront"), arg("running_spread"), arg("tenor"), arg("settlement_days"), arg("calendar"),
        arg("frequency"), arg("payment_convention"), arg("rule"), arg("day_counter"), arg("recovery_rate"),
        arg("discount_curve"), arg("settings"), nb::kw_only(), arg("upfront_settlement_days") = 3,
        arg("model") = default_model(), arg("settles_accrual") = true, arg("pays_at_default_time") = true,
        arg("start_date") = nb::none(), arg("last_period_day_counter") = nb::none(), arg("rebates_accrual") = true,
        (std::string("Build the helper on the caller's upfront quote, which it follows.\n\n") + helper_raises)
            .c_str());
}

}  // namespace

}  // namespace zelmar::credit

namespace zelmar {

// Adds the credit helper classes to the termstructures module: the shared base first, then the
// spread helper, then the upfront helper.
void register_credit_helpers(Modules& modules) {
    credit::register_helper_base(modules.termstructures);
    credit::register_spread_helper(modules.termstructures);
    credit::register_upfront_helper(modules.termstructures);
}

}  // namespace zelmar
