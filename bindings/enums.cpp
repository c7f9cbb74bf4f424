#include "enums.hpp"

namespace zelmar::detail {

nb::object enum_equals_integer(int value, nb::handle other, bool negate) {
    // The interpreter's integer conversion: ints and anything with __index__.
    const long long other_value = PyLong_AsLongLong(other.ptr());
    if (other_value == -1 && PyErr_Occurred()) {
        PyErr_Clear();
        return nb::borrow(Py_NotImplemented);
    }
    return nb::bool_((value == other_value) != negate);
}

}  // namespace zelmar::detail
