#pragma once
// The Python credit curves and credit bootstrap helpers of
// zelmar.termstructures, the credit enumerations of zelmar.instruments, and
// the conversions of their arguments.
//
// `DefaultProbabilityTermStructure` holds a handle linked once to the core
// curve its subclass built; every query goes through it, so nothing is
// cached here. The hazard-rate node curves also keep the concrete core curve
// for their node accessors. `DefaultProbabilityHelper` holds the core helper,
// which every curve given it shares.

#include <memory>
#include <variant>
#include <vector>

#include "core.hpp"
#include "pytime.hpp"
#include "enums.hpp"
#include "handle.hpp"
#include "instruments/creditdefaultswap.hpp"
#include "termstructures/credit/defaultprobabilityhelpers.hpp"
#include "termstructures/credit/defaulttermstructure.hpp"
#include "termstructures/credit/interpolatedhazardratecurve.hpp"
#include "termstructures/credit/piecewisedefaultcurve.hpp"

namespace zelmar::credit {

using ProbabilityHandle = kestrone::Handle<kestrone::DefaultProbabilityTermStructure>;
using HelperPtr = std::shared_ptr<kestrone::DefaultProbabilityHelper>;

// The handle of a curve that its constructor built: a new link, no owner.
template <class Curve>
ProbabilityHandle new_handle(std::shared_ptr<Curve> curve) {
    return ProbabilityHandle(std::shared_ptr<kestrone::DefaultProbabilityTermStructure>(std::move(curve)));
}

// Python values as the library's: Buyer 0, Seller 1; Midpoint 0, Isda 1.
struct ProtectionSideTag {
    static constexpr const char* name = "ProtectionSide";
    static constexpr const char* members[] = {"Buyer", "Seller"};
};
struct PricingModelTag {
    static constexpr const char* name = "PricingModel";
    static constexpr const char* members[] = {"Midpoint", "Isda"};
};
using ProtectionSideEnum = Enumeration<ProtectionSideTag>;
using PricingModelEnum = Enumeration<PricingModelTag>;
static_assert(static_cast<int>(kestrone::ProtectionSide::Buyer) == 0 &&
              static_cast<int>(kestrone::ProtectionSide::Seller) == 1);
static_assert(static_cast<int>(kestrone::PricingModel::Midpoint) == 0 &&
              static_cast<int>(kestrone::PricingModel::Isda) == 1);

class PyDefaultProbabilityTermStructure : public Wrapped<PyDefaultProbabilityTermStructure, ProbabilityHandle> {
  public:
    static constexpr const char* type_path = "zelmar::credit::PyDefaultProbabilityTermStructure";
    static constexpr const char* python_name = "DefaultProbabilityTermStructure";
    using Wrapped::Wrapped;
};

class PyFlatHazardRate : public Subclass<PyFlatHazardRate, PyDefaultProbabilityTermStructure> {
  public:
    static constexpr const char* type_path = "zelmar::credit::PyFlatHazardRate";
    static constexpr const char* python_name = "FlatHazardRate";
    using Subclass::Subclass;
};

class PyInterpolatedHazardRateCurve
    : public SubclassWith<PyInterpolatedHazardRateCurve, PyDefaultProbabilityTermStructure,
                          std::shared_ptr<kestrone::InterpolatedHazardRateCurve>> {
  public:
    static constexpr const char* type_path = "zelmar::credit::PyInterpolatedHazardRateCurve";
    static constexpr const char* python_name = "InterpolatedHazardRateCurve";
    using SubclassWith::SubclassWith;
};

class PyPiecewiseDefaultCurve
    : public SubclassWith<PyPiecewiseDefaultCurve, PyDefaultProbabilityTermStructure,
                          std::shared_ptr<kestrone::PiecewiseDefaultCurve>> {
  public:
    static constexpr const char* type_path = "zelmar::credit::PyPiecewiseDefaultCurve";
    static constexpr const char* python_name = "PiecewiseDefaultCurve";
    using SubclassWith::SubclassWith;
};

// The node lists of a density curve as it was built: the dates and densities
// as passed, the node times as the core computed them.
struct DensityNodes {
    std::vector<kestrone::Date> dates;
    std::vector<double> times;
    std::vector<double> densities;
};

class PyInterpolatedDefaultDensityCurve
    : public SubclassWith<PyInterpolatedDefaultDensityCurve, PyDefaultProbabilityTermStructure, DensityNodes> {
  public:
    static constexpr const char* type_path = "zelmar::creditdensity::PyInterpolatedDefaultDensityCurve";
    static constexpr const char* python_name = "InterpolatedDefaultDensityCurve";
    using SubclassWith::SubclassWith;
};

using PiecewiseDensityChoice =
    std::variant<std::shared_ptr<kestrone::PiecewiseDefaultDensityCurve<kestrone::BackwardFlat>>,
                 std::shared_ptr<kestrone::PiecewiseDefaultDensityCurve<kestrone::Linear>>>;

class PyPiecewiseDefaultDensityCurve
    : public SubclassWith<PyPiecewiseDefaultDensityCurve, PyDefaultProbabilityTermStructure,
                          PiecewiseDensityChoice> {
  public:
    static constexpr const char* type_path = "zelmar::creditdensity::PyPiecewiseDefaultDensityCurve";
    static constexpr const char* python_name = "PiecewiseDefaultDensityCurve";
    using SubclassWith::SubclassWith;
};

class PyDefaultProbabilityHelper : public Wrapped<PyDefaultProbabilityHelper, HelperPtr> {
  public:
    static constexpr const char* type_path = "zelmar::credithelpers::PyDefaultProbabilityHelper";
    static constexpr const char* python_name = "DefaultProbabilityHelper";
    using Wrapped::Wrapped;
};

class PySpreadCdsHelper : public Subclass<PySpreadCdsHelper, PyDefaultProbabilityHelper> {
  public:
    static constexpr const char* type_path = "zelmar::credithelpers::PySpreadCdsHelper";
    static constexpr const char* python_name = "SpreadCdsHelper";
    using Subclass::Subclass;
};

class PyUpfrontCdsHelper : public Subclass<PyUpfrontCdsHelper, PyDefaultProbabilityHelper> {
  public:
    static constexpr const char* type_path = "zelmar::credithelpers::PyUpfrontCdsHelper";
    static constexpr const char* python_name = "UpfrontCdsHelper";
    using Subclass::Subclass;
};

}  // namespace zelmar::credit

