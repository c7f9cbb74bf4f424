#pragma once
// Optionlet strippers: caplet (optionlet) volatilities recovered from the
// term volatilities of whole caps (a `CapFloorTermVolSurface`).
//
// The grid: with a step s (the optionlet frequency, else the index tenor) and
// a surface whose last option tenor is M, optionlet i starts at
// `optionlet_tenors[i]` = (i + 1) s from spot and is the last caplet of the
// spot-starting cap of length `cap_floor_lengths[i]` = (i + 2) s, for every
// cap length up to M; the first caplet of every cap (the one starting at
// spot) is not stripped. Tenors and lengths are in the step's unit and are
// compared with the surface's tenors by `Period::less_than`, so 120M
// reaches 10Y exactly, while a comparison of days with months may be
// undecidable and is refused.
//
// The stripped data (one row of strikes and volatilities per optionlet, the
// fixing dates and times, ATM forwards, payment dates and accrual periods)
// is filled lazily by the concrete stripper; every data query runs its
// calculation first and answers a copy. The strike rows are the surface's
// strikes and never change.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "handle.hpp"
#include "indexes/iborindex.hpp"
#include "patterns/observable.hpp"
#include "termstructures/volatility/capfloor/capfloortermvolsurface.hpp"
#include "termstructures/volatility/volatilitytype.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"

namespace kestrone {

class OptionletStripper {
  public:
    virtual ~OptionletStripper() = default;
    OptionletStripper(const OptionletStripper&) = delete;
    OptionletStripper& operator=(const OptionletStripper&) = delete;

    // Each strips first when needed; the stripping's error passes through.
    // An index not below `optionlet_maturities()` stops the call.
    std::vector<double> optionlet_strikes(std::size_t i) const;
    std::vector<double> optionlet_volatilities(std::size_t i) const;
    std::vector<Date> optionlet_fixing_dates() const;
    std::vector<double> optionlet_fixing_times() const;
    std::vector<double> atm_optionlet_rates() const;
    std::vector<Date> optionlet_payment_dates() const;
    std::vector<double> optionlet_accrual_periods() const;

    // Stored values; never strip.
    std::size_t optionlet_maturities() const noexcept { return optionlet_tenors_.size(); }
    const std::vector<Period>& optionlet_tenors() const noexcept { return optionlet_tenors_; }
    const std::vector<Period>& cap_floor_lengths() const noexcept { return cap_floor_lengths_; }
    const std::optional<Period>& optionlet_frequency() const noexcept { return optionlet_frequency_; }
    const std::shared_ptr<CapFloorTermVolSurface>& term_vol_surface() const noexcept { return term_vol_surface_; }
    const std::shared_ptr<IborIndex>& ibor_index() const noexcept { return ibor_index_; }
    const Handle<YieldTermStructure>& discount() const noexcept { return discount_; }
    // The surface's.
    const std::optional<DayCounter>& day_counter() const noexcept { return term_vol_surface_->day_counter_opt(); }
    const std::optional<Calendar>& calendar() const noexcept { return term_vol_surface_->calendar(); }
    // Throws "settlement days not provided for this instance" for a surface
    // with a fixed reference date.
    std::uint32_t settlement_days() const { return term_vol_surface_->settlement_days(); }
    BusinessDayConvention business_day_convention() const { return term_vol_surface_->business_day_convention(); }
    VolatilityType volatility_type() const noexcept { return volatility_type_; }
    double displacement() const noexcept { return displacement_; }

    // Notified whenever the stripped data may have changed.
    virtual Observable& observable() const = 0;

  protected:
    // Checks, in this order: "non-null displacement is not allowed with
    // Normal model"; "cap/floor term vol surface has no option tenors";
    // "non-positive optionlet tenor ({}) given" for a step of zero or
    // negative length; "too short ({}) capfloor term vol surface for
    // optionlet tenor {}" (M, step); "undecidable comparison between surface
    // tenor {} and capfloor length {}" (M, first length); "undecidable
    // comparison between capfloor length {} and surface tenor {}" (next
    // length, M).
    OptionletStripper(std::shared_ptr<CapFloorTermVolSurface> term_vol_surface, std::shared_ptr<IborIndex> index,
                      Handle<YieldTermStructure> discount, VolatilityType volatility_type, double displacement,
                      std::optional<Period> optionlet_frequency);

    // Brings the stripped data up to date (the concrete stripper's lazy
    // calculation).
    virtual void calculate_stripped() const = 0;

    // One row per optionlet in the volatilities, one entry in the rest.
    struct StrippedData {
        std::vector<std::vector<double>> optionlet_strikes;
        std::vector<std::vector<double>> optionlet_volatilities;
        std::vector<double> optionlet_times;
        std::vector<Date> optionlet_dates;
        std::vector<double> atm_optionlet_rates;
        std::vector<Date> optionlet_payment_dates;
        std::vector<double> optionlet_accrual_periods;
    };
    // Written only by the stripping.
    StrippedData& stripped() const noexcept { return stripped_; }

  private:
    const StrippedData& current() const {
        calculate_stripped();
        return stripped_;
    }
    void check_optionlet_index(std::size_t i) const;

    std::vector<Period> optionlet_tenors_;
    std::vector<Period> cap_floor_lengths_;
    std::optional<Period> optionlet_frequency_;
    std::shared_ptr<CapFloorTermVolSurface> term_vol_surface_;
    std::shared_ptr<IborIndex> ibor_index_;
    Handle<YieldTermStructure> discount_;
    double displacement_;
    mutable StrippedData stripped_;
    VolatilityType volatility_type_;
};

}  // namespace kestrone
