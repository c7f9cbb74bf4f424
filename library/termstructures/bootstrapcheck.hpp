#pragma once
// Whether a bootstrapped node meets its helper's quote, in the node's own
// units.
//
// A solver's root is only where the solver stopped: a quote error that
// jumps across zero (a forward curve held positive, whose shape switches
// as a node crosses its bound) has a sign change and no zero, and a solver
// closes in on the jump all the same. Quote errors are no measure either:
// quotes come in rates, prices on a notional of 10 000 or volatilities, so
// an accuracy in node units says nothing about them. The test is therefore
// made where the accuracy lives, on the node: the quote error e at node
// value x is met when the straight line through (x, e) and a probe a little
// further away crosses zero within a small multiple of the node tolerance
// (a finished curve's check also passes an error at the rounding level of
// the quote, without a probe). The
// probe goes away from the last point the solver saw on the other side of
// zero, so that a jump never lies between the two points, and far enough
// (1024 tolerances) that rounding in the quote error cannot tilt the line.
// Where the line crosses zero is also a better node than the solver's
// stopping point, which the bootstrap keeps instead (the root of a secant
// step, as in R. P. Brent, "Algorithms for Minimization without
// Derivatives", Prentice-Hall, 1973, chapter 4).

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "errors.hpp"
#include "termstructures/interpolatedcurve.hpp"

namespace kestrone::detail {

// The reason of a node that does not meet its helper's quote: "quote error
// {} at node value {} does not vanish within {} of it".
[[gnu::cold]] KestroneError quote_not_met(double error, double node, double reach);

// The tolerance of a node at value x: the bootstrap's accuracy plus a few
// units in the last place of x, below which no solver can place a root.
inline double node_tolerance(double accuracy, double x) noexcept {
    const double magnitude = std::fabs(x);
    return accuracy + 8.0 * (std::nextafter(magnitude, std::numeric_limits<double>::infinity()) - magnitude);
}

// A quote error that is zero up to the rounding of a quote of that size.
// Rounding in quote units can still be a hundred times the accuracy in
// node units (a long swap's rate moves by a tenth of its last discount
// factor), so this passes a finished node but places none.
inline double rounding_level(double quote) noexcept {
    return 64.0 * std::numeric_limits<double>::epsilon() * std::fmax(1.0, std::fabs(quote));
}
inline bool at_rounding_level(double error, double quote) noexcept {
    return std::fabs(error) <= rounding_level(quote);
}

// The distance from a node to the probe of its check.
inline double probe_distance(double tolerance) noexcept { return 1024.0 * tolerance; }

// Where the line through (x0, e0) and (x1, e1) crosses zero; NaN when it
// does not.
inline double secant_zero(double x0, double e0, double x1, double e1) noexcept {
    const double slope = (e1 - e0) / (x1 - x0);
    if (!(slope != 0.0) || !std::isfinite(slope)) return std::numeric_limits<double>::quiet_NaN();
    return x0 - e0 / slope;
}

// The node value that meets the quote: x itself for a zero error, else
// the secant zero of (x, e) and (probe, probe_error) when it lies within
// `reach` of x; none otherwise.
inline std::optional<double> met_node(double x, double e, double probe, double probe_error, double reach) noexcept {
    if (e == 0.0) return x;
    const double zero = secant_zero(x, e, probe, probe_error);
    if (std::fabs(zero - x) <= reach) return zero;
    return std::nullopt;
}

// The evaluations of one solve that its check reuses: the latest few at
// distinct points, and the latest on either side of zero.
struct SolveTrail {
    static constexpr double none = std::numeric_limits<double>::quiet_NaN();
    static constexpr std::size_t depth = 4;

    // Ring of the latest evaluations; `latest` indexes the newest.
    double xs[depth] = {none, none, none, none};
    double es[depth] = {none, none, none, none};
    std::size_t latest = 0;
    double last_positive = none;
    double last_negative = none;

    double x() const noexcept { return xs[latest]; }
    double e() const noexcept { return es[latest]; }

    void record(double at, double error) noexcept {
        if (at != xs[latest]) latest = (latest + 1) % depth;
        xs[latest] = at;
        es[latest] = error;
        if (error > 0.0) last_positive = at;
        if (error < 0.0) last_negative = at;
    }

    // +1 or -1: away from the latest point on the other side of zero from
    // the latest evaluation (upwards when there is none).
    double away_from_crossing() const noexcept {
        const double other = e() > 0.0 ? last_negative : last_positive;
        return other > x() ? -1.0 : 1.0;
    }

    // The newest earlier evaluation (k = 1 .. depth-1 back) that `serves`
    // as a probe of the latest one; its index, or `depth` for none.
    template <class Serves>
    std::size_t newest_serving(Serves&& serves) const {
        for (std::size_t back = 1; back < depth; ++back) {
            const std::size_t k = (latest + depth - back) % depth;
            if (serves(xs[k], es[k])) return k;
        }
        return depth;
    }
};

// The check of a finished curve, whose passes stopped on the node change:
// helper m-1 of `helpers` fits node m (m = 1..n) and must meet its quote
// within ten node tolerances. Returns the first helper that does not, with
// the reason (its own error when it cannot price). Each probe moves one
// node and rebuilds the interpolation on all nodes; the node is put back.
template <class Traits, class Interpolator, class Helper>
std::optional<std::pair<const Helper*, KestroneError>> first_missed_quote(InterpolatedCurve<Interpolator>& nodes,
                                                                          std::span<const std::shared_ptr<Helper>> helpers,
                                                                          double accuracy) {
    const std::size_t n = helpers.size();
    for (std::size_t m = 1; m <= n; ++m) {
        const Helper& helper = *helpers[m - 1];
        const double x = nodes.data()[m];
        const double reach = 10.0 * node_tolerance(accuracy, x);
        const double probe = x + probe_distance(node_tolerance(accuracy, x));
        double e = 0.0;
        std::optional<double> met;
        bool moved = false;
        try {
            const double quote = helper.quote().current_link()->value();
            e = helper.quote_error();
            if (at_rounding_level(e, quote)) continue;
            Traits::set_node(nodes.data(), m, probe);
            moved = true;
            nodes.extend_interpolation(n);
            met = met_node(x, e, probe, helper.quote_error(), reach);
        } catch (const KestroneError& error) {
            if (moved) {
                Traits::set_node(nodes.data(), m, x);
                nodes.extend_interpolation(n);
            }
            return std::pair<const Helper*, KestroneError>(&helper, error);
        }
        Traits::set_node(nodes.data(), m, x);
        nodes.extend_interpolation(n);
        if (!met) return std::pair<const Helper*, KestroneError>(&helper, quote_not_met(e, x, reach));
    }
    return std::nullopt;
}

}  // namespace kestrone::detail
