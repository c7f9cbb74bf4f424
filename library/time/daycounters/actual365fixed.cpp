#include "time/daycounters/actual365fixed.hpp"

namespace kestrone {

std::string_view Actual365Fixed::name() const { return "Actual/365 (Fixed)"; }

std::int32_t Actual365Fixed::day_count(Date d1, Date d2) const { return d2 - d1; }

double Actual365Fixed::year_fraction(Date d1, Date d2, Date, Date) const { return (d2 - d1) / 365.0; }

}  // namespace kestrone
