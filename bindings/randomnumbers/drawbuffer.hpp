#pragma once
// The bridge from the generators of zelmar.randomnumbers to NumPy.
//
// A batch makes its whole output array once, before anything is drawn, so
// that a refused batch leaves the generator as it was; the rows are then drawn
// straight into the array's own buffer, with no copy and no Python object per
// draw. The arrays come from numpy.empty, so that their memory is NumPy's
// (its allocator, and huge pages for large arrays where the system offers
// them, as NumPy's own generators get). NumPy is imported only when the first
// array is made, never when the module loads: the stub generator imports the
// module where NumPy is not installed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "core.hpp"

namespace zelmar {

// A new float64 array, not initialised, and its data in C order.
class DrawBuffer {
  public:
    double* data() const noexcept { return data_; }
    // The array, handed on.
    nb::object release() && noexcept { return std::move(array_); }

  private:
    DrawBuffer(nb::object array, double* data) noexcept : array_(std::move(array)), data_(data) {}
    nb::object array_;
    double* data_;

    friend DrawBuffer allocate_draw_buffer(std::uint64_t count, std::uint64_t dimension, bool rows);
};

// An array of shape (count, dimension) when `rows`, else of shape (count,)
// (dimension 1). Refuses, as bare ZelmarErrors, a count x dimension beyond 64
// bits ("{} sequences of dimension {} overflow the draw buffer") and a buffer
// whose byte size overflows, exceeds PTRDIFF_MAX or cannot be had ("cannot
// allocate a buffer of {} draws").
DrawBuffer allocate_draw_buffer(std::uint64_t count, std::uint64_t dimension, bool rows);

// One point as a new array: one copy of its values.
nb::object point_array(std::span<const double> values);
nb::object point_array(std::span<const std::uint32_t> values);

struct NoCheck {
    void operator()() const noexcept {}
};

// `count` rows of `dimension` draws as a (count, dimension) array, written in
// order by `draw_rows(double* out, std::uint64_t count)`. `before_drawing` may
// still refuse the batch once its array is made, before the first draw.
template <class DrawRows, class Check = NoCheck>
nb::object draw_rows(std::uint64_t count, std::size_t dimension, DrawRows&& draw_rows,
                     Check&& before_drawing = {}) {
    DrawBuffer buffer = allocate_draw_buffer(count, dimension, true);
    before_drawing();
    draw_rows(buffer.data(), count);
    return std::move(buffer).release();
}

// `count` scalar draws as a (count,) array, written in order by
// `draw_values(double* out, std::uint64_t count)`.
template <class DrawValues>
nb::object draw_values(std::uint64_t count, DrawValues&& draw_values) {
    DrawBuffer buffer = allocate_draw_buffer(count, 1, false);
    draw_values(buffer.data(), count);
    return std::move(buffer).release();
}

}  // namespace zelmar
