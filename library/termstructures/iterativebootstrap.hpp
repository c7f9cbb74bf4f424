#pragma once
// The iterative bootstrap: fits a curve's node values to its helpers' quotes,
// one node per alive helper, pillar by pillar in pillar order. At each
// pillar a one-dimensional solver finds the node value at which the
// helper's quote error vanishes, within a bracket and from a guess that the
// curve's traits supply; every trial value is written into the node, the
// interpolation is rebuilt on the nodes solved so far, and the helper prices
// off the curve being built. A run restarts once, cold, when a warm start
// fails; a failed bracket can be widened over several attempts; a coarse
// scan can stand in for a failed solve; and passes over all pillars repeat
// until the nodes settle when the interpolation is global or a helper
// depends on the curve beyond its own pillar.
//
// A solver's root is accepted only when the node meets its helper's quote
// (termstructures/bootstrapcheck.hpp): the quote error vanishes within two
// node tolerances of it (or of the zero its check found a few tolerances
// away), and the node moves onto that zero. When passes
// repeat, every helper is checked once more on the finished curve, within
// ten tolerances, since the passes stop on the node change and not at a
// root. A node that cannot meet its quote is a failed attempt like a failed
// solve; under `dont_throw` the run ends all the same, and its nodes are
// then not marked valid.
//
// A single pass needs no such check only while no helper reads the curve
// past its own node, where a later node would move its price. The curve
// keeps the latest time it was asked for (`read_horizon`): a helper that
// read past its node, whatever its dates declared, starts the run again
// cold with passes that repeat until the nodes settle and end with the
// check of the finished curve.
//
// A cold bracket of the traits' own (the options fix neither end) whose
// ends have quote errors of one sign holds no root, or an even number that
// a fit cannot choose between: before the fit fails, traits that widen
// their cold bracket (`widen_cold_bracket`) move its ends out step by step
// to a bound of their own, and every widened bracket is searched in full.
// A widened end that does not evaluate (its quote error is not finite, or
// the helper throws: a survival probability that underflows over a long
// contract) does not end that search, since a root can lie between it and
// the last value of that end that did evaluate: the end moves back to the
// arithmetic midpoint of the two (the ends may lie on either side of zero),
// and from there on halves its distance to the nearest value that failed,
// outwards when a point evaluates without a root and back when it fails,
// until a root is bracketed or the halving meets the spacing of doubles (64
// halvings at most); it then stays at the last value that evaluated while
// the other end widens on. Without a fit the first end that failed is the
// failure, with the bracket it ended, as if the search had stopped there,
// so a fit that no point reaches fails as it did before the halving. A warm
// bracket whose end does not evaluate fails its solve and restarts cold,
// whose answer is then the fresh curve's.
// A warm bracket spans the whole curve's range pushed away from zero, so it
// can hold a root that the first cold bracket does not; with the widening
// a fresh curve reaches it too. A warm node outside the widest cold bracket
// (`within_cold_reach`) restarts the run cold, whose fit, or failure, is
// then the answer: a curve's nodes depend on its helpers' quotes and dates
// alone, never on the quotes it held before. Where a quote error is
// monotone in its node (the traits say when) the root is unique, so the
// warm solve and the widened cold search find the same one.
//
// A warm start keeps the previous nodes and skips the solve of a node that
// still meets its quote. Fits that repeat their passes always start cold:
// on a global interpolation a node moves the curve before it, so the fit
// can have more than one solution (a forward curve held positive), and any
// passes stop short of the root by up to the accuracy, so a warm start
// would make the nodes depend on the quotes the curve had before.
//
// The run is one template over the traits and the curve (which fixes the
// interpolation), so the traits' and the interpolation's calls inline; only
// the helpers are called through their interface. A trial allocates nothing
// once the curve's interpolation storage has grown.
//
// Include this header only where a curve type's run is instantiated.

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "errors.hpp"
#include "math/comparison.hpp"
#include "math/solvers1d/brent.hpp"
#include "math/solvers1d/finitedifferencenewtonsafe.hpp"
#include "termstructures/bootstrapcheck.hpp"
#include "termstructures/bootstrapcurve.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/iterativebootstrap/options.hpp"

