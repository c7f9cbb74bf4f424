#pragma once
// The Python swaption engines of zelmar.pricingengines: the cash-annuity
// enumeration and its argument conversion.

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

}  // namespace zelmar::swaptionengine

namespace zelmar {

inline kestrone::CashAnnuityModel extract_cash_annuity_model(nb::handle object, const char* parameter) {
    return static_cast<kestrone::CashAnnuityModel>(swaptionengine::CashAnnuityModelEnum::extract(object, parameter));
}

}  // namespace zelmar
