#pragma once
// Bonds: a leg of coupons, amortizing payments and a final redemption, with
// settlement days counted on a calendar from the evaluation date.
//
// From its coupons' nominals a bond derives the notional outstanding over
// time: the notional changes on the payment date of the last coupon on the
// old nominal, and `add_redemptions` pays each fall of the notional (the last
// one to zero being the redemption) on that date. Prices are quoted per 100
// of the notional outstanding at the settlement date: the dirty price from
// the value of the flows at the settlement date that the engine reports, the
// clean price net of the amount accrued there.
//
// A bond's engine takes a `BondArguments` block and answers in a
// `BondResults` block (the discounting bond engine does).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "cashflows/cashflow.hpp"
#include "instrument.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"

namespace kestrone {

class BondArguments final : public PricingEngineArguments {
  public:
    // Throws "no settlement date provided", then "no cash flow provided".
    void validate() const override;

    // Shared with the bond, in date order.
    Leg cashflows;
    // Null when not given.
    Date settlement_date;
    Calendar calendar = Calendar::null_calendar();
};

class BondResults final : public PricingEngineResults {
  public:
    void reset() override {
        instrument.reset();
        settlement_value = null_real;
    }
    const InstrumentResults* base() const override { return &instrument; }

    InstrumentResults instrument;
    // The value of the flows at the settlement date.
    double settlement_value = null_real;
};

class Bond : public Instrument {
  public:
    // Sorts the flows by date, keeping the order of flows on one date.
    // Throws "issue date must be earlier than first payment date". The bond
    // observes the evaluation date and every flow. No notional schedule
    // until `add_redemptions`.
    Bond(std::int32_t settlement_days, Calendar calendar, std::optional<Date> issue_date, Leg cashflows,
         std::shared_ptr<Settings> settings);

    // Derives the notional schedule from the coupons ("no coupons provided"
    // without one) and pays every fall of the notional on its date: fall j
    // (from 1) at `prices[j - 1]` per 100, the last price repeating for
    // later falls, 100 for an empty list. A redemption follows the coupons
    // paid on its date. Calling it again replaces the redemptions of the
    // previous call.
    void add_redemptions(std::span<const double> prices);

    // The evaluation date advanced by the settlement days on the calendar
    // (Following), but not before the issue date. Throws "no evaluation date
    // set: a bond needs a settlement date".
    Date settlement_date() const;
    // Outstanding at `date` (the settlement date by default): 0 after the
    // last notional date, and on a date where the notional changes, the
    // notional after the change. Throws "no notional schedule provided".
    double notional(std::optional<Date> date = std::nullopt) const;
    // The date of the first flow still to be paid at `settlement` (the
    // settlement date by default), a flow paid on that date counting as
    // paid; none when every flow is paid.
    std::optional<Date> next_cash_flow_date(std::optional<Date> settlement = std::nullopt) const;
    // Per 100 of the notional at the settlement date; 0, without valuing,
    // for a notional of exactly 0. Throws "settlement value not provided"
    // when the engine gave none.
    double dirty_price() const;
    // The dirty price less the accrued amount.
    double clean_price() const;
    // Accrued at `settlement` (the settlement date by default), per 100 of
    // the notional there; 0 for a notional of exactly 0.
    double accrued_amount(std::optional<Date> settlement = std::nullopt) const;

    std::int32_t settlement_days() const noexcept { return settlement_days_; }
    const Calendar& calendar() const noexcept { return calendar_; }
    std::optional<Date> issue_date() const noexcept { return issue_date_; }
    const Leg& cashflows() const noexcept { return cashflows_; }
    const Leg& redemptions() const noexcept { return redemptions_; }
    // Bounds of the notional intervals, the first the null date; as long as
    // `notionals`, whose last entry is 0.
    const std::vector<Date>& notional_schedule() const noexcept { return notional_schedule_; }
    const std::vector<double>& notionals() const noexcept { return notionals_; }
    std::optional<Date> maturity_date() const noexcept { return maturity_date_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }

    // Every flow has occurred at the evaluation date; a bond without flows
    // has expired.
    bool is_expired() const override;
    // Takes only a `BondArguments` block.
    void setup_arguments(PricingEngineArguments& arguments) const override;
    // Takes only a `BondResults` block.
    void fetch_results(const PricingEngineResults& results) const override;

  protected:
    // Settlement value 0 besides the default.
    void setup_expired() const override;

    std::optional<Date> maturity_date_;

  private:
    std::shared_ptr<Settings> settings_;
    Leg cashflows_;
    Leg redemptions_;
    std::vector<Date> notional_schedule_;
    std::vector<double> notionals_;
    Calendar calendar_;
    std::optional<Date> issue_date_;
    std::int32_t settlement_days_;
    mutable std::optional<double> settlement_value_;
};

}  // namespace kestrone
