// zelmar.randomnumbers: uniform and Gaussian sequences of Mersenne Twister
// draws as NumPy arrays. With a seed, the Gaussian class is the generator of
// the Monte Carlo engines' pseudo-random policy, draw for draw.

#include <cstdint>

#include "math/randomnumbers/rngtraits.hpp"
#include "modules.hpp"
#include "randomnumbers/pyrandomnumbers.hpp"
#include "randomnumbers/sequencemethods.hpp"

namespace zelmar::sequencegenerator {

using kestrone::RandomSequenceGenerator;
using GaussianSequences = kestrone::PseudoRandom::rsg_type;

// Exposes two Python sequence classes over kestrone generators: one hands out fixed-length vectors
// of Mersenne Twister uniforms, and the other wraps the sequence type of the pseudo-random policy,
// which maps each uniform vector to standard normal deviates. Each class can be built by copying
// an existing Python generator or by `with_seed`, which builds a new one from a dimension and a
// 32-bit seed. Both classes get `dimension`, `next_sequence`, `last_sequence` and `next_sequences`
// from `define_sequence_methods` with `SamplePoints`, which reads the `value` span of each drawn
// sample. The Gaussian constructor takes an instance of the uniform class, so the uniform class is
// defined first.
class PyUniformRandomSequenceGenerator
    : public Wrapped<PyUniformRandomSequenceGenerator, RandomSequenceGenerator> {
  public:
    static constexpr const char* type_path = "zelmar::sequencegenerator::PyUniformRandomSequenceGenerator";
    static constexpr const char* python_name = "UniformRandomSequenceGenerator";
    using Wrapped::Wrapped;
};

class PyGaussianRandomSequenceGenerator : public Wrapped<PyGaussianRandomSequenceGenerator, GaussianSequences> {
  public:
    static constexpr const char* type_path = "zelmar::sequencegenerator::PyGaussianRandomSequenceGenerator";
    static constexpr const char* python_name = "GaussianRandomSequenceGenerator";
    using Wrapped::Wrapped;
};

namespace {

constexpr const char* module_path = "zelmar.randomnumbers";

// The docstring opens with the signature, a "--" line and a blank line, which is CPython's form
// for a text signature. As an example of the seeded mapping, with dimension 3 the sequence k = 2
// holds uniform draws 6, 7 and 8.
constexpr ClassRow uniform_class{
    module_path,
    "UniformRandomSequenceGenerator(dimension, rng)\n--\n\n"
    "Sequences of dimension consecutive Mersenne Twister uniforms, as NumPy arrays.\n\n"
    "Sequence k of a generator with seed s != 0 holds draws k * dimension ... k * dimension + dimension - 1 "
    "of UniformRandomGenerator(s)."};

constexpr ClassRow gaussian_class{
    module_path,
    "GaussianRandomSequenceGenerator(usg)\n--\n\n"
    "Uniform sequences mapped entry by entry to standard normal deviates by the inverse cumulative normal, as "
    "NumPy arrays.\n\n"
    "with_seed(dimension, seed) builds the generator that the Monte Carlo engines' pseudo-random policy builds "
    "for that dimension and seed."};

// Both classes share these texts because `SamplePoints::before_drawing` never refuses, so a batch
// can fail only on the size or the allocation of the draw buffer.
constexpr SequenceDocs sequence_docs{
    "Draw the next sequence: a float64 array of shape (dimension,).",
    "Draw count sequences as a float64 array of shape (count, dimension), row i being what the (i + 1)-th of "
    "count single draws would return.\n\n"
    "Raises:\n    ZelmarError: \"{} sequences of dimension {} overflow the draw buffer\" or \"cannot allocate a "
    "buffer of {} draws\"; nothing is drawn."};

void define_uniform(nb::handle module) {
    Class<PyUniformRandomSequenceGenerator> cls(module, uniform_class);
    cls.constructor(
           "(self, dimension: int, rng: zelmar.randomnumbers.UniformRandomGenerator) -> None",
           [](Call& call, nb::handle dimension, nb::handle rng) {
               // A dimension of 0 passes here and reaches the library constructor, whose refusal
               // the docstring gives as "dimensionality must be greater than 0".
               const std::uint64_t size = extract_uint64(dimension, "dimension");
               // This is a reference into the Python `rng` object; the docstring states that
               // `from_rng` builds over a copy of its state, so later draws from `rng` do not move
               // this generator.
               const auto& uniform = extract_uniform_generator(call, rng, "rng");
               return PyUniformRandomSequenceGenerator(RandomSequenceGenerator::from_rng(size, uniform));
           },
           arg("dimension"), arg("rng"),
           "Build the generator over a copy of the whole state of rng, which is not advanced.\n\n"
           "Args:\n    dimension (int): the number of entries of each sequence, at least 1.\n"
           "    rng (UniformRandomGenerator): the uniform source to copy.\n\n"
           "Raises:\n    ZelmarError: \"dimensionality must be greater than 0\".")
        .static_method(
            "with_seed", "(dimension: int, seed: int = 0) -> UniformRandomSequenceGenerator",
            [](Call&, nb::handle dimension, nb::handle seed) {
                // The dimension is read before the seed, so a bad dimension is reported first even
                // when the seed is also bad.
                const std::uint64_t size = extract_uint64(dimension, "dimension");
                // A seed of 0 is passed on unchanged; the docstring states that it then takes a
                // seed from the seed generator even when the dimension is refused, so a failing
                // call can still advance that generator.
                const std::uint32_t word = extract_uint32(seed, "seed");
                return PyUniformRandomSequenceGenerator(RandomSequenceGenerator(size, word));
            },
            arg("dimension"), arg("seed") = 0,
            "Build the generator over a new Mersenne Twister.\n\n"
            "Args:\n    dimension (int): the number of entries of each sequence, at least 1.\n"
            "    seed (int): an unsigned 32-bit seed; 0 takes one from the seed generator, even when the "
            "dimension is then refused.\n\n"
            "Raises:\n    ZelmarError: \"dimensionality must be greater than 0\".");
    // `CopiedRows::next_rows` uses the generator's own `next_sequences` batch draw when it has one
    // and otherwise copies one sample per row.
    define_sequence_methods<SamplePoints>(cls, sequence_docs);
}

void define_gaussian(nb::handle module) {
    Class<PyGaussianRandomSequenceGenerator> cls(module, gaussian_class);
    cls.constructor(
           "(self, usg: zelmar.randomnumbers.UniformRandomSequenceGenerator) -> None",
           [](Call& call, nb::handle usg) {
               // The Gaussian wrapper is built from this reference, and per the docstring its last
               // sequence starts at zeros whatever `usg` has already drawn.
               const RandomSequenceGenerator& uniform =
                   extract_value<PyUniformRandomSequenceGenerator>(call, usg, "usg");
               return PyGaussianRandomSequenceGenerator(GaussianSequences(uniform));
           },
           arg("usg"),
           "Build the generator over a copy of the whole uniform sequence generator, which is not advanced. "
           "The Gaussian sequence starts at zeros whatever usg has drawn.\n\n"
           "Args:\n    usg (UniformRandomSequenceGenerator): the uniform sequences to copy.")
        .static_method(
            "with_seed", "(dimension: int, seed: int = 0) -> GaussianRandomSequenceGenerator",
            [](Call&, nb::handle dimension, nb::handle seed) {
                const std::uint64_t size = extract_uint64(dimension, "dimension");
                const std::uint32_t word = extract_uint32(seed, "seed");
                // Building through the policy's own factory is what makes a seeded generator here
                // give, draw for draw, the sequences that the Monte Carlo engines use for the same
                // dimension and seed.
                return PyGaussianRandomSequenceGenerator(kestrone::PseudoRandom::make_sequence_generator(size, word));
            },
            arg("dimension"), arg("seed") = 0,
            "Build the generator over new uniform sequences of a new Mersenne Twister.\n\n"
            "Args:\n    dimension (int): the number of entries of each sequence, at least 1.\n"
            "    seed (int): an unsigned 32-bit seed; 0 takes one from the seed generator, even when the "
            "dimension is then refused.\n\n"
            "Raises:\n    ZelmarError: \"dimensionality must be greater than 0\".");
    // The same `SamplePoints` access serves this class, because its draws are also samples with a
    // `value` span.
    define_sequence_methods<SamplePoints>(cls, sequence_docs);
}

}  // namespace

}  // namespace zelmar::sequencegenerator

void zelmar::register_sequence_generators(Modules& modules) {
    // The uniform class is registered before the Gaussian one, whose constructor signature and
    // extraction refer to it.
    sequencegenerator::define_uniform(modules.randomnumbers);
    sequencegenerator::define_gaussian(modules.randomnumbers);
}
