#pragma once
// The Python Monte Carlo engines of zelmar.pricingengines: constructors only.
//
// Each object holds the one shared core engine; an option that installs it
// shares it too, so one engine serves many options, each of which keeps its
// own results.

#include <memory>

#include "core.hpp"
#include "pricingengines/vanilla/mcamericanengine.hpp"
#include "pricingengines/vanilla/mceuropeanengine.hpp"
#include "pricingengines/vanilla/mceuropeanhestonengine.hpp"

namespace zelmar::mcengine {

class PyMCEuropeanEngine : public Wrapped<PyMCEuropeanEngine, std::shared_ptr<kestrone::MCEuropeanEngine>> {
  public:
    static constexpr const char* type_path = "zelmar::mcengine::PyMCEuropeanEngine";
    static constexpr const char* python_name = "MCEuropeanEngine";
    using Wrapped::Wrapped;
};

class PyQMCEuropeanEngine : public Wrapped<PyQMCEuropeanEngine, std::shared_ptr<kestrone::QMCEuropeanEngine>> {
  public:
    static constexpr const char* type_path = "zelmar::mcengine::PyQMCEuropeanEngine";
    static constexpr const char* python_name = "QMCEuropeanEngine";
    using Wrapped::Wrapped;
};

class PyMCEuropeanHestonEngine
    : public Wrapped<PyMCEuropeanHestonEngine, std::shared_ptr<kestrone::MCEuropeanHestonEngine>> {
  public:
    static constexpr const char* type_path = "zelmar::mcengine::PyMCEuropeanHestonEngine";
    static constexpr const char* python_name = "MCEuropeanHestonEngine";
    using Wrapped::Wrapped;
};

class PyMCAmericanEngine : public Wrapped<PyMCAmericanEngine, std::shared_ptr<kestrone::MCAmericanEngine>> {
  public:
    static constexpr const char* type_path = "zelmar::mcengine::PyMCAmericanEngine";
    static constexpr const char* python_name = "MCAmericanEngine";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::mcengine
