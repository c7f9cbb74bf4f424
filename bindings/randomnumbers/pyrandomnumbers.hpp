#pragma once
// The Python generators of zelmar.randomnumbers that other generators are
// built from. Every generator holds its library generator by value: one built
// from another copies that one's whole state, and nothing is shared.

#include "core.hpp"
#include "math/randomnumbers/mt19937uniformrng.hpp"

namespace zelmar::uniformrng {

class PyUniformRandomGenerator : public Wrapped<PyUniformRandomGenerator, kestrone::MersenneTwisterUniformRng> {
  public:
    static constexpr const char* type_path = "zelmar::uniformrng::PyUniformRandomGenerator";
    static constexpr const char* python_name = "UniformRandomGenerator";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::uniformrng

namespace zelmar {

// A `UniformRandomGenerator` argument, held shared for the call.
const kestrone::MersenneTwisterUniformRng& extract_uniform_generator(Call& call, nb::handle object,
                                                                     const char* parameter);

}  // namespace zelmar
