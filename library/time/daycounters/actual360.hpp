#pragma once
// Actual/360: actual days over 360, optionally counting the last day too.

#include "time/daycounter.hpp"

namespace kestrone {

class Actual360 final : public DayCounterImpl {
  public:
    explicit Actual360(bool include_last = false) : include_last_(include_last) {}

    // "Actual/360", or "Actual/360 (inc)" with the last day included.
    std::string_view name() const override;
    std::int32_t day_count(Date d1, Date d2) const override;
    double year_fraction(Date d1, Date d2, Date ref_start, Date ref_end) const override;
    // The same arithmetic as `year_fraction`, without a call per period.
    void year_fractions(std::span<const Date> dates, std::span<double> out) const override;

    bool include_last() const noexcept { return include_last_; }

  private:
    bool include_last_;
};

}  // namespace kestrone
