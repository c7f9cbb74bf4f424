#include "instruments/zerocouponinflationswap.hpp"

#include <cmath>
#include <utility>
#include <vector>

namespace kestrone {

ZeroCouponInflationSwap::ZeroCouponInflationSwap(Leg fixed_leg, Leg inflation_leg, bool fixed_leg_paid,
                                                 ZeroCouponInflationSwapTerms terms,
                                                 std::shared_ptr<Settings> settings)
    : Swap({std::move(fixed_leg), std::move(inflation_leg)}, {fixed_leg_paid, !fixed_leg_paid},
           std::move(settings)),
      terms_(std::move(terms)) {}

double ZeroCouponInflationSwap::fixed_leg_bps() const {
    const double discount = end_discount(0);
    const double sign = payer()[0] < 0.0 ? -1.0 : 1.0;
    const double t = terms_.day_counter.year_fraction(terms_.start_date, terms_.maturity_date);
    const double k = terms_.fixed_rate;
    return (std::pow((k + 1.0) + 0.0001, t) - std::pow(k + 1.0, t)) * (sign * discount * terms_.nominal);
}

}  // namespace kestrone
