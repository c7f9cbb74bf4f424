// zelmar.pricingengines: the mid-point and ISDA CDS engines and the ISDA
// engine's three options.
//
// The constructors copy the curves' handles and share the Settings; nothing
// is checked or computed until a contract prices on the engine.

#include <memory>
#include <optional>
#include <utility>

#include "modules.hpp"
#include "pricingengines/pycreditengine.hpp"
#include "pysettings.hpp"
#include "termstructures/pycredit.hpp"
#include "termstructures/pycurve.hpp"

namespace zelmar::creditengine {

namespace {

// Both CDS classes and the three ISDA option enums register under this path.
constexpr const char* module_path = "zelmar.pricingengines";

// The docstring states that the Settings given to the engine and the contract's Settings are never
// compared. A mismatch is therefore not detected here.
constexpr ClassRow midpoint_class{
    module_path,
    "MidPointCdsEngine(probability, recovery, discount, settings)\n--\n\n"
    "Prices a CreditDefaultSwap period by period, the default placed at each period's mid-point.\n\n"
    "Curves are read by date without extrapolation. The engine is meant to share the contract's Settings; "
    "nothing compares them. A recovery rate outside [0, 1] is refused when the engine is built; every other "
    "precondition is reported when a contract prices."};

// The docstring's requirements on the curves (flat-forward, Actual/365 (Fixed), referenced at the
// evaluation date) are not checked in this file. The class text places them at pricing time.
constexpr ClassRow isda_class{
    module_path,
    "IsdaCdsEngine(probability, recovery, discount, settings, numerical_fix=..., accrual_bias=..., "
    "forwards_in_coupon_period=...)\n--\n\n"
    "Prices a CreditDefaultSwap under the ISDA standard model, integrating both legs over the nodes of its "
    "curves.\n\n"
    "The defaults are NumericalFix.Taylor, AccrualBias.HalfDayBias and ForwardsInCouponPeriod.Piecewise. Both "
    "curves must be flat-forward interpolated on Actual/365 (Fixed) and referenced at the evaluation date. The "
    "engine is meant to share the contract's Settings; nothing compares them. A recovery rate outside [0, 1] is "
    "refused when the engine is built; every other precondition is reported when a contract prices."};

// Shared by both constructors' docstrings; the ISDA one appends its three option lines after it.
constexpr const char* engine_args_doc =
    "Args:\n    probability (DefaultProbabilityTermStructure): the credit curve, shared.\n"
    "    recovery (float): the recovery rate, within [0, 1].\n    discount (YieldTermStructure): the discount curve, shared.\n"
    "    settings (Settings): today's date and the cash-flow flags.";

void register_midpoint(nb::handle module) {
    Class<PyMidPointCdsEngine> cls(module, midpoint_class);
    cls.constructor(
        "(self, probability: zelmar.termstructures.DefaultProbabilityTermStructure, recovery: float, "
        "discount: zelmar.termstructures.YieldTermStructure, settings: zelmar.Settings) -> None",
        [](Call& call, nb::handle probability, nb::handle recovery, nb::handle discount, nb::handle settings) {
            // The arguments are converted in signature order, so the first bad argument is the one
            // reported.
            const auto& credit = extract_default_probability_term_structure(call, probability, "probability");
            const double rate = extract_float(recovery, "recovery");
            const auto& curve = extract_yield_term_structure(call, discount, "discount");
            const auto& watched = extract_settings(call, settings, "settings");
            // The fourth core argument is passed empty. The credit curve, recovery and discount
            // curve go in the Python order, with settings last.
            return PyMidPointCdsEngine(
                std::make_shared<kestrone::MidPointCdsEngine>(credit, rate, curve, std::nullopt, watched));
        },
        arg("probability"), arg("recovery"), arg("discount"), arg("settings"),
        (std::string("Build the engine; it cannot fail.\n\n") + engine_args_doc).c_str());
}

void register_isda(nb::handle module) {
    Class<PyIsdaCdsEngine> cls(module, isda_class);
    // The option defaults are enum members chosen by position (1, 0, 1). Reordering an enum's
    // members would change which member is the default without any error.
    cls.constructor(
        "(self, probability: zelmar.termstructures.DefaultProbabilityTermStructure, recovery: float, "
        "discount: zelmar.termstructures.YieldTermStructure, settings: zelmar.Settings, "
        "numerical_fix: NumericalFix = ..., accrual_bias: AccrualBias = ..., "
        "forwards_in_coupon_period: ForwardsInCouponPeriod = ...) -> None",
        [](Call& call, nb::handle probability, nb::handle recovery, nb::handle discount, nb::handle settings,
           nb::handle numerical_fix, nb::handle accrual_bias, nb::handle forwards_in_coupon_period) {
            const auto& credit = extract_default_probability_term_structure(call, probability, "probability");
            const double rate = extract_float(recovery, "recovery");
            const auto& curve = extract_yield_term_structure(call, discount, "discount");
            const auto& watched = extract_settings(call, settings, "settings");
            // The static_cast relies on the Python enum's values matching the core enum's values
            // one to one.
            const auto fix = static_cast<kestrone::NumericalFix>(NumericalFixEnum::extract(numerical_fix, "numerical_fix"));
            const auto bias = static_cast<kestrone::AccrualBias>(AccrualBiasEnum::extract(accrual_bias, "accrual_bias"));
            const auto forwards = static_cast<kestrone::ForwardsInCouponPeriod>(
                ForwardsInCouponPeriodEnum::extract(forwards_in_coupon_period, "forwards_in_coupon_period"));
            // The engine is built with its own defaults and then given the three options. This
            // happens before it is wrapped, so no Python code can price with it in between.
            auto engine = std::make_shared<kestrone::IsdaCdsEngine>(credit, rate, curve, std::nullopt, watched);
            engine->set_numerical_fix(fix);
            engine->set_accrual_bias(bias);
            engine->set_forwards_in_coupon_period(forwards);
            return PyIsdaCdsEngine(std::move(engine));
        },
        arg("probability"), arg("recovery"), arg("discount"), arg("settings"),
        arg("numerical_fix") = NumericalFixEnum::member(1), arg("accrual_bias") = AccrualBiasEnum::member(0),
        arg("forwards_in_coupon_period") = ForwardsInCouponPeriodEnum::member(1),
        (std::string("Build the engine; it cannot fail.\n\n") + engine_args_doc +
         "\n    numerical_fix (NumericalFix): how the integrals avoid a vanishing denominator.\n"
         "    accrual_bias (AccrualBias): whether accrual starts half a day early.\n"
         "    forwards_in_coupon_period (ForwardsInCouponPeriod): whether coupons are cut at the curve nodes.")
            .c_str());
}

}  // namespace

}  // namespace zelmar::creditengine

namespace zelmar {

void register_credit_engines(Modules& modules) {
    using namespace creditengine;
    // All three enums and both engine classes go into the pricingengines sub-module.
    const nb::handle module = modules.pricingengines;
    // Per its docstring, Taylor expands the quotient below 1e-4. NoFix acts only where the
    // magnitude is below 1e-4 and adds 1e-50 elsewhere.
    NumericalFixEnum::define(module, module_path,
                             "How the ISDA integrals keep their denominators away from zero: Taylor expands the "
                             "quotient below 1e-4, NoFix only where its magnitude is below 1e-4 and adds 1e-50 "
                             "elsewhere.");
    AccrualBiasEnum::define(module, module_path,
                            "Whether the ISDA premium accrual starts half a day early (HalfDayBias) or not (NoBias).");
    ForwardsInCouponPeriodEnum::define(module, module_path,
                                       "Whether the ISDA engine integrates each coupon in one step (Flat) or cuts it "
                                       "at the curve nodes inside it (Piecewise).");
    // The ISDA engine's defaults are members of the three.
    register_midpoint(module);
    // The ISDA constructor takes the enum members defined above as its default argument values.
    register_isda(module);
}

}  // namespace zelmar
