#include "termstructures/localbootstrap.hpp"

#include <algorithm>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "errors.hpp"
#include "math/optimization/constraint.hpp"
#include "math/optimization/costfunction.hpp"
#include "math/optimization/endcriteria.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "math/optimization/problem.hpp"
#include "termstructures/bootstrapcheck.hpp"
#include "termstructures/iterativebootstrap.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"

namespace kestrone {

namespace {

[[noreturn, gnu::cold]] void fail_too_few_helpers(std::size_t n) {
    KS_FAIL("not enough instruments: {} provided, {} required", n, 2);
}

[[noreturn, gnu::cold]] void fail_too_few_for_window(std::size_t n, std::size_t localisation) {
    KS_FAIL("not enough instruments: {} provided, {} required.", n, localisation);
}

[[noreturn, gnu::cold]] void fail_same_pillar(Date pillar) {
    KS_FAIL("two instruments have the same pillar date ({})", pillar);
}

[[noreturn, gnu::cold]] void fail_invalid_quote(std::size_t position, Date maturity, Date pillar) {
    KS_FAIL("instrument {} (maturity: {}, pillar: {}) has an invalid quote", position, maturity, pillar);
}

[[noreturn, gnu::cold]] void fail_not_stripped(EndCriteriaType type) {
    KS_FAIL("Unable to strip yieldcurve to required accuracy: {}", type);
}

// The interpolation of a window over nodes 0..last_node, continuing the
// sections that the previous window settled.
template <class Interpolator, class Interpolation = typename Interpolator::interpolation_type>
Interpolation window_interpolation(const InterpolatedCurve<Interpolator>& nodes, std::size_t last_node,
                                   std::size_t localisation, const Interpolation* previous, std::size_t node_count) {
    const std::span<const double> x(nodes.times().data(), last_node + 1);
    const std::span<const double> y(nodes.data().data(), last_node + 1);
    return nodes.interpolator().local_interpolate(x, y, localisation, previous, node_count);
}

// The residuals of one window: its node values set to the trial point, the
// curve's interpolation rebuilt on nodes 0..j+1 (on every node, in the
// passes after the first), then each helper's quote error. Residuals cannot fail: the first error met is kept aside for the
// bootstrap to report, and the point gets non-finite residuals, which the
// minimiser steps away from (or refuses as a start).
template <class Traits, class Interpolator>
class LocalBootstrapCostFunction final : public CostFunction {
  public:
    using Interpolation = typename Interpolator::interpolation_type;

    LocalBootstrapCostFunction(InterpolatedCurve<Interpolator>& nodes,
                               std::span<const std::shared_ptr<RateHelper>> helpers, std::size_t first_node,
                               std::size_t last_helper, std::size_t helper_count, const Interpolation* previous,
                               bool whole_curve, std::optional<KestroneError>& first_error)
        : nodes_(nodes),
          helpers_(helpers),
          first_node_(first_node),
          last_helper_(last_helper),
          helper_count_(helper_count),
          previous_(previous),
          whole_curve_(whole_curve),
          first_error_(first_error) {}

    Array values(const Array& x) const override {
        const std::size_t localisation = helpers_.size();
        try {
            for (std::size_t k = 0; k < localisation; ++k) Traits::set_node(nodes_.data(), first_node_ + k, x[k]);
            if (whole_curve_)
                nodes_.setup_interpolation();
            else
                nodes_.set_interpolation(
                    window_interpolation(nodes_, last_helper_ + 1, localisation, previous_, helper_count_ + 1));
            // The helpers read the curve back: nothing of the record is held.
            Array residuals(localisation);
            for (std::size_t k = 0; k < localisation; ++k) residuals[k] = helpers_[k]->quote_error();
            return residuals;
        } catch (const KestroneError& error) {
            if (!first_error_) first_error_ = error;
            return Array(localisation, std::numeric_limits<double>::quiet_NaN());
        }
    }

