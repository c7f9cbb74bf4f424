#pragma once
// Fixed-versus-floating swaps: a leg of fixed-rate coupons against a leg of
// floating-rate coupons, with the fair fixed rate and the fair spread.
//
// Leg 0 is the fixed leg, which the swap builds itself from a schedule,
// nominals and one rate; leg 1 is a floating leg that its caller builds (the
// vanilla swap an IBOR leg, the overnight-indexed swap an overnight leg) and
// hands over with a `FloatingColumns` routine that describes its coupons.
//
// Engines that need only legs and multipliers (the discounting swap engine)
// get a plain `SwapArguments`. Engines that work coupon by coupon (the
// swaption engines) get a `FixedVsFloatingSwapArguments`, whose columns hold
// one entry per coupon of each leg.
//
// The fair rate is the fixed rate at which the NPV would be zero,
// fixed rate - NPV / (BPS0 / 0.0001), and the fair spread likewise with the
// floating leg's BPS1 and the spread, BPS being the engine's payer-signed
// value of one basis point. A BPS that is zero, not finite or the null value
// leaves the fair value absent: a fully paid fixed leg against a live floating
// leg has no fair rate, rather than an infinite one.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cashflows/cashflow.hpp"
#include "cashflows/coupon.hpp"
#include "indexes/iborindex.hpp"
#include "instruments/swap.hpp"
#include "null.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/schedule.hpp"

namespace kestrone {

// The side of the fixed leg from which a swap is seen: a payer swap pays
// fixed and receives floating, a receiver swap the reverse.
enum class SwapType : std::int8_t {
    Payer = 1,
    Receiver = -1,
};

// "Payer" or "Receiver".
std::string_view to_string(SwapType type) noexcept;
void format_value(std::string& out, SwapType type);
std::ostream& operator<<(std::ostream& out, SwapType type);

// The coupon-by-coupon description of a fixed-vs-floating swap. Within each
// leg the columns run parallel, one entry per coupon in leg order.
class FixedVsFloatingSwapArguments final : public PricingEngineArguments {
  public:
    // The swap part first ("number of legs and multipliers differ"), then each
    // column against the payment dates of its leg, fixed before floating.
    void validate() const override;

    // Empties the seven floating columns, keeping room for `coupons` entries.
    void clear_floating_columns(std::size_t coupons);
    // Appends one floating coupon to the seven columns: accrual start, payment
    // date, nominal, `fixing_date`, accrual period, `spread`, and last its
    // amount, whose failure leaves the other six columns one entry ahead.
    void append_floating_coupon(const Coupon& coupon, Date fixing_date, double spread);

    SwapArguments swap;
    SwapType swap_type = SwapType::Payer;
    // The one nominal of both legs; `null_real` when the nominal varies.
    double nominal = null_real;

    // Accrual starts.
    std::vector<Date> fixed_reset_dates;
    std::vector<Date> fixed_pay_dates;
    std::vector<double> fixed_nominals;
    // Amounts.
    std::vector<double> fixed_coupons;

    // Accrual starts.
    std::vector<Date> floating_reset_dates;
    std::vector<Date> floating_fixing_dates;
    std::vector<Date> floating_pay_dates;
    // Year fractions of the accrual periods, on the coupons' day counters.
    std::vector<double> floating_accrual_times;
    std::vector<double> floating_spreads;
    // Amounts.
    std::vector<double> floating_coupons;
    std::vector<double> floating_nominals;
};

class FixedVsFloatingSwap;

// Fills the floating columns of a block from a swap's floating coupons: each
// kind of floating leg supplies one, holding that leg's coupons. It empties
// the columns first and may be run any number of times; a coupon amount that
// fails ends the run with its error.
class FloatingColumns {
  public:
    virtual ~FloatingColumns() = default;
    virtual void fill(const FixedVsFloatingSwap& swap, FixedVsFloatingSwapArguments& arguments) const = 0;
};

class VanillaSwap;

class FixedVsFloatingSwap : public Swap {
  public:
    // The fixed leg accrues on `fixed_day_count`, else on the index's day
    // counter, at `fixed_rate` (simple, annual) on `fixed_nominals` (the last
    // repeating); its payments are rolled by `payment_convention`, else by the
    // floating schedule's convention, on `payment_calendar`, else on the fixed
    // schedule's calendar, `payment_lag` business days after each accrual end.
    // The floating leg is taken as built; its nominals, index, spread and day
    // counter are only recorded. The fixed leg's errors pass through.
    FixedVsFloatingSwap(SwapType swap_type, std::vector<double> fixed_nominals, Schedule fixed_schedule,
                        double fixed_rate, std::optional<DayCounter> fixed_day_count,
                        std::vector<double> floating_nominals, Schedule float_schedule,
                        std::shared_ptr<IborIndex> index, double spread,
                        DayCounter floating_day_count, std::optional<BusinessDayConvention> payment_convention,
                        std::int32_t payment_lag, std::optional<Calendar> payment_calendar, Leg floating_leg,
                        std::shared_ptr<const FloatingColumns> floating_columns, std::shared_ptr<Settings> settings);

