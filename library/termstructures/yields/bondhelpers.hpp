#pragma once
// Bond helpers: rate helpers that fit a yield curve to the quoted price of a
// bond.
//
// A bond helper owns its bond, which a `DiscountingBondEngine` values on a
// curve handle of the helper's own. The bootstrap links that handle weakly to
// the curve being fitted (no observer registration, so the helper never keeps
// the curve alive), and the implied quote values the bond afresh on every
// call, because the bootstrap moves the curve's nodes without telling the
// bond. The quote is the bond's price per 100 of the notional outstanding at
// its settlement date, clean or dirty.
//
// The helper's dates are fixed at construction from the settlement date of
// that moment: the earliest date is the bond's next payment, the latest date
// (and through the fallbacks maturity, latest relevant date and pillar) its
// last payment, rolled by the payment convention. The bond's own settlement
// date still follows the evaluation date, and so do its prices: the helper
// therefore passes every change of its settings' evaluation date on to its
// curves, which refit. It does not observe its bond, whose engine hears of
// every relink the bootstrap makes and would leave the curve stale after
// each run.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "handle.hpp"
#include "instruments/bond.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/bootstraphelper.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"
#include "time/schedule.hpp"

namespace kestrone {

// Which price a bond quote is read as.
enum class BondPriceType : std::uint8_t {
    // Without the accrued interest.
    Clean = 0,
    // The full settlement price.
    Dirty = 1,
};

class BondHelper : public RateHelper {
  public:
    // Puts a `DiscountingBondEngine` on the helper's (still empty) curve
    // handle onto `bond`, replacing any engine it had, with the include flag
    // left to the bond's settings. Throws "no evaluation date set: a bond
    // needs a settlement date" when the bond's settings have no evaluation
    // date; the occurrence tests' errors pass through. A failure leaves the
    // bond's engine as it was.
    static std::shared_ptr<BondHelper> make(QuoteHandle price, std::shared_ptr<Bond> bond, BondPriceType price_type);

    // The bond's clean or dirty price on the linked curve, after valuing it
    // anew; a linked curve that is not calculated is brought up to date
    // first (`RepricingGuard`). Throws "term structure not set to this
    // instance of bootstrap helper" before a curve is linked or once it is
    // gone; the curve's failure and the bond's valuation and pricing errors
    // pass through.
    double implied_quote() const override;
    // Relinks the bond's discount handle to `curve`, weakly, then the
    // helper's own link.
    void set_term_structure(const std::shared_ptr<YieldTermStructure>& curve) override;

    // Carries the helper's engine; valuing it before a curve is linked fails
    // with the engine's "discounting term structure handle is empty".
    const std::shared_ptr<Bond>& bond() const noexcept { return bond_; }
    BondPriceType price_type() const noexcept { return price_type_; }

  protected:
    BondHelper(QuoteHandle price, std::shared_ptr<Bond> bond, BondPriceType price_type);

  private:
    std::shared_ptr<Bond> bond_;
    // Shares its link with the engine's handle; empty until a bootstrap links it.
    Handle<YieldTermStructure> term_structure_handle_;
    BondPriceType price_type_;
    // Set while the bond is being valued for a quote (`RepricingGuard`).
    mutable bool pricing_ = false;
};

// The helper on a fixed-coupon bond that it builds itself.
class FixedRateBondHelper final : public BondHelper {
  public:
    // The bond is a `FixedRateBond` on these terms without a first-period
    // day counter; its errors ("no coupons provided", "multiple redemptions
    // created", those of the fixed-rate leg) and then `BondHelper::make`'s
    // pass through, and a failure keeps nothing.
    static std::shared_ptr<FixedRateBondHelper> make(
        QuoteHandle price, std::int32_t settlement_days, double face_amount, const Schedule& schedule,
        const std::vector<double>& coupons, DayCounter day_counter, BusinessDayConvention payment_convention,
        double redemption, std::optional<Date> issue_date, std::optional<Calendar> payment_calendar,
        std::optional<Period> ex_coupon_period, Calendar ex_coupon_calendar,
        BusinessDayConvention ex_coupon_convention, bool ex_coupon_end_of_month, BondPriceType price_type,
        std::shared_ptr<Settings> settings);

  private:
    using BondHelper::BondHelper;
};

}  // namespace kestrone
