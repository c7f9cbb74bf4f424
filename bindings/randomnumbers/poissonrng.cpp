// zelmar.randomnumbers: Poisson counts by inversion of Mersenne Twister
// uniforms, one at a time or as sequences. Unlike the other generators these
// hand out Python floats and lists, and they can be copied.

#include <cstdint>

#include "core.hpp"
#include "math/randomnumbers/inversecumulativerng.hpp"
#include "modules.hpp"

namespace zelmar::poissonrng {

using kestrone::InverseCumulativeRng;
using PoissonSequences = kestrone::InverseCumulativeRsg<kestrone::RandomSequenceGenerator,
                                                        kestrone::InverseCumulativePoisson>;

// Holds an InverseCumulativeRng as its value, so copy, which builds a new wrapper from that value,
// duplicates the whole state rather than sharing it.
class PyPoissonRandomGenerator : public Wrapped<PyPoissonRandomGenerator, InverseCumulativeRng> {
  public:
    static constexpr const char* type_path = "zelmar::poissonrng::PyPoissonRandomGenerator";
    static constexpr const char* python_name = "PoissonRandomGenerator";
    using Wrapped::Wrapped;
};

// Wraps the PoissonSequences composition aliased above by value; like the scalar class, its copy
// method copies it rather than sharing it.
class PyPoissonRandomSequenceGenerator : public Wrapped<PyPoissonRandomSequenceGenerator, PoissonSequences> {
  public:
    static constexpr const char* type_path = "zelmar::poissonrng::PyPoissonRandomSequenceGenerator";
    static constexpr const char* python_name = "PoissonRandomSequenceGenerator";
    using Wrapped::Wrapped;
};

namespace {

// Both class rows use this module path, so both classes report zelmar.randomnumbers as their home.
constexpr const char* module_path = "zelmar.randomnumbers";

// Checked before anything is built or drawn, so that a huge dimension is
// refused at once rather than by a failed allocation.
constexpr std::uint64_t max_sequence_dimension = std::uint64_t{1} << 24;

// The signature line above the "--" marker shows the defaults seed=0 and lambda_=1.0; they must
// stay equal to the arg defaults the constructor registers, or the help text and the behaviour
// disagree.
constexpr ClassRow generator_class{
    module_path,
    "PoissonRandomGenerator(seed=0, lambda_=1.0)\n--\n\n"
    "Poisson counts of rate lambda_ by inversion of Mersenne Twister uniforms, one at a time, as floats "
    "holding whole numbers."};

constexpr ClassRow sequence_class{
    module_path,
    "PoissonRandomSequenceGenerator(dimension, seed=0, lambda_=1.0)\n--\n\n"
    "Sequences of dimension Poisson counts of rate lambda_ by inversion of Mersenne Twister uniforms, as lists "
    "of floats holding whole numbers."};

// Defines the scalar class: constructor, next_real and copy, chained on the one Class builder.
void define_generator(nb::handle module) {
    Class<PyPoissonRandomGenerator> cls(module, generator_class);
    cls.constructor(
           "(self, seed: int = 0, lambda_: float = 1.0) -> None",
           [](Call&, nb::handle seed, nb::handle lambda) {
               // The seed is extracted before lambda_, so a call with both arguments bad reports
               // the seed.
               const std::uint32_t word = extract_uint32(seed, "seed");
               // Only the type is checked here; whether the rate is finite, positive and small
               // enough is left to the library constructor that follows.
               const double rate = extract_float(lambda, "lambda_");
               // The upper bound of about 708.396 is where e^-lambda falls below the smallest
               // normal double, about 2.2e-308, so the first Poisson mass term would underflow.
               return PyPoissonRandomGenerator(InverseCumulativeRng(word, rate));
           },
           arg("seed") = 0, arg("lambda_") = 1.0,
           "Build the generator.\n\n"
           "Args:\n    seed (int): an unsigned 32-bit seed; 0 takes one from the seed generator.\n"
           "    lambda_ (float): the rate.\n\n"
           "Raises:\n    ZelmarError: \"Poisson lambda must be a finite positive number, got {}\", or \"Poisson lambda "
           "too large for the mass recurrence (e^-lambda underflows), got {}\" above about 708.396.")
        .method(
            "next_real", Access::Exclusive, "(self) -> float",
            [](PyPoissonRandomGenerator& self, Call&) { return self.value().next(); },
            "Draw the next count: the smallest k whose cumulative Poisson probability reaches the next uniform.\n\n"
            "Raises:\n    ZelmarError: \"Poisson quantile cannot resolve p={} (too close to 1) for lambda={}\"; "
            "the uniform is consumed.")
        .method(
            "copy", Access::Shared, "(self) -> PoissonRandomGenerator",
            [](PyPoissonRandomGenerator& self, Call&) { return PyPoissonRandomGenerator(self.value()); },
            "Return a new generator with a copy of the whole state; the two then draw the same counts "
            "independently.");
}

void define_sequences(nb::handle module) {
    Class<PyPoissonRandomSequenceGenerator> cls(module, sequence_class);
    cls.constructor(
           "(self, dimension: int, seed: int = 0, lambda_: float = 1.0) -> None",
           [](Call&, nb::handle dimension, nb::handle seed, nb::handle lambda) {
               // All three arguments are extracted, in order, before any range check, so a seed of
               // the wrong type is reported even when the dimension is 0.
               const std::uint64_t size = extract_uint64(dimension, "dimension");
               const std::uint32_t word = extract_uint32(seed, "seed");
               const double rate = extract_float(lambda, "lambda_");
               // Bounds the dimension to 1 through 2^24 = 16777216 before the library sees it, so
               // 16777217 is refused here without any allocation; this check also precedes the
               // library's own lambda check, so dimension 0 with lambda_ -1.0 reports the
               // dimension.
               if (size == 0 || size > max_sequence_dimension) raise_zelmar_error("dimension outside [1, 16777216]");
               return PyPoissonRandomSequenceGenerator(PoissonSequences(size, word, rate));
           },
           arg("dimension"), arg("seed") = 0, arg("lambda_") = 1.0,
           "Build the generator.\n\n"
           "Args:\n    dimension (int): the number of counts of each sequence, 1 to 16777216.\n"
           "    seed (int): an unsigned 32-bit seed; 0 takes one from the seed generator.\n"
           "    lambda_ (float): the rate.\n\n"
           "Raises:\n    ZelmarError: \"Poisson lambda must be a finite positive number, got {}\", or \"Poisson lambda "
           "too large for the mass recurrence (e^-lambda underflows), got {}\" above about 708.396; "
           "\"dimension outside [1, 16777216]\".")
        .method(
            "dimension", Access::Shared, "(self) -> int",
            [](PyPoissonRandomSequenceGenerator& self, Call&) -> std::uint64_t { return self.value().dimension(); },
            "Return the number of counts of each sequence.")
        .method(
            "next_sequence", Access::Exclusive, "(self) -> list[float]",
            [](PyPoissonRandomSequenceGenerator& self, Call&) {
                // A quantile failure throws out of next_sequence before float_list runs, which is
                // why the docstring can promise that last_sequence still holds the previous
                // sequence.
                return float_list(self.value().next_sequence().value);
            },
            "Draw the next sequence of counts.\n\n"
            "Raises:\n    ZelmarError: \"Poisson quantile cannot resolve p={} (too close to 1) for lambda={}\"; the "
            "uniforms are consumed and last_sequence still shows the previous sequence.")
        .method(
            "last_sequence", Access::Shared, "(self) -> list[float]",
            [](PyPoissonRandomSequenceGenerator& self, Call&) {
                // Reads the stored sample without drawing, hence Shared access; the uniform state
                // is not touched.
                return float_list(self.value().last_sequence().value);
            },
            "Return a copy of the last sequence drawn successfully, without drawing: zeros before the first.")
        .method(
            "copy", Access::Shared, "(self) -> PoissonRandomSequenceGenerator",
            [](PyPoissonRandomSequenceGenerator& self, Call&) {
                // Builds the new wrapper from the library generator's copy, so both then yield
                // identical sequences while advancing independently.
                return PyPoissonRandomSequenceGenerator(self.value());
            },
            "Return a new generator with a copy of the whole state; the two then draw the same counts "
            "independently.");
}

}  // namespace

}  // namespace zelmar::poissonrng

// Adds the scalar class, then the sequence class, to zelmar.randomnumbers.
void zelmar::register_poisson(Modules& modules) {
    poissonrng::define_generator(modules.randomnumbers);
    poissonrng::define_sequences(modules.randomnumbers);
}
