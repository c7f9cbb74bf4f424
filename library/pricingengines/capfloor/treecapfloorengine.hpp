#pragma once
// Caps, floors and collars on a Hull-White trinomial tree.
//
// Each calculation builds the discretized cap/floor and a tree of the model
// fitted to the model's curve, either on a grid through the coupons' start
// and end times with about `time_steps` steps over the last end time, or on
// a grid given at construction, which must contain those times; it
// initializes the cap/floor at its last end time, rolls it back to its first
// start time and takes its value from the state prices there. Times are
// year fractions from the curve's reference date on its day counter, so the
// first coupon must not have started before it.
//
// Only the value is set. The engine observes the model.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "instruments/capfloor.hpp"
#include "math/timegrid.hpp"
#include "models/shortrate/onefactormodels/hullwhite.hpp"

namespace kestrone {

class TreeCapFloorEngine final : public CapFloorEngine {
  public:
    // Throws "timeSteps must be positive" for no steps.
    TreeCapFloorEngine(std::shared_ptr<HullWhite> model, std::size_t time_steps);

    // On a fixed grid. Throws "invalid cap/floor time grid" for fewer than
    // two times or a non-finite one, "invalid cap/floor time grid bounds"
    // for a negative first or a non-positive last time, and "invalid
    // cap/floor time grid" for times not strictly increasing.
    static std::shared_ptr<TreeCapFloorEngine> with_time_grid(std::shared_ptr<HullWhite> model, TimeGrid grid);
    // The checks above on the times as given, then the grid through them
    // (with 0 added when they start later).
    static std::shared_ptr<TreeCapFloorEngine> with_time_grid(std::shared_ptr<HullWhite> model,
                                                              std::span<const double> times);

    // Throws the discretized cap/floor's errors, "cap/floor has no coupons",
    // "cap/floor tree requires non-negative start and positive end times",
    // the grid's error for a coupon time missing from a fixed grid, the
    // tree's and the roll-back's errors, and "non-finite cap/floor lattice
    // result". A failure leaves the results as the reset left them.
    void calculate() override;

    const std::shared_ptr<HullWhite>& model() const noexcept { return model_; }
    // 0 with a fixed grid.
    std::size_t time_steps() const noexcept { return time_steps_; }
    const std::optional<TimeGrid>& time_grid() const noexcept { return grid_; }

  private:
    TreeCapFloorEngine(std::shared_ptr<HullWhite> model, TimeGrid grid);

    static void check_time_grid(std::span<const double> times);

    std::shared_ptr<HullWhite> model_;
    std::optional<TimeGrid> grid_;
    std::size_t time_steps_;
};

}  // namespace kestrone
