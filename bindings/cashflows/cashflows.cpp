// zelmar.cashflows: CashFlow, Leg, the IborLeg builder and the function npv.

#include "cashflows/pycashflows.hpp"

#include <utility>

#include "cashflows/cashflows.hpp"
#include "cashflows/iborleg.hpp"
#include "modules.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pycurve.hpp"

namespace zelmar {

const cashflows::IborLegTerms& extract_ibor_leg(Call& call, nb::handle object) {
    return extract_value<cashflows::PyIborLeg>(call, object, "leg");
}

// Resolves a Python object passed as a Leg into the wrapped kestrone::Leg. Unlike
// extract_ibor_leg, the caller supplies the parameter name used in errors; npv passes "leg".
const kestrone::Leg& extract_leg(Call& call, nb::handle object, const char* parameter) {
    return extract_value<cashflows::PyLeg>(call, object, parameter);
}

// Starts the builder from the schedule and the index, then applies each optional setting only when
// it has been set. An unset setting keeps the builder's own default, which the docstrings give as
// the index's day counter, Following and the index's fixing days. A missing notional is not
// checked here; the coupon_count docstring reports it as the "no notional given" error raised
// while building.
std::vector<std::shared_ptr<kestrone::IborCoupon>> build_ibor_coupons(const cashflows::IborLegTerms& terms) {
    kestrone::IborLeg builder(terms.schedule, terms.index);
    if (terms.notional) builder.with_notional(*terms.notional);
    if (terms.payment_day_counter) builder.with_payment_day_counter(*terms.payment_day_counter);
    if (terms.payment_adjustment) builder.with_payment_adjustment(*terms.payment_adjustment);
    if (terms.fixing_days) builder.with_fixing_days(*terms.fixing_days);
    return builder.build();
}

// Turns the Ibor coupons into a general Leg. coupon_count calls this on every use, so each call
// rebuilds the coupons from the terms and keeps none of them.
kestrone::Leg build_ibor_leg(const cashflows::IborLegTerms& terms) {
    return kestrone::IborLeg::into_leg(build_ibor_coupons(terms));
}

}  // namespace zelmar

