// zelmar.cashflows: the year-on-year inflation leg builder, its plain and
// capped/floored coupons, and the optionlet pricer of the latter.
//
// The library builder is a chain of setters that Python cannot hold, so the
// Python leg keeps the converted arguments and replays them, in one fixed
// order, on a fresh builder at every call: a list setter runs after its
// scalar, so the list wins; an empty list is given, and a missing option
// keeps the builder's default.

#include "cashflows/pyyoyinflation.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cashflows/pycashflows.hpp"
#include "cashflows/yoyinflationleg.hpp"
#include "indexes/pyindexes.hpp"
#include "modules.hpp"
#include "pytime.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyinflation.hpp"

namespace zelmar {

// Each item must be a plain coupon wrapper; for_each_item visits the sequence and reports failures
// under `parameter`, and extract_value refuses any other wrapped type. The library coupons are
// collected in visiting order, so an empty sequence gives an empty vector and a duplicate item
// appears twice.
std::vector<std::shared_ptr<kestrone::YoYInflationCoupon>> extract_yoy_inflation_coupons(Call& call,
                                                                                         nb::handle object,
                                                                                         const char* parameter) {
    // Holds shared pointers, so each entry co-owns its coupon with the Python object it came from
    // instead of copying the coupon.
    std::vector<std::shared_ptr<kestrone::YoYInflationCoupon>> result;
    for_each_item(object, parameter, [&](nb::object item) {
        // Whatever later changes the library coupon, such as a pricer installed through another
        // object, is seen by whoever receives this vector.
        result.push_back(extract_value<cashflows::PyYoYInflationCoupon>(call, item, parameter));
    });
    return result;
}

}  // namespace zelmar

