// zelmar.instruments.MakeSwaption: the market-convention builder of payer
// swaptions on a swap index.
//
// The builder keeps its converted arguments and makes a library builder from
// them at every build(), so dates derived from an option tenor follow the
// evaluation date of that moment while a fixing date stays put.

#include <memory>
#include <optional>
#include <utility>
#include <variant>

#include "indexes/pyindexes.hpp"
#include "instruments/makeswaption.hpp"
#include "instruments/pyswaption.hpp"
#include "modules.hpp"
#include "pytime.hpp"

namespace zelmar::makeswaption {

namespace {

// Holds the converted arguments of a payer-swaption builder in SwaptionTerms, which PyMakeSwaption
// wraps, and registers that wrapper with a constructor and a build method. The constructor
// converts every argument first and only then checks that exactly one of option tenor and fixing
// date was given; it keeps that one in a variant. Each build() reads the stored terms and
// constructs a fresh kestrone::MakeSwaption from whichever alternative the variant holds. It
// applies the always-present settings unconditionally and the optional ones only when set, then
// wraps the built swaption. No library builder survives between calls, so each build starts from
// the stored terms alone.
struct SwaptionTerms {
    std::shared_ptr<kestrone::SwapIndex> swap_index;
    // The option tenor counted from today, or the fixing date.
    std::variant<kestrone::Period, kestrone::Date> option_date;
    std::optional<double> strike;
    std::optional<kestrone::Date> exercise_date;
    std::optional<kestrone::Calendar> exercise_calendar;
    std::optional<bool> indexed_coupons;
    double nominal;
    kestrone::SettlementType settlement_type;
    kestrone::SettlementMethod settlement_method;
    kestrone::BusinessDayConvention option_convention;
};

// Python-visible wrapper that owns one SwaptionTerms; build() only reads it under shared access,
// so one builder can build any number of swaptions.
class PyMakeSwaption : public Wrapped<PyMakeSwaption, SwaptionTerms> {
  public:
    static constexpr const char* type_path = "zelmar::makeswaption::PyMakeSwaption";
    static constexpr const char* python_name = "MakeSwaption";
    using Wrapped::Wrapped;
};

// The text up to the "--" separator follows the CPython convention that gives the class an
// introspectable signature; the rest is the class docstring.
constexpr ClassRow make_swaption_class{
    "zelmar.instruments",
    "MakeSwaption(swap_index, option_tenor=None, strike=None, *, fixing_date=None, nominal=1.0, "
    "settlement_type=..., settlement_method=..., option_convention=..., exercise_date=None, "
    "exercise_calendar=None, indexed_coupons=None)\n--\n\n"
    "Builder of a payer swaption from a swap index.\n\n"
    "Give exactly one of option_tenor (counted from the evaluation date) and fixing_date. The underlying is the "
    "swap index's own payer swap fixing on that date; without a strike the swaption is struck at its fair rate. "
    "build() makes a new European swaption, without engine, at every call."};

// Declared noreturn, so the call in the constructor lambda needs no following return path;
// raise_zelmar_error must therefore never return normally.
[[noreturn]] void refuse_option_source() {
    raise_zelmar_error("specify exactly one of option_tenor and fixing_date");
}

// Registers the builder class on the module it is given, which register_make_swaption passes as
// modules.instruments.
void register_builder(nb::handle module) {
    Class<PyMakeSwaption> cls(module, make_swaption_class);
    cls.constructor(
           "(self, swap_index: zelmar.indexes.SwapIndex, option_tenor: zelmar.time.Period | None = None, "
           "strike: float | None = None, *, fixing_date: zelmar.time.Date | None = None, nominal: float = 1.0, "
           "settlement_type: zelmar.instruments.SettlementType = ..., "
           "settlement_method: zelmar.instruments.SettlementMethod = ..., "
           "option_convention: zelmar.time.BusinessDayConvention = ..., "
           "exercise_date: zelmar.time.Date | None = None, exercise_calendar: zelmar.time.Calendar | None = None, "
           "indexed_coupons: bool | None = None) -> None",
           [](Call& call, nb::handle swap_index, nb::handle option_tenor, nb::handle strike, nb::handle fixing_date,
              nb::handle nominal, nb::handle settlement_type, nb::handle settlement_method,
              nb::handle option_convention, nb::handle exercise_date, nb::handle exercise_calendar,
              nb::handle indexed_coupons) {
               // The shared pointer is copied into SwaptionTerms below, so the builder and the
               // Python index object share one SwapIndex.
               const std::shared_ptr<kestrone::SwapIndex>& index = extract_swap_index(call, swap_index, "swap_index");
               std::optional<kestrone::Period> tenor;
               // Tenor and strike are converted only when not None; a None strike leaves level
               // empty, and build() passes that empty optional on to kestrone::MakeSwaption.
               if (!option_tenor.is_none()) tenor = extract_period(call, option_tenor, "option_tenor");
               std::optional<double> level;
               if (!strike.is_none()) level = extract_float(strike, "strike");
               // extract_optional_date handles None itself, so unlike the tenor it needs no
               // is_none test here.
               const std::optional<kestrone::Date> fixing = extract_optional_date(call, fixing_date, "fixing_date");
               const double notional = extract_float(nominal, "nominal");
               const kestrone::SettlementType type = extract_settlement_type(settlement_type, "settlement_type");
               const kestrone::SettlementMethod method =
                   extract_settlement_method(settlement_method, "settlement_method");
               const kestrone::BusinessDayConvention convention =
                   convention_from_python(extract_business_day_convention(option_convention, "option_convention"));
               std::optional<kestrone::Date> exercise = extract_optional_date(call, exercise_date, "exercise_date");
               std::optional<kestrone::Calendar> calendar =
                   extract_optional_calendar(call, exercise_calendar, "exercise_calendar");
               std::optional<bool> indexed;
               if (!indexed_coupons.is_none()) indexed = extract_bool(indexed_coupons, "indexed_coupons");
               // The check comes after all conversions, so a badly typed argument raises its own
               // conversion error first. Both None gives false == false, and both given gives true
               // == true; either way it refuses. Only one given passes.
               if (tenor.has_value() == fixing.has_value()) refuse_option_source();
               // Default-constructs the Period alternative, then overwrites it with the one source
               // that was given.
               std::variant<kestrone::Period, kestrone::Date> option_date;
               if (tenor)
                   option_date = *tenor;
               else
                   option_date = *fixing;
               // Only the calendar is moved; the other fields are copied into the aggregate in
               // declaration order, which the initializer list must follow.
               return PyMakeSwaption(SwaptionTerms{index, option_date, level, exercise, std::move(calendar), indexed,
                                                   notional, type, method, convention});
           },
           arg("swap_index"), arg("option_tenor") = nb::none(), arg("strike") = nb::none(), nb::kw_only(),
           arg("fixing_date") = nb::none(), arg("nominal") = 1.0,
           arg("settlement_type") = swaption::SettlementTypeEnum::member(0),
           arg("settlement_method") = swaption::SettlementMethodEnum::member(0),
           arg("option_convention") = convention_to_python(kestrone::BusinessDayConvention::ModifiedFollowing),
           arg("exercise_date") = nb::none(), arg("exercise_calendar") = nb::none(),
           arg("indexed_coupons") = nb::none(),
           "Store the builder's settings; only the option source is checked here.\n\n"
           "Args:\n    swap_index (SwapIndex): the index whose swap is the underlying, shared.\n"
           "    option_tenor (Period | None): the time from today (adjusted Following on the exercise calendar, "
           "else the index's fixing calendar) to the fixing date.\n"
           "    strike (float | None): the fixed rate; None strikes at the money.\n"
           "    fixing_date (Date | None): the fixing date itself.\n    nominal (float): the swap's notional.\n"
           "    settlement_type (SettlementType): Physical when omitted.\n"
           "    settlement_method (SettlementMethod): PhysicalOTC when omitted.\n"
           "    option_convention (BusinessDayConvention): the roll of the option tenor; ModifiedFollowing when "
           "omitted.\n"
           "    exercise_date (Date | None): on or before the fixing date; None exercises on the fixing date.\n"
           "    exercise_calendar (Calendar | None): the calendar of today and of the option tenor.\n"
           "    indexed_coupons (bool | None): the coupon mode of the underlying; None takes the builder's.\n\n"
           "Raises:\n    ZelmarError: \"specify exactly one of option_tenor and fixing_date\".")
        .method(
            "build", Access::Shared, "(self) -> zelmar.instruments.Swaption",
            [](PyMakeSwaption& self, Call&) {
                // The terms are only read, so repeated builds see the same inputs.
                const SwaptionTerms& terms = self.value();
                // The generic lambda is instantiated once for Period and once for Date, picking
                // the matching MakeSwaption constructor; both instantiations return the same
                // builder type, which std::visit needs.
                auto builder = std::visit(
                    [&](const auto& date) { return kestrone::MakeSwaption(terms.swap_index, date, terms.strike); },
                    terms.option_date);
                // An exercise date is set only when one was given, so otherwise the library
                // builder keeps its own default.
                if (terms.exercise_date) builder.with_exercise_date(*terms.exercise_date);
                // These four fields are never optional in SwaptionTerms, so they are always
                // applied, carrying the constructor's defaults when the caller gave none.
                builder.with_nominal(terms.nominal)
                    .with_settlement_type(terms.settlement_type)
                    .with_settlement_method(terms.settlement_method)
                    .with_option_convention(terms.option_convention);
                if (terms.indexed_coupons) builder.with_indexed_coupons(*terms.indexed_coupons);
                // The calendar is applied like the other optionals: only when present.
                if (terms.exercise_calendar) builder.with_exercise_calendar(*terms.exercise_calendar);
                // Each call wraps a newly built swaption, so swaptions from earlier calls are
                // unaffected.
                return swaption::PySwaption(builder.build());
            },
            "Build a new European swaption, without engine, from today's evaluation date; the builder stays "
            "usable.\n\n"
            "Raises:\n    ZelmarError: \"no evaluation date set: MakeSwaption needs a reference date\", an exercise "
            "date after the fixing date, a fixing date that is not a fixing day of the index, or the underlying "
            "swap's failure.");
}

}  // namespace

}  // namespace zelmar::makeswaption

// Entry point that attaches the builder to the instruments module of the shared Modules.
void zelmar::register_make_swaption(Modules& modules) { makeswaption::register_builder(modules.instruments); }
