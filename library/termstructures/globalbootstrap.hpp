#pragma once
// The global bootstrap: fits every node of a piecewise discount-factor curve
// at once. Instead of solving one pillar after another, one least-squares
// run moves the natural logarithms of the discount factors of nodes 1 to
// n-1 (node 0 sits on the reference date and stays at 1) against the
// residuals of all the curve's helpers, each the helper's quote minus its
// implied quote, times the helper's weight. On top of the plain fit: a
// weight per helper, extra node dates supplied by a function, extra
// residuals ("penalties") computed by a function of the trial nodes, extra
// helpers that are linked to the curve without giving residuals (so that a
// penalty function can read them), and extra variables that live outside
// the curve and are solved with the nodes (`AdditionalBootstrapVariables`).
//
// A fit drives each curve through four steps: `setup_cost_function` (the
// alive helpers, the node grid and the starting point),
// `set_cost_function_argument` (a trial point into the nodes and the
// variables), `evaluate_cost_function` (the residuals of the trial curve)
// and `set_to_valid` (the solution, after which the nodes are valid). A
// curve fitted alone and the members of a multi-curve group
// (`MultiCurveBootstrap`) go through the same steps and the same
// least-squares run: a curve fitted alone is a group of one.
//
// Starting point: the node values of the previous fit when the nodes are
// valid and their count is unchanged (a warm start); otherwise 1/(1 + 0.05
// t1) at node 1 and the previous node's zero rate held flat after it.
//
// Failure: the first error met in any evaluation of the residuals is the
// fit's failure, also when the optimiser converged afterwards; the failed
// evaluation answers NaN, so that the optimiser steps away or stops by
// itself. A fit with one node per helper and no extension (no additional
// helpers, variables or penalties) is an exact fit, and an optimiser's end
// is no proof of it: the minimiser stops as well where the quotes cannot
// all be met. It succeeds only when every helper's quote error is within
// the accuracy times max(1, |quote|); otherwise the fit fails naming the
// helper that misses by the most. Any fit fails when a discount factor of
// the solution is not finite and positive. A fit that started from the
// previous nodes (a warm start) and failed in any way is run again from the
// cold start before anything is reported, and the nodes of a failed fit
// are never the start of the next one. A fit entered again while it runs fails instead of recursing, and
// so does one whose writes into its additional variables' quotes reach the
// curve being fitted (a helper that observes one of those quotes).
//
// A fit holds its curves' helpers and additional helpers while it runs
// (`HelperHold`): another curve on the same helpers cannot be fitted from
// inside it.
//
// Re-entrance by design: a curve counts as calculated while it is fitted,
// so helpers and penalty functions that price off it read the trial nodes.
// Nothing of the node record is held while they run, except the read-only
// node lists lent to the penalty function.
//
// The optimiser is Levenberg-Marquardt with a forward-difference Jacobian
// (J. J. More, B. S. Garbow, K. E. Hillstrom, "User Guide for MINPACK-1",
// Argonne National Laboratory report ANL-80-74, 1980), so every helper is
// priced once per variable per iteration.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "math/optimization/endcriteria.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "time/date.hpp"

namespace kestrone {

class MultiCurveBootstrap;
template <class Curve>
class GlobalBootstrapContributor;

// Extra optimisation variables of a global fit, placed after the node
// variables in the trial point.
class AdditionalBootstrapVariables {
  public:
    virtual ~AdditionalBootstrapVariables() = default;

    // The variables' starting values as the optimiser sees them; `valid`
    // says the curve restarts from its previous solution.
    virtual std::vector<double> initialize(bool valid) = 0;
    // Takes the variables' part of a trial point.
    virtual void update(std::span<const double> values) = 0;

  protected:
    AdditionalBootstrapVariables() = default;
    AdditionalBootstrapVariables(const AdditionalBootstrapVariables&) = default;
    AdditionalBootstrapVariables& operator=(const AdditionalBootstrapVariables&) = default;
};

// What a fit of one curve works with between its steps.
struct CostFunctionSetup {
    // The helpers whose pillar is after the reference date, in the curve's
    // order, and their weights.
    std::vector<std::shared_ptr<RateHelper>> helpers;
    std::vector<double> weights;
    // Nodes minus one: node 0 is not a variable.
    std::size_t node_variables = 0;
    // The length of the penalty list last returned (0 before any).
    std::size_t penalty_count = 0;
    // The nodes started from the previous fit's.
    bool warm = false;
    // One node per helper, no additional helper and no variable.
    bool exact = false;
    // The scope of the last full evaluation that completed, on a local
    // interpolation, and the nodes it saw (stamp 0: none): a Jacobian step
    // that moved one node from these lets the helpers reuse what they
    // computed from the rest of the curve.
    std::uint64_t reference_stamp = 0;
    std::vector<double> reference_nodes;

