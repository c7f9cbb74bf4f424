/*
 * Actual/365 (Fixed): plain day differences, with year fractions over a constant 365.
 */
#include "time/daycounters/actual365fixed.hpp"

#include "errors.hpp"

namespace kestrone {

std::string_view Actual365Fixed::name() const { return "Actual/365 (Fixed)"; }

std::int32_t Actual365Fixed::day_count(Date d1, Date d2) const { return d2 - d1; }

// 1 January 2024 to 1 January 2025 is 366 days, so the fraction is 366/365, about 1.0027.
double Actual365Fixed::year_fraction(Date d1, Date d2, Date, Date) const { return (d2 - d1) / 365.0; }

void Actual365Fixed::year_fractions(std::span<const Date> dates, std::span<double> out) const {
    KS_STOP_UNLESS(dates.size() == out.size() + 1, "consecutive periods need one date more than fractions");
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = (dates[i + 1] - dates[i]) / 365.0;
}

}  // namespace kestrone
