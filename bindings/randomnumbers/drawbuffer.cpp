#include "randomnumbers/drawbuffer.hpp"

#include <nanobind/ndarray.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

namespace zelmar {

namespace {

// A new buffer of n values of T, or null; never a zero-sized request, which
// may answer null.
template <class T>
T* try_allocate(std::uint64_t n) noexcept {
    return new (std::nothrow) T[static_cast<std::size_t>(std::max<std::uint64_t>(n, 1))];
}

template <class T>
void free_values(void* values) noexcept {
    delete[] static_cast<T*>(values);
}

// An array over `values` that frees them with itself. Until the capsule
// holds them, `values` is freed here on failure.
template <class T>
nb::object owning_array(T* values, std::size_t ndim, const std::size_t* shape) {
    nb::capsule owner;
    try {
        owner = nb::capsule(values, &free_values<T>);
    } catch (...) {
        free_values<T>(values);
        throw;
    }
    return nb::ndarray<nb::numpy, T, nb::c_contig>(values, ndim, shape, owner).cast();
}

template <class T>
nb::object copied_point(std::span<const T> values) {
    T* copy = try_allocate<T>(values.size());
    if (!copy) throw std::bad_alloc();
    std::copy(values.begin(), values.end(), copy);
    const std::size_t shape[1] = {values.size()};
    return owning_array(copy, 1, shape);
}

}  // namespace

void DrawBuffer::Free::operator()(double* values) const noexcept { free_values<double>(values); }

DrawBuffer allocate_draw_buffer(std::uint64_t count, std::uint64_t dimension) {
    std::uint64_t draws = 0;
    if (__builtin_mul_overflow(count, dimension, &draws))
        raise_zelmar_error(kestrone::format("{} sequences of dimension {} overflow the draw buffer", count, dimension));
    constexpr std::uint64_t max_draws = static_cast<std::uint64_t>(PTRDIFF_MAX) / sizeof(double);
    double* values = draws <= max_draws ? try_allocate<double>(draws) : nullptr;
    if (!values) raise_zelmar_error(kestrone::format("cannot allocate a buffer of {} draws", draws));
    return DrawBuffer(values);
}

nb::object draws_array(DrawBuffer buffer, std::uint64_t count) {
    const std::size_t shape[1] = {static_cast<std::size_t>(count)};
    return owning_array(buffer.values_.release(), 1, shape);
}

nb::object draws_matrix(DrawBuffer buffer, std::uint64_t count, std::uint64_t dimension) {
    const std::size_t shape[2] = {static_cast<std::size_t>(count), static_cast<std::size_t>(dimension)};
    return owning_array(buffer.values_.release(), 2, shape);
}

nb::object point_array(std::span<const double> values) { return copied_point(values); }

nb::object point_array(std::span<const std::uint32_t> values) { return copied_point(values); }

}  // namespace zelmar
