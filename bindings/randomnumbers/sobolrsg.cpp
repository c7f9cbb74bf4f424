// zelmar.randomnumbers: Sobol points as NumPy arrays, the choice of their
// initial direction integers, and standard normal sequences mapped from them.
//
// The end of the 32-bit period is reachable by valid calls (`skip_to` near
// its end, then draws), so it is refused as an error, before the draw and
// with the generator unchanged, and never reaches the library's stop.

#include <cstdint>

#include "enums.hpp"
#include "math/randomnumbers/lowdiscrepancy.hpp"
#include "math/randomnumbers/sobolrsg.hpp"
#include "modules.hpp"
#include "randomnumbers/drawbuffer.hpp"
#include "randomnumbers/sequencemethods.hpp"

namespace zelmar::sobolrsg {

using kestrone::SobolRsg;
using GaussianSobolSequences = kestrone::LowDiscrepancy::rsg_type;

// Binds the Sobol generator, the Gaussian sequences mapped from its points, and the enumeration of
// initial direction-integer sets. Every drawing path checks the remaining period first through a
// `before_drawing` hook: `SobolPoints` checks the `SobolRsg` itself, and `GaussianSobolPoints`
// reaches the inner Sobol generator through `uniform_generator().sobol()`, so a refused draw
// leaves the generator as it was. `SobolPoints` sends batch draws straight to
// `SobolRsg::next_sequences` rather than copying row by row. The enumeration is defined before the
// Sobol class, whose constructor uses one of its members as a default argument, and the Gaussian
// class copies a `SobolRsg` given from Python.
struct DirectionIntegersTag {
    static constexpr const char* name = "DirectionIntegers";
    // The constructor casts the int that the enumeration gives for a member straight to
    // `kestrone::DirectionIntegers`, and the default is built from that enum's JoeKuoD6 value, so
    // each name's position here must agree with the enum's numeric value.
    static constexpr const char* members[] = {"Unit",     "Jaeckel",  "SobolLevitan", "SobolLevitanLemieux",
                                              "JoeKuoD5", "JoeKuoD6", "JoeKuoD7",     "Kuo",
                                              "Kuo2",     "Kuo3"};
};
using DirectionIntegersEnum = Enumeration<DirectionIntegersTag>;

class PySobolRsg : public Wrapped<PySobolRsg, SobolRsg> {
  public:
    static constexpr const char* type_path = "zelmar::sobolrsg::PySobolRsg";
    static constexpr const char* python_name = "SobolRsg";
    using Wrapped::Wrapped;
};

class PyGaussianLowDiscrepancySequenceGenerator
    : public Wrapped<PyGaussianLowDiscrepancySequenceGenerator, GaussianSobolSequences> {
  public:
    static constexpr const char* type_path = "zelmar::sobolrsg::PyGaussianLowDiscrepancySequenceGenerator";
    static constexpr const char* python_name = "GaussianLowDiscrepancySequenceGenerator";
    using Wrapped::Wrapped;
};

namespace {

constexpr const char* module_path = "zelmar.randomnumbers";

// Refuses `draws` more draws from `sobol` when its period cannot give them,
// in the words of the library's own stops.
void require_draws(const SobolRsg& sobol, std::uint64_t draws) {
    // A count of 0 always passes. With 2 draws left, a request for 3 is refused as a whole, and
    // the check does not draw the 2 points that remain.
    if (sobol.draws_left() >= draws) return;
    // The message depends on the order because the two orders stop with different messages, so the
    // text matches what the library would have raised in each order.
    raise_zelmar_error(sobol.use_gray_code() ? "period exceeded" : "skip exceeds the Sobol sequence period");
}

struct SobolPoints : SpanPoints {
    // This hides the no-op check of `SpanPoints`; `define_sequence_methods` calls it with 1 before
    // `next_sequence` and with the row count before `next_sequences`.
    static void before_drawing(const SobolRsg& sobol, std::uint64_t draws) { require_draws(sobol, draws); }
    // This hides `CopiedRows::next_rows` so that a batch goes through the Sobol generator's own
    // multi-point draw, which writes `count` rows of `dimension` entries into `out`.
    static void next_rows(SobolRsg& sobol, double* out, std::uint64_t count) { sobol.next_sequences(out, count); }
};

struct GaussianSobolPoints : SamplePoints {
    static void before_drawing(const GaussianSobolSequences& generator, std::uint64_t draws) {
        // Each Gaussian sequence maps one Sobol point, so the count is checked against the period
        // of the inner Sobol generator, not against the Gaussian wrapper.
        require_draws(generator.uniform_generator().sobol(), draws);
    }
};

// The text after "--" is the class docstring; the line before it is the text signature shown for
// the constructor.
constexpr ClassRow sobol_class{
    module_path,
    "SobolRsg(dimension, seed=0, direction_integers=..., use_gray_code=True)\n--\n\n"
    "Sobol low-discrepancy points in [0, 1)^dimension, in Gray-code or natural order, as NumPy arrays.\n\n"
    "Every coordinate lies strictly inside (0, 1). The period holds 2**32 - 1 points; a draw beyond it is "
    "refused. The default direction integers are Joe and Kuo's D6 set."};

constexpr ClassRow gaussian_class{
    module_path,
    "GaussianLowDiscrepancySequenceGenerator(rsg)\n--\n\n"
    "Sobol points mapped entry by entry to standard normal deviates by the inverse cumulative normal, as "
    "NumPy arrays: the sequences of the quasi-Monte Carlo engine, from the caller's Sobol generator."};

void define_sobol(nb::handle module) {
    Class<PySobolRsg> cls(module, sobol_class);
    cls.constructor(
           "(self, dimension: int, seed: int = 0, direction_integers: zelmar.randomnumbers.DirectionIntegers = ..., "
           "use_gray_code: bool = True) -> None",
           [](Call&, nb::handle dimension, nb::handle seed, nb::handle direction_integers, nb::handle use_gray_code) {
               // All four arguments are converted before the range check, so a wrong type or sign
               // is reported ahead of an out-of-range dimension.
               const std::uint64_t size = extract_uint64(dimension, "dimension");
               const std::uint64_t word = extract_uint64(seed, "seed");
               const int set = DirectionIntegersEnum::extract(direction_integers, "direction_integers");
               const bool gray = extract_bool(use_gray_code, "use_gray_code");
               // Dimensions such as 0 or `max_dimension + 1` are refused here with the bounds in
               // the message, before the library constructor sees them.
               if (size == 0 || size > SobolRsg::max_dimension)
                   raise_zelmar_error(
                       kestrone::format("dimension {} outside [1, {}]", size, SobolRsg::max_dimension));
               return PySobolRsg(SobolRsg(size, word, static_cast<kestrone::DirectionIntegers>(set), gray));
           },
           arg("dimension"), arg("seed") = 0,
           arg("direction_integers") =
               DirectionIntegersEnum::member(static_cast<int>(kestrone::DirectionIntegers::JoeKuoD6)),
           arg("use_gray_code") = true,
           "Build the generator.\n\n"
           "Args:\n    dimension (int): 1 to 21200.\n"
           "    seed (int): an unsigned 64-bit seed, of which the low 32 bits seed the random initial values "
           "past the set's table, 0 included.\n"
           "    direction_integers (DirectionIntegers): the initial direction integers; JoeKuoD6 by default.\n"
           "    use_gray_code (bool): Gray-code order (True) or natural order, which gives point 0 twice.\n\n"
           "Raises:\n    ZelmarError: \"dimension {} outside [1, 21200]\", or a set that this build lacks.")
        .method(
            "next_int32_sequence", Access::Exclusive, "(self) -> numpy.ndarray",
            [](PySobolRsg& self, Call&) {
                // The integer draw advances the same period as the float draw, so it gets the same
                // check; a refused call leaves the generator unchanged.
                require_draws(self.value(), 1);
                return point_array(self.value().next_int32_sequence());
            },
            "Draw the next point as integers: a uint32 array of shape (dimension,), the float point times 2**32. "
            "last_sequence does not show it.\n\n"
            "Raises:\n    ZelmarError: past the last point, as next_sequence.")
        .method(
            "skip_to", Access::Exclusive, "(self, n: int) -> numpy.ndarray",
            [](PySobolRsg& self, Call&, nb::handle n) {
                // A value that does not fit in 32 bits is refused by the extraction itself.
                const std::uint32_t point = extract_uint32(n, "n");
                // The period holds 2**32 - 1 points, numbered 0 to 4294967294, so 4294967295 is
                // the only uint32 index past its end. It is refused here in the library's own
                // words before `skip_to` runs.
                if (point == UINT32_MAX) raise_zelmar_error("skip exceeds the Sobol sequence period");
                return point_array(self.value().skip_to(point));
            },
            arg("n"),
            "Set the generator to integer point n and return that point as a uint32 array. In Gray-code order "
            "the next draw returns point n on a generator that has not drawn yet, point n + 1 otherwise; in "
            "natural order it returns point n.\n\n"
            "Raises:\n    ZelmarError: \"skip exceeds the Sobol sequence period\" for 4294967295.");
    // The Sobol class gets its own docstrings because, unlike the pseudo-random sequences, its
    // draws can also fail at the end of the period.
    define_sequence_methods<SobolPoints>(
        cls, {"Draw the next point: a float64 array of shape (dimension,).\n\n"
              "Raises:\n    ZelmarError: \"period exceeded\" (Gray-code order) or \"skip exceeds the Sobol "
              "sequence period\" (natural order) past the last point; the generator is unchanged.",
              "Draw count points as a float64 array of shape (count, dimension), row i being what the (i + 1)-th "
              "of count single draws would return.\n\n"
              "Raises:\n    ZelmarError: \"{} sequences of dimension {} overflow the draw buffer\" or \"cannot "
              "allocate a buffer of {} draws\", or the period's refusal when it cannot give count more points; "
              "nothing is drawn."});
}

void define_gaussian(nb::handle module) {
    Class<PyGaussianLowDiscrepancySequenceGenerator> cls(module, gaussian_class);
    cls.constructor(
           "(self, rsg: zelmar.randomnumbers.SobolRsg) -> None",
           [](Call& call, nb::handle rsg) {
               const SobolRsg& sobol = extract_value<PySobolRsg>(call, rsg, "rsg");
               // The wrapper is built over a copy made by `from_sobol`, so later draws from the
               // Python `rsg` do not move these sequences, and the first sequence maps the point
               // that `rsg` would draw next.
               return PyGaussianLowDiscrepancySequenceGenerator(
                   GaussianSobolSequences(kestrone::LowDiscrepancy::from_sobol(sobol)));
           },
           arg("rsg"),
           "Build the generator over a copy of the whole state of rsg, which is not advanced: the first "
           "sequence maps the point that rsg would draw next.\n\n"
           "Args:\n    rsg (SobolRsg): the Sobol generator to copy.");
    // `GaussianSobolPoints` keeps the sample-based reads of `SamplePoints` but adds the period
    // check of the inner Sobol generator.
    define_sequence_methods<GaussianSobolPoints>(
        cls, {"Draw the next sequence of standard normal deviates: a float64 array of shape (dimension,).\n\n"
              "Raises:\n    ZelmarError: past the last Sobol point, as SobolRsg.next_sequence.",
              "Draw count sequences as a float64 array of shape (count, dimension), row i being what the "
              "(i + 1)-th of count single draws would return.\n\n"
              "Raises:\n    ZelmarError: as SobolRsg.next_sequences; nothing is drawn."});
}

}  // namespace

}  // namespace zelmar::sobolrsg

void zelmar::register_sobol(Modules& modules) {
    using namespace sobolrsg;
    // The enumeration is defined first because `define_sobol` needs one of its members for the
    // constructor's default argument.
    DirectionIntegersEnum::define(modules.randomnumbers, module_path,
                                  "The sets of initial direction integers of the Sobol generator. This build has "
                                  "Unit (all ones), SobolLevitan (Sobol and Levitan 1976), SobolLevitanLemieux "
                                  "(Lemieux, Cieslak and Luttmer 2004, extending it), and JoeKuoD5, JoeKuoD6 and "
                                  "JoeKuoD7 (Joe and Kuo 2008), whose tables fix the first 40, 360, 2000, 21200 and "
                                  "1900 coordinates of a point; later coordinates take random initial values drawn "
                                  "from the seed. Jaeckel, Kuo, Kuo2 and Kuo3 are refused.");
    // The Sobol class is registered before the Gaussian class, whose constructor takes a
    // `SobolRsg`.
    define_sobol(modules.randomnumbers);
    define_gaussian(modules.randomnumbers);
}
