#pragma once
// What the volatility tests share: the day counter under which whole numbers
// of 365 days are whole years, and the non-finite inputs every check refuses.

#include <limits>

#include "time/daycounter.hpp"

namespace kestrone::testing {

inline const DayCounter act365 = DayCounter::actual365_fixed();
inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

}  // namespace kestrone::testing