  private:
    InterpolatedCurve<Interpolator>& nodes_;
    std::span<const std::shared_ptr<RateHelper>> helpers_;
    std::size_t first_node_;
    std::size_t last_helper_;
    std::size_t helper_count_;
    const Interpolation* previous_;
    bool whole_curve_;
    std::optional<KestroneError>& first_error_;
};

}  // namespace

template <class Traits, class Curve>
void LocalBootstrap::calculate(const Curve& curve, const LocalBootstrap& settings) {
    using Interpolator = typename Curve::interpolator_type;
    using Interpolation = typename Interpolator::interpolation_type;

    const std::vector<std::shared_ptr<RateHelper>>& given = curve.helpers();
    const std::size_t n = given.size();
    const std::size_t localisation = settings.localisation;
    if (n < 2) fail_too_few_helpers(n);
    if (n <= localisation) fail_too_few_for_window(n, localisation);
    KS_REQUIRE(localisation >= 1, "the local bootstrap needs a window of at least one instrument");

    std::vector<std::shared_ptr<RateHelper>> helpers(given.begin(), given.end());
    std::stable_sort(helpers.begin(), helpers.end(),
                     [](const auto& a, const auto& b) { return a->pillar_date() < b->pillar_date(); });
    for (std::size_t k = 1; k < n; ++k)
        if (helpers[k - 1]->pillar_date() == helpers[k]->pillar_date()) fail_same_pillar(helpers[k]->pillar_date());
    for (std::size_t k = 0; k < n; ++k) {
        try {
            static_cast<void>(helpers[k]->quote().current_link()->value());
        } catch (const KestroneError&) {
            fail_invalid_quote(k + 1, helpers[k]->maturity_date(), helpers[k]->pillar_date());
        }
    }

    const auto self = curve.upgrade_self();
    const HelperHold<RateHelper> hold(helpers, &curve);
    for (const auto& helper : helpers) helper->set_term_structure(self);

    // Helpers on or before the reference date keep their nodes (and fail as
    // a grid that does not increase).
    const Date reference = curve.reference_date();
    std::vector<Date> dates{reference};
    std::vector<double> times{curve.time_from_reference(reference)};
    dates.reserve(n + 1);
    times.reserve(n + 1);
    Date latest = reference;
    for (const auto& helper : helpers) {
        const Date pillar = helper->pillar_date();
        dates.push_back(pillar);
        times.push_back(curve.time_from_reference(pillar));
        latest = std::max({latest, pillar, helper->latest_relevant_date()});
    }

    InterpolatedCurve<Interpolator>& nodes = curve.nodes(BootstrapAccess{});
    nodes.set_nodes(std::move(dates), std::move(times));
    nodes.reset_data(0.05, n + 1);
    nodes.set_max_date(latest);

    const double accuracy = settings.accuracy.value_or(curve.accuracy());
    const LevenbergMarquardt minimizer(accuracy, accuracy, accuracy, false);
    const EndCriteria end_criteria(100, 10, 0.0, accuracy, 0.0);
    const PositiveConstraint positive;
    const NoConstraint unconstrained;
    const Constraint& constraint = settings.force_positive ? static_cast<const Constraint&>(positive) : unconstrained;

    // Fits window j from `start`; `whole_curve` rebuilds the interpolation
    // on every node instead of growing it from `settled`.
    const auto fit_window = [&](std::size_t j, const Array& start, const Interpolation* settled, bool whole_curve) {
        const std::size_t first = j + 2 - localisation;
        std::optional<KestroneError> first_error;
        const LocalBootstrapCostFunction<Traits, Interpolator> cost(
            nodes, std::span<const std::shared_ptr<RateHelper>>(helpers.data() + (j + 1 - localisation), localisation),
            first, j, n, settled, whole_curve, first_error);
        Problem problem(cost, constraint, start);
        EndCriteriaType outcome = EndCriteriaType::None;
        try {
            outcome = minimizer.minimize(problem, end_criteria);
        } catch (const KestroneError&) {
            // A helper's own error explains the minimiser's complaint.
            if (first_error) throw *first_error;
            throw;
        }
        if (first_error) throw *first_error;
        if (outcome != EndCriteriaType::StationaryPoint && outcome != EndCriteriaType::StationaryFunctionValue &&
            outcome != EndCriteriaType::StationaryFunctionAccuracy)
            fail_not_stripped(outcome);
        for (std::size_t k = 0; k < localisation; ++k)
            Traits::set_node(nodes.data(), first + k, problem.current_value[k]);
    };

    std::optional<Interpolation> previous;
    for (std::size_t j = localisation - 1; j < n; ++j) {
        const std::size_t first = j + 2 - localisation;
        // The new node j+1 starts from node 0 in the first window (still at
        // its start value), then from the node two places before it.
        Array start(localisation);
        for (std::size_t k = 0; k + 1 < localisation; ++k) start[k] = nodes.data()[first + k];
        if (j < localisation)
            start[localisation - 1] = nodes.data()[0];
        else if (j == 1)
            start[localisation - 1] = 0.05;
        else
            start[localisation - 1] = nodes.data()[j - 1];

        const Interpolation* settled = previous ? &*previous : nullptr;
        nodes.set_interpolation(window_interpolation(nodes, j + 1, localisation, settled, n + 1));
        fit_window(j, start, settled, false);
        Interpolation solved = window_interpolation(nodes, j + 1, localisation, settled, n + 1);
        nodes.set_interpolation(solved);
        previous = std::move(solved);
    }

    // A window's fit moves nodes that earlier helpers price off, and each
    // window is fitted once: the helpers are checked on the whole curve,
    // and the windows are fitted again, on the whole curve, until every
    // helper meets its quote. Passes that settle off a quote, or that do not
    // settle, fail as the iterative run's do.
    const std::span<const std::shared_ptr<RateHelper>> all(helpers);
    nodes.setup_interpolation();
    std::vector<double> before;
    for (std::size_t pass = 1;; ++pass) {
        const auto missed = detail::first_missed_quote<Traits>(nodes, all, accuracy);
        if (!missed) return;
        double improvement = 0.0;
        if (pass > 1) {
            improvement = detail::largest_change(nodes.data(), before, n);
            if (improvement <= accuracy)
                detail::fail_bootstrap_failed(missed->first->pillar_date(), missed->first->maturity_date(),
                                              missed->second);
        }
        if (pass == Traits::max_iterations) detail::fail_no_convergence(pass - 1, improvement, accuracy);
        before.assign(nodes.data().begin(), nodes.data().end());
        for (std::size_t j = localisation - 1; j < n; ++j) {
            const std::size_t first = j + 2 - localisation;
            Array start(localisation);
            for (std::size_t k = 0; k < localisation; ++k) start[k] = nodes.data()[first + k];
            fit_window(j, start, nullptr, true);
            nodes.setup_interpolation();
        }
    }
}

template void LocalBootstrap::calculate<ForwardRate, PiecewiseLocalConvexMonotoneForward>(
    const PiecewiseLocalConvexMonotoneForward&, const LocalBootstrap&);

}  // namespace kestrone
