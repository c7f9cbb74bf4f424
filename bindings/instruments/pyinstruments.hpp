#pragma once
// The Python rate instruments of zelmar.instruments: the vanilla swap and its
// builder, the forward-rate agreement, their enumerations, and the queries
// that every fixed-versus-floating swap class shares.
//
// A swap object holds the library swap through shared references: a class
// that takes a swap argument becomes a further owner of the same swap, never
// of a copy. The C++ namespaces are the type paths that the thread rule names.

#include <cstdint>
#include <memory>
#include <optional>

#include "cashflows/rateaveraging.hpp"
#include "core.hpp"
#include "enums.hpp"
#include "indexes/pyindexes.hpp"
#include "instruments/forwardrateagreement.hpp"
#include "instruments/overnightindexedswap.hpp"
#include "instruments/vanillaswap.hpp"
#include "results/pyresults.hpp"
#include "termstructures/pycurve.hpp"

namespace zelmar::swap {

class PyVanillaSwap : public Wrapped<PyVanillaSwap, kestrone::VanillaSwap> {
  public:
    static constexpr const char* type_path = "zelmar::swap::PyVanillaSwap";
    static constexpr const char* python_name = "VanillaSwap";
    using Wrapped::Wrapped;
};

// The converted arguments of `MakeVanillaSwap`; the library builder is made
// from them at each `build()`.
struct VanillaSwapTerms {
    kestrone::Period swap_tenor;
    hullwhite::IborIndexPtr ibor_index;
    std::shared_ptr<kestrone::Settings> settings;
    std::optional<double> fixed_rate;
    kestrone::Period forward_start;
    std::optional<kestrone::Date> effective_date;
    std::optional<double> nominal;
    std::optional<kestrone::Period> fixed_leg_tenor;
    std::optional<kestrone::DayCounter> fixed_leg_day_count;
};

class PyMakeVanillaSwap : public Wrapped<PyMakeVanillaSwap, VanillaSwapTerms> {
  public:
    static constexpr const char* type_path = "zelmar::swap::PyMakeVanillaSwap";
    static constexpr const char* python_name = "MakeVanillaSwap";
    using Wrapped::Wrapped;
};

// Python values: Payer 0, Receiver 1 (the library's +1 and -1).
struct SwapTypeTag {
    static constexpr const char* name = "SwapType";
    static constexpr const char* members[] = {"Payer", "Receiver"};
};
using SwapTypeEnum = Enumeration<SwapTypeTag>;

inline kestrone::SwapType extract_swap_type(nb::handle object, const char* parameter) {
    return SwapTypeEnum::extract(object, parameter) == 0 ? kestrone::SwapType::Payer : kestrone::SwapType::Receiver;
}

}  // namespace zelmar::swap

