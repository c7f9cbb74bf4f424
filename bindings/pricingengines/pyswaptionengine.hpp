#pragma once
// The Python swaption engines of zelmar.pricingengines: the Black and
// Bachelier engines, the cash-annuity enumeration and their argument
// conversions.
//
// Each engine object holds one shared library engine: a swaption that
// installs it shares that engine, so one object may price many swaptions.

#include <memory>

#include "core.hpp"
#include "enums.hpp"
#include "pricingengines/swaption/blackswaptionengine.hpp"

namespace zelmar::swaptionengine {

// Python values as the library's.
struct CashAnnuityModelTag {
    static constexpr const char* name = "CashAnnuityModel";
    static constexpr const char* members[] = {"SwapRate", "DiscountCurve"};
};
using CashAnnuityModelEnum = Enumeration<CashAnnuityModelTag>;
static_assert(static_cast<int>(kestrone::CashAnnuityModel::SwapRate) == 0 &&
              static_cast<int>(kestrone::CashAnnuityModel::DiscountCurve) == 1);

class PyBlackSwaptionEngine
    : public Wrapped<PyBlackSwaptionEngine, std::shared_ptr<kestrone::BlackSwaptionEngine>> {
  public:
    static constexpr const char* type_path = "zelmar::swaptionengine::PyBlackSwaptionEngine";
    static constexpr const char* python_name = "BlackSwaptionEngine";
    using Wrapped::Wrapped;
};

class PyBachelierSwaptionEngine
    : public Wrapped<PyBachelierSwaptionEngine, std::shared_ptr<kestrone::BachelierSwaptionEngine>> {
  public:
    static constexpr const char* type_path = "zelmar::swaptionengine::PyBachelierSwaptionEngine";
    static constexpr const char* python_name = "BachelierSwaptionEngine";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::swaptionengine

namespace zelmar {

inline kestrone::CashAnnuityModel extract_cash_annuity_model(nb::handle object, const char* parameter) {
    return static_cast<kestrone::CashAnnuityModel>(swaptionengine::CashAnnuityModelEnum::extract(object, parameter));
}

// A `BlackSwaptionEngine` argument, always noted as "engine": its shared
// library engine.
const std::shared_ptr<kestrone::BlackSwaptionEngine>& extract_black_swaption_engine(Call& call, nb::handle object);
const std::shared_ptr<kestrone::BachelierSwaptionEngine>& extract_bachelier_swaption_engine(Call& call,
                                                                                           nb::handle object);

}  // namespace zelmar
