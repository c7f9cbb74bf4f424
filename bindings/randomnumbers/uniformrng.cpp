// zelmar.randomnumbers: Mersenne Twister uniforms and polar Box-Muller
// Gaussians, one at a time or as NumPy arrays.

#include <cmath>
#include <cstdint>
#include <vector>

#include "modules.hpp"
#include "randomnumbers/drawbuffer.hpp"
#include "randomnumbers/pyrandomnumbers.hpp"

namespace zelmar {

const kestrone::MersenneTwisterUniformRng& extract_uniform_generator(Call& call, nb::handle object,
                                                                     const char* parameter) {
    return extract_value<uniformrng::PyUniformRandomGenerator>(call, object, parameter);
}

}  // namespace zelmar

namespace zelmar::uniformrng {

using kestrone::MersenneTwisterUniformRng;

// Standard normal deviates by the polar method of Marsaglia and Bray (1964,
// "A convenient method for generating normal variables", SIAM Review 6(3)):
// a pair of uniforms mapped to (x, y) in the square (-1, 1)^2 is kept when it
// falls strictly inside the unit circle, away from the centre, and gives the
// two deviates x f and y f, f = sqrt(-2 ln s / s). The second is cached for
// the next call. The operations run in a fixed order, so that the stream is
// the same to the last bit on every platform.
class BoxMullerGaussianRng {
  public:
    explicit BoxMullerGaussianRng(const MersenneTwisterUniformRng& uniform) noexcept : uniform_(uniform) {}

    double next() noexcept {
        if (cached_) {
            cached_ = false;
            return second_;
        }
        double second;
        const double first = next_pair(second);
        second_ = second;
        cached_ = true;
        return first;
    }

    // The next `count` deviates into `out`, as as many next() calls give
    // them: the cached one first, then whole pairs, caching the second of a
    // last odd pair.
    void next(double* out, std::uint64_t count) noexcept {
        if (count == 0) return;
        std::uint64_t i = 0;
        if (cached_) {
            cached_ = false;
            out[i++] = second_;
        }
        for (; i + 1 < count; i += 2) out[i] = next_pair(out[i + 1]);
        if (i < count) {
            out[i] = next_pair(second_);
            cached_ = true;
        }
    }

  private:
    // Draws one accepted pair: returns x f and sets `second` to y f.
    double next_pair(double& second) noexcept {
        for (;;) {
            const double u1 = uniform_.next_real();
            const double u2 = uniform_.next_real();
            const double x = (u1 + u1) + (-1.0);
            const double y = (u2 + u2) + (-1.0);
            const double s = x * x + y * y;
            // Rejects NaN too.
            if (!(s < 1.0) || s == 0.0) continue;
            const double f = std::sqrt((std::log(s) * -2.0) / s);
            second = y * f;
            return x * f;
        }
    }