namespace zelmar::ois {

// Made only by `MakeOis.build`.
class PyOvernightIndexedSwap
    : public Wrapped<PyOvernightIndexedSwap, std::shared_ptr<kestrone::OvernightIndexedSwap>> {
  public:
    static constexpr const char* type_path = "zelmar::ois::PyOvernightIndexedSwap";
    static constexpr const char* python_name = "OvernightIndexedSwap";
    using Wrapped::Wrapped;
};

// The converted arguments of `MakeOis`; the library builder is made from them
// at each `build()`, so the dates follow the evaluation date of that moment.
struct OisTerms {
    kestrone::Period swap_tenor;
    helpers::OvernightIndexPtr overnight_index;
    std::shared_ptr<kestrone::Settings> settings;
    std::optional<double> fixed_rate;
    kestrone::Period forward_start;
    std::optional<kestrone::Date> effective_date;
    std::optional<double> nominal;
    std::optional<std::int32_t> payment_lag;
    std::optional<curve::CurveHandle> discounting_term_structure;
    std::optional<kestrone::RateAveraging> averaging_method;
    std::optional<kestrone::DayCounter> fixed_leg_day_count;
};

class PyMakeOis : public Wrapped<PyMakeOis, OisTerms> {
  public:
    static constexpr const char* type_path = "zelmar::ois::PyMakeOis";
    static constexpr const char* python_name = "MakeOis";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::ois

namespace zelmar::fra {

class PyForwardRateAgreement
    : public Wrapped<PyForwardRateAgreement, std::shared_ptr<kestrone::ForwardRateAgreement>> {
  public:
    static constexpr const char* type_path = "zelmar::fra::PyForwardRateAgreement";
    static constexpr const char* python_name = "ForwardRateAgreement";
    using Wrapped::Wrapped;
};

// Python values as the library's: Long 0, Short 1.
struct PositionTag {
    static constexpr const char* name = "Position";
    static constexpr const char* members[] = {"Long", "Short"};
};
using PositionEnum = Enumeration<PositionTag>;

}  // namespace zelmar::fra

namespace zelmar {

// A `VanillaSwap` argument, always noted as "swap" (the one name the API
// gives it): a view of the swap, whose copies share the one library swap.
const kestrone::VanillaSwap& extract_vanilla_swap(Call& call, nb::handle object);

// Attaches a new discounting engine on the `curve` argument under the
// `settings` argument, replacing any other; the swap is marked stale.
void attach_discounting_engine(kestrone::FixedVsFloatingSwap& swap, Call& call, nb::handle curve,
                               nb::handle settings);

// The fixed-versus-floating swap inside a Python swap's value.
inline kestrone::FixedVsFloatingSwap& fixed_vs_floating(const kestrone::VanillaSwap& swap) { return *swap; }
template <class Swap>
kestrone::FixedVsFloatingSwap& fixed_vs_floating(const std::shared_ptr<Swap>& swap) {
    return *swap;
}

// The queries every Python fixed-versus-floating swap answers (the vanilla
// swap and the overnight-indexed swap): `npv`, `results`, `calculate`,
// `is_calculated`, `fair_rate`, `fixed_rate` and `nominal`. Those that may
// value the swap take the object exclusively.
template <class PySwap>
void add_swap_queries(Class<PySwap>& cls) {
    cls.method(
           "npv", Access::Exclusive, "(self) -> float",
           [](PySwap& self, Call&) { return fixed_vs_floating(self.value()).npv(); },
           "Return the NPV, valuing the swap first when its results are stale.\n\n"
           "Raises:\n    ZelmarError: without an engine (\"null pricing engine\"), or when the valuation fails.")
        .method(
            "results", Access::Exclusive, "(self) -> zelmar.results.Results",
            [](PySwap& self, Call&) {
                const kestrone::FixedVsFloatingSwap& swap = fixed_vs_floating(self.value());
                swap.calculate();
                return snapshot_results(swap.results());
            },
            "Return a frozen snapshot of the valuation, valuing the swap first.")
        .method(
            "calculate", Access::Exclusive, "(self) -> None",
            [](PySwap& self, Call&) { fixed_vs_floating(self.value()).calculate(); },
            "Value the swap unless its results are current.")
        .method(
            "is_calculated", Access::Shared, "(self) -> bool",
            [](PySwap& self, Call&) { return fixed_vs_floating(self.value()).is_calculated(); },
            "Return whether the cached results are current; nothing is valued.")
        .method(
            "fair_rate", Access::Exclusive, "(self) -> float",
            [](PySwap& self, Call&) { return fixed_vs_floating(self.value()).fair_rate(); },
            "Return the fixed rate that zeroes the NPV, valuing the swap first.\n\n"
            "Raises:\n    ZelmarError: \"result not available\" when the valuation gives none.")
        .method(
            "fixed_rate", Access::Shared, "(self) -> float",
            [](PySwap& self, Call&) { return fixed_vs_floating(self.value()).fixed_rate(); },
            "Return the fixed-leg rate; for a swap built at par, the par rate the builder wrote in. Nothing is "
            "valued.")
        .method(
            "nominal", Access::Shared, "(self) -> float",
            [](PySwap& self, Call&) { return fixed_vs_floating(self.value()).nominal(); },
            "Return the notional both legs accrue on; nothing is valued.\n\n"
            "Raises:\n    ZelmarError: \"nominal is not constant\" for per-coupon nominals.");
}

}  // namespace zelmar