    // An exact fit, whose quotes must be met: also no penalty (a penalty
    // function may return none).
    bool is_exact() const noexcept { return exact && penalty_count == 0; }
};

// The helper of an exact fit that misses its quote by the most, relative
// to max(1, |quote|).
struct QuoteMiss {
    Date pillar;
    double error = 0.0;
    double quote = 0.0;
};

// One curve of a least-squares fit, as the fit drives it. Each member of a
// multi-curve group holds its group strongly; the group holds its
// contributors weakly.
class MultiCurveContributor {
  public:
    virtual ~MultiCurveContributor() = default;

    // Makes `parent` the fit that every query of this curve runs.
    virtual void set_parent(std::shared_ptr<MultiCurveBootstrap> parent) const = 0;
    // Marks the curve calculated, sets it up and keeps the setup; returns
    // the curve's part of the starting point.
    virtual std::vector<double> setup_cost_function() const = 0;
    // The curve's part of a trial point.
    virtual void set_cost_function_argument(std::span<const double> values) const = 0;
    // Appends the residuals of the curve's trial nodes to `residuals`;
    // `alone`: the curve is fitted by itself, so that its Jacobian steps may
    // reuse what this evaluation computed.
    virtual void evaluate_cost_function(std::vector<double>& residuals, bool alone) const = 0;
    // The residuals of the trial nodes into `out`, when they differ from
    // the point whose residuals are `base` in variable `variable` alone:
    // what that variable cannot move is copied from `base`. False, with
    // `out` untouched, when the curve cannot tell what it moves.
    virtual bool evaluate_moved_cost_function(std::size_t variable, std::span<const double> base,
                                              std::span<double> out) const = 0;
    // The curve's part of the solution; the nodes are valid afterwards.
    virtual void set_to_valid(std::span<const double> values) const = 0;
    // Clears the curve's calculated and failed flags, quietly, after a
    // failed joint fit: every member then fits again on its next query.
    virtual void reset_calculation() const = 0;
    // Holds the curve's helpers and additional helpers for `fit`.
    virtual HelperHold<RateHelper> hold_helpers(const void* fit) const = 0;
    // What the last setup found: a warm start, an exact fit.
    virtual bool started_warm() const = 0;
    virtual bool exact_fit() const = 0;
    // The nodes stop being the start of the next fit.
    virtual void forget_nodes() const = 0;
    // At the trial point last set: fails when a discount factor is not
    // finite and positive; then, for an exact fit, the helper that misses
    // its quote by the most (none without helpers).
    virtual std::optional<QuoteMiss> check_solution() const = 0;

  protected:
    MultiCurveContributor() = default;
    MultiCurveContributor(const MultiCurveContributor&) = default;
    MultiCurveContributor& operator=(const MultiCurveContributor&) = default;
};

// The joint fit of a group of global-bootstrap curves: one trial point made
// of every member's part, in registration order, and one residual list made
// of every member's residuals. All members take their trial nodes before
// any residual is computed, so a helper that prices off two members sees
// both members' trial nodes.
class MultiCurveBootstrap {
  public:
    // The tolerance when none is given.
    static constexpr double default_accuracy = 1e-10;

    // Unset end criteria: 1000 iterations, 10 stationary ones, and the
    // tolerance as the root, function and gradient-norm epsilons.
    explicit MultiCurveBootstrap(std::optional<double> accuracy = std::nullopt,
                                 std::optional<EndCriteria> end_criteria = std::nullopt);
    MultiCurveBootstrap(const MultiCurveBootstrap&) = delete;
    MultiCurveBootstrap& operator=(const MultiCurveBootstrap&) = delete;

    // Appends `contributor` (weakly), then makes `bootstrap` its parent.
    static void register_contributor(const std::shared_ptr<MultiCurveBootstrap>& bootstrap,
                                     const std::shared_ptr<const MultiCurveContributor>& contributor);

    // Fits every contributor, or throws the first error after resetting
    // every contributor that was set up. Throws "multi-curve bootstrap: a
    // contributing curve was dropped", touching nobody, when a contributor
    // no longer exists; a fit entered again while it runs fails with the
    // global bootstrap's re-entrance message.
    void calculate() const;

    double accuracy() const noexcept { return accuracy_.value_or(default_accuracy); }
    const std::optional<EndCriteria>& end_criteria() const noexcept { return end_criteria_; }
    std::size_t contributor_count() const noexcept { return contributors_.size(); }

