#pragma once
// How the daily rates of an overnight index combine into the rate of a
// period: averaged, each day weighted by its accrual fraction, or compounded.
// Shared by the overnight coupons, the overnight-indexed swap and the
// overnight-index future.

namespace kestrone {

enum class RateAveraging {
    Simple = 0,
    Compound = 1,
};

}  // namespace kestrone
