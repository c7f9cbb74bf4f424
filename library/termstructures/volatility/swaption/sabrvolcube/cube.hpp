#pragma once
// A layered grid of values over option times by swap lengths, as the SABR
// swaption cube keeps its node data: every node carries one value per layer,
// and every layer has its own two-dimensional interpolation over the grid.
// The container knows nothing of SABR.
//
// Layer k interpolates backward-flat in option time and linearly in swap
// length when the cube is `backward_flat` and k < 5 (the SABR parameters and
// the forward of a parameter cube), bilinearly otherwise. Reads clamp the
// point into the grid, so beyond the axes every layer is flat.
//
// Writers change the matrices only: the interpolations are copies, rebuilt by
// `update_interpolations`, and until then reads answer from the previous
// ones. A failed write or rebuild leaves the cube as it was. Messages count
// positions from 0.

#include <cstddef>
#include <span>
#include <vector>

#include "math/interpolations/interpolation2d.hpp"
#include "math/matrix.hpp"
#include "time/date.hpp"
#include "time/period.hpp"

namespace kestrone {

// Bilinear over (swap length, option time), or backward-flat-linear over
// (option time, swap length); evaluated by (option time, swap length) either
// way.
using CubeLayerInterpolation = GridInterpolation;

class Cube {
  public:
    // Layers whose interpolation is backward-flat-linear in a backward-flat
    // cube.
    static constexpr std::size_t backward_flat_layers = 5;

    // Every value 0, the interpolations built. Checks, in this order: at
    // least two option times, at least two swap lengths, one option date per
    // option time, one swap tenor per swap length, at least one layer; then
    // the interpolations' own checks (finite, strictly increasing axes).
    Cube(std::vector<Date> option_dates, std::vector<Period> swap_tenors,
         std::vector<double> option_times, std::vector<double> swap_lengths,
         std::size_t layer_count, bool allow_extrapolation, bool backward_flat);

    // Writes one value of one layer.
    void set_element(std::size_t layer, std::size_t option_index, std::size_t swap_index,
                     double value);
    // Replaces one layer's matrix (one row per option time, one column per
    // swap length).
    void set_layer(std::size_t layer, Matrix matrix);
    // Writes every layer at the node (t, L), one value per layer. A t not on
    // the option axis (exact equality) inserts an option row at its sorted
    // position, an L not on the swap axis a swap column, each holding 0 but
    // at the node written; later rows and columns move up by one. The labels
    // of the node are set to the given date and tenor. A NaN coordinate is a
    // broken invariant and stops the call.
    void set_point(const Date& option_date, const Period& swap_tenor, double option_time,
                   double swap_length, std::span<const double> values);
    // Rebuilds every layer's interpolation from the current axes and
    // matrices; on failure the previous interpolations stay.
    void update_interpolations();

    // The value of every layer at (t, L) clamped into the grid, in layer
    // order.
    std::vector<double> values_at(double option_time, double swap_length) const;
    // The same into `out`, which holds one value per layer; no allocation.
    void values_at(double option_time, double swap_length, std::span<double> out) const;

    const std::vector<double>& option_times() const noexcept { return option_times_; }
    const std::vector<double>& swap_lengths() const noexcept { return swap_lengths_; }
    const std::vector<Date>& option_dates() const noexcept { return option_dates_; }
    const std::vector<Period>& swap_tenors() const noexcept { return swap_tenors_; }
    const std::vector<Matrix>& points() const noexcept { return points_; }
    const std::vector<CubeLayerInterpolation>& interpolations() const noexcept {
        return interpolations_;
    }
    std::size_t layer_count() const noexcept { return points_.size(); }
    bool allow_extrapolation() const noexcept { return allow_extrapolation_; }
    bool backward_flat() const noexcept { return backward_flat_; }

  private:
    std::vector<CubeLayerInterpolation> build_interpolations() const;

    std::vector<double> option_times_;
    std::vector<double> swap_lengths_;
    std::vector<Date> option_dates_;
    std::vector<Period> swap_tenors_;
    std::vector<Matrix> points_;
    std::vector<CubeLayerInterpolation> interpolations_;
    bool allow_extrapolation_;
    bool backward_flat_;
};

}  // namespace kestrone
