/*
 * Values the forward-rate agreement without an engine. The constructor rolls the maturity and
 * checks the inputs; `calculate_forward` gets the forward either from the index fixing or from two
 * discount factors on the forwarding curve; and `settlement_amount` turns that forward into the
 * amount paid on the value date. `perform_calculations` caches the forward and the amount and
 * discounts the amount from the value date. `setup_expired` recomputes both from the current
 * market without discounting, and clears both when the forward fails. The public accessors call
 * `calculate` first, so they read whichever of the two ran last.
 */
#include "instruments/forwardrateagreement.hpp"

#include <utility>

#include "errors.hpp"
#include "event.hpp"

namespace kestrone {

namespace {

// Rolled on the index's fixing calendar under its convention, so the loan ends on a business day
// and the constructor's date check compares against that rolled date.
Date adjusted_maturity(const IborIndex& index, Date maturity) {
    return index.fixing_calendar().adjust(maturity, index.business_day_convention());
}

}  // namespace

// Relies on `index_` being declared first, because `settings_` and `strike_` read it further down
// this initializer list.
ForwardRateAgreement::ForwardRateAgreement(Key, std::shared_ptr<IborIndex> index, Date value_date,
                                           Date maturity_date, Position type, double strike, double notional,
                                           Handle<YieldTermStructure> discount_curve, bool use_indexed_coupon)
    : index_(std::move(index)),
      settings_(index_->settings()),
      discount_curve_(std::move(discount_curve)),
      strike_(strike, index_->day_counter(), Compounding::Simple, Frequency::Once),
      value_date_(value_date),
      maturity_date_(adjusted_maturity(*index_, maturity_date)),
      notional_(notional),
      type_(type),
      use_indexed_coupon_(use_indexed_coupon) {
    // Also refuses NaN.
    KS_REQUIRE(notional_ > 0.0, "notionalAmount must be positive");
    KS_REQUIRE(value_date_ < maturity_date_, "valueDate must be earlier than maturityDate");
    settings_->evaluation_date_observable().register_observer(observer());
    discount_curve_.register_observer(observer());
    index_->observable().register_observer(observer());
}

std::shared_ptr<ForwardRateAgreement> ForwardRateAgreement::from_index_tenor(
    std::shared_ptr<IborIndex> index, Date value_date, Position type, double strike, double notional,
    Handle<YieldTermStructure> discount_curve) {
    // The maturity is one index tenor after the value date; the constructor then rolls it once
    // more with `adjusted_maturity`.
    const Date maturity = index->maturity_date(value_date);
    return std::make_shared<ForwardRateAgreement>(Key{}, std::move(index), value_date, maturity, type, strike,
                                                  notional, std::move(discount_curve), true);
}

InterestRate ForwardRateAgreement::calculate_forward() const {
    double forward;
    if (use_indexed_coupon_) {
        // Any failure of the index (a missing fixing, say) passes through, and `setup_expired`
        // turns it into absent results.
        forward = index_->fixing(index_->fixing_date(value_date_), false);
    } else {
        const std::shared_ptr<YieldTermStructure> curve = index_->forwarding().current_link();
        const double d1 = curve->discount_date(value_date_);
        const double d2 = curve->discount_date(maturity_date_);
        const double t = index_->day_counter().year_fraction(value_date_, maturity_date_);
        // Simple rate implied by the two discount factors: with d1 = 0.99, d2 = 0.975 and t =
        // 0.25, (1.015385 - 1) / 0.25 gives about 0.0615.
        forward = (d1 / d2 - 1.0) / t;
    }
    return InterestRate(forward, index_->day_counter(), Compounding::Simple, Frequency::Once);
}

double ForwardRateAgreement::settlement_amount(const InterestRate& forward) const {
    const double f = forward.rate();
    const double t = forward.day_counter().year_fraction(value_date_, maturity_date_);
    const double n = type_ == Position::Long ? notional_ : -notional_;
    // For example, f = 0.05, K = 0.04, N = 1,000,000 and t = 0.5 give 5000 / 1.025, about 4878.05,
    // and -4878.05 for a short position.
    return ((f - strike_.rate()) * n * t) / (f * t + 1.0);
}

bool ForwardRateAgreement::is_expired() const { return event_has_occurred(value_date_, *settings_); }

void ForwardRateAgreement::setup_expired() const {
    Instrument::setup_expired();
    // Settled: the amount follows from the forward as the market now gives
    // it (a stored fixing, for an FRA on the index fixing), whether or not
    // the FRA was valued before it expired.
    try {
        // If any step throws, both caches are cleared, so no stale forward from an earlier
        // valuation survives.
        const InterestRate forward = calculate_forward();
        amount_ = settlement_amount(forward);
        forward_rate_ = forward;
    } catch (const KestroneError&) {
        amount_.reset();
        forward_rate_.reset();
    }
}

void ForwardRateAgreement::perform_calculations() const {
    const InterestRate forward = calculate_forward();
    amount_ = settlement_amount(forward);
    forward_rate_ = forward;
    // Chosen afresh each time: the FRA's own curve while its handle has a
    // target, else the forwarding curve.
    const Handle<YieldTermStructure>& curve = discount_curve_.is_empty() ? index_->forwarding() : discount_curve_;
    const double discount = curve.current_link()->discount_date(value_date_);
    InstrumentValues& results = writable_results();
    results.npv = *amount_ * discount;
    results.error_estimate.reset();
    results.valuation_date.reset();
    results.additional_results.clear();
}

InterestRate ForwardRateAgreement::forward_rate() const {
    calculate();
    // When an expired FRA has no cached forward, this calls `calculate_forward` again, so that
    // call's error reaches the caller.
    return forward_rate_ ? *forward_rate_ : calculate_forward();
}

double ForwardRateAgreement::amount() const {
    calculate();
    KS_REQUIRE(amount_.has_value(), "amount not provided");
    return *amount_;
}

}  // namespace kestrone
