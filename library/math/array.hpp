#pragma once
// Dense vectors of doubles.
//
// `Array` is a plain value: copying copies the elements. It carries the
// parameter vectors, directions, bounds and residuals of the optimiser, so the
// element access used in inner loops is unchecked; the whole-array operations
// check their shapes and stop on a mismatch, which only a programming error
// can cause.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace kestrone {

class Array {
  public:
    Array() = default;
    explicit Array(std::size_t size, double value = 0.0) : data_(size, value) {}
    Array(std::initializer_list<double> values) : data_(values) {}
    explicit Array(std::vector<double> values) noexcept : data_(std::move(values)) {}
    explicit Array(std::span<const double> values) : data_(values.begin(), values.end()) {}

    std::size_t size() const noexcept { return data_.size(); }
    bool empty() const noexcept { return data_.empty(); }

    // Unchecked, for inner loops whose bounds come from `size()`.
    double& operator[](std::size_t i) noexcept { return data_[i]; }
    double operator[](std::size_t i) const noexcept { return data_[i]; }
    // Checked: an index outside the array stops the call.
    double& at(std::size_t i);
    double at(std::size_t i) const;

    double* begin() noexcept { return data_.data(); }
    double* end() noexcept { return data_.data() + data_.size(); }
    const double* begin() const noexcept { return data_.data(); }
    const double* end() const noexcept { return data_.data() + data_.size(); }

    const std::vector<double>& data() const noexcept { return data_; }
    std::vector<double>& data() noexcept { return data_; }
    operator std::span<const double>() const noexcept { return data_; }

    // Element-wise sum; the sizes must agree.
    static Array add(const Array& a, const Array& b);
    // Element-wise difference a - b; the sizes must agree.
    static Array subtract(const Array& a, const Array& b);
    static Array scaled(const Array& a, double x);
    // Sum of a[i] * b[i] in increasing i, starting from -0.0 so that the dot
    // product of two empty arrays (or of negative zeros) keeps its sign.
    static double dot(const Array& a, const Array& b);

    Array& operator+=(const Array& other);
    Array& operator-=(const Array& other);
    Array& operator*=(double x) noexcept;

    friend bool operator==(const Array&, const Array&) = default;

  private:
    std::vector<double> data_;
};

inline Array operator+(const Array& a, const Array& b) { return Array::add(a, b); }
inline Array operator-(const Array& a, const Array& b) { return Array::subtract(a, b); }
inline Array operator*(const Array& a, double x) { return Array::scaled(a, x); }
inline Array operator*(double x, const Array& a) { return Array::scaled(a, x); }

// "Array { data: [1.0, 2.5] }": shortest round-trip elements, integral values
// with a trailing ".0".
void format_value(std::string& out, const Array& array);

}  // namespace kestrone
