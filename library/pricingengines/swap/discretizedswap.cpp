/*
 * Builds a fixed-versus-floating swap valued on a lattice. The constructor turns the argument
 * block's dates into year fractions from the reference date and marks the coupons already running.
 * mandatory_times gives the lattice the times it must stop at. During a rollback, the pre- and
 * post-adjustment hooks add each coupon at its reset time as a discounted amount, and each
 * in-progress coupon at its payment time as a known amount. The per-coupon flags decide which hook
 * takes a coupon that resets on the current time.
 */
#include "pricingengines/swap/discretizedswap.hpp"

#include <utility>

#include "errors.hpp"
#include "null.hpp"

namespace kestrone {

namespace {

// Reset before time 0 and paid after it, or paid at 0 while today's cash
// flows count.
bool in_progress(double reset, double payment, bool include_today) {
    // A reset exactly at 0 is not in progress: that coupon enters at its reset through
    // add_resetting_coupons, whose test is reset >= 0, so no coupon takes both paths. Example:
    // reset -0.1 with payment 0.4 gives true, while reset -0.1 with payment 0 gives true only with
    // include_today. A coupon with both times negative enters nowhere.
    return reset < 0.0 && (payment > 0.0 || (payment == 0.0 && include_today));
}

void append_non_negative(std::vector<double>& out, const std::vector<double>& times) {
    for (double t : times)
        if (t >= 0.0) out.push_back(t);
}

}  // namespace

DiscretizedSwap::DiscretizedSwap(const FixedVsFloatingSwapArguments& arguments, Date reference_date,
                                 const DayCounter& day_counter, std::vector<bool> fixed_coupon_adjustments,
                                 std::vector<bool> floating_coupon_adjustments, const Settings& settings)
    : nominal_(optional_from_null(arguments.nominal)),
      fixed_coupons_(arguments.fixed_coupons),
      floating_accrual_times_(arguments.floating_accrual_times),
      floating_spreads_(arguments.floating_spreads),
      floating_coupons_(arguments.floating_coupons),
      fixed_coupon_adjustments_(std::move(fixed_coupon_adjustments)),
      floating_coupon_adjustments_(std::move(floating_coupon_adjustments)),
      swap_type_(arguments.swap_type) {
    // The flag vectors are checked against the pay dates with KS_REQUIRE. The column checks below
    // use KS_STOP_UNLESS for the argument block's own consistency.
    KS_REQUIRE(fixed_coupon_adjustments_.size() == arguments.fixed_pay_dates.size(),
               "The fixed coupon adjustments must have the same size as the number of fixed coupons.");
    KS_REQUIRE(floating_coupon_adjustments_.size() == arguments.floating_pay_dates.size(),
               "The floating coupon adjustments must have the same size as the number of floating coupons.");
    // The argument block keeps each leg's columns parallel.
    const std::size_t fixed = arguments.fixed_reset_dates.size();
    const std::size_t floating = arguments.floating_reset_dates.size();
    KS_STOP_UNLESS(arguments.fixed_pay_dates.size() == fixed && fixed_coupons_.size() == fixed,
                   "fixed swap columns of unequal lengths");
    KS_STOP_UNLESS(arguments.floating_pay_dates.size() == floating && floating_accrual_times_.size() == floating &&
                       floating_spreads_.size() == floating,
                   "floating swap columns of unequal lengths");

    // Settings without a value count as false, so a coupon paid at time 0 is then treated as
    // already paid.
    const bool include_today = settings.include_todays_cash_flows().value_or(false);
    const auto times = [&](const std::vector<Date>& dates) {
        std::vector<double> result;
        result.reserve(dates.size());
        // Dates before the reference date give negative times; they are kept so that in_progress
        // can see them.
        for (Date d : dates) result.push_back(day_counter.year_fraction(reference_date, d));
        return result;
    };
    fixed_reset_times_ = times(arguments.fixed_reset_dates);
    fixed_pay_times_ = times(arguments.fixed_pay_dates);
    floating_reset_times_ = times(arguments.floating_reset_dates);
    floating_pay_times_ = times(arguments.floating_pay_dates);
    fixed_in_progress_.resize(fixed);
    for (std::size_t i = 0; i < fixed; ++i)
        fixed_in_progress_[i] = in_progress(fixed_reset_times_[i], fixed_pay_times_[i], include_today);
    floating_in_progress_.resize(floating);
    for (std::size_t j = 0; j < floating; ++j)
        floating_in_progress_[j] = in_progress(floating_reset_times_[j], floating_pay_times_[j], include_today);
}

void DiscretizedSwap::reset(std::size_t size) {
    // Each call starts from zero at the new size, so coupons due at the current time enter through
    // adjust_values straight away.
    values_ = Array(size, 0.0);
    adjust_values();
}

std::vector<double> DiscretizedSwap::mandatory_times() const {
    std::vector<double> times;
    // Each leg has as many payment times as reset times, as checked in the constructor; hence
    // twice the reset count.
    times.reserve(2 * (fixed_reset_times_.size() + floating_reset_times_.size()));
    append_non_negative(times, fixed_reset_times_);
    append_non_negative(times, fixed_pay_times_);
    append_non_negative(times, floating_reset_times_);
    append_non_negative(times, floating_pay_times_);
    return times;
}

void DiscretizedSwap::add_resetting_coupons(bool flag) {
    for (std::size_t j = 0; j < floating_reset_times_.size(); ++j) {
        const double reset = floating_reset_times_[j];
        // The reset >= 0 test leaves in-progress coupons to the payment-time path. A coupon
        // resetting now with the other flag is taken by the other adjustment.
        if (reset >= 0.0 && floating_coupon_adjustments_[j] == flag && is_on_time(reset)) add_floating_coupon(j);
    }
    for (std::size_t i = 0; i < fixed_reset_times_.size(); ++i) {
        const double reset = fixed_reset_times_[i];
        if (reset >= 0.0 && fixed_coupon_adjustments_[i] == flag && is_on_time(reset)) add_fixed_coupon(i);
    }
}

void DiscretizedSwap::pre_adjust_values_impl() { add_resetting_coupons(false); }

void DiscretizedSwap::post_adjust_values_impl() {
    add_resetting_coupons(true);
    // sign is +1 for a payer and -1 for a receiver: a payer loses the fixed amount and gains the
    // floating one.
    const double sign = swap_type_ == SwapType::Payer ? 1.0 : -1.0;
    for (std::size_t i = 0; i < fixed_pay_times_.size(); ++i) {
        if (!fixed_in_progress_[i] || !is_on_time(fixed_pay_times_[i])) continue;
        const double paid = -sign * fixed_coupons_[i];
        // The known amount is added undiscounted at every node, since no time is left between now
        // and its payment.
        for (double& v : values_) v += paid;
    }
    for (std::size_t j = 0; j < floating_pay_times_.size(); ++j) {
        if (!floating_in_progress_[j] || !is_on_time(floating_pay_times_[j])) continue;
        // floating_coupons_ is not size-checked in the constructor, so the index is checked here
        // along with a null amount.
        KS_REQUIRE(j < floating_coupons_.size() && !is_null(floating_coupons_[j]),
                   "current floating coupon not given");
        const double received = sign * floating_coupons_[j];
        for (double& v : values_) v += received;
    }
}

void DiscretizedSwap::add_fixed_coupon(std::size_t i) {
    const Array bond = discount_bond_values(fixed_pay_times_[i]);
    // A payer pays the fixed coupon, so its discounted amount is subtracted.
    const double amount = swap_type_ == SwapType::Payer ? -fixed_coupons_[i] : fixed_coupons_[i];
    for (std::size_t k = 0; k < values_.size(); ++k) values_[k] += amount * bond[k];
}

void DiscretizedSwap::add_floating_coupon(std::size_t j) {
    const Array bond = discount_bond_values(floating_pay_times_[j]);
    KS_REQUIRE(nominal_.has_value(), "non-constant nominals are not supported yet");
    const double nominal = *nominal_;
    const double spread_amount = floating_accrual_times_[j] * nominal * floating_spreads_[j];
    const bool payer = swap_type_ == SwapType::Payer;
    for (std::size_t k = 0; k < values_.size(); ++k) {
        // Example: bond 0.98, accrual 0.5, nominal 100 and spread 0.01 give spread_amount 0.5 and
        // coupon 0.49 + 0.02 * 100 = 2.49. That amount is added for a payer and subtracted for a
        // receiver.
        const double coupon = bond[k] * spread_amount + (1.0 - bond[k]) * nominal;
        if (payer)
            values_[k] += coupon;
        else
            values_[k] -= coupon;
    }
}

}  // namespace kestrone
