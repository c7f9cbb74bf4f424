#pragma once
// The Python cap/floor engines of zelmar.pricingengines that price from an
// optionlet volatility structure: the Black and Bachelier engines, with their
// argument conversions.
//
// Each engine object holds one shared library engine: a cap/floor that
// installs it shares that engine, so one object may price many instruments.

#include <memory>

#include "core.hpp"
#include "pricingengines/capfloor/bacheliercapfloorengine.hpp"
#include "pricingengines/capfloor/blackcapfloorengine.hpp"

namespace zelmar::capfloorengine {

class PyBlackCapFloorEngine
    : public Wrapped<PyBlackCapFloorEngine, std::shared_ptr<kestrone::BlackCapFloorEngine>> {
  public:
    static constexpr const char* type_path = "zelmar::capfloorengine::PyBlackCapFloorEngine";
    static constexpr const char* python_name = "BlackCapFloorEngine";
    using Wrapped::Wrapped;
};

class PyBachelierCapFloorEngine
    : public Wrapped<PyBachelierCapFloorEngine, std::shared_ptr<kestrone::BachelierCapFloorEngine>> {
  public:
    static constexpr const char* type_path = "zelmar::capfloorengine::PyBachelierCapFloorEngine";
    static constexpr const char* python_name = "BachelierCapFloorEngine";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::capfloorengine

namespace zelmar {

// A `BlackCapFloorEngine` argument, always noted as "engine": its shared
// library engine.
const std::shared_ptr<kestrone::BlackCapFloorEngine>& extract_black_cap_floor_engine(Call& call, nb::handle object);
const std::shared_ptr<kestrone::BachelierCapFloorEngine>& extract_bachelier_cap_floor_engine(Call& call,
                                                                                           nb::handle object);

}  // namespace zelmar