namespace kestrone {

namespace detail {

[[noreturn, gnu::cold]] void fail_no_helpers();
[[noreturn, gnu::cold]] void fail_all_expired();
[[noreturn, gnu::cold]] void fail_not_enough_alive(std::size_t alive, std::size_t required);
[[noreturn, gnu::cold]] void fail_duplicate_pillar(Date pillar);
[[noreturn, gnu::cold]] void fail_latest_relevant(Date pillar, Date latest_relevant, Date latest);
[[noreturn, gnu::cold]] void fail_invalid_accuracy();
[[noreturn, gnu::cold]] void fail_invalid_bracket(double x_min, double x_max);
[[noreturn, gnu::cold]] void fail_nonfinite_root();
[[noreturn, gnu::cold]] void fail_nonfinite_fallback();
[[noreturn, gnu::cold]] void fail_bootstrap_failed(Date pillar, Date maturity, const KestroneError& reason);
[[noreturn, gnu::cold]] void fail_no_convergence(std::size_t pass, double improvement, double accuracy);
[[gnu::cold]] KestroneError nonfinite_quote_error();

// Whether a query at time `read` lies past the node at time `node`, beyond
// the rounding of two ways to the same time.
inline bool read_past(double read, double node) noexcept {
    return read > node && !approx_equal_either(read, node);
}

// The largest |a[m] - b[m]| over m = 1..n; NaN differences are skipped.
double largest_change(const std::vector<double>& a, const std::vector<double>& b, std::size_t n) noexcept;

// One end of a widening cold bracket: the last value at which it evaluated
// (NaN before the first), and the nearest value beyond it at which it did
// not (NaN while there is none).
struct ColdEnd {
    // Halvings of the distance between the two, at most: from any step of
    // the traits' bounded widening they reach the spacing of doubles first.
    static constexpr unsigned max_halvings = 64;

    double held = std::numeric_limits<double>::quiet_NaN();
    double failed = std::numeric_limits<double>::quiet_NaN();
    unsigned halvings = 0;

    // The end's next value, or none when it cannot move: the traits' step
    // while no value has failed, else the arithmetic midpoint of `held` and
    // `failed` while it lies strictly between them.
    std::optional<double> next(double step, bool stepped) noexcept {
        if (std::isnan(failed)) {
            if (stepped && step != held) return step;
            return std::nullopt;
        }
        if (halvings == max_halvings) return std::nullopt;
        const double middle = held + (failed - held) / 2.0;
        if (middle == held || middle == failed) return std::nullopt;
        ++halvings;
        return middle;
    }
};

// Traits whose cold bracket widens before a fit fails. `widen_cold_bracket`
// moves the ends of a cold bracket that held no root one step out and says
// false, leaving them, once they are at the traits' bound;
// `within_cold_reach` says whether a node value lies in the widest bracket.
template <class Traits>
concept WidensColdBracket = requires(double& x_min, double& x_max, double x) {
    { Traits::widen_cold_bracket(x_min, x_max) } noexcept -> std::same_as<bool>;
    { Traits::within_cold_reach(x) } noexcept -> std::same_as<bool>;
};

}  // namespace detail

struct IterativeBootstrap {
    using settings_type = IterativeBootstrapOptions;

    // Bootstraps every node of `curve` and marks its record valid, or throws
    // the first error. The curve counts as calculated while this runs (its
    // lazy step is the caller's), so the helpers read the nodes solved so
    // far. A failure before the node set-up leaves the record untouched;
    // after it, the record keeps the new dates, times and maximum date, the
    // values solved so far, and is not valid.
    template <class Traits, BootstrapCurve Curve>
    static void calculate(const Curve& curve, const IterativeBootstrapOptions& options) {
        run<Traits>(curve, options, false);
    }

    // A guess at or above the upper end moves a fifth of the width below it,
    // one at or below the lower end a fifth above it; NaN stays.
    static double pull_inside(double guess, double x_min, double x_max) noexcept {
        const double width = x_max - x_min;
        if (guess >= x_max) return x_max - width / 5.0;
        if (guess <= x_min) return x_min + width / 5.0;
        return guess;
    }

