/*
 * Fits discount-factor curves by least squares, either one curve alone through
 * GlobalBootstrap::run or several jointly through MultiCurveBootstrap::calculate, both ending in
 * fit_from_setup. Each contributor's setup lays its node grid from the helpers' pillars and extra
 * dates, points the helpers at the curve and returns log discount factors as its part of the
 * starting point. The optimiser then writes each trial point with set_cost_function_argument and
 * reads residuals from evaluate_cost_function, and the accepted solution is checked and installed
 * by set_to_valid. A calculating flag guards each fit against re-entry, and a failed fit forgets
 * the nodes so the next one starts cold.
 */
#include "termstructures/globalbootstrap.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

#include "errors.hpp"
#include "math/array.hpp"
#include "math/optimization/constraint.hpp"
#include "math/optimization/costfunction.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "math/optimization/problem.hpp"
#include "termstructures/bootstrapcurve.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"

namespace kestrone {

namespace detail {

void fail_contributor_without_state(const char* step) {
    KS_FAIL("multi-curve contributor has no state: {} ran before setup_cost_function", step);
}

}  // namespace detail

namespace {

[[noreturn, gnu::cold]] void fail_reentered() {
    KS_FAIL(
        "global bootstrap re-entered during calculation; additional-variable helpers must use unregistered quote "
        "handles");
}

[[noreturn, gnu::cold]] void fail_weights(std::size_t weights, std::size_t instruments) {
    KS_FAIL("GlobalBootstrap: number of instrument weights ({}) must match number of instruments ({})", weights,
            instruments);
}

[[noreturn, gnu::cold]] void fail_not_enough_points(std::size_t points, std::size_t required) {
    KS_FAIL("GlobalBootstrap: not enough curve points ({}) for interpolation requiring at least {}", points,
            required);
}

[[noreturn, gnu::cold]] void fail_invalid_quote(Date maturity, Date pillar) {
    KS_FAIL("instrument (maturity: {}, pillar: {}) has an invalid quote", maturity, pillar);
}

[[noreturn, gnu::cold]] void fail_invalid_additional_quote(Date maturity) {
    KS_FAIL("additional instrument (maturity: {}) has an invalid quote", maturity);
}

[[noreturn, gnu::cold]] void fail_not_minimized(EndCriteriaType type) {
    KS_FAIL("global bootstrap failed to minimize to required accuracy: {}", type);
}

[[noreturn, gnu::cold]] void fail_not_minimized_jointly(EndCriteriaType type) {
    KS_FAIL("global bootstrap failed to minimize to required accuracy (during multi curve bootstrap): {}", type);
}

[[noreturn, gnu::cold]] void fail_quote_missed(const QuoteMiss& miss, double accuracy) {
    KS_FAIL("global bootstrap missed the quote of the helper with pillar {} by {} (accuracy {})", miss.pillar,
            miss.error, accuracy);
}

[[noreturn, gnu::cold]] void fail_discount_factor(double value, Date date) {
    KS_FAIL("global bootstrap gave the discount factor {} at {}, not finite and positive", value, date);
}

[[noreturn, gnu::cold]] void fail_contributor_dropped() {
    KS_FAIL("multi-curve bootstrap: a contributing curve was dropped");
}

// Set for the lifetime of one fit, on every way out.
class CalculatingScope {
  public:
    explicit CalculatingScope(bool& flag) noexcept : flag_(flag) { flag_ = true; }
    ~CalculatingScope() { flag_ = false; }
    // Not copyable: a copy would clear the flag a second time when destroyed.
    CalculatingScope(const CalculatingScope&) = delete;
    CalculatingScope& operator=(const CalculatingScope&) = delete;

