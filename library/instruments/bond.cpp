/*
 * Implements the bond instrument declared alongside it. The constructor sorts the leg, then
 * observes the evaluation date and every flow. `add_redemptions` rebuilds the redemption flows and
 * the notional schedule from the coupons, and the price queries look that schedule up at the
 * settlement date. `notional` throws until `add_redemptions` has run, because the schedule starts
 * empty, and so do `dirty_price`, `clean_price` and `accrued_amount`, which call it.
 * `fetch_results` or `setup_expired` fills the mutable `settlement_value_`, which `dirty_price`
 * reads after `calculate`.
 */
#include "instruments/bond.hpp"

#include <algorithm>
#include <utility>

#include "cashflows/cashflows.hpp"
#include "cashflows/coupon.hpp"
#include "cashflows/simplecashflow.hpp"
#include "errors.hpp"
#include "math/comparison.hpp"

namespace kestrone {

namespace {

// A stable sort keeps flows paid on the same date in insertion order, so a redemption appended
// after its coupons stays behind them.
void sort_by_date(Leg& leg) {
    std::stable_sort(leg.begin(), leg.end(),
                     [](const std::shared_ptr<CashFlow>& a, const std::shared_ptr<CashFlow>& b) {
                         return a->date() < b->date();
                     });
}

}  // namespace

void BondArguments::validate() const {
    KS_REQUIRE(!settlement_date.is_null(), "no settlement date provided");
    KS_REQUIRE(!cashflows.empty(), "no cash flow provided");
}

Bond::Bond(std::int32_t settlement_days, Calendar calendar, std::optional<Date> issue_date, Leg cashflows,
           std::shared_ptr<Settings> settings)
    : settings_(std::move(settings)),
      cashflows_(std::move(cashflows)),
      calendar_(std::move(calendar)),
      issue_date_(issue_date),
      settlement_days_(settlement_days) {
    settings_->evaluation_date_observable().register_observer(observer());
    // The sort comes before the checks below, which read the front and back flows as the earliest
    // and latest payments.
    sort_by_date(cashflows_);
    if (issue_date_ && !cashflows_.empty())
        KS_REQUIRE(*issue_date_ < cashflows_.front()->date(), "issue date must be earlier than first payment date");
    // An empty leg leaves the maturity unset.
    if (!cashflows_.empty()) maturity_date_ = cashflows_.back()->date();
    for (const auto& flow : cashflows_) flow->observable().register_observer(observer());
}

void Bond::add_redemptions(std::span<const double> prices) {
    // The redemptions of an earlier call would otherwise be paid twice.
    std::erase_if(cashflows_, [this](const std::shared_ptr<CashFlow>& flow) {
        // Membership is tested by pointer, so only the flow objects added by the last call are
        // removed, never a caller's flow with an equal amount and date.
        return std::find(redemptions_.begin(), redemptions_.end(), flow) != redemptions_.end();
    });
    redemptions_.clear();

    // The notional changes on the payment date of the last coupon on the
    // old nominal.
    std::vector<Date> schedule{Date()};
    std::vector<double> notionals;
    Date last_payment;
    for (const auto& flow : cashflows_) {
        const Coupon* coupon = flow->as_coupon();
        // Flows that are not coupons carry no nominal and add no step.
        if (coupon == nullptr) continue;
        const double nominal = coupon->nominal();
        if (notionals.empty()) {
            notionals.push_back(nominal);
        } else if (!approx_equal(nominal, notionals.back())) {
            notionals.push_back(nominal);
            schedule.push_back(last_payment);
        }
        // This is updated after the comparison, so each step is dated at the payment of the last
        // coupon on the old nominal.
        last_payment = coupon->date();
    }
    KS_REQUIRE(!notionals.empty(), "no coupons provided");
    // The final fall to zero is the redemption proper, dated at the last coupon's payment.
    notionals.push_back(0.0);
    schedule.push_back(last_payment);

    for (std::size_t j = 1; j < schedule.size(); ++j) {
        // With prices {98}, both falls in the example above are paid at 98; with no prices at all,
        // both are paid at 100.
        const double price = j - 1 < prices.size() ? prices[j - 1] : prices.empty() ? 100.0 : prices.back();
        // In the example the falls are 100 - 50 and 50 - 0, so at a price of 98 each pays 49. A
        // nominal that rises gives a negative amount.
        const double amount = price / 100.0 * (notionals[j - 1] - notionals[j]);
        auto payment = std::make_shared<SimpleCashFlow>(amount, schedule[j]);
        payment->observable().register_observer(observer());
        cashflows_.push_back(payment);
        redemptions_.push_back(std::move(payment));
    }
    // Re-sorting after the appends keeps the leg in date order for `next_cash_flow_date` and for
    // the engines.
    sort_by_date(cashflows_);
    notional_schedule_ = std::move(schedule);
    notionals_ = std::move(notionals);
    // The flows have changed under any results already calculated.
    update();
}

Date Bond::settlement_date() const {
    const std::optional<Date> today = settings_->evaluation_date();
    KS_REQUIRE(today.has_value(), "no evaluation date set: a bond needs a settlement date");
    // The evaluation date is read at call time, so the settlement date moves with the settings.
    const Date d = calendar_.advance(*today, settlement_days_, TimeUnit::Days, BusinessDayConvention::Following, false);
    return issue_date_ && d < *issue_date_ ? *issue_date_ : d;
}

double Bond::notional(std::optional<Date> date) const {
    const Date d = date ? *date : settlement_date();
    KS_REQUIRE(!notional_schedule_.empty(), "no notional schedule provided");
    // Past the last bound, the search below would find no element.
    if (d > notional_schedule_.back()) return 0.0;
    // The first bound on or after d, past the leading null date.
    const auto bound = std::lower_bound(notional_schedule_.begin() + 1, notional_schedule_.end(), d);
    // With schedule {null, Feb, Apr}, Jan finds Feb at index 1 and gives 100, Feb finds Feb and
    // gives 50, Mar finds Apr at index 2 and gives 50, and Apr gives 0.
    const auto i = static_cast<std::size_t>(bound - notional_schedule_.begin());
    // On the bound itself the payment there has occurred.
    return d < *bound ? notionals_[i - 1] : notionals_[i];
}

std::optional<Date> Bond::next_cash_flow_date(std::optional<Date> settlement) const {
    // The leg is sorted, so the first unpaid flow is the earliest one still due.
    const Date s = settlement ? *settlement : settlement_date();
    for (const auto& flow : cashflows_)
        if (!flow->has_occurred(*settings_, s, false)) return flow->date();
    return std::nullopt;
}

double Bond::dirty_price() const {
    const Date s = settlement_date();
    const double n = notional(s);
    // The notional is tested before `calculate`, so a bond amortized to zero returns 0 without
    // running its engine. The exact 0 is the literal that `notional` returns.
    if (n == 0.0) return 0.0;
    calculate();
    KS_REQUIRE(settlement_value_.has_value(), "settlement value not provided");
    // A settlement value of 99,000 on a notional of 100,000 prices at 99.
    return *settlement_value_ * 100.0 / n;
}

double Bond::accrued_amount(std::optional<Date> settlement) const {
    const Date s = settlement ? *settlement : settlement_date();
    const double n = notional(s);
    if (n == 0.0) return 0.0;
    return 100.0 * CashFlows::accrued_amount(cashflows_, *settings_, false, s) / n;
}

double Bond::clean_price() const {
    const Date s = settlement_date();
    const double dirty = dirty_price();
    return dirty - accrued_amount(s);
}

bool Bond::is_expired() const { return CashFlows::all_occurred(cashflows_, *settings_); }

void Bond::setup_expired() const {
    Instrument::setup_expired();
    // Gives `dirty_price` a settlement value of 0 when the bond is set up as expired instead of
    // being valued.
    settlement_value_ = 0.0;
}

void Bond::setup_arguments(PricingEngineArguments& arguments) const {
    BondArguments& block = argument_block<BondArguments>(arguments);
    block.settlement_date = settlement_date();
    block.cashflows = cashflows_;
    block.calendar = calendar_;
}

void Bond::fetch_results(const PricingEngineResults& results) const {
    const BondResults& block = result_block<BondResults>(results);
    // A null settlement value becomes an empty optional, which `dirty_price` reports as
    // "settlement value not provided".
    settlement_value_ = optional_from_null(block.settlement_value);
    Instrument::fetch_results(block);
}

}  // namespace kestrone
