#pragma once
// The 30/360 family: each month counts 30 days and the year 360, after
// moving month-end days by the rules of each market.

#include <cstdint>

#include "time/daycounter.hpp"

namespace kestrone {

// The six distinct rules behind the nine conventions.
enum class Thirty360Kind : std::uint8_t {
    Us = 0,             // "30/360 (US)"
    BondBasis = 1,      // "30/360 (Bond Basis)"
    EurobondBasis = 2,  // "30E/360 (Eurobond Basis)"
    Italian = 3,        // "30/360 (Italian)"
    Isda = 4,           // "30E/360 (ISDA)"
    Nasd = 5,           // "30/360 (NASD)"
};

Thirty360Kind thirty360_kind(Thirty360Convention convention);

class Thirty360 final : public DayCounterImpl {
  public:
    // The termination date (null when none) is read by the ISDA kind only.
    explicit Thirty360(Thirty360Kind kind, Date termination_date = Date())
        : termination_date_(termination_date), kind_(kind) {}

    std::string_view name() const override;
    std::int32_t day_count(Date d1, Date d2) const override;
    double year_fraction(Date d1, Date d2, Date ref_start, Date ref_end) const override;

    Thirty360Kind kind() const noexcept { return kind_; }
    Date termination_date() const noexcept { return termination_date_; }

  private:
    Date termination_date_;
    Thirty360Kind kind_;
};

}  // namespace kestrone
