/*
 * Evaluates grid interpolations by (first, second) whichever kind the variant holds. Bilinear is
 * built with second as its x axis and first as its y, so its calls swap the arguments, while
 * backward-flat linear keeps them in order. make_interpolation_2d builds one of the two,
 * transposing the matrix for backward-flat linear because its axes are swapped relative to
 * bilinear.
 */
#include "math/interpolations/interpolation2d.hpp"

namespace kestrone {

// Both ends count as inside, and any NaN makes a comparison false, so it is never in range.
bool BilinearInterpolation2D::is_in_range(double x, double y) const {
    return x >= x_min() && x <= x_max() && y >= y_min() && y <= y_max();
}

double GridInterpolation::value(double first, double second) const {
    // Bilinear holds x = second, hence the swapped arguments; otherwise the variant must hold
    // backward-flat linear.
    if (const auto* b = std::get_if<BilinearInterpolation>(&kind_)) return b->value(second, first);
    return std::get<BackwardFlatLinearInterpolation>(kind_).value(first, second);
}

double GridInterpolation::value_clamped(double first, double second) const {
    if (const auto* b = std::get_if<BilinearInterpolation>(&kind_))
        return b->value_clamped(second, first);
    return std::get<BackwardFlatLinearInterpolation>(kind_).value_clamped(first, second);
}

GridInterpolation make_interpolation_2d(std::span<const double> first,
                                        std::span<const double> second, const Matrix& matrix,
                                        bool allow_extrapolation, bool backward_flat) {
    if (backward_flat) {
        BackwardFlatLinearInterpolation grid({first.begin(), first.end()},
                                             {second.begin(), second.end()},
                                             matrix.transpose().to_rows());
        grid.set_allow_extrapolation(allow_extrapolation);
        return GridInterpolation(std::move(grid));
    }
    BilinearInterpolation grid({second.begin(), second.end()}, {first.begin(), first.end()},
                               matrix.to_rows());
    grid.set_allow_extrapolation(allow_extrapolation);
    return GridInterpolation(std::move(grid));
}

}  // namespace kestrone
