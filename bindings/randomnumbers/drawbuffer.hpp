#pragma once
// The bridge from the generators of zelmar.randomnumbers to NumPy.
//
// A batch reserves its whole output once, before anything is drawn, so that
// a refused batch leaves the generator as it was; the rows are then drawn
// straight into the buffer, which the new array takes over without a copy
// (a capsule frees it with the array). NumPy is imported by nanobind only
// when the first array is made, never when the module loads: the stub
// generator imports the module where NumPy is not installed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core.hpp"

namespace zelmar {

// Storage for count x dimension float64 draws, not initialised.
class DrawBuffer {
  public:
    double* data() const noexcept { return values_.get(); }

  private:
    struct Free {
        void operator()(double* values) const noexcept;
    };
    explicit DrawBuffer(double* values) noexcept : values_(values) {}
    std::unique_ptr<double, Free> values_;

    friend DrawBuffer allocate_draw_buffer(std::uint64_t count, std::uint64_t dimension);
    friend nb::object draws_array(DrawBuffer buffer, std::uint64_t count);
    friend nb::object draws_matrix(DrawBuffer buffer, std::uint64_t count, std::uint64_t dimension);
};

// Refuses, as bare ZelmarErrors, a count x dimension beyond 64 bits ("{}
// sequences of dimension {} overflow the draw buffer") and a buffer whose
// byte size overflows, exceeds PTRDIFF_MAX or cannot be had ("cannot
// allocate a buffer of {} draws"). The scalar batches pass dimension 1.
DrawBuffer allocate_draw_buffer(std::uint64_t count, std::uint64_t dimension);

// A float64 array of shape (count,), or (count, dimension) in C order, that
// owns the buffer.
nb::object draws_array(DrawBuffer buffer, std::uint64_t count);
nb::object draws_matrix(DrawBuffer buffer, std::uint64_t count, std::uint64_t dimension);

// One point as a new array: one copy of its values.
nb::object point_array(std::span<const double> values);
nb::object point_array(std::span<const std::uint32_t> values);

struct NoCheck {
    void operator()() const noexcept {}
};

// `count` rows of `dimension` draws, each written by `draw_row(double* row)`
// in order, as a (count, dimension) array. `before_drawing` may still refuse
// the batch once its buffer is reserved, before the first draw.
template <class DrawRow, class Check = NoCheck>
nb::object draw_rows(std::uint64_t count, std::size_t dimension, DrawRow&& draw_row, Check&& before_drawing = {}) {
    DrawBuffer buffer = allocate_draw_buffer(count, dimension);
    before_drawing();
    double* row = buffer.data();
    for (std::uint64_t i = 0; i < count; ++i, row += dimension) draw_row(row);
    return draws_matrix(std::move(buffer), count, dimension);
}

// `count` scalar draws of `draw()` in order, as a (count,) array.
template <class Draw>
nb::object draw_values(std::uint64_t count, Draw&& draw) {
    DrawBuffer buffer = allocate_draw_buffer(count, 1);
    double* out = buffer.data();
    for (std::uint64_t i = 0; i < count; ++i) out[i] = draw();
    return draws_array(std::move(buffer), count);
}

}  // namespace zelmar
