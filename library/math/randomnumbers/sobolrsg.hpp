#pragma once
// The Sobol low-discrepancy sequence (Sobol 1967, "On the distribution of
// points in a cube and the approximate evaluation of integrals", USSR Comput.
// Math. Math. Phys. 7(4)), in Gray-code order (Antonov and Saleev 1979) or in
// natural order, with the direction numbers of Sobol and Levitan (1976), of
// Lemieux, Cieslak and Luttmer (2004), of Joe and Kuo (2008) or all ones.
//
// Point n (n >= 0, N = n + 1) holds in dimension k the XOR of that dimension's
// direction integers over the bits set in N (natural order) or in
// N XOR (N >> 1) (Gray-code order). Point 0 is 2^31 everywhere, and no
// coordinate is ever 0: every float coordinate lies strictly inside (0, 1).
//
// A plain value: a copy continues independently. Draws allocate nothing and
// return views valid until the next mutating call.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "math/randomnumbers/sobol/directionintegers.hpp"

namespace kestrone {

class SobolRsg {
  public:
    static constexpr std::size_t max_dimension = sobol::max_dimension;
    static constexpr std::size_t bits = 32;

    // Dimensions 1 ... 21200 (a stop otherwise, which every caller checks
    // first); then a KestroneError for a set that this build lacks. The low 32
    // bits of the seed seed the random initial values past a set's table
    // (dimension 40 on for SobolLevitan, 360 for SobolLevitanLemieux, 2000
    // for JoeKuoD5, 1900 for JoeKuoD7), literally, 0 included; Unit and
    // JoeKuoD6 need none, so with them the seed changes nothing.
    SobolRsg(std::size_t dimension, std::uint64_t seed, DirectionIntegers direction_integers,
             bool use_gray_code);

    // True for the sets whose initial values this build has: Unit,
    // SobolLevitan, SobolLevitanLemieux, JoeKuoD5, JoeKuoD6 and JoeKuoD7.
    static bool is_available(DirectionIntegers direction_integers) noexcept;

    // The next integer point. Gray-code order: points 0, 1, 2, ...; natural
    // order: points 0, 0, 1, 2, ... (point 0 twice). Stops with "period
    // exceeded" (Gray code, leaving everything unchanged) or "skip exceeds the
    // Sobol sequence period" (natural order) past point 2^32 - 2.
    std::span<const std::uint32_t> next_int32_sequence();
    // The next point as floats, integer * 2^-32; also kept as last_sequence.
    std::span<const double> next_sequence();
    // The next `count` float points into consecutive rows of `out` (count x
    // dimension values), each as next_sequence gives it; the last is kept as
    // last_sequence. Stops as next_int32_sequence, before drawing anything,
    // when the period cannot give them all.
    void next_sequences(double* out, std::uint64_t count);
    // The last float point drawn by next_sequence; zeros before the first.
    std::span<const double> last_sequence() const noexcept { return sample_; }
    // Sets the integer point to point n and the counter to n, leaving the
    // first-draw flag alone: in Gray-code order the next draw then returns
    // point n on a generator that has not drawn yet, point n + 1 otherwise.
    // Stops for n = 2^32 - 1.
    std::span<const std::uint32_t> skip_to(std::uint32_t n);

    std::size_t dimension() const noexcept { return dimension_; }
    bool use_gray_code() const noexcept { return use_gray_code_; }
    // The draws that can still be made before a period stop.
    std::uint64_t draws_left() const noexcept;

    // Direction integer of dimension k for bit j (rows stored by bit).
    std::uint32_t direction_integer(std::size_t j, std::size_t k) const noexcept {
        return directions_[j * dimension_ + k];
    }

  private:
    std::vector<double> sample_;
    std::vector<std::uint32_t> integer_;
    // 32 rows of dimension words: one Gray-code step XORs one row into the
    // integer point.
    std::vector<std::uint32_t> directions_;
    std::size_t dimension_;
    std::uint32_t counter_ = 0;
    bool first_draw_ = true;
    bool use_gray_code_;
};

}  // namespace kestrone
