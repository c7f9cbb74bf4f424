#pragma once
// The hand-worked contract of the CDS engine tests: coupons accruing
// 2024-03-20 -> 06-20 -> 09-20 -> 12-20 -> 2025-03-20 (92, 92, 91 and 90
// days, all weekdays) paid on their end dates, valued on 2024-03-20, with the
// upfront and the rebate paid on 2024-03-25.

#include <vector>

#include "instruments/creditdefaultswap.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/schedule.hpp"

namespace kestrone::testing::cds {

inline const DayCounter act360 = DayCounter::actual360();
inline const DayCounter act365 = DayCounter::actual365_fixed();
inline const Date today(20, 3, 2024);
inline const std::vector<Date> coupon_dates{Date(20, 3, 2024), Date(20, 6, 2024), Date(20, 9, 2024),
                                            Date(20, 12, 2024), Date(20, 3, 2025)};
inline const Schedule premium_dates(coupon_dates);

// Traded today, upfront and rebate on 2024-03-25.
inline CdsTerms hand_worked_terms() { return CdsTerms{.upfront_date = Date(25, 3, 2024), .trade_date = today}; }

}  // namespace kestrone::testing::cds
