#pragma once
// The Bermudan exercise of zelmar.instruments and the Hull-White tree
// swaption engine of zelmar.pricingengines, with their argument conversions.

#include <memory>

#include "core.hpp"
#include "exercise.hpp"

namespace zelmar::treeswaption {

// Sorted dates, duplicates kept; shared with every swaption built on it.
class PyBermudanExercise : public Wrapped<PyBermudanExercise, std::shared_ptr<const kestrone::Exercise>> {
  public:
    static constexpr const char* type_path = "zelmar::treeswaption::PyBermudanExercise";
    static constexpr const char* python_name = "BermudanExercise";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::treeswaption

namespace zelmar {

// A `BermudanExercise` argument, always noted as "exercise": its shared
// schedule.
const std::shared_ptr<const kestrone::Exercise>& extract_bermudan_exercise(Call& call, nb::handle object);

}  // namespace zelmar
