#pragma once
// zelmar.pricingengines.DiscountingSwapEngine and the conversion of engine
// arguments.

#include <memory>

#include "core.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "termstructures/pycurve.hpp"

namespace zelmar::inflation {

using SwapEnginePtr = std::shared_ptr<kestrone::DiscountingSwapEngine>;

class PyDiscountingSwapEngine : public Wrapped<PyDiscountingSwapEngine, SwapEnginePtr> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyDiscountingSwapEngine";
    static constexpr const char* python_name = "DiscountingSwapEngine";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::inflation

namespace zelmar {

// A `DiscountingSwapEngine` argument: a view of the shared library engine; an
// instrument that installs it becomes a further owner of the same engine.
const inflation::SwapEnginePtr& extract_discounting_swap_engine(Call& call, nb::handle object,
                                                                const char* parameter);

// The engine every Python-made discounting engine is: on a copy of the
// curve's handle (sharing its link and owner), with the settlement-date flows
// flag, the settlement date and the NPV date unset, so that they follow the
// settings and the curve's reference date at each valuation.
inflation::SwapEnginePtr discounting_swap_engine(const curve::CurveHandle& curve,
                                                 std::shared_ptr<kestrone::Settings> settings);

}  // namespace zelmar
