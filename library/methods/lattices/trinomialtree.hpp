#pragma once
// The trinomial tree of a one-factor process on a time grid.
//
// At every grid time the tree lays out equally spaced state levels around
// the process's initial value; from each node three branches lead to the
// next time, to the level nearest the node's conditional mean (the central
// descendant) and the levels either side of it, with probabilities that
// match the conditional mean and variance of the process over the step.
// Hull and White, "Numerical procedures for implementing term structure
// models I: single-factor models", Journal of Derivatives 2 (1994); the
// spacing is sqrt(3 V) for the one-step variance V.
//
// The spacing of a step shorter than 1% of the longest is floored at
// sqrt(3 V_max), V_max the largest one-step variance: a short step would
// otherwise leave its next levels so close that the lattice's node count
// explodes. Such a step's probabilities are the weights matching the
// conditional mean and second moment on the wider spacing, which sum to 1
// and, with the central descendant within half a spacing of the mean, stay
// above -1/8 for the outer and above 5/12 for the central branch; they are
// taken as they come. Every other step must give probabilities that are
// neither negative nor NaN (a process without variance gives NaN).
//
// The variance is taken at state 0: the tree assumes it does not depend on
// the state. Immutable once built.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/timegrid.hpp"
#include "stochasticprocess.hpp"

namespace kestrone {

class TrinomialTree {
  public:
    // The branching of the nodes of one step to those of the next. Node j of
    // the step has its central descendant at level k[j] of the next step
    // (in units of the next spacing, relative to x0), which holds the levels
    // j_min to j_max.
    struct Branching {
        std::vector<std::int32_t> k;
        std::vector<double> p_down;
        std::vector<double> p_middle;
        std::vector<double> p_up;
        std::int64_t j_min = 0;
        std::int64_t j_max = 0;
    };

    // Throws the process's errors, "null time steps for trinomial tree" for
    // a grid of one time, and "negative probability in trinomial tree
    // (unfloored regime) at step {}, node {}: ..." naming the step and the
    // node's level.
    TrinomialTree(const StochasticProcess1D& process, const TimeGrid& grid);

    // Nodes at grid time i.
    std::size_t size(std::size_t i) const;
    // The state value at node j of time i.
    double underlying(std::size_t i, std::size_t j) const;
    // The node of time i + 1 that branch b (0 down, 1 middle, 2 up) of node
    // j of time i leads to.
    std::size_t descendant(std::size_t i, std::size_t j, std::size_t b) const;
    double probability(std::size_t i, std::size_t j, std::size_t b) const;

    // The node spacing at time i (0 at time 0).
    double dx(std::size_t i) const noexcept { return dx_[i]; }
    double x0() const noexcept { return x0_; }
    const TimeGrid& time_grid() const noexcept { return grid_; }
    // Of step i, from time i to time i + 1; i below the grid's step count.
    const Branching& branching(std::size_t i) const noexcept { return branchings_[i]; }
    // The lowest level at time i: 0 at time 0, else j_min of the previous
    // branching.
    std::int64_t lowest_level(std::size_t i) const noexcept { return i == 0 ? 0 : branchings_[i - 1].j_min; }

  private:
    void check_node(std::size_t i, std::size_t j) const;

    std::vector<Branching> branchings_;
    std::vector<double> dx_;
    TimeGrid grid_;
    double x0_;
};

}  // namespace kestrone