    // The bracket of the next attempt: each end moves away from zero by its
    // factor (multiplied when it is on the far side of zero, divided when
    // not).
    static void widen(double& x_min, double& x_max, const IterativeBootstrapOptions& options) noexcept {
        x_max = x_max > 0.0 ? x_max * options.max_factor : x_max / options.max_factor;
        x_min = x_min < 0.0 ? x_min * options.min_factor : x_min / options.min_factor;
    }

    // The fallback scan: the objective at x_min and then at `steps` points
    // reached by adding (x_max - x_min) / steps again and again; the first
    // point with the smallest |objective| wins. The objective's errors pass
    // unchanged; a non-finite value fails. Leaves the objective's state at
    // the last point tried.
    template <class Objective>
    static double dont_throw_fallback(Objective&& objective, double x_min, double x_max, std::size_t steps);

  private:
    enum class NodeOutcome { solved, restart_cold };

    // `calculate`, with the passes repeated until the nodes settle when
    // `loop` is set whatever the helpers' dates say.
    template <class Traits, BootstrapCurve Curve>
    static void run(const Curve& curve, const IterativeBootstrapOptions& options, bool loop);

    // Solves node i for `helper`; `fitted` is cleared when the node is left
    // off its quote (the fallback scan).
    template <class Traits, class Curve, class Helper>
    static NodeOutcome solve_node(const Curve& curve, const Helper& helper, std::size_t i, std::size_t k,
                                  bool valid_data, bool warm, double accuracy,
                                  const IterativeBootstrapOptions& options, bool& fitted);
};

template <class Objective>
double IterativeBootstrap::dont_throw_fallback(Objective&& objective, double x_min, double x_max,
                                               std::size_t steps) {
    const auto checked = [&](double x) {
        const double e = std::fabs(objective(x));
        if (!std::isfinite(e)) detail::fail_nonfinite_fallback();
        return e;
    };
    double best = x_min;
    double best_error = checked(x_min);
    if (steps == 0) return best;
    const double step = (x_max - x_min) / static_cast<double>(steps);
    double x = x_min;
    for (std::size_t s = 0; s < steps; ++s) {
        x += step;
        const double e = checked(x);
        if (e < best_error) {
            best = x;
            best_error = e;
        }
    }
    return best;
}

template <class Traits, BootstrapCurve Curve>
void IterativeBootstrap::run(const Curve& curve, const IterativeBootstrapOptions& options, bool loop) {
    using Helper = typename Curve::helper_type;
    using Interpolator = typename Curve::interpolator_type;

    // Helpers in pillar order; equal pillars keep the user's order until the
    // node dates refuse them.
    const std::vector<std::shared_ptr<Helper>>& given = curve.helpers();
    if (given.empty()) detail::fail_no_helpers();
    std::vector<std::shared_ptr<Helper>> helpers(given.begin(), given.end());
    std::stable_sort(helpers.begin(), helpers.end(),
                     [](const auto& a, const auto& b) { return a->pillar_date() < b->pillar_date(); });

    const Date first_date = Traits::initial_date(curve);

    // Helpers with a pillar on or before the first node date have expired:
    // they get no node and are not linked.
    if (!(helpers.back()->pillar_date() > first_date)) detail::fail_all_expired();
    std::size_t first_alive = 0;
    while (!(helpers[first_alive]->pillar_date() > first_date)) ++first_alive;
    const std::size_t n = helpers.size() - first_alive;
    if (n + 1 < Interpolator::required_points) detail::fail_not_enough_alive(n, Interpolator::required_points - 1);

    std::vector<Date> dates;
    std::vector<double> times;
    dates.reserve(n + 1);
    times.reserve(n + 1);
    dates.push_back(first_date);
    times.push_back(curve.time_from_reference(first_date));
    Date latest = first_date;
    bool loop_required = loop || Interpolator::global;
    for (std::size_t j = first_alive; j < helpers.size(); ++j) {
        const Helper& helper = *helpers[j];
        const Date pillar = helper.pillar_date();
        if (pillar == dates.back()) detail::fail_duplicate_pillar(pillar);
        const Date latest_relevant = helper.latest_relevant_date();
        if (!(latest_relevant > latest)) detail::fail_latest_relevant(pillar, latest_relevant, latest);
        dates.push_back(pillar);
        times.push_back(curve.time_from_reference(pillar));
        latest = std::max(pillar, latest_relevant);
        // The helper reads the curve past its own node: a later node moves it.
        if (pillar < latest_relevant) loop_required = true;
    }

    // From here on a failure leaves the new grid, not valid.
    InterpolatedCurve<Interpolator>& nodes = curve.nodes(BootstrapAccess{});
    const bool warm = !loop_required && nodes.valid() && nodes.data().size() == n + 1;
    const double start_value = warm ? 0.0 : Traits::initial_value(curve);
    nodes.set_nodes(std::move(dates), std::move(times));
    if (!warm) nodes.reset_data(start_value, n + 1);
    nodes.set_max_date(latest);
    nodes.set_valid(false);

    const auto self = curve.upgrade_self();
    const HelperHold<Helper> hold(std::span<const std::shared_ptr<Helper>>(helpers).subspan(first_alive), &curve);
    for (std::size_t j = first_alive; j < helpers.size(); ++j) {
        // The value is not used: an empty handle or an unset quote fails here.
        static_cast<void>(helpers[j]->quote().current_link()->value());
        helpers[j]->set_term_structure(self);
    }

    const double accuracy = options.accuracy.value_or(curve.accuracy());
    if (!(accuracy > 0.0 && accuracy <= std::numeric_limits<double>::max())) detail::fail_invalid_accuracy();

    // The values at the start of a pass, for the convergence test; copied
    // only when a loop is needed and there is something to compare.
    std::vector<double> previous;
    bool valid_data = warm;
    // Every node met its quote; cleared by what `dont_throw` lets pass.
    bool fitted = true;
    bool converged = true;
    for (std::size_t pass = 0;; ++pass) {
        if (loop_required && valid_data) previous.assign(nodes.data().begin(), nodes.data().end());
        for (std::size_t i = 1; i <= n; ++i) {
            // A cold pass keeps the unsolved nodes out of the interpolation.
            const std::size_t k = valid_data ? n : i;
            if constexpr (std::is_base_of_v<TermStructure, Curve>) curve.reset_read_horizon(BootstrapAccess{});
            const NodeOutcome outcome = solve_node<Traits>(curve, *helpers[first_alive + i - 1], i, k, valid_data,
                                                           warm, accuracy, options, fitted);
            // The record is not valid now, so the second run starts cold.
            if (outcome == NodeOutcome::restart_cold) return run<Traits>(curve, options, loop);
            // A helper that read the curve past its own node, whatever its
            // dates said, has its price moved by a later node: only passes
            // that repeat until the nodes settle, and the check of the
            // finished curve, fit it. They start afresh, cold.
            if constexpr (std::is_base_of_v<TermStructure, Curve>)
                if (!loop_required && detail::read_past(curve.read_horizon(), nodes.times()[i]))
                    return run<Traits>(curve, options, true);
        }
        if (!loop_required) break;
        // A cold first pass has nothing to be compared with.
        double improvement = 0.0;
        if (valid_data) {
            improvement = detail::largest_change(nodes.data(), previous, n);
            if (improvement <= accuracy) break;
        }
        if (pass + 1 == Traits::max_iterations) {
            if (!options.dont_throw) detail::fail_no_convergence(pass, improvement, accuracy);
            converged = false;
            break;
        }
        valid_data = true;
    }
    // Repeated passes stop on the node change: each helper is checked on the
    // finished curve. A single pass checked each node as it was solved, and
    // no later node moves the curve a helper prices on: none read past its
    // node.
    if (loop_required && converged && fitted) {
        const std::span<const std::shared_ptr<Helper>> alive(helpers.data() + first_alive, n);
        if (auto missed = detail::first_missed_quote<Traits>(nodes, alive, accuracy)) {
            if (!options.dont_throw)
                detail::fail_bootstrap_failed(missed->first->pillar_date(), missed->first->maturity_date(),
                                              missed->second);
            fitted = false;
        }
    }
    nodes.set_valid(fitted && converged);
}

template <class Traits, class Curve, class Helper>
IterativeBootstrap::NodeOutcome IterativeBootstrap::solve_node(const Curve& curve, const Helper& helper,
                                                               std::size_t i, std::size_t k, bool valid_data,
                                                               bool warm, double accuracy,
                                                               const IterativeBootstrapOptions& options,
                                                               bool& fitted) {
    using Interpolator = typename Curve::interpolator_type;
    InterpolatedCurve<Interpolator>& nodes = curve.nodes(BootstrapAccess{});

    // Every trial below moves node i alone: on a local interpolation the
    // helper may reuse what it computed from the rest of the curve.
    ChangeScope moved;
    if constexpr (!Interpolator::global) {
        const std::uint64_t stamp = ChangeScope::next_stamp();
        moved = local_change_scope(curve, nodes.dates(), nodes.times(), i, k, local_values<Traits>(), stamp, stamp);
    }
    const ChangeScopeGuard scope(BootstrapAccess{}, curve, moved);

    // Node i at x, then the helper's quote error off the curve rebuilt on
    // nodes 0..k. Nothing of the record is held across the helper's call,
    // which reads the curve back.
    const auto pillar_error = [&](double x) {
        Traits::set_node(nodes.data(), i, x);
        nodes.extend_interpolation(k);
        return helper.quote_error();
    };
    // What the solvers see: an error, or a non-finite quote error, is kept
    // aside and handed over as NaN, which ends the solve at once. The finite
    // values are kept for the check of the root.
    std::optional<KestroneError> reason;
    detail::SolveTrail trail;
    // The quote error at the node's previous value, once known, is not
    // asked for again (the warm solve starts there; a widened cold bracket
    // keeps its lower end).
    std::optional<std::pair<double, double>> known;
    // The evaluations of the current attempt, and the first two quote
    // errors: a bracketed solve asks for its ends first. `failed_at` is the
    // point whose evaluation gave the reason.
    std::size_t evaluations = 0;
    double end_errors[2] = {0.0, 0.0};
    double failed_at = std::numeric_limits<double>::quiet_NaN();
    const auto objective = [&](double x) {
        double e;
        if (known && x == known->first) {
            e = known->second;
        } else {
            try {
                e = pillar_error(x);
            } catch (const KestroneError& error) {
                reason = error;
                failed_at = x;
                ++evaluations;
                return std::numeric_limits<double>::quiet_NaN();
            }
            if (!std::isfinite(e)) {
                reason = detail::nonfinite_quote_error();
                failed_at = x;
                ++evaluations;
                return std::numeric_limits<double>::quiet_NaN();
            }
        }
        trail.record(x, e);
        if (evaluations < 2) end_errors[evaluations] = e;
        ++evaluations;
        return e;
    };

    // The node value at which the quote error of (x, e) vanishes within two
    // tolerances, or none: the zero of the secant through (x, e) and an
    // earlier evaluation of the solve where one serves as a probe, else a
    // probe of its own. An earlier evaluation serves when the rounding of
    // its quote error moves that zero by no more than a thousandth of a
    // tolerance, and when it is near enough that the quote error's curvature
    // does not. On a global interpolation, whose quote errors can jump, it
    // must also lie a probe's distance away, on the same side of zero and
    // away from the crossing.
    // The zero of the check's own probe line, met or not.
    double probed_zero = std::numeric_limits<double>::quiet_NaN();
    const auto zero_near = [&](double x, double e) -> std::optional<double> {
        probed_zero = std::numeric_limits<double>::quiet_NaN();
        const double tolerance = detail::node_tolerance(accuracy, x);
        const double distance = detail::probe_distance(tolerance);
        const double direction = trail.away_from_crossing();
        const double rounding = detail::rounding_level(helper.quote().current_link()->value());
        if (trail.x() == x) {
            std::optional<double> met;
            trail.newest_serving([&](double xp, double ep) {
                if (xp == x || !(std::fabs(xp - x) <= 65536.0 * distance)) return false;
                if constexpr (Interpolator::global)
                    if (!(std::fabs(xp - x) >= distance && ((ep > 0.0 && e > 0.0) || (ep < 0.0 && e < 0.0)) &&
                          (xp > x) == (direction > 0.0)))
                        return false;
                met = detail::met_node(x, e, xp, ep, 2.0 * tolerance);
                if (met && std::fabs(*met - x) * rounding <= tolerance / 1024.0 * std::fabs(ep - e)) return true;
                met.reset();
                return false;
            });
            if (met) return met;
        }
        const double probe = x + direction * distance;
        const double probe_error = objective(probe);
        if (reason) return std::nullopt;
        probed_zero = detail::secant_zero(x, e, probe, probe_error);
        return detail::met_node(x, e, probe, probe_error, 2.0 * tolerance);
    };

    // The check of a solver's root, from its last evaluation when that lies
    // within a tolerance of the root; `checked` keeps the point checked.
    std::pair<double, double> checked;
    const auto meeting_node = [&](double root) -> std::optional<double> {
        checked = {trail.x(), trail.e()};
        if (!(std::fabs(checked.first - root) <= detail::node_tolerance(accuracy, root))) {
            checked = {root, objective(root)};
            if (reason) return std::nullopt;
        }
        return zero_near(checked.first, checked.second);
    };

    double x_min = options.min_value ? *options.min_value
                                     : Traits::min_value_after(i, nodes.times(), nodes.data(), valid_data);
    double x_max = options.max_value ? *options.max_value
                                     : Traits::max_value_after(i, nodes.times(), nodes.data(), valid_data);
    // The traits' widening and reach hold for the traits' own bracket.
    const bool traits_bracket = !options.min_value && !options.max_value;
    // A warm node that a fresh fit could not reach.
    const auto beyond_cold_reach = [&](double x) noexcept {
        if constexpr (detail::WidensColdBracket<Traits>)
            return warm && traits_bracket && !Traits::within_cold_reach(x);
        else
            return false;
    };
    // A node of a full earlier solution that still meets its quote (the
    // quotes before it did not move) needs no solve, when it lies in the
    // bracket the solve would search.
    if (valid_data) {
        const double x = nodes.data()[i];
        if (x >= x_min && x <= x_max) {
            const double e = objective(x);
            if (!reason) {
                known.emplace(x, e);
                // Rounding in quote units says the node is close; the probe
                // says how close, and places it.
                if (detail::at_rounding_level(e, helper.quote().current_link()->value()))
                    if (const std::optional<double> met = zero_near(x, e)) {
                        if (beyond_cold_reach(*met)) return NodeOutcome::restart_cold;
                        Traits::set_node(nodes.data(), i, *met);
                        nodes.extend_interpolation(k);
                        return NodeOutcome::solved;
                    }
            }
            // The solve starts from the node as it was, not from the probe.
            Traits::set_node(nodes.data(), i, x);
            reason.reset();
            trail = {};
        }
    }

    // The cold widening of the traits' own bracket: the traits' steps, and
    // for each end the last value at which it evaluated and the nearest
    // value beyond that at which it did not (NaN while there is none). The
    // first end that failed, with its bracket, is the failure should the
    // search end without a fit.
    double step_min = x_min;
    double step_max = x_max;
    bool steps_left = true;
    detail::ColdEnd low;
    detail::ColdEnd high;
    std::optional<KestroneError> first_failure;
    double failed_bracket[2] = {0.0, 0.0};

    const Solver1D settings{options.max_evaluations, std::nullopt, std::nullopt};
    for (std::size_t attempt = 1;;) {
        const bool usable = std::isfinite(x_min) && std::isfinite(x_max) && x_min < x_max &&
                            std::isfinite(x_max - x_min);
        if (!usable) {
            if (warm) return NodeOutcome::restart_cold;
            detail::fail_invalid_bracket(x_min, x_max);
        }
        // Taken afresh at each attempt: with valid data a failed attempt
        // leaves the node at its last trial, the next guess.
        const double guess = pull_inside(Traits::guess(i, nodes.times(), nodes.data(), valid_data), x_min, x_max);

        reason.reset();
        trail = {};
        evaluations = 0;
        std::optional<double> root;
        // The solver refused the bracket after asking for its ends alone,
        // both of one sign (an end whose error is zero up to rounding is a
        // root): the bracket holds no root it can find.
        bool no_root_between_ends = false;
        // An end of the bracket did not evaluate (the lower end is asked
        // for first); the solve ended there.
        bool low_failed = false;
        bool high_failed = false;
        try {
            root = valid_data ? FiniteDifferenceNewtonSafe(settings).solve(objective, accuracy, guess, x_min, x_max)
                              : Brent(settings).solve(objective, accuracy, guess, x_min, x_max);
        } catch (const KestroneError& error) {
            // The helper's own error, when there is one, is the reason.
            if (!reason) {
                reason = error;
                no_root_between_ends =
                    evaluations == 2 && std::signbit(end_errors[0]) == std::signbit(end_errors[1]);
            } else {
                low_failed = evaluations == 1 && failed_at == x_min;
                high_failed = evaluations == 2 && failed_at == x_max;
            }
            root.reset();
        }
        if (reason) root.reset();

        if (root) {
            if (!std::isfinite(*root)) detail::fail_nonfinite_root();
            std::optional<double> met = meeting_node(*root);
            // The warm solver stops on its step, whose secant slope can leave
            // the root a few tolerances off a zero that is there: one step
            // onto the zero the check found, within a probe's distance, and
            // the check again from there. Across a jump the second check
            // fails as the first did.
            if (!met && !reason &&
                std::fabs(probed_zero - checked.first) <=
                    detail::probe_distance(detail::node_tolerance(accuracy, checked.first)))
                met = meeting_node(probed_zero);
            if (met) {
                if (beyond_cold_reach(*met)) return NodeOutcome::restart_cold;
                Traits::set_node(nodes.data(), i, *met);
                nodes.extend_interpolation(k);
                return NodeOutcome::solved;
            }
            if (!reason)
                reason = detail::quote_not_met(checked.second, checked.first,
                                               2.0 * detail::node_tolerance(accuracy, checked.first));
        }
        if (warm) return NodeOutcome::restart_cold;
        if constexpr (detail::WidensColdBracket<Traits>) {
            // Not an attempt of the options': the traits' first bracket
            // grows to their bound before the options' widening takes it on.
            // An end that has failed to evaluate no longer takes the traits'
            // steps: it halves its distance to the nearest failed value from
            // the last value that evaluated, moving out when the new point
            // holds no root and back when it fails in turn.
            if (!valid_data && traits_bracket) {
                if (no_root_between_ends) {
                    low.held = x_min;
                    high.held = x_max;
                    if (steps_left) steps_left = Traits::widen_cold_bracket(step_min, step_max);
                    const std::optional<double> next_min = low.next(step_min, steps_left);
                    const std::optional<double> next_max = high.next(step_max, steps_left);
                    if (next_min || next_max) {
                        if (!next_min) known.emplace(x_min, end_errors[0]);
                        else if (!next_max) known.emplace(x_max, end_errors[1]);
                        x_min = next_min.value_or(x_min);
                        x_max = next_max.value_or(x_max);
                        continue;
                    }
                } else if ((low_failed && std::isfinite(low.held)) || (high_failed && std::isfinite(high.held))) {
                    if (!first_failure) {
                        first_failure = reason;
                        failed_bracket[0] = x_min;
                        failed_bracket[1] = x_max;
                    }
                    // An end that can move back no further stays at the
                    // last value that evaluated, while the other end, not
                    // yet asked for when the lower one failed, goes on.
                    detail::ColdEnd& end = low_failed ? low : high;
                    end.failed = failed_at;
                    const double next = end.next(failed_at, false).value_or(end.held);
                    if (high_failed) {
                        // The lower end evaluated before the upper one failed.
                        low.held = x_min;
                        known.emplace(x_min, end_errors[0]);
                        x_max = next;
                    } else {
                        x_min = next;
                    }
                    continue;
                }
                // The search ends without a fit: the first end that failed
                // stopped it, as it would have without the halving.
                if (first_failure) {
                    reason = first_failure;
                    x_min = failed_bracket[0];
                    x_max = failed_bracket[1];
                }
            }
        }
        if (attempt < options.max_attempts) {
            widen(x_min, x_max, options);
            ++attempt;
            continue;
        }
        if (options.dont_throw) {
            const double x = dont_throw_fallback(pillar_error, x_min, x_max, options.dont_throw_steps);
            Traits::set_node(nodes.data(), i, x);
            nodes.extend_interpolation(k);
            fitted = false;
            return NodeOutcome::solved;
        }
        detail::fail_bootstrap_failed(helper.pillar_date(), helper.maturity_date(), *reason);
    }
}

}  // namespace kestrone
