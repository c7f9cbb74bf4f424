/*
 * Implements checked element access, the element-wise arithmetic and the text form of `Array`.
 * Every operation on two arrays calls `check_same_size` before reading any element and stops on a
 * mismatch. `add`, `subtract` and `scaled` build a fresh result, while the compound assignments
 * write into the left operand in place.
 */
#include "math/array.hpp"

#include <cmath>

#include "errors.hpp"

namespace kestrone {

namespace {

void check_same_size(const Array& a, const Array& b) {
    KS_STOP_UNLESS(a.size() == b.size(), "array size mismatch: {} and {}", a.size(), b.size());
}

}  // namespace

double& Array::at(std::size_t i) {
    // Stops rather than returns an error, so an out-of-range index ends the call like a size
    // mismatch.
    KS_STOP_UNLESS(i < data_.size(), "array index {} out of bounds for size {}", i, data_.size());
    return data_[i];
}

double Array::at(std::size_t i) const {
    KS_STOP_UNLESS(i < data_.size(), "array index {} out of bounds for size {}", i, data_.size());
    return data_[i];
}

Array Array::add(const Array& a, const Array& b) {
    check_same_size(a, b);
    Array result(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) result.data_[i] = a.data_[i] + b.data_[i];
    return result;
}

Array Array::subtract(const Array& a, const Array& b) {
    check_same_size(a, b);
    Array result(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) result.data_[i] = a.data_[i] - b.data_[i];
    return result;
}

Array Array::scaled(const Array& a, double x) {
    // No size check is needed; an empty array gives an empty result.
    Array result(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) result.data_[i] = a.data_[i] * x;
    return result;
}

double Array::dot(const Array& a, const Array& b) {
    check_same_size(a, b);
    double sum = -0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a.data_[i] * b.data_[i];
    return sum;
}

Array& Array::operator+=(const Array& other) {
    check_same_size(*this, other);
    for (std::size_t i = 0; i < data_.size(); ++i) data_[i] += other.data_[i];
    return *this;
}

Array& Array::operator-=(const Array& other) {
    check_same_size(*this, other);
    for (std::size_t i = 0; i < data_.size(); ++i) data_[i] -= other.data_[i];
    return *this;
}

Array& Array::operator*=(double x) noexcept {
    for (double& v : data_) v *= x;
    return *this;
}

void format_value(std::string& out, const Array& array) {
    out += "Array { data: [";
    bool first = true;
    for (double v : array.data()) {
        if (!first) out += ", ";
        first = false;
        // Marks where this element's text starts, so the search for '.' only looks at this
        // element: 2 becomes "2.0", 2.5 stays "2.5", and infinities and NaN get nothing appended.
        const std::size_t start = out.size();
        format_value(out, v);
        // Integral values keep a visible fraction so that the record reads as
        // a list of floating-point numbers.
        if (std::isfinite(v) && out.find('.', start) == std::string::npos) out += ".0";
    }
    out += "] }";
}

}  // namespace kestrone
