/*
 * Hands a flow's two occurrence tests to the shared event rules, passing its payment date or its
 * ex-coupon date, which may be none.
 */
#include "cashflows/cashflow.hpp"

#include "event.hpp"

namespace kestrone {

bool CashFlow::has_occurred(const Settings& settings, std::optional<Date> reference_date,
                            std::optional<bool> include_reference_date) const {
    return cash_flow_has_occurred(date(), settings, reference_date, include_reference_date);
}

bool CashFlow::trading_ex_coupon(const Settings& settings, std::optional<Date> reference_date) const {
    return cash_flow_trading_ex_coupon(ex_coupon_date(), settings, reference_date);
}

}  // namespace kestrone
