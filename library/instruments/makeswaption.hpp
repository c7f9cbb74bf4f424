#pragma once
// The market-convention builder of European swaptions on a swap index.
//
// From an option tenor (counted from the evaluation date on the exercise
// calendar) or an explicit fixing date it derives the fixing and exercise
// dates, takes the at-the-money strike (the fair rate of the index's own
// swap for the fixing date) unless one is given, and builds the underlying
// payer swap with the index's conventions: it starts on the index's value
// date of the fixing date, runs for the index's tenor, pays a fixed leg of the
// index's tenor, convention and day counter on the index's fixing calendar and
// receives the index's IBOR leg. The swaption shares the index's `Settings`.
//
// The builder is a value: setters replace one field and return the builder,
// and `build` leaves it usable again. Dates are derived when building, so a
// builder with an option tenor follows the evaluation date from one build to
// the next and one with a fixing date does not.

#include <memory>
#include <optional>
#include <variant>

#include "indexes/swapindex.hpp"
#include "instruments/swaption.hpp"
#include "pricingengine.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/period.hpp"

namespace kestrone {

class MakeSwaption {
  public:
    // Defaults: nominal 1, physical OTC settlement, the option tenor rolled
    // ModifiedFollowing, the index's fixing calendar for the option dates, the
    // exercise on the fixing date, the swap builder's coupon mode, no engine.
    MakeSwaption(std::shared_ptr<SwapIndex> swap_index, Period option_tenor,
                 std::optional<double> strike = std::nullopt);
    MakeSwaption(std::shared_ptr<SwapIndex> swap_index, Date fixing_date,
                 std::optional<double> strike = std::nullopt);

    // The calendar of the reference date and of the option-tenor step.
    MakeSwaption& with_exercise_calendar(Calendar calendar);
    // On or before the fixing date (checked by `build`).
    MakeSwaption& with_exercise_date(Date date);
    MakeSwaption& with_nominal(double nominal);
    MakeSwaption& with_settlement_type(SettlementType type);
    MakeSwaption& with_settlement_method(SettlementMethod method);
    MakeSwaption& with_option_convention(BusinessDayConvention convention);
    // Passed to the swap builder, which accepts only the mode of the
    // settings' coupons.
    MakeSwaption& with_indexed_coupons(bool flag);
    MakeSwaption& with_pricing_engine(std::shared_ptr<PricingEngine> engine);

    // Checks, in this order: "no evaluation date set: MakeSwaption needs a
    // reference date"; "exercise date ({}) must be less than or equal to
    // fixing date ({})"; without a strike, "null term structure set to this
    // instance of {}" (the swap index's name) when the IBOR index has no
    // forwarding curve, then the index swap's errors ("{} is not a valid
    // fixing date" among them) and "result not available"; "{} is not a
    // valid fixing date" for a fixing date off the index's fixing calendar;
    // the swap builder's errors. The settlement pair is not checked here
    // (the swaption checks it when valued).
    std::shared_ptr<Swaption> build() const;

  private:
    std::shared_ptr<SwapIndex> swap_index_;
    std::variant<Period, Date> option_date_;
    std::optional<double> strike_;
    std::optional<Date> exercise_date_;
    std::optional<Calendar> exercise_calendar_;
    std::optional<bool> indexed_coupons_;
    std::shared_ptr<PricingEngine> engine_;
    double nominal_ = 1.0;
    SettlementType settlement_type_ = SettlementType::Physical;
    SettlementMethod settlement_method_ = SettlementMethod::PhysicalOTC;
    BusinessDayConvention option_convention_ = BusinessDayConvention::ModifiedFollowing;
};

}  // namespace kestrone
