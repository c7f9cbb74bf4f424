/*
 * Implements the checked parts of the row-major Matrix. zeros is the one allocation path and
 * guards rows * cols against overflow. from_rows, transpose, scaled and multiply build their
 * results through it, then fill them with the unchecked operator(), whose indices stay inside the
 * shape by loop bounds. at and row stop on bad indices.
 */
#include "math/matrix.hpp"

#include <limits>

#include "errors.hpp"

namespace kestrone {

Matrix Matrix::zeros(std::size_t rows, std::size_t cols) {
    // Example with a 64-bit size_t: cols = 2^33 gives max / cols = 2^31 - 1, so rows = 2^31 stops.
    // cols == 0 skips the division.
    KS_STOP_UNLESS(cols == 0 || rows <= std::numeric_limits<std::size_t>::max() / cols,
                   "matrix size {}x{} overflows the addressable element count", rows, cols);
    return Matrix(rows, cols, std::vector<double>(rows * cols));
}

Matrix Matrix::from_rows(std::initializer_list<std::initializer_list<double>> rows) {
    const std::size_t r = rows.size();
    // An empty list gives 0 x 0. The result is allocated before rows are checked, and a row of
    // another length stops the call.
    const std::size_t c = r == 0 ? 0 : rows.begin()->size();
    Matrix result = zeros(r, c);
    std::size_t i = 0;
    for (const auto& row : rows) {
        KS_STOP_UNLESS(row.size() == c, "row {} has {} elements, expected {}", i, row.size(), c);
        std::size_t j = 0;
        for (double v : row) result(i, j++) = v;
        ++i;
    }
    return result;
}

double& Matrix::at(std::size_t i, std::size_t j) {
    // Testing i and j separately rejects (0, cols), whose flat index would otherwise land on (1,
    // 0) of a taller matrix.
    KS_STOP_UNLESS(i < rows_ && j < cols_, "matrix index ({}, {}) out of bounds for a {}x{} matrix", i,
                   j, rows_, cols_);
    return data_[i * cols_ + j];
}

double Matrix::at(std::size_t i, std::size_t j) const {
    KS_STOP_UNLESS(i < rows_ && j < cols_, "matrix index ({}, {}) out of bounds for a {}x{} matrix", i,
                   j, rows_, cols_);
    return data_[i * cols_ + j];
}

std::span<const double> Matrix::row(std::size_t i) const {
    KS_STOP_UNLESS(i < rows_, "row index {} out of bounds for {} rows", i, rows_);
    return std::span<const double>(data_.data() + i * cols_, cols_);
}

std::vector<std::vector<double>> Matrix::to_rows() const {
    std::vector<std::vector<double>> result;
    result.reserve(rows_);
    for (std::size_t i = 0; i < rows_; ++i) {
        const auto r = row(i);
        result.emplace_back(r.begin(), r.end());
    }
    return result;
}

Matrix Matrix::transpose() const {
    Matrix result = zeros(cols_, rows_);
    for (std::size_t i = 0; i < rows_; ++i)
        for (std::size_t j = 0; j < cols_; ++j) result(j, i) = (*this)(i, j);
    return result;
}

Matrix Matrix::scaled(double x) const {
    Matrix result = zeros(rows_, cols_);
    for (std::size_t k = 0; k < data_.size(); ++k) result.data_[k] = data_[k] * x;
    return result;
}

Matrix Matrix::multiply(const Matrix& a, const Matrix& b) {
    KS_STOP_UNLESS(a.cols_ == b.rows_, "matrix product shape mismatch: {} columns and {} rows",
                   a.cols_, b.rows_);
    Matrix c = zeros(a.rows_, b.cols_);
    const std::size_t n = a.cols_;
    const std::size_t cols = b.cols_;
    for (std::size_t i = 0; i < a.rows_; ++i) {
        double* ci = c.data_.data() + i * cols;
        // The i-k-j order walks rows of b and c contiguously, while each c(i, j) still adds its
        // terms in increasing k.
        for (std::size_t k = 0; k < n; ++k) {
            const double aik = a(i, k);
            const double* bk = b.data_.data() + k * cols;
            for (std::size_t j = 0; j < cols; ++j) ci[j] = bk[j] * aik + ci[j];
        }
    }
    return c;
}

}  // namespace kestrone
