// zelmar.instruments: the credit default swap, its market-convention
// builder, and the protection side and pricing model.
//
// A contract is valued lazily by the engine that set_engine, set_isda_engine
// or price installs; the engine object itself is installed, so every contract
// on one engine prices on that engine's current curves. Nothing is cached
// here: every answer is the core contract's.

#include <memory>
#include <optional>
#include <utility>

#include "instruments/makecds.hpp"
#include "modules.hpp"
#include "pricingengines/pycreditengine.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "results/pyresults.hpp"
#include "termstructures/pycredit.hpp"
#include "termstructures/pycurve.hpp"

namespace zelmar::credit {

using SwapPtr = std::shared_ptr<kestrone::CreditDefaultSwap>;

class PyCreditDefaultSwap : public Wrapped<PyCreditDefaultSwap, SwapPtr> {
  public:
    static constexpr const char* type_path = "zelmar::credit::PyCreditDefaultSwap";
    // python_name is the same name that heads the text signature in cds_class, and the builder's
    // build signature returns the class under it.
    static constexpr const char* python_name = "CreditDefaultSwap";
    using Wrapped::Wrapped;
};

// The builder's options; unset ones keep the core builder's defaults.
struct CdsBuilderOptions {
    // The contract's maturity, handed to the core builder's from_term_date together with
    // running_spread and settings; these three are the only options the Python constructor
    // requires.
    kestrone::Date term_date;
    double running_spread;
    // The Settings handle every built contract receives; without trade_date, build() reads its
    // evaluation date at that moment, so a builder kept across a date change builds contracts with
    // a different trade date.
    std::shared_ptr<kestrone::Settings> settings;
    // Each empty optional below skips the matching with_* call in build_contract; register_builder
    // fills nominal, upfront_rate and side only for arguments that are not None.
    std::optional<double> nominal;
    std::optional<double> upfront_rate;
    std::optional<kestrone::ProtectionSide> side;
    // Unlike the three above, trade_date is filled by extract_optional_date, which turns None into
    // an empty optional itself.
    std::optional<kestrone::Date> trade_date;
};

// The Python builder keeps only these options, never a core builder, so building repeats: each
// build() constructs a fresh core builder from the same options and returns an independent
// contract.
class PyMakeCreditDefaultSwap : public Wrapped<PyMakeCreditDefaultSwap, CdsBuilderOptions> {
  public:
    static constexpr const char* type_path = "zelmar::credit::PyMakeCreditDefaultSwap";
    static constexpr const char* python_name = "MakeCreditDefaultSwap";
    using Wrapped::Wrapped;
};

namespace {

using kestrone::Date;

// Shared by the two class rows and the two enumeration definitions, so all four name the same
// module.
constexpr const char* module_path = "zelmar.instruments";

// The text before "--" and the blank line follows the Python text-signature convention, so
// introspection sees the constructor's parameters; the rest is the class docstring.
constexpr ClassRow cds_class{
    module_path,
    "CreditDefaultSwap(side, notional, spread, schedule, payment_convention, day_counter, settles_accrual, "
    "pays_at_default_time, settings)\n--\n\n"
    "A credit default swap quoted as a running spread, with an accrual rebate and a face-value claim.\n\n"
    "It values itself lazily through a MidPointCdsEngine (set_engine, price) or an IsdaCdsEngine "
    "(set_isda_engine); a contract whose premium payments have all occurred values to 0.0 without one. The "
    "engine is meant to share the contract's Settings; nothing compares them."};

// Same layout as cds_class; the signature's None defaults match the arg(...) = nb::none() defaults
// given in register_builder.
constexpr ClassRow builder_class{
    module_path,
    "MakeCreditDefaultSwap(term_date, running_spread, settings, nominal=None, upfront_rate=None, side=None, "
    "trade_date=None)\n--\n\n"
    "Builds credit default swaps on the standard conventions: quarterly Actual/360 premiums under the CDS rule "
    "on a weekends-only calendar, rolled Following, protection from the trade date, upfront and rebate three "
    "business days later.\n\n"
    "Each build() starts afresh; the trade date, unless given, is the evaluation date at that moment."};

// Makes a core builder from the three required options, applies each optional that is present,
// then builds. Nothing is kept between calls, so two calls on one options object give two separate
// contracts.
SwapPtr build_contract(const CdsBuilderOptions& options) {
    auto builder =
        kestrone::MakeCreditDefaultSwap::from_term_date(options.term_date, options.running_spread, options.settings);
    if (options.nominal) builder.with_nominal(*options.nominal);
    if (options.upfront_rate) builder.with_upfront_rate(*options.upfront_rate);
    if (options.side) builder.with_side(*options.side);
    if (options.trade_date) builder.with_trade_date(*options.trade_date);
    // Errors surface here rather than when the Python builder is made: the missing evaluation date
    // (when trade_date is empty) and the schedule's and contract's refusals all come from this
    // call.
    return builder.build();
}

// Shared Raises tail appended to the price, calculate and npv docstrings, the methods that value
// through the installed engine.
constexpr const char* valuation_raises =
    "Raises:\n    ZelmarError: \"no evaluation date set: an event needs a reference date\", \"null pricing "
    "engine\" without an engine on a live contract, and the engine's refusals.";

// Methods that install an engine or may value the contract take the object with Access::Exclusive;
// is_calculated, notional, protection_end_date, the two accrual_rebate readers and
// implied_hazard_rate take it shared.
void register_cds(nb::handle module) {
    Class<PyCreditDefaultSwap> cls(module, cds_class);
    cls.constructor(
           "(self, side: ProtectionSide, notional: float, spread: float, schedule: zelmar.time.Schedule, "
           "payment_convention: zelmar.time.BusinessDayConvention, day_counter: zelmar.time.DayCounter, "
           "settles_accrual: bool, pays_at_default_time: bool, settings: zelmar.Settings) -> None",
           [](Call& call, nb::handle side, nb::handle notional, nb::handle spread, nb::handle schedule,
              nb::handle payment_convention, nb::handle day_counter, nb::handle settles_accrual,
              nb::handle pays_at_default_time, nb::handle settings) {
               // Arguments are extracted in parameter order, each with its Python name for the
               // error message, and all before the contract is made, so a bad argument raises
               // before any core object exists.
               const auto position = extract_protection_side(side, "side");
               const double amount = extract_float(notional, "notional");
               const double rate = extract_float(spread, "spread");
               // A reference into the Python Schedule object, valid for this call; the core
               // constructor receives it directly.
               const kestrone::Schedule& periods = extract_schedule(call, schedule, "schedule");
               // The Python enumeration value is converted to the core convention by
               // convention_from_python.
               const auto roll =
                   convention_from_python(extract_business_day_convention(payment_convention, "payment_convention"));
               const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               const bool settles = extract_bool(settles_accrual, "settles_accrual");
               const bool at_default = extract_bool(pays_at_default_time, "pays_at_default_time");
               const auto& watched = extract_settings(call, settings, "settings");
               // The constructor builds through make_shared directly, while with_terms goes
               // through the core factory, which is where the protection-start check named in its
               // docstring is raised.
               return PyCreditDefaultSwap(std::make_shared<kestrone::CreditDefaultSwap>(
                   position, amount, rate, periods, roll, dc, settles, at_default, watched));
           },
           arg("side"), arg("notional"), arg("spread"), arg("schedule"), arg("payment_convention"),
           arg("day_counter"), arg("settles_accrual"), arg("pays_at_default_time"), arg("settings"),
           "Build the contract with an accrual rebate and 3 cash-settlement days, protection from the first "
           "schedule date.\n\n"
           "Raises:\n    ZelmarError: \"CreditDefaultSwap needs a non-empty schedule.\", \"The cash settlement date "
           "must not be before the protection start date.\", and the leg's errors.")
        .static_method(
            "with_terms",
            "(side: ProtectionSide, notional: float, spread: float, schedule: zelmar.time.Schedule, "
            "payment_convention: zelmar.time.BusinessDayConvention, day_counter: zelmar.time.DayCounter, "
            "settings: zelmar.Settings, protection_start: zelmar.time.Date | None = None, "
            "settles_accrual: bool = True, pays_at_default_time: bool = True, rebates_accrual: bool = True) "
            "-> CreditDefaultSwap",
            [](Call& call, nb::handle side, nb::handle notional, nb::handle spread, nb::handle schedule,
               nb::handle payment_convention, nb::handle day_counter, nb::handle settings,
               nb::handle protection_start, nb::handle settles_accrual, nb::handle pays_at_default_time,
               nb::handle rebates_accrual) {
                const auto position = extract_protection_side(side, "side");
                const double amount = extract_float(notional, "notional");
                const double rate = extract_float(spread, "spread");
                const kestrone::Schedule& periods = extract_schedule(call, schedule, "schedule");
                const auto roll =
                    convention_from_python(extract_business_day_convention(payment_convention, "payment_convention"));
                const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                const auto& watched = extract_settings(call, settings, "settings");
                // The four fields set below come from Python; any other field of CdsTerms keeps
                // its default.
                kestrone::CdsTerms terms;
                // None gives an empty optional and leaves the protection start to the core
                // factory.
                terms.protection_start = extract_optional_date(call, protection_start, "protection_start");
                terms.settles_accrual = extract_bool(settles_accrual, "settles_accrual");
                terms.pays_at_default_time = extract_bool(pays_at_default_time, "pays_at_default_time");
                terms.rebates_accrual = extract_bool(rebates_accrual, "rebates_accrual");
                return PyCreditDefaultSwap(
                    kestrone::CreditDefaultSwap::with_terms(position, amount, rate, periods, roll, dc, terms, watched));
            },
            arg("side"), arg("notional"), arg("spread"), arg("schedule"), arg("payment_convention"),
            arg("day_counter"), arg("settings"), arg("protection_start") = nb::none(), arg("settles_accrual") = true,
            arg("pays_at_default_time") = true, arg("rebates_accrual") = true,
            "Build the contract with the given protection start and flags.\n\n"
            "Raises:\n    ZelmarError: as the constructor, and \"protection can not start after accrual\".")
        .method(
            "set_engine", Access::Exclusive, "(self, engine: zelmar.pricingengines.MidPointCdsEngine) -> None",
            [](PyCreditDefaultSwap& self, Call& call, nb::handle engine) {
                // set_pricing_engine replaces whatever engine is installed, mid-point or ISDA, so
                // the last of set_engine, set_isda_engine or price decides the engine.
                self.value()->set_pricing_engine(extract_midpoint_cds_engine(call, engine, "engine"));
            },
            arg("engine"), "Install the mid-point engine itself, replacing any other; the results go stale.")
        .method(
            "set_isda_engine", Access::Exclusive, "(self, engine: zelmar.pricingengines.IsdaCdsEngine) -> None",
            [](PyCreditDefaultSwap& self, Call& call, nb::handle engine) {
                self.value()->set_pricing_engine(extract_isda_cds_engine(call, engine, "engine"));
            },
            arg("engine"), "Install the ISDA engine itself, replacing any other; the results go stale.")
        .method(
            "price", Access::Exclusive, "(self, engine: zelmar.pricingengines.MidPointCdsEngine) -> float",
            [](PyCreditDefaultSwap& self, Call& call, nb::handle engine) {
                // The engine is installed before valuing and not removed if npv raises, so after a
                // failed price the contract keeps this engine and later npv calls try it again.
                self.value()->set_pricing_engine(extract_midpoint_cds_engine(call, engine, "engine"));
                // The install above leaves the results stale, so this call revalues rather than
                // returning an earlier figure.
                return self.value()->npv();
            },
            arg("engine"),
            (std::string("Install the mid-point engine and return the NPV; the engine stays installed even when "
                         "the valuation fails.\n\n") +
             valuation_raises)
                .c_str())
        .method(
            "calculate", Access::Exclusive, "(self) -> None",
            [](PyCreditDefaultSwap& self, Call&) { self.value()->calculate(); },
            (std::string("Value the contract unless its results are current.\n\n") + valuation_raises).c_str())
        .method(
            "is_calculated", Access::Shared, "(self) -> bool",
            [](PyCreditDefaultSwap& self, Call&) { return self.value()->is_calculated(); },
            "Return whether the cached results are current; nothing is valued.")
        .method(
            "npv", Access::Exclusive, "(self) -> float",
            [](PyCreditDefaultSwap& self, Call&) { return self.value()->npv(); },
            (std::string("Return the NPV, valuing the contract first when needed.\n\n") + valuation_raises).c_str())
        .method(
            "results", Access::Exclusive, "(self) -> zelmar.results.Results",
            [](PyCreditDefaultSwap& self, Call&) {
                // calculate runs first so the snapshot holds a current valuation; being frozen, it
                // is unchanged by any later revaluation.
                self.value()->calculate();
                return snapshot_results(self.value()->results());
            },
            "Return a frozen snapshot of the valuation, valuing the contract first.")
        .method(
            "fair_spread", Access::Exclusive, "(self) -> float",
            [](PyCreditDefaultSwap& self, Call&) { return self.value()->fair_spread(); },
            "Return the running spread that zeroes the NPV.\n\n"
            "Raises:\n    ZelmarError: \"fair spread not available\" when the engine gives none.")
        .method(
            "fair_upfront", Access::Exclusive, "(self) -> float",
            [](PyCreditDefaultSwap& self, Call&) { return self.value()->fair_upfront(); },
            "Return the upfront, as a fraction of the notional, that zeroes the NPV.")
        .method(
            "coupon_leg_npv", Access::Exclusive, "(self) -> float",
            [](PyCreditDefaultSwap& self, Call&) { return self.value()->coupon_leg_npv(); },
            "Return the premium leg's value, signed for the side.")
        .method(
            "default_leg_npv", Access::Exclusive, "(self) -> float",
            [](PyCreditDefaultSwap& self, Call&) { return self.value()->default_leg_npv(); },
            "Return the protection leg's value, signed for the side.")
        .method(
            "notional", Access::Shared, "(self) -> float",
            [](PyCreditDefaultSwap& self, Call&) { return self.value()->notional(); },
            "Return the notional; nothing is valued.")
        .method(
            "protection_end_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyCreditDefaultSwap& self, Call&) { return time::PyDate(self.value()->protection_end_date()); },
            "Return the accrual end of the last premium coupon; nothing is valued.")
        .method(
            "accrual_rebate_amount", Access::Shared, "(self) -> float | None",
            [](PyCreditDefaultSwap& self, Call&) -> nb::object {
                // accrual_rebate() gives a nullable handle; its absence maps to None rather than
                // 0.0, so a caller can tell a contract without a rebate from a zero rebate.
                const auto& rebate = self.value()->accrual_rebate();
                if (!rebate) return nb::none();
                return nb::float_(rebate->amount());
            },
            "Return the accrual rebate's amount, None for a contract without one; nothing is valued.")
        .method(
            "accrual_rebate_date", Access::Shared, "(self) -> zelmar.time.Date | None",
            [](PyCreditDefaultSwap& self, Call&) -> nb::object {
                const auto& rebate = self.value()->accrual_rebate();
                if (!rebate) return nb::none();
                // nb::cast wraps the PyDate so both branches return an nb::object, which the
                // lambda's explicit -> nb::object return type needs.
                return nb::cast(time::PyDate(rebate->date()));
            },
            "Return the accrual rebate's payment date, None for a contract without one; nothing is valued.")
        .method(
            "implied_hazard_rate", Access::Shared,
            "(self, target_npv: float, discount: zelmar.termstructures.YieldTermStructure, "
            "day_counter: zelmar.time.DayCounter, recovery_rate: float, accuracy: float, model: PricingModel) "
            "-> float",
            [](PyCreditDefaultSwap& self, Call& call, nb::handle target_npv, nb::handle discount,
               nb::handle day_counter, nb::handle recovery_rate, nb::handle accuracy, nb::handle model) {
                // All six arguments are extracted first; the solve runs on a private engine and
                // curve and leaves the installed engine and cached results alone, so shared access
                // suffices even though it values.
                const double target = extract_float(target_npv, "target_npv");
                const auto& curve = extract_yield_term_structure(call, discount, "discount");
                const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
                const double recovery = extract_float(recovery_rate, "recovery_rate");
                const double tolerance = extract_float(accuracy, "accuracy");
                // Picks Midpoint or Isda for the private engine; Isda uses that engine's default
                // options, per the PricingModel docstring.
                const auto chosen = extract_pricing_model(model, "model");
                return self.value()->implied_hazard_rate(target, curve, dc, recovery, tolerance, chosen);
            },
            arg("target_npv"), arg("discount"), arg("day_counter"), arg("recovery_rate"), arg("accuracy"),
            arg("model"),
            "Return the flat hazard rate at which the contract, priced under model, is worth target_npv.\n\n"
            "A private engine on a private flat curve moving with the contract's evaluation date is used; the "
            "installed engine and the cached results are left alone.\n\n"
            "Raises:\n    ZelmarError: a recovery_rate outside [0, 1] before any valuation, every valuation "
            "failure as \"function value must be finite, got f(h) = NaN\", and the solver's own refusals.");
}

// build takes the object shared because it only reads the options; each call returns a new
// contract with no engine installed.
void register_builder(nb::handle module) {
    Class<PyMakeCreditDefaultSwap> cls(module, builder_class);
    cls.constructor(
           "(self, term_date: zelmar.time.Date, running_spread: float, settings: zelmar.Settings, "
           "nominal: float | None = None, upfront_rate: float | None = None, side: ProtectionSide | None = None, "
           "trade_date: zelmar.time.Date | None = None) -> None",
           [](Call& call, nb::handle term_date, nb::handle running_spread, nb::handle settings, nb::handle nominal,
              nb::handle upfront_rate, nb::handle side, nb::handle trade_date) {
               // Aggregate initialisation is positional, so these seven entries must follow
               // CdsBuilderOptions' field order: the three required values, then four empty
               // optionals filled in below.
               CdsBuilderOptions options{extract_date(call, term_date, "term_date"),
                                         extract_float(running_spread, "running_spread"),
                                         extract_settings(call, settings, "settings"),
                                         {},
                                         {},
                                         {},
                                         {}};
               // A Python None leaves the optional empty, so build_contract skips the matching
               // with_* call and the core builder's default applies.
               if (!nominal.is_none()) options.nominal = extract_float(nominal, "nominal");
               if (!upfront_rate.is_none()) options.upfront_rate = extract_float(upfront_rate, "upfront_rate");
               if (!side.is_none()) options.side = extract_protection_side(side, "side");
               // extract_optional_date handles None itself, so trade_date is assigned directly,
               // empty or not.
               options.trade_date = extract_optional_date(call, trade_date, "trade_date");
               return PyMakeCreditDefaultSwap(std::move(options));
           },
           arg("term_date"), arg("running_spread"), arg("settings"), arg("nominal") = nb::none(),
           arg("upfront_rate") = nb::none(), arg("side") = nb::none(), arg("trade_date") = nb::none(),
           "Keep the options; nothing is built.")
        .method(
            "build", Access::Shared, "(self) -> CreditDefaultSwap",
            [](PyMakeCreditDefaultSwap& self, Call&) { return PyCreditDefaultSwap(build_contract(self.value())); },
            "Return a new contract, without an engine.\n\n"
            "Raises:\n    ZelmarError: \"no evaluation date set: MakeCreditDefaultSwap needs one to derive the trade "
            "date\" without trade_date, and the schedule's and the contract's errors.");
}

}  // namespace

}  // namespace zelmar::credit

namespace zelmar {

// Defines ProtectionSide and PricingModel, which the constructor, with_terms and
// implied_hazard_rate extract, then registers the contract class and its builder on the
// instruments module.
void register_credit_default_swaps(Modules& modules) {
    using namespace credit;
    const nb::handle module = modules.instruments;
    ProtectionSideEnum::define(module, module_path,
                               "The side of a credit default swap: Buyer pays the premium and receives the claim; "
                               "Seller the reverse.");
    PricingModelEnum::define(module, module_path,
                             "The engine a quoted contract is priced under: Midpoint or Isda (with the ISDA "
                             "engine's default options).");
    register_cds(module);
    register_builder(module);
}

}  // namespace zelmar
