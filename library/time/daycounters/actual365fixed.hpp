#pragma once
// Actual/365 (Fixed): actual days over 365, leap years or not.

#include "time/daycounter.hpp"

namespace kestrone {

class Actual365Fixed final : public DayCounterImpl {
  public:
    std::string_view name() const override;
    std::int32_t day_count(Date d1, Date d2) const override;
    double year_fraction(Date d1, Date d2, Date ref_start, Date ref_end) const override;
    // The same arithmetic as `year_fraction`, without a call per period.
    void year_fractions(std::span<const Date> dates, std::span<double> out) const override;
};

}  // namespace kestrone
