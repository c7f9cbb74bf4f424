// The module entry: `__version__`, `ZelmarError`, `Settings` and the twelve
// sub-modules, each also entered in `sys.modules` as "zelmar.<name>".
//
// Nested native modules give attribute access but do not form a Python
// package, so each sub-module is both added as an attribute of `zelmar` and
// inserted into `sys.modules` under its dotted name; that is what makes
// `import zelmar.time` and `from zelmar.time import Date` work.

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core.hpp"
#include "modules.hpp"

namespace zelmar {

namespace {

struct SubModule {
    const char* name;
    nb::object Modules::*member;
    // Public names in the order of the sub-module's `__all__`; names whose
    // classes are not built are passed over.
    std::initializer_list<const char*> names;
};

const SubModule sub_modules[] = {
    {"time", &Modules::time,
     {"Date", "Period", "Calendar", "DayCounter", "Frequency", "BusinessDayConvention", "DateGeneration",
      "Schedule", "is_imm_date", "next_imm_date"}},
    {"quotes", &Modules::quotes, {"SimpleQuote"}},
    {"termstructures", &Modules::termstructures,
     {"YieldTermStructure", "BlackVolTermStructure", "FlatForward", "ZeroCurve", "DiscountCurve", "ForwardCurve",
      "BlackConstantVol", "BlackVolTimeExtrapolation", "BlackVarianceCurve", "BlackVarianceSurface", "RateHelper",
      "IborIborBasisSwapRateHelper", "JointYieldCurves", "OvernightIndexFutureRateHelper", "SofrFutureRateHelper",
      "DepositRateHelper", "SwapRateHelper", "FuturesType", "FuturesRateHelper", "Pillar", "FraRateHelper",
      "RateAveraging", "OISRateHelper", "BondPriceType", "FixedRateBondHelper", "SimpleQuoteVariables",
      "IterativeBootstrapOptions", "PiecewiseYieldCurve", "PiecewiseLogLinearDiscount", "PiecewiseLinearZero",
      "PiecewiseCubicZero", "PiecewiseLinearForward", "PiecewiseConvexMonotoneForward", "PiecewiseFlatForward",
      "SwaptionVolatilityStructure", "VolatilityType", "ConstantSwaptionVolatility", "SwaptionVolatilityMatrix",
      "InterpolatedSwaptionVolatilityCube", "SabrSwaptionVolatilityCube", "SabrSmileSection",
      "OptionletVolatilityStructure", "ConstantOptionletVolatility", "CapFloorTermVolSurface", "OptionletStripper1",
      "StrippedOptionletAdapter", "DefaultProbabilityTermStructure", "FlatHazardRate", "InterpolatedHazardRateCurve",
      "InterpolatedDefaultDensityCurve", "PiecewiseDefaultDensityCurve", "DefaultProbabilityHelper",
      "SpreadCdsHelper", "UpfrontCdsHelper", "PiecewiseDefaultCurve", "ZeroInflationTermStructure",
      "InterpolatedZeroInflationCurve", "ZeroInflationHelper", "ZeroCouponInflationSwapHelper",
      "PiecewiseZeroInflationCurve", "MultiplicativePriceSeasonality", "KerkhofSeasonality",
      "YoYInflationTermStructure", "InterpolatedYoYInflationCurve", "YoYInflationHelper",
      "YearOnYearInflationSwapHelper", "PiecewiseYoYInflationCurve", "ConstantYoYOptionletVolatility",
      "YoYCapFloorTermPriceSurface", "KInterpolatedYoYOptionletVolatilitySurface"}},
    {"processes", &Modules::processes, {"BlackScholesProcess", "HestonProcess"}},
    {"indexes", &Modules::indexes,
     {"Sofr", "Currency", "IborIndex", "Euribor", "UsdLibor", "JpyLibor", "GbpLibor", "EurLibor", "CustomIborIndex",
      "OvernightIndex", "Estr", "Eonia", "SwapIndex", "CpiInterpolationType", "ZeroInflationIndex",
      "YoYInflationIndex"}},
    {"cashflows", &Modules::cashflows,
     {"YoYInflationCoupon", "CappedFlooredYoYInflationCoupon", "YoYInflationOptionletCouponPricer", "YoYInflationLeg",
      "IborLeg", "CashFlow", "Leg", "npv"}},
    {"instruments", &Modules::instruments,
     {"OptionType", "VanillaOption", "SwapType", "VanillaSwap", "MakeVanillaSwap", "MakeSwaption", "Position",
      "ForwardRateAgreement", "OvernightIndexedSwap", "OvernightIndexFuture", "MakeOis", "EuropeanExercise",
      "BermudanExercise", "SettlementType", "SettlementMethod", "Swaption", "CapFloorType", "CapFloor",
      "ProtectionSide", "PricingModel", "CreditDefaultSwap", "MakeCreditDefaultSwap", "ZeroCouponInflationSwap",
      "YearOnYearInflationSwap", "MakeYoYInflationCapFloor", "YoYInflationCapFloor"}},
    // CapHelper is registered while the pricing engines are, so it comes last.
    {"models", &Modules::models,
     {"HestonModel", "HullWhite", "HestonModelHelper", "SwaptionHelper", "CalibrationErrorType", "CapHelper"}},
    {"pricingengines", &Modules::pricingengines,
     {"CashAnnuityModel", "BlackSwaptionEngine", "TreeSwaptionEngine", "BachelierSwaptionEngine", "TreeCapFloorEngine",
      "BlackCapFloorEngine", "BachelierCapFloorEngine", "MidPointCdsEngine", "IsdaCdsEngine", "NumericalFix",
      "AccrualBias", "ForwardsInCouponPeriod", "DiscountingSwapEngine", "YoYInflationCapFloorEngine",
      "MCEuropeanEngine", "QMCEuropeanEngine", "MCEuropeanHestonEngine", "MCAmericanEngine"}},
    {"optimization", &Modules::optimization, {"LevenbergMarquardt", "EndCriteria"}},
    {"randomnumbers", &Modules::randomnumbers,
     {"PoissonRandomGenerator", "PoissonRandomSequenceGenerator", "UniformRandomGenerator",
      "UniformRandomSequenceGenerator", "GaussianRandomGenerator", "GaussianRandomSequenceGenerator",
      "DirectionIntegers", "SobolRsg", "HaltonRsg", "GaussianLowDiscrepancySequenceGenerator"}},
    {"results", &Modules::results, {"Results"}},
};

// Lists the built names of a sub-module in `__all__`, in table order. A
// public name that an area created but the table does not know would be
// missing from `__all__`: that is a fault of the build, caught at import.
void list_names(const SubModule& table, nb::object& module) {
    std::unordered_set<std::string_view> known;
    for (const char* name : table.names) {
        known.insert(name);
        if (nb::hasattr(module, name)) module_add(module, name, module.attr(name));
    }
    for (auto [key, value] : nb::borrow<nb::dict>(module.attr("__dict__"))) {
        const std::string name = nb::cast<std::string>(key);
        if (name.starts_with("_")) continue;
        if (!known.contains(name))
            throw kestrone::Stop(kestrone::format("{} is not in the registration table of zelmar.{}", name, table.name));
    }
}

// A class or module function that the first execution of the module body
// built, with the module it belongs to.
struct Built {
    nb::object Modules::*module;
    std::string name;
    nb::object object;
};

// Classes and module functions are made once per process; an execution after
// the first (the module imported again once it left `sys.modules`) registers
// these same objects in its new modules. The first execution's sub-modules
// are kept too: a function refers to the module it was made in without
// holding it. Null until the first execution has built them.
struct BuiltObjects {
    std::vector<Built> objects;
    std::vector<nb::object> first_modules;
};
BuiltObjects* built_objects = nullptr;

void build_objects(Modules& modules) {
    register_settings(modules);
    register_time(modules);
    register_calendar(modules);
    register_schedule(modules);
    register_market(modules);
    register_currency(modules);
    register_curves(modules);
    register_results(modules);
    register_ibor_indexes(modules);
    register_overnight_indexes(modules);
    register_swap_index(modules);
    register_cashflows(modules);
    register_swap_engine(modules);
    register_swaps(modules);
    register_overnight_indexed_swaps(modules);
    register_forward_rate_agreements(modules);
    register_rate_helpers(modules);
    register_ois_rate_helper(modules);
    register_fixed_rate_bond_helper(modules);
    register_overnight_future_helpers(modules);
    register_overnight_index_futures(modules);
    register_piecewise_curves(modules);
    register_global_bootstrap(modules);
    register_joint_curves(modules);
    register_black_volatility(modules);
    register_cap_floor_term_volatility(modules);
    register_optionlet_volatility(modules);
    register_swaption_volatility(modules);
    register_smile_section(modules);
    register_option_type(modules);
    register_swaptions(modules);
    register_cap_floors(modules);
    register_swaption_engines(modules);
    register_cap_floor_engines(modules);
    register_calibration(modules);
    register_hull_white(modules);
    register_black_scholes_process(modules);
    register_heston(modules);
    register_mc_engines(modules);
    register_vanilla_options(modules);
    register_tree_swaption(modules);
    register_make_swaption(modules);
    register_cap_helpers(modules);
    register_uniform_generators(modules);
    register_sequence_generators(modules);
    register_sobol(modules);
    register_halton(modules);
    register_poisson(modules);
    // The helpers' `model` default is a member of PricingModel.
    register_credit_curves(modules);
    register_credit_density(modules);
    register_credit_default_swaps(modules);
    register_credit_engines(modules);
    register_credit_helpers(modules);
    // The inflation helpers' `pillar` default is a member of Pillar, and the
    // swaps take SwapType: both are made above.
    register_inflation_indexes(modules);
    register_seasonality(modules);
    register_inflation_curves(modules);
    register_inflation_helpers(modules);
    register_inflation_swaps(modules);
    register_yoy_volatility(modules);
    register_yoy_cash_flows(modules);
    register_yoy_cap_floor_engines(modules);
    register_yoy_cap_floors(modules);
    register_yoy_price_surfaces(modules);
    auto* built = new BuiltObjects{{{&Modules::root, "Settings", modules.root.attr("Settings")}}, {}};
    for (const SubModule& sub : sub_modules) {
        built->first_modules.push_back(modules.*sub.member);
        for (auto [key, value] : nb::borrow<nb::dict>((modules.*sub.member).attr("__dict__"))) {
            std::string name = nb::cast<std::string>(key);
            if (!name.starts_with("_")) built->objects.push_back({sub.member, std::move(name), nb::borrow(value)});
        }
    }
    // Built, the classes are closed to Python code, as the interpreter's own
    // are: a patched __new__ would make instances that the binding layer
    // never registered (it aborts the process when one is dropped), and a
    // patched method would go round the call road.
    for (const Built& object : built->objects) {
        if (!PyType_Check(object.object.ptr())) continue;
        auto* type = reinterpret_cast<PyTypeObject*>(object.object.ptr());
        type->tp_flags |= Py_TPFLAGS_IMMUTABLETYPE;
        PyType_Modified(type);
    }
    built_objects = built;
}

void register_built_objects(Modules& modules) {
    for (const Built& built : built_objects->objects) {
        if (built.module == &Modules::root)
            module_add(modules.root, built.name.c_str(), built.object);
        else
            (modules.*built.module).attr(built.name.c_str()) = built.object;
    }
}

void module_body(nb::module_ root) {
    // Class objects, enumeration members and the exception classes live for
    // the whole process by design; nanobind would report them at exit.
    nb::set_leak_warnings(false);
    create_shared_objects();
    module_add(root, "__version__", nb::str("0.27.0"));
    module_add(root, "ZelmarError", nb::handle(zelmar_error_type()));

    Modules modules;
    modules.root = root;
    for (const SubModule& sub : sub_modules) {
        PyObject* module = PyModule_New(sub.name);
        if (!module) throw nb::python_error();
        modules.*sub.member = nb::steal(module);
        // Every sub-module lists its names, even one whose classes are not
        // built yet, so that `from zelmar.<name> import *` is well defined.
        (modules.*sub.member).attr("__all__") = nb::list();
    }

    if (built_objects)
        register_built_objects(modules);
    else
        build_objects(modules);
    // The stop exception is reachable for `except` clauses but, like any
    // name outside `__all__`, not part of the public listing.
    root.attr("ZelmarStop") = nb::handle(stop_exception_type());

    for (const SubModule& sub : sub_modules) list_names(sub, modules.*sub.member);

    nb::object sys_modules = nb::module_::import_("sys").attr("modules");
    if (!PyDict_Check(sys_modules.ptr()))
        throw PyFailure(PyExc_TypeError,
                        kestrone::format("'{}' object is not an instance of 'dict'", python_type_name(sys_modules)));
    for (const SubModule& sub : sub_modules) {
        nb::object& module = modules.*sub.member;
        std::string name = nb::cast<std::string>(module.attr("__name__"));
        if (auto dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
        module_add(root, name.c_str(), module);
        if (PyDict_SetItemString(sys_modules.ptr(), ("zelmar." + name).c_str(), module.ptr()) < 0)
            throw nb::python_error();
    }
}

}  // namespace

void module_add(nb::handle module, const char* name, nb::handle value) {
    nb::object all;
    if (nb::hasattr(module, "__all__")) {
        all = module.attr("__all__");
    } else {
        all = nb::list();
        module.attr("__all__") = all;
    }
    nb::borrow<nb::list>(all).append(nb::str(name));
    module.attr(name) = value;
}

}  // namespace zelmar

NB_MODULE(zelmar, m) {
    m.doc() =
        "Pricing of interest-rate, inflation, credit and equity derivatives.\n\n"
        "The twelve sub-modules are registered on zelmar. Nested native modules give attribute "
        "access but do not form a Python package, so each sub-module is both added as an "
        "attribute and inserted into sys.modules under its dotted name.";
    zelmar::module_body(m);
}
