#pragma once
// The Python swaptions of zelmar.instruments: the swaption, its European
// exercise, their settlement enumerations and the conversions of their
// arguments.
//
// A swaption holds the very library swap, exercise and Settings its
// arguments held (shared, not copied), and shares the engine it installs
// with the engine object: a change of any of them reaches the swaption.

#include <memory>

#include "core.hpp"
#include "enums.hpp"
#include "exercise.hpp"
#include "instruments/swaption.hpp"

namespace zelmar::swaption {

using SwaptionPtr = std::shared_ptr<kestrone::Swaption>;
using ExercisePtr = std::shared_ptr<const kestrone::Exercise>;

class PySwaption : public Wrapped<PySwaption, SwaptionPtr> {
  public:
    static constexpr const char* type_path = "zelmar::swaption::PySwaption";
    static constexpr const char* python_name = "Swaption";
    using Wrapped::Wrapped;
};

class PyEuropeanExercise : public Wrapped<PyEuropeanExercise, ExercisePtr> {
  public:
    static constexpr const char* type_path = "zelmar::swaption::PyEuropeanExercise";
    static constexpr const char* python_name = "EuropeanExercise";
    using Wrapped::Wrapped;
};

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
