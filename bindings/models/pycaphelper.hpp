#pragma once
// The cap calibration helper of zelmar.models and the Hull-White tree
// cap/floor engine of zelmar.pricingengines, with their argument conversions.
//
// Both objects hold one shared library object: a cap/floor or a helper that
// installs the engine shares it, and the engine shares the model it was built
// on, so it prices with whatever parameters the model holds at the time.

#include <memory>

#include "core.hpp"
#include "models/shortrate/calibrationhelpers/caphelper.hpp"
#include "pricingengines/capfloor/treecapfloorengine.hpp"

namespace zelmar::caphelper {

using TreeCapFloorEnginePtr = std::shared_ptr<kestrone::TreeCapFloorEngine>;

class PyTreeCapFloorEngine : public Wrapped<PyTreeCapFloorEngine, TreeCapFloorEnginePtr> {
  public:
    static constexpr const char* type_path = "zelmar::caphelper::PyTreeCapFloorEngine";
    static constexpr const char* python_name = "TreeCapFloorEngine";
    using Wrapped::Wrapped;
};

using CapHelperPtr = std::shared_ptr<kestrone::CapHelper>;

// An at-the-money cap quoted by one flat volatility, read through the
// caller's quote; its model engine is the one installed last.
class PyCapHelper : public Wrapped<PyCapHelper, CapHelperPtr> {
  public:
    static constexpr const char* type_path = "zelmar::caphelper::PyCapHelper";
    static constexpr const char* python_name = "CapHelper";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::caphelper

namespace zelmar {

// A `TreeCapFloorEngine` argument: its shared library engine.
const caphelper::TreeCapFloorEnginePtr& extract_tree_cap_floor_engine(Call& call, nb::handle object,
                                                                      const char* parameter);

}  // namespace zelmar