namespace zelmar::cashflows {

namespace {

using kestrone::CappedFlooredYoYInflationCoupon;
using kestrone::Date;
using kestrone::YoYInflationCoupon;
using kestrone::YoYInflationOptionletCouponPricer;

// Every class row below names this module path as its first field, so all four classes appear
// under zelmar.cashflows.
constexpr const char* module_path = "zelmar.cashflows";

// The text starts with the call signature, a "--" line and a blank line, the form CPython reads
// `__text_signature__` from. The rest becomes the class docstring. The build-time refusals it
// describes come from configured_builder and the library builder, not from the constructor.
constexpr ClassRow yoy_leg_class{
    module_path,
    "YoYInflationLeg(schedule, payment_calendar, index, observation_lag, interpolation, payment_day_counter, "
    "notional=None, notionals=None, payment_adjustment=None, fixing_days=None, gearing=None, gearings=None, "
    "spread=None, spreads=None, caps=None, floors=None)\n--\n\n"
    "A leg of year-on-year inflation coupons, one per schedule period, built whenever it is asked for.\n\n"
    "The object keeps its converted arguments and nothing else; coupons(), capped_floored_coupons() and build() "
    "each build new coupons from them, so two calls never share a coupon. A per-period list (notionals, "
    "gearings, spreads, caps, floors) gives entry i to period i and its last entry to every later period; given "
    "beside its scalar, the list wins, and an empty list counts as given. Nothing is checked at construction "
    "beyond the argument types: a missing notional or a list longer than the schedule is reported by every "
    "call that builds."};

// The rate formula described here is what the library coupon's rate() gives through its pricer.
// The docstring states that every answer is read at call time, not cached on the Python object.
constexpr ClassRow yoy_coupon_class{
    module_path,
    "One year-on-year inflation coupon: gearing × the index's year-on-year rate + spread, accrued on a "
    "nominal.\n\n"
    "It has no constructor: YoYInflationLeg.coupons() makes coupons. The library coupon is shared with every "
    "instrument built on the object, and each answer is read at the call, following the index's fixings, curve "
    "and Settings."};

// The cap/floor swap for a non-positive gearing happens inside the library coupon. This text only
// documents it, and is_capped/is_floored report the result after the swap.
constexpr ClassRow capped_floored_coupon_class{
    module_path,
    "A year-on-year inflation coupon whose rate is capped and/or floored.\n\n"
    "It has no constructor: YoYInflationLeg.capped_floored_coupons() makes coupons, each priced by the "
    "optionlet pricer given there. With a gearing of zero or below, the cap the leg gave is held as the floor "
    "and the floor as the cap."};

// Shared by the three static factories below, which differ only in the optionlet model they pick.
constexpr ClassRow pricer_class{
    module_path,
    "The pricer of the optionlets of capped and floored year-on-year coupons, on a "
    "ConstantYoYOptionletVolatility.\n\n"
    "It has no constructor; black, unit_displaced and bachelier choose the optionlet model. An optionlet is "
    "priced undiscounted on the coupon's own index fixing (stored or forecast), with the variance the surface "
    "gives at the coupon's fixing date while that fixing is a forecast; a published fixing, or a fixing date "
    "on or before the surface's base date, has no variance and gives the intrinsic value. A year-on-year "
    "cap/floor engine prices its optionlets on the same fixings by the same rule. The Settings behind "
    "the volatility and behind the index of the coupons priced must be the same object: nothing compares "
    "them."};

// --- Leg -------------------------------------------------------------------------------

kestrone::YoYInflationLeg configured_builder(const YoYLegTerms& terms) {
    // Only the five settings the builder cannot do without go to its constructor; every other
    // setting is a setter call below, made only for a setting that is present.
    kestrone::YoYInflationLeg builder(terms.schedule, terms.payment_calendar, terms.index, terms.observation_lag,
                                      terms.interpolation);
    // The payment day counter is a required member of YoYLegTerms, so it is set on every build. It
    // is not an optional like the rest.
    builder.with_payment_day_counter(terms.payment_day_counter);
    // The scalar is set before its list, so a list replaces it. For example, notional=100 with
    // notionals=[] leaves the empty list in force, and the build then fails with "no notional
    // given".
    if (terms.notional) builder.with_notional(*terms.notional);
    if (terms.notionals) builder.with_notionals(*terms.notionals);
    if (terms.payment_adjustment) builder.with_payment_adjustment(*terms.payment_adjustment);
    if (terms.fixing_days) builder.with_fixing_days(*terms.fixing_days);
    // The same scalar-then-list order as for the notionals. gearing=2 with gearings=[1.5] gives
    // 1.5 to the first period and to every later one.
    if (terms.gearing) builder.with_gearing(*terms.gearing);
    if (terms.gearings) builder.with_gearings(*terms.gearings);
    // Spreads follow the same rule: a given spreads list, empty or not, replaces the scalar
    // spread.
    if (terms.spread) builder.with_spread(*terms.spread);
    if (terms.spreads) builder.with_spreads(*terms.spreads);
    // Caps and floors have no scalar form, so only their lists are replayed. An empty list is
    // still handed over, and the docstrings treat it as no cap or floor.
    if (terms.caps) builder.with_caps(*terms.caps);
    if (terms.floors) builder.with_floors(*terms.floors);
    // Each call returns a fresh builder, so two calls never share coupons, and nothing built is
    // stored on the Python leg.
    return builder;
}

// None becomes an absent option, which keeps the builder's default. Any other object must convert
// to a float or fail under `parameter`.
std::optional<double> optional_float(nb::handle object, const char* parameter) {
    if (object.is_none()) return std::nullopt;
    return extract_float(object, parameter);
}

// None becomes absent, while an empty sequence becomes a present empty vector. That difference
// decides whether the matching scalar is overridden.
std::optional<std::vector<double>> optional_floats(nb::handle object, const char* parameter) {
    if (object.is_none()) return std::nullopt;
    return extract_float_sequence(object, parameter);
}

// Appended to the docstrings of coupons(), capped_floored_coupons() and build(), which all go
// through configured_builder and so report the same refusals in the same order.
constexpr const char* build_raises =
    "Raises:\n    ZelmarError: in this order, \"no notional given\" (none given, or an empty notionals list), "
    "\"schedule with {n} date(s) spans no period\", then \"too many notionals ({n}), only {m} required\" and "
    "the same for gearings, spreads, caps and floors.";

// Every argument is converted when the object is constructed, so type errors surface at
// construction. Checks that need a built leg wait until a building method is called.
void register_yoy_leg(nb::handle module) {
    Class<PyYoYInflationLeg> cls(module, yoy_leg_class);
    cls.constructor(
           "(self, schedule: zelmar.time.Schedule, payment_calendar: zelmar.time.Calendar, "
           "index: zelmar.indexes.YoYInflationIndex, observation_lag: zelmar.time.Period, "
           "interpolation: zelmar.indexes.CpiInterpolationType, payment_day_counter: zelmar.time.DayCounter, "
           "notional: float | None = None, notionals: collections.abc.Sequence[float] | None = None, "
           "payment_adjustment: zelmar.time.BusinessDayConvention | None = None, fixing_days: int | None = None, "
           "gearing: float | None = None, gearings: collections.abc.Sequence[float] | None = None, "
           "spread: float | None = None, spreads: collections.abc.Sequence[float] | None = None, "
           "caps: collections.abc.Sequence[float] | None = None, "
           "floors: collections.abc.Sequence[float] | None = None) -> None",
           [](Call& call, nb::handle schedule, nb::handle payment_calendar, nb::handle index,
              nb::handle observation_lag, nb::handle interpolation, nb::handle payment_day_counter,
              nb::handle notional, nb::handle notionals, nb::handle payment_adjustment, nb::handle fixing_days,
              nb::handle gearing, nb::handle gearings, nb::handle spread, nb::handle spreads, nb::handle caps,
              nb::handle floors) {
               // Each required argument is read from its wrapper under its Python name. The
               // aggregate below copies the schedule, calendar, lag and day counter into the terms
               // by value.
               const kestrone::Schedule& periods = extract_schedule(call, schedule, "schedule");
               const kestrone::Calendar& calendar = extract_calendar(call, payment_calendar, "payment_calendar");
               // Only the shared index pointer is kept from the index value, so every coupon built
               // later observes the same index object.
               const inflation::YoYIndexValue& yoy = extract_yoy_inflation_index(call, index, "index");
               const kestrone::Period& lag = extract_period(call, observation_lag, "observation_lag");
               const kestrone::CpiInterpolationType interpolated =
                   extract_cpi_interpolation_type(interpolation, "interpolation");
               const kestrone::DayCounter& dc = extract_day_counter(call, payment_day_counter, "payment_day_counter");
               // Aggregate initialisation fills the first six members in declaration order. Every
               // optional member starts empty from its default initialiser and is filled only
               // below.
               YoYLegTerms terms{periods, calendar, yoy.index, lag, interpolated, dc};
               terms.notional = optional_float(notional, "notional");
               terms.notionals = optional_floats(notionals, "notionals");
               // None comes back as the no_business_day_convention sentinel. Only a real
               // convention is stored, so None keeps the builder's own default roll.
               const int roll = extract_optional_business_day_convention(payment_adjustment, "payment_adjustment");
               if (roll != no_business_day_convention) terms.payment_adjustment = convention_from_python(roll);
               // None is filtered out here, so extract_day_count sees only a real number. Its
               // result must fit the int32_t member the library counts fixing days in.
               if (!fixing_days.is_none()) terms.fixing_days = extract_day_count(fixing_days, "fixing_days");
               terms.gearing = optional_float(gearing, "gearing");
               terms.gearings = optional_floats(gearings, "gearings");
               terms.spread = optional_float(spread, "spread");
               terms.spreads = optional_floats(spreads, "spreads");
               terms.caps = optional_floats(caps, "caps");
               terms.floors = optional_floats(floors, "floors");
               // The terms move into the Python object. Nothing is built yet, so a missing
               // notional or an overlong list goes unreported until a building method runs.
               return PyYoYInflationLeg(std::move(terms));
           },
           arg("schedule"), arg("payment_calendar"), arg("index"), arg("observation_lag"), arg("interpolation"),
           arg("payment_day_counter"), arg("notional") = nb::none(), arg("notionals") = nb::none(),
           arg("payment_adjustment") = nb::none(), arg("fixing_days") = nb::none(), arg("gearing") = nb::none(),
           arg("gearings") = nb::none(), arg("spread") = nb::none(), arg("spreads") = nb::none(),
           arg("caps") = nb::none(), arg("floors") = nb::none(),
           "Describe the leg; nothing is built or checked beyond the argument types.\n\n"
           "Args:\n    schedule (Schedule): the accrual periods; the leg keeps a copy.\n"
           "    payment_calendar (Calendar): the calendar accrual ends are rolled on to payment dates.\n"
           "    index (YoYInflationIndex): the index every coupon observes, shared.\n"
           "    observation_lag (Period): how far back from each accrual end the index is observed.\n"
           "    interpolation (CpiInterpolationType): how an observation between fixings is read.\n"
           "    payment_day_counter (DayCounter): the accrual day count.\n"
           "    notional (float | None): one notional for every period.\n"
           "    notionals (Sequence[float] | None): per-period notionals; wins over notional.\n"
           "    payment_adjustment (BusinessDayConvention | None): the payment roll; ModifiedFollowing when "
           "None.\n"
           "    fixing_days (int | None): calendar days the fixing date lies before the lagged period end; 0 when "
           "None.\n"
           "    gearing (float | None): one gearing for every period; 1.0 when None.\n"
           "    gearings (Sequence[float] | None): per-period gearings; wins over gearing.\n"
           "    spread (float | None): one spread for every period; 0.0 when None.\n"
           "    spreads (Sequence[float] | None): per-period spreads; wins over spread.\n"
           "    caps (Sequence[float] | None): per-period cap rates; none when None or empty.\n"
           "    floors (Sequence[float] | None): per-period floor rates; none when None or empty.\n\n"
           "Raises:\n    OverflowError: for a negative fixing_days or one beyond 32 bits.\n"
           "    ZelmarError: for a fixing_days beyond the largest day count, 2147483647.")
        .method(
            "coupons", Access::Shared, "(self) -> list[zelmar.cashflows.YoYInflationCoupon]",
            [](PyYoYInflationLeg& self, Call&) {
                // A fresh builder per call means every returned coupon is new. Two calls to
                // coupons() yield distinct library coupons even for identical terms.
                nb::list result;
                // Each shared coupon pointer moves into its own wrapper, and the list keeps leg
                // order, one entry per schedule period.
                for (auto& coupon : configured_builder(self.value()).coupons())
                    result.append(nb::cast(PyYoYInflationCoupon(std::move(coupon))));
                // The list holds Python wrappers, each co-owning its library coupon, so coupons
                // outlive the builder that made them.
                return result;
            },
            (std::string("Build the plain coupons, one per period, as new objects.\n\n"
                         "Without caps and floors (None or empty) each coupon is priced by a default swaplet "
                         "pricer of its own; with either, no coupon has a pricer, and rate() and amount() raise "
                         "\"pricer not set\".\n\n") +
             build_raises)
                .c_str())
        .method(
            "capped_floored_coupons", Access::Shared,
            "(self, pricer: zelmar.cashflows.YoYInflationOptionletCouponPricer) "
            "-> list[zelmar.cashflows.CappedFlooredYoYInflationCoupon]",
            [](PyYoYInflationLeg& self, Call& call, nb::handle pricer) {
                // The pricer is converted before anything is built, so a wrong pricer type fails
                // without running the builder's checks.
                const auto& optionlets = extract_value<PyYoYInflationOptionletCouponPricer>(call, pricer, "pricer");
                // The builder applies the period caps and floors, and refuses a cap below its
                // floor, before any pricer is installed.
                auto coupons = configured_builder(self.value()).capped_floored_coupons();
                // The same shared pricer object is set on every coupon in leg order, so all
                // coupons of one call price through one pricer.
                for (const auto& coupon : coupons) coupon->set_pricer(optionlets);
                nb::list result;
                // The pointers are moved out only after every pricer is set, so no coupon reaches
                // Python without its pricer.
                for (auto& coupon : coupons) result.append(nb::cast(PyCappedFlooredYoYInflationCoupon(std::move(coupon))));
                return result;
            },
            arg("pricer"),
            (std::string("Build the coupons wrapped with their period's cap and floor, as new objects, and install "
                         "the one pricer on every coupon, in leg order.\n\n"
                         "A leg without caps or floors gives coupons that are neither capped nor floored.\n\n"
                         "Args:\n    pricer (YoYInflationOptionletCouponPricer): the pricer, shared by every "
                         "coupon.\n\n") +
             build_raises + "\n    Then \"cap level ({cap}) less than floor level ({floor})\" for the first period "
                            "whose cap is below its floor, whatever the gearing.")
                .c_str())
        .method(
            "build", Access::Shared, "(self) -> zelmar.cashflows.Leg",
            [](PyYoYInflationLeg& self, Call&) { return PyLeg(configured_builder(self.value()).build()); },
            (std::string("Build the leg as cash flows.\n\n"
                         "With caps or floors the flows are capped/floored coupons without a pricer, whose amounts "
                         "raise \"pricer not set\"; otherwise they are the priced plain coupons.\n\n") +
             build_raises + "\n    Then, with caps or floors, \"cap level ({cap}) less than floor level ({floor})\".")
                .c_str());
}

// --- Coupons ---------------------------------------------------------------------------

constexpr const char* rate_raises =
    "Raises:\n    ZelmarError: \"pricer not set\", a missing fixing, an index without a linked curve, or (for a "
    "capped/floored coupon) the volatility's refusal of the date or strike.";

// Every accessor reads through the shared library coupon at call time, so answers follow later
// fixings and curve changes on the shared index.
void register_yoy_coupon(nb::handle module) {
    Class<PyYoYInflationCoupon> cls(module, yoy_coupon_class);
    // rate() and amount() fail with "pricer not set" on coupons from a leg with caps or floors,
    // because the builder gives those plain coupons no pricer.
    cls.method(
           "rate", Access::Shared, "(self) -> float",
           [](PyYoYInflationCoupon& self, Call&) { return self.value()->rate(); },
           (std::string("Return gearing × index_fixing() + spread, through the coupon's pricer.\n\n") + rate_raises)
               .c_str())
        .method(
            "amount", Access::Shared, "(self) -> float",
            [](PyYoYInflationCoupon& self, Call&) { return self.value()->amount(); },
            (std::string("Return rate × accrual period × nominal, undiscounted.\n\n") + rate_raises).c_str())
        .method(
            "fixing_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyYoYInflationCoupon& self, Call&) { return time::PyDate(self.value()->fixing_date()); },
            "Return the reference-period end less the observation lag, less the fixing days counted as calendar "
            "days.")
        .method(
            "index_fixing", Access::Shared, "(self) -> float",
            [](PyYoYInflationCoupon& self, Call&) { return self.value()->index_fixing(); },
            "Return the index's year-on-year rate observed at the accrual end with the coupon's lag and "
            "interpolation, before gearing and spread; no pricer is needed.\n\n"
            "Raises:\n    ZelmarError: a missing fixing, or an index without a linked curve.")
        .method(
            "nominal", Access::Shared, "(self) -> float",
            [](PyYoYInflationCoupon& self, Call&) { return self.value()->nominal(); }, "Return the nominal.")
        .method(
            "accrual_start_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyYoYInflationCoupon& self, Call&) { return time::PyDate(self.value()->accrual_start_date()); },
            "Return the start of the accrual period.")
        .method(
            "accrual_end_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyYoYInflationCoupon& self, Call&) { return time::PyDate(self.value()->accrual_end_date()); },
            "Return the end of the accrual period.")
        .method(
            "accrual_period", Access::Shared, "(self) -> float",
            [](PyYoYInflationCoupon& self, Call&) {
                // The year fraction is computed here from the coupon's own dates rather than read
                // from a stored value.
                const YoYInflationCoupon& c = *self.value();
                // Passing the reference period lets a day counter that needs one, such as
                // Actual/Actual (ISMA), measure the accrual against the coupon's own period.
                return c.day_counter().year_fraction(c.accrual_start_date(), c.accrual_end_date(),
                                                     c.reference_period_start(), c.reference_period_end());
            },
            "Return the day counter's year fraction of the accrual period, against the reference period.")
        .method(
            "date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyYoYInflationCoupon& self, Call&) { return time::PyDate(self.value()->date()); },
            "Return the payment date: the accrual end rolled on the payment calendar.")
        .method(
            "day_counter", Access::Shared, "(self) -> zelmar.time.DayCounter",
            [](PyYoYInflationCoupon& self, Call&) { return time::PyDayCounter(self.value()->day_counter()); },
            "Return the accrual day count.")
        .method(
            "gearing", Access::Shared, "(self) -> float",
            [](PyYoYInflationCoupon& self, Call&) { return self.value()->gearing(); }, "Return the gearing.")
        .method(
            "spread", Access::Shared, "(self) -> float",
            [](PyYoYInflationCoupon& self, Call&) { return self.value()->spread(); }, "Return the spread.")
        .method(
            "observation_lag", Access::Shared, "(self) -> zelmar.time.Period",
            [](PyYoYInflationCoupon& self, Call&) { return time::PyPeriod(self.value()->observation_lag()); },
            "Return the observation lag.")
        .method(
            "interpolation", Access::Shared, "(self) -> zelmar.indexes.CpiInterpolationType",
            [](PyYoYInflationCoupon& self, Call&) {
                // The library enum is turned into its integer value and looked up among the Python
                // enum's members by that number.
                return inflation::CpiInterpolationTypeEnum::member(static_cast<int>(self.value()->interpolation()));
            },
            "Return how an observation between fixings is read.")
        .method(
            "fixing_days", Access::Shared, "(self) -> int",
            [](PyYoYInflationCoupon& self, Call&) {
                // The leg admits only counts within the signed range, never negative ones.
                return static_cast<std::uint32_t>(self.value()->fixing_days());
            },
            "Return the fixing days.")
        .method(
            "__repr__", Access::Shared, "(self) -> str",
            [](PyYoYInflationCoupon& self, Call&) {
                // Only the two accrual dates are shown; nominal, rate and pricer state are left
                // out, so reading the repr never needs a fixing.
                return kestrone::format("YoYInflationCoupon({}, {})", self.value()->accrual_start_date(),
                                        self.value()->accrual_end_date());
            },
            "Return \"YoYInflationCoupon(<accrual start>, <accrual end>)\".");
}

// These accessors also read the shared library coupon at each call, so rates follow the pricer and
// volatility linked to it.
void register_capped_floored_coupon(nb::handle module) {
    Class<PyCappedFlooredYoYInflationCoupon> cls(module, capped_floored_coupon_class);
    // The rate combines the swaplet, caplet and floorlet prices from the installed optionlet
    // pricer, so without a pricer it fails like a plain coupon.
    cls.method(
           "rate", Access::Shared, "(self) -> float",
           [](PyCappedFlooredYoYInflationCoupon& self, Call&) { return self.value()->rate(); },
           (std::string("Return the swaplet rate less the caplet rate plus the floorlet rate.\n\n") + rate_raises)
               .c_str())
        .method(
            "amount", Access::Shared, "(self) -> float",
            [](PyCappedFlooredYoYInflationCoupon& self, Call&) { return self.value()->amount(); },
            (std::string("Return rate × accrual period × nominal, undiscounted.\n\n") + rate_raises).c_str())
        .method(
            "is_capped", Access::Shared, "(self) -> bool",
            [](PyCappedFlooredYoYInflationCoupon& self, Call&) { return self.value()->is_capped(); },
            "Return whether the coupon holds a cap (after the swap of a non-positive gearing).")
        .method(
            "is_floored", Access::Shared, "(self) -> bool",
            [](PyCappedFlooredYoYInflationCoupon& self, Call&) { return self.value()->is_floored(); },
            "Return whether the coupon holds a floor (after the swap of a non-positive gearing).")
        .method(
            "effective_cap", Access::Shared, "(self) -> float",
            [](PyCappedFlooredYoYInflationCoupon& self, Call&) {
                // This inverts rate = gearing × fixing + spread at the cap. For example, cap 0.05,
                // spread 0.01 and gearing 2 give (0.05 - 0.01) / 2 = 0.02 as the strike on the
                // index fixing.
                const CappedFlooredYoYInflationCoupon& c = *self.value();
                // The spread and gearing come from the underlying plain coupon, the same values
                // its rate uses.
                return (c.cap() - c.underlying()->spread()) / c.underlying()->gearing();
            },
            "Return (cap level - spread) / gearing, the strike on the index fixing; the flags are not consulted, "
            "so an uncapped coupon gives -spread / gearing, and a zero gearing an infinite or NaN value.")
        .method(
            "effective_floor", Access::Shared, "(self) -> float",
            [](PyCappedFlooredYoYInflationCoupon& self, Call&) {
                // The same inversion at the floor. For example, floor 0.0, spread 0.01 and gearing
                // 0.5 give (0.0 - 0.01) / 0.5 = -0.02.
                const CappedFlooredYoYInflationCoupon& c = *self.value();
                // No flag is checked, so this value is produced whether or not the coupon is
                // floored.
                return (c.floor() - c.underlying()->spread()) / c.underlying()->gearing();
            },
            "Return (floor level - spread) / gearing, the strike on the index fixing; the flags are not "
            "consulted, so an unfloored coupon gives -spread / gearing, and a zero gearing an infinite or NaN "
            "value.")
        .method(
            "__repr__", Access::Shared, "(self) -> str",
            [](PyCappedFlooredYoYInflationCoupon& self, Call&) {
                // The accrual dates are read from the underlying coupon the cap/floor wraps.
                const YoYInflationCoupon& c = *self.value()->underlying();
                return kestrone::format("CappedFlooredYoYInflationCoupon({}, {})", c.accrual_start_date(),
                                        c.accrual_end_date());
            },
            "Return \"CappedFlooredYoYInflationCoupon(<accrual start>, <accrual end>)\".");
}

// --- Pricer ----------------------------------------------------------------------------

using PricerFactory = std::shared_ptr<YoYInflationOptionletCouponPricer> (*)(kestrone::YoYOptionletVolatilityHandle,
                                                                            kestrone::Handle<kestrone::YieldTermStructure>);

// The three factories share this one path; only the library constructor passed as `factory`
// differs between them.
PyYoYInflationOptionletCouponPricer make_pricer(PricerFactory factory, Call& call, nb::handle volatility,
                                                nb::handle nominal_ts) {
    // Only a constant year-on-year optionlet volatility is accepted. It is wrapped in a new handle
    // that belongs to this pricer alone.
    const auto& surface = extract_constant_yoy_optionlet_volatility(call, volatility, "volatility");
    // A null pointer stands for None. In that case an empty CurveHandle is passed, leaving the
    // pricer without a nominal curve.
    const curve::CurveHandle* nominal = extract_optional_yield_term_structure(call, nominal_ts, "nominal_ts");
    // The shared pricer the factory returns is wrapped as is, so every coupon given this object
    // shares it.
    return PyYoYInflationOptionletCouponPricer(
        factory(kestrone::YoYOptionletVolatilityHandle(surface), nominal ? *nominal : curve::CurveHandle()));
}

// Builds the common factory docstring around a model name, so the three entries differ only in
// that phrase.
std::string pricer_doc(const char* model) {
    return std::string("Build a pricer valuing optionlets under ") + model +
           ".\n\nArgs:\n    volatility (ConstantYoYOptionletVolatility): the surface, linked through a new handle "
           "of the pricer's own.\n"
           "    nominal_ts (YieldTermStructure | None): the nominal curve, read only by discounted swaplet "
           "prices; None leaves the pricer without one.";
}

// Registers a class with three static factories and no constructor; pricers exist only through
// these factories.
void register_pricer(nb::handle module) {
    Class<PyYoYInflationOptionletCouponPricer> cls(module, pricer_class);
    // The three docstrings are built once here, before the methods that use them are registered.
    const std::string black_doc = pricer_doc("Black's lognormal model");
    const std::string displaced_doc = pricer_doc("the lognormal model in 1 + rate");
    const std::string bachelier_doc = pricer_doc("the normal (Bachelier) model");
    // All three factories take the same arguments, so one signature string serves them all.
    constexpr const char* signature =
        "(volatility: zelmar.termstructures.ConstantYoYOptionletVolatility, "
        "nominal_ts: zelmar.termstructures.YieldTermStructure | None = None) "
        "-> zelmar.cashflows.YoYInflationOptionletCouponPricer";
    cls.static_method(
           "black", signature,
           [](Call& call, nb::handle volatility, nb::handle nominal_ts) {
               // Selects Black's lognormal optionlet model from the library pricer.
               return make_pricer(&YoYInflationOptionletCouponPricer::black, call, volatility, nominal_ts);
           },
           arg("volatility"), arg("nominal_ts") = nb::none(), black_doc.c_str())
        .static_method(
            "unit_displaced", signature,
            [](Call& call, nb::handle volatility, nb::handle nominal_ts) {
                // Selects the model that is lognormal in 1 + rate.
                return make_pricer(&YoYInflationOptionletCouponPricer::unit_displaced, call, volatility, nominal_ts);
            },
            arg("volatility"), arg("nominal_ts") = nb::none(), displaced_doc.c_str())
        .static_method(
            "bachelier", signature,
            [](Call& call, nb::handle volatility, nb::handle nominal_ts) {
                // Selects the normal, Bachelier, optionlet model.
                return make_pricer(&YoYInflationOptionletCouponPricer::bachelier, call, volatility, nominal_ts);
            },
            arg("volatility"), arg("nominal_ts") = nb::none(), bachelier_doc.c_str());
}

}  // namespace

}  // namespace zelmar::cashflows

// Adds the four year-on-year classes to the zelmar.cashflows module.
void zelmar::register_yoy_cash_flows(Modules& modules) {
    using namespace cashflows;
    // The coupon, capped/floored coupon and pricer classes are registered before the leg, whose
    // methods return or take those three types.
    register_yoy_coupon(modules.cashflows);
    register_capped_floored_coupon(modules.cashflows);
    register_pricer(modules.cashflows);
    // The leg class is registered last.
    register_yoy_leg(modules.cashflows);
}
