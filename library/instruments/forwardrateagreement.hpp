#pragma once
// The forward-rate agreement on an IBOR index.
//
// On the value date the long side receives (the short side pays) the
// difference between the simple forward rate F of the index over the loan
// from the value date to the maturity date and the strike K, accrued on the
// notional N over the loan's year fraction t and discounted back from the
// maturity date to the value date:
//     amount = (F - K) N t / (1 + F t).
// The NPV is that amount discounted from the value date on the FRA's own
// curve, or on the index's forwarding curve while the FRA's handle is empty.
// The FRA settles and expires on its value date.
//
// It values itself without an engine. Built from a tenor it takes F as the
// index fixing for the value date (a stored fixing once that date has
// passed); built with an explicit maturity it reads F off the forwarding
// curve over the loan. An expired FRA reports NPV 0 and the settled amount
// of the forward it can still compute, so what it answers depends on the
// market state only, never on what was asked before.

#include <cstdint>
#include <memory>
#include <optional>

#include "handle.hpp"
#include "indexes/iborindex.hpp"
#include "instrument.hpp"
#include "interestrate.hpp"
#include "settings.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/date.hpp"

namespace kestrone {

// The side taken; only the sign of the notional in the amount depends on it.
enum class Position : std::uint8_t {
    // The FRA purchase: gains when the forward rises above the strike.
    Long = 0,
    Short = 1,
};

class ForwardRateAgreement final : public Instrument {
    // Only the FRA's own factories choose how the forward is obtained.
    class Key {
        friend class ForwardRateAgreement;
        Key() = default;
    };

  public:
    // The maturity is adjusted on the index's fixing calendar under the
    // index's convention. Throws "notionalAmount must be positive" (also for
    // NaN), then "valueDate must be earlier than maturityDate" against the
    // adjusted maturity. The FRA observes the index's evaluation date, its
    // own curve handle and the index.
    ForwardRateAgreement(std::shared_ptr<IborIndex> index, Date value_date, Date maturity_date, Position type,
                         double strike, double notional, Handle<YieldTermStructure> discount_curve)
        : ForwardRateAgreement(Key{}, std::move(index), value_date, maturity_date, type, strike, notional,
                               std::move(discount_curve), false) {}
    // Matures one index tenor after the value date and takes the index
    // fixing as its forward.
    static std::shared_ptr<ForwardRateAgreement> from_index_tenor(std::shared_ptr<IborIndex> index, Date value_date,
                                                                  Position type, double strike, double notional,
                                                                  Handle<YieldTermStructure> discount_curve);

    ForwardRateAgreement(Key, std::shared_ptr<IborIndex> index, Date value_date, Date maturity_date, Position type,
                         double strike, double notional, Handle<YieldTermStructure> discount_curve,
                         bool use_indexed_coupon);

    // Value the FRA first. The forward of the last valuation; when it had
    // none, a fresh `calculate_forward`.
    InterestRate forward_rate() const;
    // Values the FRA first; "amount not provided" when it has none.
    double amount() const;
    // The forward over the loan as a simple rate on the index's day
    // counter, afresh: the fixing or the curve's forward (see the top).
    InterestRate calculate_forward() const;

    const std::shared_ptr<IborIndex>& index() const noexcept { return index_; }
    Date value_date() const noexcept { return value_date_; }
    // Adjusted.
    Date maturity_date() const noexcept { return maturity_date_; }
    Position fra_type() const noexcept { return type_; }
    // Simple, on the index's day counter.
    const InterestRate& strike_forward_rate() const noexcept { return strike_; }
    double notional_amount() const noexcept { return notional_; }
    const Handle<YieldTermStructure>& discount_curve() const noexcept { return discount_curve_; }
    bool use_indexed_coupon() const noexcept { return use_indexed_coupon_; }

    // The value date has occurred at the evaluation date.
    bool is_expired() const override;

  protected:
    // NPV 0; the forward and amount as far as they can be computed, both
    // absent otherwise.
    void setup_expired() const override;
    void perform_calculations() const override;

  private:
    double settlement_amount(const InterestRate& forward) const;

    std::shared_ptr<IborIndex> index_;
    std::shared_ptr<Settings> settings_;
    Handle<YieldTermStructure> discount_curve_;
    InterestRate strike_;
    Date value_date_;
    Date maturity_date_;
    double notional_;
    Position type_;
    bool use_indexed_coupon_;
    mutable std::optional<double> amount_;
    mutable std::optional<InterestRate> forward_rate_;
};

}  // namespace kestrone