  private:
    bool& flag_;
};

// Runs a write of the additional variables into their quotes. The fit
// reads every helper afresh, so the writes must reach nobody the curve
// depends on: one that marked the curve stale while it is being fitted
// would leave it stale once fitted, and the next helper to value an
// instrument off it would start a second fit from inside its own valuation.
template <class Curve, class Write>
void write_variables(const Curve& curve, Write&& write) {
    // A curve already stale before the write cannot show a fresh invalidation, so only a change
    // from calculated to not calculated counts as re-entry.
    const bool calculated = curve.is_calculated();
    write();
    if (calculated && !curve.is_calculated()) fail_reentered();
}

// An empty handle or a quote without a value.
bool quote_is_usable(const RateHelper& helper) {
    const QuoteHandle& quote = helper.quote();
    // The link is asked for its value only once the handle is known not to be empty.
    return !quote.is_empty() && quote.current_link()->is_valid();
}

// Only these three ends count as converged; fit fails on any other outcome.
bool is_stationary(EndCriteriaType type) noexcept {
    return type == EndCriteriaType::StationaryPoint || type == EndCriteriaType::StationaryFunctionValue ||
           type == EndCriteriaType::StationaryFunctionAccuracy;
}

// The residuals of the contributors at a joint trial point: every member's
// part goes in first, then each member's residuals are appended in order.
// A failed evaluation keeps its error if it is the fit's first and answers
// NaN of the length last seen, so that the optimiser goes on or stops by
// itself; the fit reports the kept error. The residual list is reused.
class JointCostFunction final : public CostFunction {
  public:
    JointCostFunction(std::span<const MultiCurveContributor* const> contributors, std::span<const std::size_t> sizes)
        : contributors_(contributors), sizes_(sizes) {}

    Array values(const Array& x) const override {
        // After a failure the optimiser gets NaN of the last successful length, which is 0 while
        // no evaluation has succeeded.
        if (!evaluate(x)) return Array(last_length_, std::numeric_limits<double>::quiet_NaN());
        return Array(std::span<const double>(residuals_));
    }

    // A failed evaluation fills out with NaN and still answers true; false means only that the
    // residual count differs from out's length.
    bool values_into(const Array& x, std::span<double> out) const override { return copy_into(evaluate(x), out); }

    // A curve fitted alone can copy what the moved variable cannot reach;
    // a group's residuals may read every member.
    bool values_moved_into(const Array& x, std::size_t j, std::span<const double> base,
                           std::span<double> out) const override {
        // A group, mismatched spans, or a length other than the last full evaluation's all take
        // the full path.
        if (contributors_.size() != 1 || base.size() != out.size() || out.size() != last_length_)
            return values_into(x, out);
        try {
            // Only this contributor's part, the first sizes_[0] values, is written before the
            // partial evaluation.
            contributors_[0]->set_cost_function_argument(std::span<const double>(x).first(sizes_[0]));
            // When the contributor declines with false, control falls to a full evaluation with
            // the argument already set, hence point_set.
            if (contributors_[0]->evaluate_moved_cost_function(j, base, out)) return true;
        } catch (const KestroneError& error) {
            // An error answers NaN but reports success so the optimiser keeps its shape; the first
            // error is kept for fit to rethrow.
            if (!first_error_) first_error_ = error;
            std::fill(out.begin(), out.end(), std::numeric_limits<double>::quiet_NaN());
            return true;
        }
        // The point is in place: the variables are not written twice.
        return copy_into(evaluate(x, true), out);
    }

    const std::optional<KestroneError>& first_error() const noexcept { return first_error_; }

  private:
    bool copy_into(bool evaluated, std::span<double> out) const {
        if (!evaluated) {
            std::fill(out.begin(), out.end(), std::numeric_limits<double>::quiet_NaN());
            return true;
        }
        // A length mismatch is refused rather than partly copied.
        if (residuals_.size() != out.size()) return false;
        std::copy(residuals_.begin(), residuals_.end(), out.begin());
        return true;
    }

    // Unless point_set, the trial point is split by sizes_ in contributor order: sizes {3, 2} give
    // x[0..3) to the first and x[3..5) to the second.
    bool evaluate(const Array& x, bool point_set = false) const {
        try {
            const std::span<const double> point(x);
            std::size_t offset = 0;
            for (std::size_t k = 0; k < contributors_.size() && !point_set; ++k) {
                contributors_[k]->set_cost_function_argument(point.subspan(offset, sizes_[k]));
                offset += sizes_[k];
            }
            // Cleared, not reallocated, so the capacity carries over between trial points.
            residuals_.clear();
            // Tells each contributor whether it may record a reference point for the
            // moved-variable shortcut.
            const bool alone = contributors_.size() == 1;
            for (const MultiCurveContributor* contributor : contributors_)
                contributor->evaluate_cost_function(residuals_, alone);
        } catch (const KestroneError& error) {
            if (!first_error_) first_error_ = error;
            return false;
        }
        // Only a successful evaluation sets the length used for NaN answers.
        last_length_ = residuals_.size();
        return true;
    }