namespace zelmar::cashflows {

namespace {

// The three ClassRow constants below all register their classes under this module path.
constexpr const char* module_path = "zelmar.cashflows";

constexpr ClassRow cash_flow_class{module_path,
                                    "One flow of a leg: an amount paid on a date.\n\n"
                                    "It has no constructor; a Leg's item access gives one, sharing the flow."};

constexpr ClassRow leg_class{module_path,
                              "The flows of one side of an instrument, in payment order.\n\n"
                              "It has no constructor: the builders of other classes make legs. It has a length, "
                              "item access by position (negative positions count from the end) and iteration."};

constexpr ClassRow ibor_leg_class{
    module_path,
    "IborLeg(schedule, index)\n--\n\n"
    "An immutable description of a floating leg on an Ibor index: one coupon per schedule period.\n\n"
    "Each with_ method returns a new IborLeg with one setting changed and leaves the receiver as it was. The leg "
    "is built when it is needed (coupon_count, the consumers of an IborLeg); a notional must be given first."};

// Each method reads the flow through self.value() with ->, so both act on the flow the CashFlow
// shares with the leg it came from. amount can throw for a floating coupon, and it runs only when
// Python calls it.
void register_cash_flow(nb::handle module) {
    Class<PyCashFlow> cls(module, cash_flow_class);
    cls.method(
           "date", Access::Shared, "(self) -> zelmar.time.Date",
           [](PyCashFlow& self, Call&) { return time::PyDate(self.value()->date()); }, "Return the payment date.")
        .method(
            "amount", Access::Shared, "(self) -> float", [](PyCashFlow& self, Call&) { return self.value()->amount(); },
            "Return the amount paid, undiscounted.\n\n"
            "Raises:\n    ZelmarError: when it cannot be computed (a floating coupon whose fixing is missing or "
            "whose index has no curve).");
}

void register_leg(nb::handle module) {
    Class<PyLeg> cls(module, leg_class);
    cls.method(
           "__len__", Access::Shared, "(self) -> int",
           [](PyLeg& self, Call&) { return self.value().size(); }, "Return the number of flows.")
        .method(
            "__getitem__", Access::Shared, "(self, index: int) -> zelmar.cashflows.CashFlow",
            [](PyLeg& self, Call&, nb::handle index) {
                // A negative position counts back from the end. With 4 flows, -1 gives 3 and -4
                // gives 0. Both -5 (which becomes -1) and 4 fail the range check below and raise
                // IndexError, which names the position as given.
                const std::int64_t given = extract_int(index, "index");
                const auto size = static_cast<std::int64_t>(self.value().size());
                const std::int64_t position = given < 0 ? given + size : given;
                if (position < 0 || position >= size)
                    throw PyFailure(PyExc_IndexError,
                                    kestrone::format("leg index {} out of range for {} flows", given, size));
                // position has passed the check against size by this point, so the cast to size_t
                // cannot wrap. The CashFlow is built from the leg's element, which is the sharing
                // that the class docstring describes.
                return PyCashFlow(self.value()[static_cast<std::size_t>(position)]);
            },
            arg("index"),
            "Return the flow at a position; a negative one counts from the end.\n\n"
            "Raises:\n    IndexError: for a position outside the leg.");
}

void register_ibor_leg(nb::handle module) {
    Class<PyIborLeg> cls(module, ibor_leg_class);
    // Every with_ method copies every setting and replaces one.
    const auto with = [](const PyIborLeg& self, auto change) {
        // Copying self.value() before change runs is what leaves the receiver untouched. A chain
        // such as with_notional(1e6).with_fixing_days(2) therefore creates two new IborLegs, and
        // the original still has no notional.
        IborLegTerms terms = self.value();
        change(terms);
        return PyIborLeg(std::move(terms));
    };
    cls.constructor(
           "(self, schedule: zelmar.time.Schedule, index: zelmar.indexes.IborIndex) -> None",
           [](Call& call, nb::handle schedule, nb::handle index) {
               // Both arguments are checked and extracted before any terms exist. A wrong type
               // fails here with its parameter name, and no IborLeg is created.
               const kestrone::Schedule& periods = extract_schedule(call, schedule, "schedule");
               const hullwhite::IborIndexPtr& ibor = extract_ibor_index(call, index, "index");
               // All four optional settings start empty. A freshly constructed IborLeg can
               // therefore not be built (coupon_count raises) until with_notional has given it a
               // notional.
               return PyIborLeg(IborLegTerms{periods, ibor, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
           },
           arg("schedule"), arg("index"),
           "Describe the leg over a schedule and an index, without notional.\n\n"
           "Args:\n    schedule (Schedule): the coupon periods; the leg keeps a copy.\n"
           "    index (IborIndex): the index every coupon fixes on, shared.")
        .method(
            "with_notional", Access::Shared, "(self, notional: float) -> zelmar.cashflows.IborLeg",
            [with](PyIborLeg& self, Call&, nb::handle notional) {
                // The float is extracted before the copy is made. A bad argument therefore raises
                // without copying the terms.
                const double value = extract_float(notional, "notional");
                // The inner lambda captures value by reference. This is fine because with calls it
                // right away, before this method returns.
                return with(self, [&](IborLegTerms& terms) { terms.notional = value; });
            },
            arg("notional"), "Return a new IborLeg whose coupons accrue on notional.")
        .method(
            "with_fixing_days", Access::Shared, "(self, fixing_days: int) -> zelmar.cashflows.IborLeg",
            [with](PyIborLeg& self, Call&, nb::handle fixing_days) {
                // The count arrives as a signed 32-bit value. It is stored in the unsigned
                // fixing_days field, and the docstring's range errors are left to
                // extract_day_count.
                const std::int32_t days = extract_day_count(fixing_days, "fixing_days");
                return with(self, [&](IborLegTerms& terms) { terms.fixing_days = static_cast<std::uint32_t>(days); });
            },
            arg("fixing_days"),
            "Return a new IborLeg whose coupons fix fixing_days business days before their accrual start, in "
            "place of the index's count.\n\n"
            "Raises:\n    OverflowError: for a negative count or one beyond 32 bits.\n"
            "    ZelmarError: for a count beyond the largest day count, 2147483647.")
        .method(
            "with_payment_adjustment", Access::Shared,
            "(self, convention: zelmar.time.BusinessDayConvention) -> zelmar.cashflows.IborLeg",
            [with](PyIborLeg& self, Call&, nb::handle convention) {
                // The Python enum value is mapped to the library's convention before capture. The
                // new terms therefore hold a kestrone convention rather than a Python object.
                const auto rolling = convention_from_python(extract_business_day_convention(convention, "convention"));
                return with(self, [&](IborLegTerms& terms) { terms.payment_adjustment = rolling; });
            },
            arg("convention"), "Return a new IborLeg whose payment dates roll by convention (Following otherwise).")
        .method(
            "with_payment_day_counter", Access::Shared,
            "(self, day_counter: zelmar.time.DayCounter) -> zelmar.cashflows.IborLeg",
            [with](PyIborLeg& self, Call& call, nb::handle day_counter) {
                // The day counter is resolved through call like the other wrapped objects. The
                // assignment inside the change stores it in the new terms' optional, replacing any
                // day counter set earlier.
                const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                return with(self, [&](IborLegTerms& terms) { terms.payment_day_counter = dc; });
            },
            arg("day_counter"), "Return a new IborLeg whose coupons accrue on day_counter in place of the index's.")
        .method(
            "coupon_count", Access::Shared, "(self) -> int",
            [](PyIborLeg& self, Call&) { return build_ibor_leg(self.value()).size(); },
            "Build the leg and return its number of coupons, one per schedule period; nothing is kept.\n\n"
            "Raises:\n    ZelmarError: without notional (\"no notional given\"), or for a schedule of fewer than "
            "two dates.");
}

// Registers npv as a module-level function. The last three parameters default to None, and each
// None reaches CashFlows::npv as an empty optional.
void register_npv(nb::handle module) {
    function(
        module, "npv",
        "(leg: zelmar.cashflows.Leg, discount_curve: zelmar.termstructures.YieldTermStructure, "
        "settings: zelmar.Settings, include_settlement_date_flows: bool | None = None, "
        "settlement_date: zelmar.time.Date | None = None, npv_date: zelmar.time.Date | None = None) -> float",
        [](Call& call, nb::handle leg, nb::handle discount_curve, nb::handle settings,
           nb::handle include_settlement_date_flows, nb::handle settlement_date, nb::handle npv_date) {
            const kestrone::Leg& flows = extract_leg(call, leg, "leg");
            const curve::CurveHandle& curve = extract_yield_term_structure(call, discount_curve, "discount_curve");
            const auto& context = extract_settings(call, settings, "settings");
            // include stays empty for None, so an explicit False stays distinct from "not given".
            // Only the empty case lets the Settings flag decide on the evaluation date.
            std::optional<bool> include;
            if (!include_settlement_date_flows.is_none())
                include = extract_bool(include_settlement_date_flows, "include_settlement_date_flows");
            // Both dates go through the same optional extraction. A None yields nullopt, so the
            // defaults the docstring describes (the evaluation date for the settlement date, the
            // settlement date for npv_date) are chosen inside CashFlows::npv, not here.
            const std::optional<kestrone::Date> settlement =
                extract_optional_date(call, settlement_date, "settlement_date");
            const std::optional<kestrone::Date> at = extract_optional_date(call, npv_date, "npv_date");
            // The curve first: an empty handle fails also for an empty leg.
            const auto discount = curve.current_link();
            // discount and context are dereferenced here. The leg, the curve link and the
            // optionals are all passed on unchanged, and the library decides which flows remain
            // and discounts them. For an empty leg the result is the 0.0 promised in the
            // docstring, but only once the curve link above has succeeded.
            return kestrone::CashFlows::npv(flows, *discount, *context, include, settlement, at);
        },
        arg("leg"), arg("discount_curve"), arg("settings"), arg("include_settlement_date_flows") = nb::none(),
        arg("settlement_date") = nb::none(), arg("npv_date") = nb::none(),
        "Return the value of a leg's remaining flows, discounted on a curve and expressed at npv_date.\n\n"
        "A flow counts when it has not occurred at the settlement date and does not trade ex-coupon there.\n\n"
        "Args:\n    leg (Leg): the flows.\n    discount_curve (YieldTermStructure): the discounting curve.\n"
        "    settings (Settings): the evaluation date and the flags on today's flows.\n"
        "    include_settlement_date_flows (bool | None): whether a flow paid on the settlement date counts; the "
        "Settings' include_todays_cash_flows decides instead on the evaluation date when it is set.\n"
        "    settlement_date (Date | None): the date that decides which flows remain; None takes the evaluation "
        "date.\n    npv_date (Date | None): the date the value is expressed at; None takes the settlement date.\n\n"
        "Returns:\n    float: exactly 0.0 for an empty leg.\n\n"
        "Raises:\n    ZelmarError: for an empty curve handle, without settlement and evaluation date, for a date "
        "outside the curve, or a flow whose amount cannot be computed.");
}

}  // namespace

}  // namespace zelmar::cashflows

// Adds IborLeg, CashFlow, Leg and npv to the single cashflows submodule held by modules, in the
// order shown. Each registration function is called exactly once.
void zelmar::register_cashflows(Modules& modules) {
    using namespace cashflows;
    register_ibor_leg(modules.cashflows);
    register_cash_flow(modules.cashflows);
    register_leg(modules.cashflows);
    register_npv(modules.cashflows);
}
