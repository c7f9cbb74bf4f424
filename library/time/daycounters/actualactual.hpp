#pragma once
// The three Actual/Actual rules. All count actual days; they differ in the
// year the days are divided by:
// - ISMA (bonds): the coupon period, given as a reference period, stands for
//   a fraction of a year; irregular first and last periods are measured
//   against the regular periods next to them;
// - ISDA: the days in each calendar year over that year's length;
// - AFB: whole years counted back from the end, the rest over 365, or 366
//   when it spans a 29 February.
// Each gives 0 for equal dates and the negated fraction for swapped dates.

#include "time/daycounter.hpp"

namespace kestrone {

class ActualActualIsma final : public DayCounterImpl {
  public:
    std::string_view name() const override;
    std::int32_t day_count(Date d1, Date d2) const override;
    double year_fraction(Date d1, Date d2, Date ref_start, Date ref_end) const override;
};

class ActualActualIsda final : public DayCounterImpl {
  public:
    std::string_view name() const override;
    std::int32_t day_count(Date d1, Date d2) const override;
    double year_fraction(Date d1, Date d2, Date ref_start, Date ref_end) const override;
};

class ActualActualAfb final : public DayCounterImpl {
  public:
    std::string_view name() const override;
    std::int32_t day_count(Date d1, Date d2) const override;
    double year_fraction(Date d1, Date d2, Date ref_start, Date ref_end) const override;
};

}  // namespace kestrone