  private:
    std::optional<double> accuracy_;
    std::optional<EndCriteria> end_criteria_;
    std::vector<std::weak_ptr<const MultiCurveContributor>> contributors_;
    mutable bool calculating_ = false;
};

// The settings and the state of the global bootstrap of one curve; the
// curve holds it. Move-only: it owns its additional variables.
class GlobalBootstrap {
  public:
    using settings_type = GlobalBootstrap;
    // Extra node dates; those on or before the reference date are ignored.
    using AdditionalDates = std::function<std::vector<Date>()>;
    // Extra residuals from the node times and values (node 0 included, at
    // time 0 with value 1), appended after the helpers' residuals. The lists
    // are lent for the call only.
    using AdditionalPenalties =
        std::function<std::vector<double>(std::span<const double> times, std::span<const double> data)>;

    // The plain fit: no extensions, the curve's accuracy, default criteria.
    GlobalBootstrap() = default;
    // Checks nothing. `instrument_weights` empty: every weight is 1;
    // otherwise one weight per helper of the curve, matched by position
    // (the fit refuses another count). Unset accuracy: the curve's.
    GlobalBootstrap(std::vector<std::shared_ptr<RateHelper>> additional_helpers, AdditionalDates additional_dates = {},
                    std::optional<double> accuracy = std::nullopt,
                    std::optional<EndCriteria> end_criteria = std::nullopt,
                    std::vector<double> instrument_weights = {}, AdditionalPenalties additional_penalties = {});
    GlobalBootstrap(GlobalBootstrap&&) noexcept = default;
    GlobalBootstrap& operator=(GlobalBootstrap&&) noexcept = default;

    // The same bootstrap with `variables` in place of any previous ones.
    GlobalBootstrap with_additional_variables(std::unique_ptr<AdditionalBootstrapVariables> variables) &&;

    // Fits `curve`, whose bootstrap `bootstrap` is, or throws the first
    // error. With a parent the parent's joint fit runs instead. The curve's
    // lazy step is the caller's.
    template <class Traits, class Curve>
    static void calculate(const Curve& curve, const GlobalBootstrap& bootstrap);

    // The four steps of one curve, which every fit of it runs.
    //
    // Fills `setup`, installs the node grid and the curve's maximum date,
    // links the alive helpers and additional helpers to the curve, starts
    // the nodes (and the variables) and returns the starting point.
    template <class Curve>
    static std::vector<double> setup_cost_function(const Curve& curve, CostFunctionSetup& setup);
    // Nodes 1..n-1 become exp(x[0..n-2]); the rest of x goes to the variables.
    template <class Curve>
    static void set_cost_function_argument(const Curve& curve, std::span<const double> x);
    // Appends the weighted helper residuals, then the penalties (computed
    // first, on the same trial nodes).
    template <class Curve>
    static void evaluate_cost_function(const Curve& curve, CostFunctionSetup& setup, std::vector<double>& residuals,
                                       bool alone);
    // As `evaluate_cost_function` after one variable moved
    // (`MultiCurveContributor::evaluate_moved_cost_function`). A helper's
    // quote error reads the curve up to its latest relevant date only, and
    // on a local interpolation a node moves the curve after the node before
    // it only: a helper that ends on or before that node is not priced
    // again. Plain fits only: a penalty or a variable may read any node.
    template <class Curve>
    static bool evaluate_moved_cost_function(const Curve& curve, const CostFunctionSetup& setup,
                                             std::size_t variable, std::span<const double> base,
                                             std::span<double> out);
    // As `set_cost_function_argument`, marking the nodes valid before the
    // variables take their part.
    template <class Curve>
    static void set_to_valid(const Curve& curve, std::span<const double> x);
    // The check of the trial point last set (`MultiCurveContributor`).
    template <class Curve>
    static std::optional<QuoteMiss> check_solution(const Curve& curve, const CostFunctionSetup& setup);

    const std::vector<std::shared_ptr<RateHelper>>& additional_helpers() const noexcept { return additional_helpers_; }
    const std::vector<double>& instrument_weights() const noexcept { return instrument_weights_; }
    const std::optional<double>& accuracy() const noexcept { return accuracy_; }
    const std::optional<EndCriteria>& end_criteria() const noexcept { return end_criteria_; }
    bool has_additional_dates() const noexcept { return static_cast<bool>(additional_dates_); }
    bool has_additional_penalties() const noexcept { return static_cast<bool>(additional_penalties_); }
    const AdditionalBootstrapVariables* additional_variables() const noexcept { return additional_variables_.get(); }
    // The group whose joint fit this curve's queries run, if any.
    const std::shared_ptr<MultiCurveBootstrap>& parent() const noexcept { return parent_; }
    bool is_calculating() const noexcept { return calculating_; }

  private:
    template <class>
    friend class GlobalBootstrapContributor;