    MersenneTwisterUniformRng uniform_;
    double second_ = 0.0;
    bool cached_ = false;
};

class PyGaussianRandomGenerator : public Wrapped<PyGaussianRandomGenerator, BoxMullerGaussianRng> {
  public:
    static constexpr const char* type_path = "zelmar::uniformrng::PyGaussianRandomGenerator";
    static constexpr const char* python_name = "GaussianRandomGenerator";
    using Wrapped::Wrapped;
};

namespace {

constexpr const char* module_path = "zelmar.randomnumbers";

constexpr ClassRow uniform_class{
    module_path,
    "UniformRandomGenerator(seed=0)\n--\n\n"
    "MT19937 Mersenne Twister uniforms strictly inside (0, 1), one at a time or as NumPy arrays.\n\n"
    "A non-zero seed fixes the stream; 0 takes a seed from the process-wide seed generator."};

constexpr ClassRow gaussian_class{
    module_path,
    "GaussianRandomGenerator(rng)\n--\n\n"
    "Standard normal deviates by the polar Box-Muller method over Mersenne Twister uniforms.\n\n"
    "Each accepted pair of uniforms gives two deviates; the second is kept for the next draw. A batch draws "
    "exactly what the same number of single draws would."};

void define_uniform(nb::handle module) {
    Class<PyUniformRandomGenerator> cls(module, uniform_class);
    cls.constructor(
           "(self, seed: int = 0) -> None",
           [](Call&, nb::handle seed) {
               return PyUniformRandomGenerator(MersenneTwisterUniformRng(extract_uint32(seed, "seed")));
           },
           arg("seed") = 0,
           "Build the generator.\n\n"
           "Args:\n    seed (int): an unsigned 32-bit seed; 0 takes one from the seed generator.")
        .static_method(
            "from_seeds", "(seeds: collections.abc.Sequence[int]) -> UniformRandomGenerator",
            [](Call&, nb::handle seeds) {
                std::vector<std::uint32_t> words;
                for_each_item(seeds, "seeds", [&](nb::handle item) { words.push_back(extract_uint32(item, "seeds")); });
                if (words.empty()) raise_zelmar_error("empty seed array");
                return PyUniformRandomGenerator(MersenneTwisterUniformRng::from_seeds(words));
            },
            arg("seeds"),
            "Build a generator by the init_by_array initialisation over all the words.\n\n"
            "No seed is taken from the seed generator: a word 0 is an ordinary word.\n\n"
            "Args:\n    seeds (Sequence[int]): unsigned 32-bit words, at least one.\n\n"
            "Raises:\n    ZelmarError: \"empty seed array\".")
        .method(
            "next_u32", Access::Exclusive, "(self) -> int",
            [](PyUniformRandomGenerator& self, Call&) { return self.value().next_u32(); },
            "Return the next tempered 32-bit output.")
        .method(
            "next_real", Access::Exclusive, "(self) -> float",
            [](PyUniformRandomGenerator& self, Call&) { return self.value().next_real(); },
            "Return the next uniform, (next 32-bit output + 0.5) * 2**-32.")
        .method(
            "next_reals", Access::Exclusive, "(self, count: int) -> numpy.ndarray",
            [](PyUniformRandomGenerator& self, Call&, nb::handle count) {
                MersenneTwisterUniformRng& rng = self.value();
                return draw_values(extract_uint64(count, "count"), [&rng](double* out, std::uint64_t n) {
                    rng.next_reals({out, static_cast<std::size_t>(n)});
                });
            },
            arg("count"),
            "Return the next count uniforms as a float64 array of shape (count,).\n\n"
            "Raises:\n    ZelmarError: \"cannot allocate a buffer of {} draws\"; nothing is drawn.");
}

void define_gaussian(nb::handle module) {
    Class<PyGaussianRandomGenerator> cls(module, gaussian_class);
    cls.constructor(
           "(self, rng: zelmar.randomnumbers.UniformRandomGenerator) -> None",
           [](Call& call, nb::handle rng) {
               return PyGaussianRandomGenerator(BoxMullerGaussianRng(extract_uniform_generator(call, rng, "rng")));
           },
           arg("rng"),
           "Build the generator over a copy of the whole state of rng, which is not advanced.\n\n"
           "Args:\n    rng (UniformRandomGenerator): the uniform source to copy.")
        .static_method(
            "with_seed", "(seed: int = 0) -> GaussianRandomGenerator",
            [](Call&, nb::handle seed) {
                return PyGaussianRandomGenerator(
                    BoxMullerGaussianRng(MersenneTwisterUniformRng(extract_uint32(seed, "seed"))));
            },
            arg("seed") = 0,
            "Build the generator over a new Mersenne Twister.\n\n"
            "Args:\n    seed (int): an unsigned 32-bit seed; 0 takes one from the seed generator.")
        .method(
            "next_gaussian", Access::Exclusive, "(self) -> float",
            [](PyGaussianRandomGenerator& self, Call&) { return self.value().next(); },
            "Return the next standard normal deviate.")
        .method(
            "next_gaussians", Access::Exclusive, "(self, count: int) -> numpy.ndarray",
            [](PyGaussianRandomGenerator& self, Call&, nb::handle count) {
                BoxMullerGaussianRng& rng = self.value();
                return draw_values(extract_uint64(count, "count"),
                                   [&rng](double* out, std::uint64_t n) { rng.next(out, n); });
            },
            arg("count"),
            "Return the next count deviates as a float64 array of shape (count,), reading and leaving the "
            "cached deviate as count single draws would.\n\n"
            "Raises:\n    ZelmarError: \"cannot allocate a buffer of {} draws\"; nothing is drawn.");
}

}  // namespace

}  // namespace zelmar::uniformrng

void zelmar::register_uniform_generators(Modules& modules) {
    uniformrng::define_uniform(modules.randomnumbers);
    uniformrng::define_gaussian(modules.randomnumbers);
}
