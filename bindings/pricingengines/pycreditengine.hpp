#pragma once
// zelmar.pricingengines: the mid-point and ISDA CDS engines, their three
// enumerations, and the conversion of engine arguments.
//
// Each Python engine holds the shared core engine; a contract that installs
// it becomes a further owner of the very same engine, so one engine prices
// many contracts on its current curves.

#include <memory>

#include "core.hpp"
#include "enums.hpp"
#include "pricingengines/credit/isdacdsengine.hpp"
#include "pricingengines/credit/midpointcdsengine.hpp"

namespace zelmar::creditengine {

// Python values as the library's: NoFix 0, Taylor 1; HalfDayBias 0, NoBias 1;
// Flat 0, Piecewise 1.
struct NumericalFixTag {
    static constexpr const char* name = "NumericalFix";
    static constexpr const char* members[] = {"NoFix", "Taylor"};
};
struct AccrualBiasTag {
    static constexpr const char* name = "AccrualBias";
    static constexpr const char* members[] = {"HalfDayBias", "NoBias"};
};
struct ForwardsInCouponPeriodTag {
    static constexpr const char* name = "ForwardsInCouponPeriod";
    static constexpr const char* members[] = {"Flat", "Piecewise"};
};
using NumericalFixEnum = Enumeration<NumericalFixTag>;
using AccrualBiasEnum = Enumeration<AccrualBiasTag>;
using ForwardsInCouponPeriodEnum = Enumeration<ForwardsInCouponPeriodTag>;
static_assert(static_cast<int>(kestrone::NumericalFix::NoFix) == 0 &&
              static_cast<int>(kestrone::NumericalFix::Taylor) == 1);
static_assert(static_cast<int>(kestrone::AccrualBias::HalfDayBias) == 0 &&
              static_cast<int>(kestrone::AccrualBias::NoBias) == 1);
static_assert(static_cast<int>(kestrone::ForwardsInCouponPeriod::Flat) == 0 &&
              static_cast<int>(kestrone::ForwardsInCouponPeriod::Piecewise) == 1);

class PyMidPointCdsEngine
    : public Wrapped<PyMidPointCdsEngine, std::shared_ptr<kestrone::MidPointCdsEngine>> {
  public:
    static constexpr const char* type_path = "zelmar::creditengine::PyMidPointCdsEngine";
    static constexpr const char* python_name = "MidPointCdsEngine";
    using Wrapped::Wrapped;
};

class PyIsdaCdsEngine : public Wrapped<PyIsdaCdsEngine, std::shared_ptr<kestrone::IsdaCdsEngine>> {
  public:
    static constexpr const char* type_path = "zelmar::creditengine::PyIsdaCdsEngine";
    static constexpr const char* python_name = "IsdaCdsEngine";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::creditengine

namespace zelmar {

// An engine argument: a view of the shared core engine.
inline const std::shared_ptr<kestrone::MidPointCdsEngine>& extract_midpoint_cds_engine(Call& call, nb::handle object,
                                                                                        const char* parameter) {
    return extract_value<creditengine::PyMidPointCdsEngine>(call, object, parameter);
}

inline const std::shared_ptr<kestrone::IsdaCdsEngine>& extract_isda_cds_engine(Call& call, nb::handle object,
                                                                                const char* parameter) {
    return extract_value<creditengine::PyIsdaCdsEngine>(call, object, parameter);
}

}  // namespace zelmar
