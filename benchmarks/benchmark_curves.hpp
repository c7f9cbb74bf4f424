#pragma once
// The discount curve the rate benchmarks price on: 30 log-linear nodes from
// `reference` to a little over thirty years (the first after three months,
// densest at the short end), on a zero rate rising from 2 % by 0.1 % a year,
// shifted by `shift`.

#include <cmath>
#include <memory>
#include <vector>

#include "termstructures/yields/discountcurve.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone::benchmarks {

inline std::shared_ptr<DiscountCurve> rising_discount_curve(Date reference, double shift = 0.0) {
    const DayCounter act365 = DayCounter::actual365_fixed();
    std::vector<Date> dates{reference};
    for (int i = 1; i < 30; ++i) dates.push_back(reference + 90 + (i - 1) * (i - 1) * 14);
    std::vector<double> discounts;
    for (Date d : dates) {
        const double t = act365.year_fraction(reference, d);
        discounts.push_back(std::exp(-(0.02 + shift + 0.001 * t) * t));
    }
    return std::make_shared<DiscountCurve>(dates, discounts, act365);
}

}  // namespace kestrone::benchmarks
