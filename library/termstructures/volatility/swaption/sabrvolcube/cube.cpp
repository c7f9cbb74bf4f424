/*
 * Keeps the layered node grid. The constructor checks the axes, fills every layer with zeros and
 * builds one interpolation per layer. The setters change only the axes and matrices, and
 * `update_interpolations` rebuilds the interpolations that `values_at` reads, so callers write
 * first and rebuild before reading. `set_point` is the one writer that can reshape the grid: it
 * grows every layer by a row, a column or both, and keeps the four axis vectors in step with the
 * matrices.
 */
#include "termstructures/volatility/swaption/sabrvolcube/cube.hpp"

#include <algorithm>
#include <cmath>

#include "errors.hpp"

namespace kestrone {

namespace {

// The insertion position of v in a sorted axis, and whether v is there.
struct AxisPosition {
    std::size_t index;
    bool found;
};

// On the axis {1, 2, 3}: 2 gives index 1, found; 2.5 gives index 2, not found; 4 gives index 3,
// not found. A NaN compares false with every entry, so it is stopped before the search.
AxisPosition locate_on_axis(const std::vector<double>& axis, double v) {
    KS_STOP_UNLESS(!std::isnan(v), "cube axis values are finite and comparable");
    const auto it = std::lower_bound(axis.begin(), axis.end(), v);
    return {static_cast<std::size_t>(it - axis.begin()), it != axis.end() && *it == v};
}

}  // namespace

Cube::Cube(std::vector<Date> option_dates, std::vector<Period> swap_tenors,
           std::vector<double> option_times, std::vector<double> swap_lengths,
           std::size_t layer_count, bool allow_extrapolation, bool backward_flat)
    : option_times_(std::move(option_times)),
      swap_lengths_(std::move(swap_lengths)),
      option_dates_(std::move(option_dates)),
      swap_tenors_(std::move(swap_tenors)),
      allow_extrapolation_(allow_extrapolation),
      backward_flat_(backward_flat) {
    KS_REQUIRE(option_times_.size() >= 2, "Cube::new: option_times.len() < 2 (got {})",
               option_times_.size());
    KS_REQUIRE(swap_lengths_.size() >= 2, "Cube::new: swap_lengths.len() < 2 (got {})",
               swap_lengths_.size());
    KS_REQUIRE(option_dates_.size() == option_times_.size(),
               "Cube::new: option_times/option_dates size mismatch ({} vs {})",
               option_times_.size(), option_dates_.size());
    KS_REQUIRE(swap_tenors_.size() == swap_lengths_.size(),
               "Cube::new: swap_tenors/swap_lengths size mismatch ({} vs {})",
               swap_tenors_.size(), swap_lengths_.size());
    // Inserting a node copies every layer into the new shape; with no layer
    // there would be nothing to hold the node.
    KS_REQUIRE(layer_count >= 1, "Cube::new: layer_count < 1 (got {})", layer_count);
    // One zero matrix per layer, with rows indexed by option time and columns by swap length;
    // every setter checks against this shape.
    points_.assign(layer_count, Matrix::zeros(option_times_.size(), swap_lengths_.size()));
    // Building here runs the interpolations' own axis checks, so a cube that constructs has
    // readable interpolations.
    interpolations_ = build_interpolations();
}

// Builds into a fresh vector and returns it, and callers assign only after it returns; this is how
// a throwing layer leaves the old interpolations in place.
std::vector<CubeLayerInterpolation> Cube::build_interpolations() const {
    std::vector<CubeLayerInterpolation> result;
    result.reserve(points_.size());
    for (std::size_t k = 0; k < points_.size(); ++k)
        result.push_back(make_interpolation_2d(option_times_, swap_lengths_, points_[k],
                                               allow_extrapolation_,
                                               backward_flat_ && k < backward_flat_layers));
    return result;
}

void Cube::set_element(std::size_t layer, std::size_t option_index, std::size_t swap_index,
                       double value) {
    KS_REQUIRE(layer < points_.size(), "Cube::set_element: layer index {} out of {} layers",
               layer, points_.size());
    KS_REQUIRE(option_index < option_times_.size(),
               "Cube::set_element: row index {} out of {} option nodes", option_index,
               option_times_.size());
    KS_REQUIRE(swap_index < swap_lengths_.size(),
               "Cube::set_element: column index {} out of {} swap nodes", swap_index,
               swap_lengths_.size());
    points_[layer](option_index, swap_index) = value;
}

void Cube::set_layer(std::size_t layer, Matrix matrix) {
    KS_REQUIRE(layer < points_.size(), "Cube::set_layer: layer index {} out of {} layers", layer,
               points_.size());
    KS_REQUIRE(matrix.rows() == option_times_.size(),
               "Cube::set_layer: {} rows, expected {} option nodes", matrix.rows(),
               option_times_.size());
    KS_REQUIRE(matrix.cols() == swap_lengths_.size(),
               "Cube::set_layer: {} columns, expected {} swap nodes", matrix.cols(),
               swap_lengths_.size());
    points_[layer] = std::move(matrix);
}

void Cube::set_point(const Date& option_date, const Period& swap_tenor, double option_time,
                     double swap_length, std::span<const double> values) {
    KS_REQUIRE(values.size() == points_.size(),
               "Cube::set_point: point has {} values, expected {} layers", values.size(),
               points_.size());
    const AxisPosition row = locate_on_axis(option_times_, option_time);
    const AxisPosition column = locate_on_axis(swap_lengths_, swap_length);
    const std::size_t i = row.index;
    const std::size_t j = column.index;

    // With option times {1, 2} and swap lengths {5, 10}, writing t = 1.5, L = 10 finds no row but
    // finds i = 1, and finds the column at j = 1. Each layer grows to 3 by 2, old row 1 moves to
    // row 2, and new row 1 holds zeros until the write below.
    if (!row.found || !column.found) {
        const std::size_t old_rows = option_times_.size();
        const std::size_t old_cols = swap_lengths_.size();
        const std::size_t rows = old_rows + (row.found ? 0 : 1);
        const std::size_t cols = old_cols + (column.found ? 0 : 1);
        // Built aside, so that the cube is untouched until nothing can fail.
        std::vector<Matrix> grown;
        grown.reserve(points_.size());
        for (const Matrix& old : points_) {
            Matrix m = Matrix::zeros(rows, cols);
            for (std::size_t r = 0; r < old_rows; ++r) {
                // Rows before the insertion position keep their index and the rest move down by
                // one; when the row is found, every row keeps its place.
                const std::size_t to_r = row.found || r < i ? r : r + 1;
                for (std::size_t s = 0; s < old_cols; ++s)
                    m(to_r, column.found || s < j ? s : s + 1) = old(r, s);
            }
            grown.push_back(std::move(m));
        }
        // The axes are also grown on copies, so every allocation happens before the first member
        // is replaced.
        std::vector<double> option_times = option_times_;
        std::vector<Date> option_dates = option_dates_;
        std::vector<double> swap_lengths = swap_lengths_;
        std::vector<Period> swap_tenors = swap_tenors_;
        if (!row.found) {
            option_times.insert(option_times.begin() + static_cast<std::ptrdiff_t>(i), option_time);
            option_dates.insert(option_dates.begin() + static_cast<std::ptrdiff_t>(i), option_date);
        }
        if (!column.found) {
            swap_lengths.insert(swap_lengths.begin() + static_cast<std::ptrdiff_t>(j), swap_length);
            swap_tenors.insert(swap_tenors.begin() + static_cast<std::ptrdiff_t>(j), swap_tenor);
        }
        // Only moves from here on, so the matrices and the four axes change together.
        points_ = std::move(grown);
        option_times_ = std::move(option_times);
        option_dates_ = std::move(option_dates);
        swap_lengths_ = std::move(swap_lengths);
        swap_tenors_ = std::move(swap_tenors);
    }

    // i and j are valid in both cases, because an insertion puts the new entry at exactly the
    // searched position. An existing node is simply overwritten in every layer.
    for (std::size_t k = 0; k < points_.size(); ++k) points_[k](i, j) = values[k];
    option_times_[i] = option_time;
    swap_lengths_[j] = swap_length;
    // The date and tenor labels are replaced even at an existing node, so writing a node again
    // relabels it.
    option_dates_[i] = option_date;
    swap_tenors_[j] = swap_tenor;
}

void Cube::update_interpolations() { interpolations_ = build_interpolations(); }

std::vector<double> Cube::values_at(double option_time, double swap_length) const {
    std::vector<double> values(interpolations_.size());
    values_at(option_time, swap_length, values);
    return values;
}

void Cube::values_at(double option_time, double swap_length, std::span<double> out) const {
    KS_STOP_UNLESS(out.size() == interpolations_.size(),
                   "cube read into {} values, expected {} layers", out.size(),
                   interpolations_.size());
    // Reads the interpolations, not the matrices, so values written since the last rebuild are not
    // seen.
    for (std::size_t k = 0; k < interpolations_.size(); ++k)
        out[k] = interpolations_[k].value_clamped(option_time, swap_length);
}

}  // namespace kestrone
