#pragma once
// Dense row-major matrices of doubles.
//
// A `Matrix` is a plain value holding rows x cols elements in one contiguous
// buffer; element (i, j) sits at position i * cols + j. Shapes with zero rows
// or columns are valid and hold nothing. Shape and index violations are
// programming errors and stop the call; the unchecked `operator()` serves the
// inner loops of the decompositions, whose bounds come from the shape itself.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

namespace kestrone {

class Matrix {
  public:
    // The 0 x 0 matrix.
    Matrix() = default;

    // rows x cols elements, all +0.0; stops when rows * cols overflows.
    static Matrix zeros(std::size_t rows, std::size_t cols);
    // From a list of rows of equal length (handy for constants and tests).
    static Matrix from_rows(std::initializer_list<std::initializer_list<double>> rows);

    std::size_t rows() const noexcept { return rows_; }
    std::size_t cols() const noexcept { return cols_; }
    bool empty() const noexcept { return data_.empty(); }

    // Checked access: row and column are tested separately.
    double& at(std::size_t i, std::size_t j);
    double at(std::size_t i, std::size_t j) const;
    // Unchecked access for loops bounded by the shape.
    double& operator()(std::size_t i, std::size_t j) noexcept { return data_[i * cols_ + j]; }
    double operator()(std::size_t i, std::size_t j) const noexcept { return data_[i * cols_ + j]; }

    // Read-only view of row i; checked.
    std::span<const double> row(std::size_t i) const;
    std::vector<std::vector<double>> to_rows() const;

    // Row-major elements.
    const std::vector<double>& data() const noexcept { return data_; }

    Matrix transpose() const;
    Matrix scaled(double x) const;
    // The product a b; a.cols() must equal b.rows(). Each element is the sum
    // over k in increasing order of b(k, j) * a(i, k), starting from +0.0.
    static Matrix multiply(const Matrix& a, const Matrix& b);

    friend bool operator==(const Matrix&, const Matrix&) = default;

  private:
    Matrix(std::size_t rows, std::size_t cols, std::vector<double> data) noexcept
        : data_(std::move(data)), rows_(rows), cols_(cols) {}

    std::vector<double> data_;
    std::size_t rows_ = 0;
    std::size_t cols_ = 0;
};

inline Matrix operator*(const Matrix& a, const Matrix& b) { return Matrix::multiply(a, b); }

}  // namespace kestrone