    SwapType swap_type() const noexcept { return swap_type_; }
    const std::vector<double>& fixed_nominals() const noexcept { return fixed_nominals_; }
    const Schedule& fixed_schedule() const noexcept { return fixed_schedule_; }
    double fixed_rate() const noexcept { return fixed_rate_; }
    const DayCounter& fixed_day_count() const noexcept { return fixed_day_count_; }
    const std::vector<double>& floating_nominals() const noexcept { return floating_nominals_; }
    const Schedule& float_schedule() const noexcept { return float_schedule_; }
    const std::shared_ptr<IborIndex>& index() const noexcept { return index_; }
    double spread() const noexcept { return spread_; }
    const DayCounter& floating_day_count() const noexcept { return floating_day_count_; }
    // Of the fixed coupons' payments.
    BusinessDayConvention payment_convention() const noexcept { return payment_convention_; }
    // The two nominal lists are equal, entry by entry (a NaN makes them differ).
    bool same_nominals() const noexcept { return same_nominals_; }
    bool constant_nominal() const noexcept { return constant_nominal_; }
    // Built as a vanilla (fixed-vs-IBOR) swap.
    bool vanilla() const noexcept { return vanilla_; }
    const Leg& fixed_leg() const noexcept { return legs()[0]; }
    const Leg& floating_leg() const noexcept { return legs()[1]; }
    const std::shared_ptr<const FloatingColumns>& floating_columns() const noexcept { return floating_columns_; }

    // The one nominal of both legs, without valuing; "nominal is not
    // constant" otherwise.
    double nominal() const;
    // Each values the swap, then returns the fair value or throws "result not
    // available" when the valuation left none.
    double fair_rate() const;
    double fair_spread() const;

    // Fills a plain `SwapArguments` as `Swap` does, or else a
    // `FixedVsFloatingSwapArguments` ("wrong argument type" for any other
    // block).
    void setup_arguments(PricingEngineArguments& arguments) const override;
    // Takes only a `SwapResults` block.
    void fetch_results(const PricingEngineResults& results) const override;

    using Swap::fill_arguments;
    // The swap's part of any block that contains a
    // `FixedVsFloatingSwapArguments`. Throws "non-coupon flow on the fixed
    // leg", and a coupon's failing amount (a missing past fixing, say) as it
    // stands. Reuses the block's storage.
    void fill_arguments(FixedVsFloatingSwapArguments& arguments) const;

  protected:
    // The swap's expired values, and no fair rate or spread.
    void setup_expired() const override;

  private:
    friend class VanillaSwap;

    std::vector<double> fixed_nominals_;
    std::vector<double> floating_nominals_;
    Schedule fixed_schedule_;
    Schedule float_schedule_;
    DayCounter fixed_day_count_;
    DayCounter floating_day_count_;
    std::shared_ptr<IborIndex> index_;
    std::shared_ptr<const FloatingColumns> floating_columns_;
    double fixed_rate_;
    double spread_;
    SwapType swap_type_;
    BusinessDayConvention payment_convention_;
    bool same_nominals_;
    bool constant_nominal_;
    bool vanilla_ = false;
    mutable std::optional<double> fair_rate_;
    mutable std::optional<double> fair_spread_;
};

}  // namespace kestrone
