#pragma once
// A fixed amount paid on a date: redemptions, fees, the legs of zero-coupon
// trades.

#include "cashflows/cashflow.hpp"

namespace kestrone {

class SimpleCashFlow final : public CashFlow {
  public:
    // Refuses the null date, then the null real (the largest single-precision
    // value, which marks an unset amount); any other amount is taken,
    // non-finite ones included.
    SimpleCashFlow(double amount, Date date);

    Observable& observable() const override { return observable_; }
    Date date() const override { return date_; }
    double amount() const override { return amount_; }

  private:
    mutable Observable observable_;
    double amount_;
    Date date_;
};

}  // namespace kestrone
