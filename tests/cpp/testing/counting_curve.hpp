#pragma once
// A yield curve fixed at a reference date on Actual/365 (Fixed) whose
// discount factor is a function of time that the test gives; it counts the
// discount factors it is asked for (range checks are not counted).

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "termstructures/yieldtermstructure.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone::testing {

class CountingCurve final : public YieldTermStructure {
  public:
    CountingCurve(Date reference, std::function<double(double)> discount, Date max_date = Date::max_date())
        : YieldTermStructure(
              TermStructureBase::with_reference_date(reference, std::nullopt, DayCounter::actual365_fixed())),
          discount_(std::move(discount)),
          max_date_(max_date) {}
    // exp(-rate t): a flat continuously compounded rate.
    static std::shared_ptr<CountingCurve> flat(Date reference, double rate, Date max_date = Date::max_date()) {
        return std::make_shared<CountingCurve>(reference, [rate](double t) { return std::exp(-rate * t); },
                                               max_date);
    }

    Date max_date() const override { return max_date_; }
    double discount_impl(double t) const override {
        ++lookups;
        return discount_(t);
    }

    mutable int lookups = 0;

  private:
    std::function<double(double)> discount_;
    Date max_date_;
};

}  // namespace kestrone::testing
