#pragma once
// The local bootstrap of a forward-rate curve under convex-monotone
// interpolation: instead of one root search per node, it fits `localisation`
// nodes together against the helpers whose pillars they are, by least
// squares (Levenberg-Marquardt), then slides the window on by one node and
// fits again, each window starting from what the earlier ones found.
//
// Windows are numbered by j = L-1 .. n-1 (L = localisation, n helpers), the
// position of the window's last helper in pillar order; window j fits nodes
// j+2-L .. j+1 against helpers j+1-L .. j. Node 0 sits on the reference date
// and repeats node 1. Every run starts cold, from 0.05 at every node, and
// leaves the record's valid flag cleared (so nothing may read that flag as
// "bootstrapped" for this curve).
//
// The interpolation is not local: a later window moves the curve that the
// helpers of earlier windows price off. After the windows the curve takes
// the convex-monotone interpolation of all its nodes and every helper is
// checked against its quote (termstructures/bootstrapcheck.hpp); while one
// misses, the windows are fitted again in order on that whole-curve
// interpolation. Passes that settle with a quote still missed fail with
// "bootstrap failed at pillar {} (maturity {}): {}"; after the forward
// curve's pass limit, "convergence not reached after {} iterations; last
// improvement {}, required accuracy {}". The fit holds its helpers while it
// runs (`HelperHold`).

#include <cstddef>
#include <optional>

namespace kestrone {

struct LocalBootstrap {
    using settings_type = LocalBootstrap;

    // Unset: the curve's own accuracy.
    std::optional<double> accuracy;
    // Nodes, and helpers, fitted together in one window; at least 1.
    std::size_t localisation = 2;
    // Fit under every node value of the window strictly positive.
    bool force_positive = true;

    // Fits every node of `curve` or throws the first error. Instantiated for
    // the convex-monotone forward curve.
    template <class Traits, class Curve>
    static void calculate(const Curve& curve, const LocalBootstrap& settings);
};

}  // namespace kestrone