    std::span<const MultiCurveContributor* const> contributors_;
    std::span<const std::size_t> sizes_;
    mutable std::vector<double> residuals_;
    mutable std::size_t last_length_ = 0;
    mutable std::optional<KestroneError> first_error_;
};

// The least-squares run over contributors that are set up, from `start`
// (their parts, in order, of the lengths in `sizes`), and the decision on
// its outcome: the first evaluation error, else the optimiser's error, else
// a discount factor of the solution that is not finite and positive, else
// (for an exact fit) a helper off its quote, else an end that is not
// stationary; a fit that passes sets every contributor to its part of the
// solution.
void fit(std::span<const MultiCurveContributor* const> contributors, std::span<const std::size_t> sizes,
         std::vector<double> start, double accuracy, const std::optional<EndCriteria>& end_criteria, bool joint) {
    // Without caller criteria the fit's accuracy fills every tolerance slot of the end criteria.
    const EndCriteria criteria = end_criteria ? *end_criteria : EndCriteria(1000, 10, accuracy, accuracy, accuracy);
    // The same accuracy is passed as each of the minimiser's three tolerances.
    const LevenbergMarquardt minimizer(accuracy, accuracy, accuracy, false);
    const JointCostFunction cost(contributors, sizes);
    const NoConstraint unconstrained;
    // The problem starts at the concatenated parts, which the cost function splits back per
    // contributor.
    Problem problem(cost, unconstrained, Array(std::move(start)));
    EndCriteriaType outcome = EndCriteriaType::None;
    try {
        outcome = minimizer.minimize(problem, criteria);
    } catch (const KestroneError&) {
        // The evaluation's own error explains the optimiser's complaint.
        if (cost.first_error()) throw *cost.first_error();
        throw;
    }
    // An evaluation error that the optimiser absorbed as NaN residuals still fails the fit,
    // whatever end it reported.
    if (cost.first_error()) throw *cost.first_error();

    const std::span<const double> solution(problem.current_value);
    const auto parts = [&](auto&& step) {
        std::size_t offset = 0;
        for (std::size_t k = 0; k < contributors.size(); ++k) {
            step(*contributors[k], solution.subspan(offset, sizes[k]));
            offset += sizes[k];
        }
    };
    // The curves hold whatever point was evaluated last, so the solution is written back before
    // the checks read them.
    parts([](const MultiCurveContributor& c, std::span<const double> part) { c.set_cost_function_argument(part); });
    // The quote check binds only when every contributor has one helper per free node and nothing
    // else in its residuals.
    const bool exact = std::all_of(contributors.begin(), contributors.end(),
                                   [](const MultiCurveContributor* c) { return c->exact_fit(); });
    std::optional<QuoteMiss> worst;
    for (const MultiCurveContributor* contributor : contributors) {
        const std::optional<QuoteMiss> miss = contributor->check_solution();
        // Misses compare relative to the quote with a floor of 1: a miss of 2e-4 scales to 2e-4 on
        // a quote of 0.03 and to 4e-6 on a quote of 50.
        if (miss && (!worst || std::fabs(miss->error) / std::fmax(1.0, std::fabs(miss->quote)) >
                                   std::fabs(worst->error) / std::fmax(1.0, std::fabs(worst->quote))))
            worst = miss;
    }
    // The negated comparison also fails a NaN error.
    if (exact && worst && !(std::fabs(worst->error) <= accuracy * std::fmax(1.0, std::fabs(worst->quote))))
        fail_quote_missed(*worst, accuracy);
    // Checked after the quotes, so an exact fit that reprices every quote still fails on a
    // non-stationary end.
    if (!is_stationary(outcome)) {
        if (joint) fail_not_minimized_jointly(outcome);
        fail_not_minimized(outcome);
    }
    // Only a solution past every check is marked valid, which makes it the warm start of the next
    // fit.
    parts([](const MultiCurveContributor& c, std::span<const double> part) { c.set_to_valid(part); });
}

// Sets up every contributor and fits them; a failed fit from a warm start
// runs again from the cold start. A failure leaves no contributor's nodes
// as the start of the next fit. `sizes` has room for one length per
// contributor; `set_up` counts the contributors whose setup ran (or
// failed).
void fit_from_setup(std::span<const MultiCurveContributor* const> contributors, std::span<std::size_t> sizes,
                    double accuracy, const std::optional<EndCriteria>& end_criteria, bool joint,
                    std::size_t& set_up) {
    std::vector<double> start;
    // At most two passes; the second runs only after a warm start failed, and forget_nodes has
    // made every setup start cold.
    for (bool cold_retry = false;; cold_retry = true) {
        start.clear();
        bool warm = false;
        try {
            for (std::size_t k = 0; k < contributors.size(); ++k) {
                const MultiCurveContributor* contributor = contributors[k];
                // Raised before the setup runs, so a contributor whose setup throws is still
                // forgotten.
                set_up = std::max(set_up, k + 1);
                std::vector<double> part = contributor->setup_cost_function();
                sizes[k] = part.size();
                // The first part is moved in whole and later parts appended, in the order that
                // sizes records.
                if (start.empty())
                    start = std::move(part);
                else
                    start.insert(start.end(), part.begin(), part.end());
                // A retry is worth it only if some contributor started warm; an all-cold failure
                // would just repeat.
                warm = warm || contributor->started_warm();
            }
            fit(contributors, sizes, std::move(start), accuracy, end_criteria, joint);
            return;
        } catch (const KestroneError&) {
            for (std::size_t k = 0; k < set_up; ++k) contributors[k]->forget_nodes();
            // Rethrows when every start was cold or this was already the retry.
            if (!warm || cold_retry) throw;
        } catch (...) {
            // Any other exception is not retried, but the nodes are still forgotten.
            for (std::size_t k = 0; k < set_up; ++k) contributors[k]->forget_nodes();
            throw;
        }
    }
}

}  // namespace

GlobalBootstrap::GlobalBootstrap(std::vector<std::shared_ptr<RateHelper>> additional_helpers,
                                 AdditionalDates additional_dates, std::optional<double> accuracy,
                                 std::optional<EndCriteria> end_criteria, std::vector<double> instrument_weights,
                                 AdditionalPenalties additional_penalties)
    : accuracy_(accuracy),
      end_criteria_(std::move(end_criteria)),
      additional_helpers_(std::move(additional_helpers)),
      instrument_weights_(std::move(instrument_weights)),
      additional_dates_(std::move(additional_dates)),
      additional_penalties_(std::move(additional_penalties)) {}

// Rvalue-qualified: the result takes over the options, leaving the source moved-from.
GlobalBootstrap GlobalBootstrap::with_additional_variables(std::unique_ptr<AdditionalBootstrapVariables> variables) && {
    additional_variables_ = std::move(variables);
    return std::move(*this);
}

// A curve in a multi-curve group hands its fit to the group, which fits every member.
void GlobalBootstrap::run(const MultiCurveContributor& curve, double curve_accuracy) const {
    if (const std::shared_ptr<MultiCurveBootstrap> parent = parent_) {
        parent->calculate();
        return;
    }
    // A run already in progress here means a helper queried the curve mid-fit.
    if (calculating_) fail_reentered();
    const CalculatingScope scope(calculating_);
    const HelperHold<RateHelper> hold = curve.hold_helpers(&curve);
    const MultiCurveContributor* const contributors[] = {&curve};
    std::size_t size = 0;
    std::size_t set_up = 0;
    // The curve's accuracy applies only when the bootstrap was given none.
    fit_from_setup(contributors, std::span<std::size_t>(&size, 1), accuracy_.value_or(curve_accuracy), end_criteria_,
                   false, set_up);
}

// Duplicate dates give one node, so two helpers on one pillar leave more helpers than free nodes
// and make the fit inexact.
template <class Curve>
std::vector<double> GlobalBootstrap::setup_cost_function(const Curve& curve, CostFunctionSetup& setup) {
    using Traits = typename Curve::traits_type;
    static_assert(std::is_same_v<Traits, Discount>, "the global bootstrap fits discount factors");
    const GlobalBootstrap& bootstrap = curve.bootstrap();

    const std::vector<std::shared_ptr<RateHelper>>& helpers = curve.helpers();
    const std::vector<double>& weights = bootstrap.instrument_weights_;
    // Weights, when given, are one per helper of the curve, counted before expired helpers are
    // dropped.
    if (!weights.empty() && weights.size() != helpers.size()) fail_weights(weights.size(), helpers.size());

    // Helpers whose pillar is on or before the reference date take no part,
    // and their weights go with them.
    const Date reference = curve.reference_date();
    setup.helpers.clear();
    setup.weights.clear();
    for (std::size_t j = 0; j < helpers.size(); ++j) {
        if (!(helpers[j]->pillar_date() > reference)) continue;
        setup.helpers.push_back(helpers[j]);
        setup.weights.push_back(weights.empty() ? 1.0 : weights[j]);
    }
    std::vector<RateHelper*> additional;
    for (const std::shared_ptr<RateHelper>& helper : bootstrap.additional_helpers_)
        if (helper->pillar_date() > reference) additional.push_back(helper.get());

    std::vector<Date> dates{reference};
    for (const std::shared_ptr<RateHelper>& helper : setup.helpers) dates.push_back(helper->pillar_date());
    if (bootstrap.additional_dates_)
        for (const Date date : bootstrap.additional_dates_())
            if (date > reference) dates.push_back(date);
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    // The reference date is always present, so this fails only when no later date remains, e.g.
    // every helper expired and no additional dates.
    if (dates.size() < 2) fail_not_enough_points(dates.size(), 2);
    const std::size_t n = dates.size();

    std::vector<double> times;
    times.reserve(n);
    for (const Date date : dates) times.push_back(curve.time_from_reference(date));

    // The curve's extent reaches the latest relevant date of any participating helper, past its
    // last node.
    Date max_date = dates.back();
    for (const std::shared_ptr<RateHelper>& helper : setup.helpers)
        max_date = std::max(max_date, helper->latest_relevant_date());
    for (const RateHelper* helper : additional) max_date = std::max(max_date, helper->latest_relevant_date());

    auto& nodes = curve.nodes(BootstrapAccess{});
    // Warm needs a valid earlier solution of the same node count; a shifted grid of that size
    // keeps its values at the new dates.
    const bool warm = nodes.valid() && nodes.data().size() == n;
    nodes.set_nodes(std::move(dates), std::move(times));
    // A cold start sets every node to 1, a flat discount curve.
    if (!warm) nodes.reset_data(1.0, n);
    nodes.set_max_date(max_date);

    const auto self = curve.upgrade_self();
    for (const std::shared_ptr<RateHelper>& helper : setup.helpers) {
        // Every quote is checked before its helper is linked to the curve.
        if (!quote_is_usable(*helper)) fail_invalid_quote(helper->maturity_date(), helper->pillar_date());
        helper->set_term_structure(self);
    }
    for (RateHelper* helper : additional) {
        if (!quote_is_usable(*helper)) fail_invalid_additional_quote(helper->maturity_date());
        helper->set_term_structure(self);
    }

    std::vector<double> variables;
    if (bootstrap.additional_variables_)
        write_variables(curve, [&] { variables = bootstrap.additional_variables_->initialize(warm); });

    std::vector<double> start;
    start.reserve(n - 1 + variables.size());
    std::vector<double>& data = nodes.data();
    // Node 0 is no variable; nodes 1 to n-1 start from the traits' guess, and searching their
    // logarithms keeps every discount factor positive.
    for (std::size_t i = 1; i < n; ++i) {
        data[i] = Traits::guess(i, nodes.times(), data, warm);
        start.push_back(std::log(data[i]));
    }
    // Rebuilt after the guesses so any pricing before the first trial point sees them.
    nodes.setup_interpolation();
    start.insert(start.end(), variables.begin(), variables.end());

    setup.node_variables = n - 1;
    setup.penalty_count = 0;
    setup.warm = warm;
    // Exact when free nodes and helpers match in number and nothing else enters the residuals,
    // e.g. 5 nodes after the reference date need 5 helpers.
    setup.exact = setup.helpers.size() == n - 1 && bootstrap.additional_helpers_.empty() &&
                  !bootstrap.additional_variables_;
    return start;
}

template <class Curve>
void GlobalBootstrap::set_cost_function_argument(const Curve& curve, std::span<const double> x) {
    auto& nodes = curve.nodes(BootstrapAccess{});
    std::vector<double>& data = nodes.data();
    const std::size_t node_variables = data.empty() ? 0 : data.size() - 1;
    // The trial point carries the node logarithms first, then the additional variables.
    KS_STOP_UNLESS(x.size() >= node_variables, "trial point of size {} for {} node variables", x.size(),
                   node_variables);
    // exp undoes the setup's logarithm: x = -0.05 gives a discount factor of about 0.9512.
    for (std::size_t i = 1; i <= node_variables; ++i) data[i] = std::exp(x[i - 1]);
    nodes.setup_interpolation();
    if (const auto& variables = curve.bootstrap().additional_variables_)
        write_variables(curve, [&] { variables->update(x.subspan(node_variables)); });
}

template <class Curve>
void GlobalBootstrap::evaluate_cost_function(const Curve& curve, CostFunctionSetup& setup,
                                             std::vector<double>& residuals, bool alone) {
    const GlobalBootstrap& bootstrap = curve.bootstrap();
    const auto& nodes = curve.nodes(BootstrapAccess{});
    std::vector<double> penalties;
    if (bootstrap.additional_penalties_) {
        // Computed from the trial nodes and appended after the weighted quote errors, so the
        // residual count is helpers plus penalties.
        penalties = bootstrap.additional_penalties_(nodes.times(), nodes.data());
        setup.penalty_count = penalties.size();
    }
    // Only the Jacobian steps of a curve fitted alone, without penalties or
    // variables, reuse anything (`evaluate_moved_cost_function`).
    ChangeScope reference;
    // A global interpolation moves every segment with any node, so no reference point is recorded.
    if constexpr (!Curve::interpolator_type::global)
        if (alone && !bootstrap.additional_penalties_ && !bootstrap.additional_variables_)
            reference.stamp = reference.base = ChangeScope::next_stamp();
    // Zero marks no usable reference until this evaluation records one.
    setup.reference_stamp = 0;
    {
        const ChangeScopeGuard scope(BootstrapAccess{}, curve, reference);
        // One residual per helper in helper order: its quote error times its weight.
        for (std::size_t j = 0; j < setup.helpers.size(); ++j)
            residuals.push_back(setup.helpers[j]->quote_error() * setup.weights[j]);
    }
    if (reference.is_open()) {
        // The nodes are copied so a later moved evaluation can confirm that only one node differs.
        setup.reference_nodes.assign(nodes.data().begin(), nodes.data().end());
        setup.reference_stamp = reference.stamp;
    }
    residuals.insert(residuals.end(), penalties.begin(), penalties.end());
}

template <class Curve>
bool GlobalBootstrap::evaluate_moved_cost_function(const Curve& curve, const CostFunctionSetup& setup,
                                                   std::size_t variable, std::span<const double> base,
                                                   std::span<double> out) {
    if constexpr (Curve::interpolator_type::global) {
        return false;
    } else {
        const GlobalBootstrap& bootstrap = curve.bootstrap();
        // Declines with false whenever the shortcut's conditions fail, leaving the caller a full
        // evaluation.
        if (bootstrap.additional_penalties_ || bootstrap.additional_variables_ || variable >= setup.node_variables ||
            out.size() != setup.helpers.size())
            return false;
        // Variable j is node j + 1, which moves the curve after node j.
        const auto& nodes = curve.nodes(BootstrapAccess{});
        // Helpers whose latest relevant date is not after this date keep their base residual, e.g.
        // variable 2 moves node 3 and leaves helpers ending by dates()[2] alone.
        const Date unmoved_until = nodes.dates()[variable];
        // A point that differs from the last full evaluation's in the moved
        // node alone lets the helpers reuse what that evaluation computed.
        const std::vector<double>& data = nodes.data();
        const std::size_t moved = variable + 1;
        bool from_reference = setup.reference_stamp != 0 && setup.reference_nodes.size() == data.size();
        // Compared bit for bit, so 0.0 against -0.0, or two NaNs of different payload, count as
        // different and deny reuse.
        for (std::size_t m = 0; from_reference && m < data.size(); ++m)
            from_reference = m == moved || std::bit_cast<std::uint64_t>(data[m]) ==
                                               std::bit_cast<std::uint64_t>(setup.reference_nodes[m]);
        // Without a matching reference the scope is empty and the helpers recompute in full,
        // though still only those past the unmoved date.
        const ChangeScope scope =
            from_reference ? local_change_scope(curve, nodes.dates(), nodes.times(), moved, data.size() - 1,
                                                local_values<typename Curve::traits_type>(),
                                                ChangeScope::next_stamp(), setup.reference_stamp)
                           : ChangeScope{};
        const ChangeScopeGuard guard(BootstrapAccess{}, curve, scope);
        for (std::size_t j = 0; j < setup.helpers.size(); ++j) {
            const RateHelper& helper = *setup.helpers[j];
            // base[j] is the residual at the unmoved point, reused for helpers the moved node
            // cannot reach.
            out[j] = helper.latest_relevant_date() > unmoved_until ? helper.quote_error() * setup.weights[j] : base[j];
        }
        return true;
    }
}

template <class Curve>
void GlobalBootstrap::set_to_valid(const Curve& curve, std::span<const double> x) {
    auto& nodes = curve.nodes(BootstrapAccess{});
    std::vector<double>& data = nodes.data();
    const std::size_t node_variables = data.empty() ? 0 : data.size() - 1;
    KS_STOP_UNLESS(x.size() >= node_variables, "trial point of size {} for {} node variables", x.size(),
                   node_variables);
    for (std::size_t i = 1; i <= node_variables; ++i) data[i] = std::exp(x[i - 1]);
    nodes.setup_interpolation();
    // Only this step sets valid; trial points written during the search never become a warm start.
    nodes.set_valid(true);
    if (const auto& variables = curve.bootstrap().additional_variables_)
        write_variables(curve, [&] { variables->update(x.subspan(node_variables)); });
}

template <class Curve>
std::optional<QuoteMiss> GlobalBootstrap::check_solution(const Curve& curve, const CostFunctionSetup& setup) {
    const auto& nodes = curve.nodes(BootstrapAccess{});
    for (std::size_t i = 0; i < nodes.data().size(); ++i) {
        const double value = nodes.data()[i];
        // A zero, negative, infinite or NaN discount factor throws instead of reporting a miss.
        if (!(value > 0.0 && value <= std::numeric_limits<double>::max())) fail_discount_factor(value, nodes.dates()[i]);
    }
    // An inexact fit reports no miss, as its quotes need not be matched.
    if (!setup.is_exact()) return std::nullopt;
    std::optional<QuoteMiss> worst;
    for (const std::shared_ptr<RateHelper>& helper : setup.helpers) {
        const double quote = helper->quote().current_link()->value();
        const double error = helper->quote_error();
        const double scaled = std::fabs(error) / std::fmax(1.0, std::fabs(quote));
        // The negated test lets a NaN error replace the worst, since it compares false against
        // anything.
        if (!worst || !(scaled <= std::fabs(worst->error) / std::fmax(1.0, std::fabs(worst->quote))))
            worst = QuoteMiss{helper->pillar_date(), error, quote};
    }
    return worst;
}

template <class Curve>
void GlobalBootstrap::forget_nodes(const Curve& curve) {
    // Only the flag drops; the values stay, but the next setup starts cold.
    curve.nodes(BootstrapAccess{}).set_valid(false);
}

template <class Curve>
void GlobalBootstrap::mark_calculated(const Curve& curve) {
    curve.mark_calculated(BootstrapAccess{});
}

template <class Curve>
void GlobalBootstrap::mark_not_calculated(const Curve& curve) {
    curve.mark_not_calculated(BootstrapAccess{});
}

MultiCurveBootstrap::MultiCurveBootstrap(std::optional<double> accuracy, std::optional<EndCriteria> end_criteria)
    : accuracy_(accuracy), end_criteria_(std::move(end_criteria)) {}

void MultiCurveBootstrap::register_contributor(const std::shared_ptr<MultiCurveBootstrap>& bootstrap,
                                               const std::shared_ptr<const MultiCurveContributor>& contributor) {
    // The group keeps the contributor weakly and locks it at each fit.
    bootstrap->contributors_.push_back(contributor);
    contributor->set_parent(bootstrap);
}

void MultiCurveBootstrap::calculate() const {
    // A member whose flags a notification cleared during the fit, queried
    // by a helper, would start a second fit over the setups in use.
    if (calculating_) fail_reentered();
    const CalculatingScope scope(calculating_);

    std::vector<std::shared_ptr<const MultiCurveContributor>> contributors;
    contributors.reserve(contributors_.size());
    for (const std::weak_ptr<const MultiCurveContributor>& weak : contributors_) {
        // Every member must still exist; one dropped fails the whole fit rather than fitting the
        // rest.
        contributors.push_back(weak.lock());
        if (!contributors.back()) fail_contributor_dropped();
    }

    std::vector<const MultiCurveContributor*> members;
    members.reserve(contributors.size());
    for (const std::shared_ptr<const MultiCurveContributor>& contributor : contributors)
        members.push_back(contributor.get());
    std::vector<HelperHold<RateHelper>> holds;
    holds.reserve(members.size());
    // Holds for all members are taken before any setup and released together at the end of the
    // call.
    for (const MultiCurveContributor* member : members) holds.push_back(member->hold_helpers(this));
    std::vector<std::size_t> sizes(members.size());
    std::size_t set_up = 0;
    try {
        // The joint trial point is the members' parts in registration order.
        fit_from_setup(members, sizes, accuracy(), end_criteria_, true, set_up);
    } catch (...) {
        // Counted before it runs: a failing setup is reset too.
        for (std::size_t k = 0; k < set_up; ++k) members[k]->reset_calculation();
        throw;
    }
}

// Explicit instantiations of every bootstrap step for one curve type.
#define KESTRONE_GLOBAL_BOOTSTRAP_STEPS(Curve)                                                                    \
    template std::vector<double> GlobalBootstrap::setup_cost_function<Curve>(const Curve&, CostFunctionSetup&); \
    template void GlobalBootstrap::set_cost_function_argument<Curve>(const Curve&, std::span<const double>);    \
    template void GlobalBootstrap::evaluate_cost_function<Curve>(const Curve&, CostFunctionSetup&,              \
                                                                 std::vector<double>&, bool);                   \
    template bool GlobalBootstrap::evaluate_moved_cost_function<Curve>(                                         \
        const Curve&, const CostFunctionSetup&, std::size_t, std::span<const double>, std::span<double>);       \
    template void GlobalBootstrap::set_to_valid<Curve>(const Curve&, std::span<const double>);                  \
    template void GlobalBootstrap::mark_calculated<Curve>(const Curve&);                                        \
    template std::optional<QuoteMiss> GlobalBootstrap::check_solution<Curve>(const Curve&,                      \
                                                                            const CostFunctionSetup&);          \
    template void GlobalBootstrap::forget_nodes<Curve>(const Curve&);                                           \
    template void GlobalBootstrap::mark_not_calculated<Curve>(const Curve&);

// The steps exist for these two discount curves only.
KESTRONE_GLOBAL_BOOTSTRAP_STEPS(PiecewiseGlobalLogLinearDiscount)
KESTRONE_GLOBAL_BOOTSTRAP_STEPS(PiecewiseGlobalLinearDiscount)

#undef KESTRONE_GLOBAL_BOOTSTRAP_STEPS

}  // namespace kestrone
