// zelmar.randomnumbers: Halton points as NumPy arrays.

#include <cstdint>

#include "math/randomnumbers/haltonrsg.hpp"
#include "modules.hpp"
#include "randomnumbers/sequencemethods.hpp"

namespace zelmar::haltonrsg {

using kestrone::HaltonRsg;

// Holds the library generator as its wrapped value, so each Python instance draws from its own
// generator state.
class PyHaltonRsg : public Wrapped<PyHaltonRsg, HaltonRsg> {
  public:
    static constexpr const char* type_path = "zelmar::haltonrsg::PyHaltonRsg";
    static constexpr const char* python_name = "HaltonRsg";
    using Wrapped::Wrapped;
};

namespace {

// Everything before the "--" line is the text signature Python shows for the constructor; the rest
// is the class docstring.
constexpr ClassRow halton_class{
    "zelmar.randomnumbers",
    "HaltonRsg(dimension)\n--\n\n"
    "Halton low-discrepancy points, as NumPy arrays: draw m, counted from 1, is in dimension i the radical "
    "inverse of m in the i-th prime base. No random start and no shift: the points are fixed by the dimension."};

void define_halton(nb::handle module) {
    Class<PyHaltonRsg> cls(module, halton_class);
    // Here the dimension is only checked to be an unsigned 64-bit integer; its range is left to
    // the library constructor, whose refusal reaches Python as the ZelmarError the docstring
    // names.
    cls.constructor(
           "(self, dimension: int) -> None",
           [](Call&, nb::handle dimension) { return PyHaltonRsg(HaltonRsg(extract_uint64(dimension, "dimension"))); },
           arg("dimension"),
           "Build the generator.\n\n"
           "Args:\n    dimension (int): 1 to 100000.\n\n"
           "Raises:\n    ZelmarError: \"dimensionality must be greater than 0\", or a dimension above 100000.");
    // The first docstring describes the single draw and the second the batch, whose buffer
    // refusals come before any point is drawn.
    define_sequence_methods<SpanPoints>(
        cls, {"Draw the next point: a float64 array of shape (dimension,), every entry strictly inside (0, 1).",
              "Draw count points as a float64 array of shape (count, dimension), row i being what the (i + 1)-th "
              "of count single draws would return.\n\n"
              "Raises:\n    ZelmarError: \"{} sequences of dimension {} overflow the draw buffer\" or \"cannot "
              "allocate a buffer of {} draws\"; nothing is drawn."});
}

}  // namespace

}  // namespace zelmar::haltonrsg

// Adds HaltonRsg to the randomnumbers module held by modules.
void zelmar::register_halton(Modules& modules) { haltonrsg::define_halton(modules.randomnumbers); }