namespace zelmar {

// A `DefaultProbabilityTermStructure` argument (any credit curve): a view of
// its handle; a body that keeps the curve beyond the call copies it.
const credit::ProbabilityHandle& extract_default_probability_term_structure(Call& call, nb::handle object,
                                                                            const char* parameter);

// A list (any sequence but a str) of `DefaultProbabilityHelper` objects: the
// shared core helpers, in list order.
std::vector<credit::HelperPtr> extract_default_probability_helpers(Call& call, nb::handle object,
                                                                   const char* parameter);

inline kestrone::ProtectionSide extract_protection_side(nb::handle object, const char* parameter) {
    return static_cast<kestrone::ProtectionSide>(credit::ProtectionSideEnum::extract(object, parameter));
}

inline kestrone::PricingModel extract_pricing_model(nb::handle object, const char* parameter) {
    return static_cast<kestrone::PricingModel>(credit::PricingModelEnum::extract(object, parameter));
}

// (date, value) pairs as a new list of (Date, float) tuples.
nb::list node_list(const std::vector<std::pair<kestrone::Date, double>>& nodes);

// `calculate`, `times`, `dates` and `data` of a bootstrapped credit curve:
// `visit(self, read)` applies `read` to the shared core curve. Each runs the
// lazy bootstrap first, whose failure is raised.
template <class Self, class Visit>
void add_bootstrap_accessors(Class<Self>& cls, Visit visit, const char* data_doc) {
    cls.method(
           "calculate", Access::Shared, "(self) -> None",
           [visit](Self& self, Call&) { visit(self, [](const auto& curve) { curve->calculate(); }); },
           "Run the bootstrap unless the curve is calculated.\n\n"
           "Raises:\n    ZelmarError: with the bootstrap's message; the next call tries again.")
        .method(
            "times", Access::Shared, "(self) -> list[float]",
            [visit](Self& self, Call&) {
                return float_list(visit(self, [](const auto& curve) { return curve->times(); }));
            },
            "Return the node times after bootstrapping, starting with 0.0.")
        .method(
            "dates", Access::Shared, "(self) -> list[zelmar.time.Date]",
            [visit](Self& self, Call&) {
                return date_list(visit(self, [](const auto& curve) { return curve->dates(); }));
            },
            "Return the node dates after bootstrapping: the reference date, then one per live helper.")
        .method(
            "data", Access::Shared, "(self) -> list[float]",
            [visit](Self& self, Call&) {
                return float_list(visit(self, [](const auto& curve) { return curve->data(); }));
            },
            data_doc);
}

// The density interpolation a name chooses, compared byte for byte: true for
// "Linear", false for "BackwardFlat"; anything else is the ValueError
// "interpolation must be BackwardFlat or Linear".
bool linear_density_interpolation(const std::string& name);

}  // namespace zelmar
