#pragma once
// Swap indexes: the fixing is the par rate of a market-convention vanilla
// swap.
//
// The swap for a fixing date starts on that date's value date, runs for the
// index's tenor, receives an IBOR leg on the index's `IborIndex` and pays a
// fixed leg of the index's own tenor, convention and day counter on the
// index's calendar. It is built afresh for every forecast and discounted on
// the IBOR index's forwarding curve or, for an index built with an exogenous
// discount, on that curve. Past fixings are stored and read under the swap
// index's own name (family, tenor label, a blank and the fixed leg's day
// counter), apart from the IBOR index's.
//
// The index notifies its observers when its settings (evaluation date, its
// fixings), its IBOR index or its discounting curve notify. Indexes are
// immutable and live in `std::shared_ptr`.

#include <cstdint>
#include <memory>
#include <string>

#include "currency.hpp"
#include "handle.hpp"
#include "indexes/iborindex.hpp"
#include "indexes/interestrateindex.hpp"
#include "instruments/vanillaswap.hpp"
#include "settings.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

class SwapIndex final : public InterestRateIndex {
  public:
    // Discounts on the IBOR index's forwarding curve. The name's tenor label
    // is that of the normalised tenor (12M reads 1Y); the swap runs on the
    // tenor as given.
    SwapIndex(std::string family_name, Period tenor, std::int32_t settlement_days, Currency currency,
              Calendar calendar, Period fixed_leg_tenor, BusinessDayConvention fixed_leg_convention,
              DayCounter fixed_leg_day_counter, std::shared_ptr<IborIndex> ibor_index,
              std::shared_ptr<Settings> settings);
    // Discounts on `discount`, which it observes.
    static std::shared_ptr<SwapIndex> with_exogenous_discount(
        std::string family_name, Period tenor, std::int32_t settlement_days, Currency currency, Calendar calendar,
        Period fixed_leg_tenor, BusinessDayConvention fixed_leg_convention, DayCounter fixed_leg_day_counter,
        std::shared_ptr<IborIndex> ibor_index, Handle<YieldTermStructure> discount,
        std::shared_ptr<Settings> settings);

    // The payer swap at rate 0 for the fixing date, with its engine. Throws
    // "null fixing date", and "{} is not a valid fixing date" off the index's
    // calendar; the builder's errors pass through.
    VanillaSwap underlying_swap(Date fixing_date) const;
    // The par rate of the underlying swap; "result not available" when its
    // valuation gives none. Its errors pass through.
    double forecast_fixing(Date fixing_date) const override;
    // The end of the underlying swap's fixed leg: the value date moved by the
    // swap tenor, rolled by the fixed leg's convention on the index's
    // calendar.
    Date maturity_date(Date value_date) const override;

    // As given, where `tenor()` is normalised.
    Period swap_tenor() const noexcept { return swap_tenor_; }
    Period fixed_leg_tenor() const noexcept { return fixed_leg_tenor_; }
    BusinessDayConvention fixed_leg_convention() const noexcept { return fixed_leg_convention_; }
    const std::shared_ptr<IborIndex>& ibor_index() const noexcept { return ibor_index_; }
    // Empty unless built with an exogenous discount.
    const Handle<YieldTermStructure>& discounting_term_structure() const noexcept { return discount_; }
    bool exogenous_discount() const noexcept { return exogenous_discount_; }

  private:
    SwapIndex(std::string family_name, Period tenor, std::int32_t settlement_days, Currency currency,
              Calendar calendar, Period fixed_leg_tenor, BusinessDayConvention fixed_leg_convention,
              DayCounter fixed_leg_day_counter, std::shared_ptr<IborIndex> ibor_index,
              Handle<YieldTermStructure> discount, bool exogenous_discount, std::shared_ptr<Settings> settings);

    Period swap_tenor_;
    Period fixed_leg_tenor_;
    std::shared_ptr<IborIndex> ibor_index_;
    Handle<YieldTermStructure> discount_;
    BusinessDayConvention fixed_leg_convention_;
    bool exogenous_discount_;
};

}  // namespace kestrone