    // The parent's joint fit, or else the fit of the curve alone as a group
    // of one, guarded against re-entrance.
    void run(const MultiCurveContributor& curve, double curve_accuracy) const;
    template <class Curve>
    static void mark_calculated(const Curve& curve);
    template <class Curve>
    static void mark_not_calculated(const Curve& curve);
    template <class Curve>
    static void forget_nodes(const Curve& curve);

    std::optional<double> accuracy_;
    std::optional<EndCriteria> end_criteria_;
    std::vector<std::shared_ptr<RateHelper>> additional_helpers_;
    std::vector<double> instrument_weights_;
    AdditionalDates additional_dates_;
    AdditionalPenalties additional_penalties_;
    std::unique_ptr<AdditionalBootstrapVariables> additional_variables_;
    // The state of the curve's fits, which the curve, itself constant to
    // its readers, changes as it calculates.
    mutable std::shared_ptr<MultiCurveBootstrap> parent_;
    mutable std::optional<CostFunctionSetup> setup_;
    mutable bool calculating_ = false;
};

namespace detail {

[[noreturn, gnu::cold]] void fail_contributor_without_state(const char* step);

}  // namespace detail

// The contributor steps of a curve fitted by a `GlobalBootstrap`, for the
// curve type to derive from. The setup is kept in the curve's bootstrap
// between the steps.
template <class Curve>
class GlobalBootstrapContributor : public MultiCurveContributor {
  public:
    void set_parent(std::shared_ptr<MultiCurveBootstrap> parent) const override {
        curve().bootstrap().parent_ = std::move(parent);
    }
    std::vector<double> setup_cost_function() const override {
        const Curve& c = curve();
        GlobalBootstrap::mark_calculated(c);
        CostFunctionSetup setup;
        std::vector<double> start = GlobalBootstrap::setup_cost_function(c, setup);
        c.bootstrap().setup_ = std::move(setup);
        return start;
    }
    void set_cost_function_argument(std::span<const double> values) const override {
        if (!curve().bootstrap().setup_) detail::fail_contributor_without_state("set_cost_function_argument");
        GlobalBootstrap::set_cost_function_argument(curve(), values);
    }
    void evaluate_cost_function(std::vector<double>& residuals, bool alone) const override {
        const GlobalBootstrap& bootstrap = curve().bootstrap();
        if (!bootstrap.setup_) detail::fail_contributor_without_state("evaluate_cost_function");
        GlobalBootstrap::evaluate_cost_function(curve(), *bootstrap.setup_, residuals, alone);
    }
    bool evaluate_moved_cost_function(std::size_t variable, std::span<const double> base,
                                      std::span<double> out) const override {
        const GlobalBootstrap& bootstrap = curve().bootstrap();
        if (!bootstrap.setup_) detail::fail_contributor_without_state("evaluate_cost_function");
        return GlobalBootstrap::evaluate_moved_cost_function(curve(), *bootstrap.setup_, variable, base, out);
    }
    void set_to_valid(std::span<const double> values) const override {
        if (!curve().bootstrap().setup_) detail::fail_contributor_without_state("set_to_valid");
        GlobalBootstrap::set_to_valid(curve(), values);
    }
    void reset_calculation() const override { GlobalBootstrap::mark_not_calculated(curve()); }
    HelperHold<RateHelper> hold_helpers(const void* fit) const override {
        return HelperHold<RateHelper>(curve().helpers(), curve().bootstrap().additional_helpers(), fit);
    }
    bool started_warm() const override {
        const auto& setup = curve().bootstrap().setup_;
        return setup && setup->warm;
    }
    bool exact_fit() const override {
        const auto& setup = curve().bootstrap().setup_;
        return setup && setup->is_exact();
    }
    void forget_nodes() const override { GlobalBootstrap::forget_nodes(curve()); }
    std::optional<QuoteMiss> check_solution() const override {
        const GlobalBootstrap& bootstrap = curve().bootstrap();
        if (!bootstrap.setup_) detail::fail_contributor_without_state("check_solution");
        return GlobalBootstrap::check_solution(curve(), *bootstrap.setup_);
    }

  protected:
    GlobalBootstrapContributor() = default;
    GlobalBootstrapContributor(const GlobalBootstrapContributor&) = default;
    GlobalBootstrapContributor& operator=(const GlobalBootstrapContributor&) = default;
    ~GlobalBootstrapContributor() override = default;

  private:
    const Curve& curve() const noexcept { return static_cast<const Curve&>(*this); }
};

template <class Traits, class Curve>
void GlobalBootstrap::calculate(const Curve& curve, const GlobalBootstrap& bootstrap) {
    bootstrap.run(curve, curve.accuracy());
}

}  // namespace kestrone
