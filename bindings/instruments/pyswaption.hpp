#pragma once
// The Python swaptions of zelmar.instruments: their settlement enumerations
// and the conversion of settlement arguments.

#include "core.hpp"
#include "enums.hpp"
#include "instruments/swaption.hpp"

namespace zelmar::swaption {

// Python values as the library's.
struct SettlementTypeTag {
    static constexpr const char* name = "SettlementType";
    static constexpr const char* members[] = {"Physical", "Cash"};
};
using SettlementTypeEnum = Enumeration<SettlementTypeTag>;
static_assert(static_cast<int>(kestrone::SettlementType::Physical) == 0 &&
              static_cast<int>(kestrone::SettlementType::Cash) == 1);

struct SettlementMethodTag {
    static constexpr const char* name = "SettlementMethod";
    static constexpr const char* members[] = {"PhysicalOTC", "PhysicalCleared", "CollateralizedCashPrice",
                                              "ParYieldCurve"};
};
using SettlementMethodEnum = Enumeration<SettlementMethodTag>;
static_assert(static_cast<int>(kestrone::SettlementMethod::PhysicalOTC) == 0 &&
              static_cast<int>(kestrone::SettlementMethod::PhysicalCleared) == 1 &&
              static_cast<int>(kestrone::SettlementMethod::CollateralizedCashPrice) == 2 &&
              static_cast<int>(kestrone::SettlementMethod::ParYieldCurve) == 3);

}  // namespace zelmar::swaption

namespace zelmar {

inline kestrone::SettlementType extract_settlement_type(nb::handle object, const char* parameter) {
    return static_cast<kestrone::SettlementType>(swaption::SettlementTypeEnum::extract(object, parameter));
}

inline kestrone::SettlementMethod extract_settlement_method(nb::handle object, const char* parameter) {
    return static_cast<kestrone::SettlementMethod>(swaption::SettlementMethodEnum::extract(object, parameter));
}

}  // namespace zelmar
