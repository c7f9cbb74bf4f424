#pragma once
// The check that every sample accumulator makes before it takes a sample, so
// that a refused sample leaves the accumulator as it was.

namespace kestrone {

// Throws "sample value must not be NaN", then "negative weight ({}) not
// allowed" for a weight that is negative or NaN. A weight of 0 passes.
void check_sample(double value, double weight);

}  // namespace kestrone
