#include "randomnumbers/drawbuffer.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace zelmar {

namespace {

// An attribute of the numpy module, looked up on first use and kept for the
// life of the process (never released: it would outlive the interpreter as a
// static). Two threads may both look it up; the GIL orders the stores and
// one reference leaks, which is harmless.
PyObject* numpy_attribute(PyObject*& slot, const char* name) {
    if (slot == nullptr) slot = nb::object(nb::module_::import_("numpy").attr(name)).release().ptr();
    return slot;
}

PyObject* numpy_empty() {
    static PyObject* empty = nullptr;
    return numpy_attribute(empty, "empty");
}

PyObject* numpy_uint32() {
    static PyObject* uint32 = nullptr;
    return numpy_attribute(uint32, "uint32");
}

// The data of a C-contiguous writable array of `values` items of `item_size`
// bytes (numpy.empty's, which owns it). numpy.empty is looked up by name and
// may have been replaced: whatever it gave must hold every value the batch
// writes, or the batch is refused before anything is drawn.
void* array_data(nb::handle array, std::uint64_t values, std::size_t item_size) {
    Py_buffer view;
    if (PyObject_GetBuffer(array.ptr(), &view, PyBUF_WRITABLE | PyBUF_C_CONTIGUOUS) != 0) throw nb::python_error();
    // values * item_size fits: the callers bound values to PTRDIFF_MAX / 8.
    const bool fits = view.itemsize == static_cast<Py_ssize_t>(item_size) &&
                      static_cast<std::uint64_t>(view.len) == values * item_size;
    void* data = view.buf;
    PyBuffer_Release(&view);
    if (!fits)
        throw nb::type_error(
            kestrone::format("numpy.empty gave no array of {} values of {} bytes", values, item_size).c_str());
    return data;
}

// numpy.empty(shape) of float64, or of `dtype`; a MemoryError of NumPy is the
// "cannot allocate a buffer of {} draws" refusal.
nb::object empty_array(nb::handle shape, std::uint64_t draws, PyObject* dtype = nullptr) {
    PyObject* array = dtype == nullptr ? PyObject_CallOneArg(numpy_empty(), shape.ptr())
                                       : PyObject_CallFunctionObjArgs(numpy_empty(), shape.ptr(), dtype, nullptr);
    if (array == nullptr) {
        nb::python_error error;
        if (error.matches(PyExc_MemoryError))
            raise_zelmar_error(kestrone::format("cannot allocate a buffer of {} draws", draws));
        throw error;
    }
    return nb::steal(array);
}

}  // namespace

DrawBuffer allocate_draw_buffer(std::uint64_t count, std::uint64_t dimension, bool rows) {
    std::uint64_t draws = 0;
    if (__builtin_mul_overflow(count, dimension, &draws))
        raise_zelmar_error(kestrone::format("{} sequences of dimension {} overflow the draw buffer", count, dimension));
    constexpr std::uint64_t max_draws = static_cast<std::uint64_t>(PTRDIFF_MAX) / sizeof(double);
    if (draws > max_draws) raise_zelmar_error(kestrone::format("cannot allocate a buffer of {} draws", draws));
    nb::object shape = rows ? nb::make_tuple(count, dimension) : nb::make_tuple(count);
    nb::object array = empty_array(shape, draws);
    auto* data = static_cast<double*>(array_data(array, draws, sizeof(double)));
    return DrawBuffer(std::move(array), data);
}

nb::object point_array(std::span<const double> values) {
    DrawBuffer buffer = allocate_draw_buffer(values.size(), 1, false);
    std::copy(values.begin(), values.end(), buffer.data());
    return std::move(buffer).release();
}

nb::object point_array(std::span<const std::uint32_t> values) {
    nb::object array = empty_array(nb::make_tuple(values.size()), values.size(), numpy_uint32());
    std::copy(values.begin(), values.end(), static_cast<std::uint32_t*>(array_data(array, values.size(), sizeof(std::uint32_t))));
    return array;
}

}  // namespace zelmar
