#pragma once
// What the overnight coupon tests share: their January 2024 dates on TARGET
// (Fri 12, Sat 13, Mon 15 ... Fri 19, Sat 20, Mon 22, Tue 23), the forecasts
// of a flat 3 % continuous Actual/365 (Fixed) curve, and how closely rates
// agree.

#include <cmath>

#include "time/date.hpp"

namespace kestrone::testing::overnight {

inline const Date fri12(12, 1, 2024);
inline const Date sat13(13, 1, 2024);
inline const Date mon15(15, 1, 2024);
inline const Date tue16(16, 1, 2024);
inline const Date wed17(17, 1, 2024);
inline const Date thu18(18, 1, 2024);
inline const Date fri19(19, 1, 2024);
inline const Date sat20(20, 1, 2024);
inline const Date mon22(22, 1, 2024);
inline const Date tue23(23, 1, 2024);

// A compound factor near 1 loses its last bits in F - 1, which a period of
// days then divides: rates agree to a few 1e-14.
inline constexpr double rate_tolerance = 5e-14;

// The simple forward rate of the flat 3 % curve over `days` days, on
// Actual/360: the index's forecast for a day that runs that long.
inline double forward(int days) { return (std::exp(0.03 * days / 365.0) - 1.0) / (days / 360.0); }

}  // namespace kestrone::testing::overnight
