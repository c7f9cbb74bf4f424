#pragma once
// Year-on-year inflation caps, floors and collars: one optionlet on every
// coupon of a year-on-year leg, struck at the coupon's cap or floor rate.
//
// Unlike an IBOR cap, the first optionlet is kept, so a cap minus a floor at
// one strike is the year-on-year swap at that strike. Strikes are given as
// coupon rates; the argument block carries them as levels of the index
// fixing, (rate - spread) / gearing. A gearing of zero or below swaps no
// roles here: the engine's formulas refuse what it gives.
//
// The instrument shares the caller's coupons and observes each of them and
// the evaluation date of its `Settings`. It has expired when every payment
// has occurred at the evaluation date (today's counts as occurred unless the
// settings include today's cash flows).

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "cashflows/cashflow.hpp"
#include "cashflows/yoyinflationcoupon.hpp"
#include "indexes/inflationindex.hpp"
#include "instrument.hpp"
#include "instruments/capfloor.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/date.hpp"
#include "time/period.hpp"

namespace kestrone {

using YoYInflationCouponLeg = std::vector<std::shared_ptr<YoYInflationCoupon>>;

// How a coupon reads its index (`YoYInflationCoupon::index_fixing`): the
// lagged observation of `date`, its accrual end, with its lag and
// interpolation; `lagged` is `date` less the lag, kept so that pricing need
// not move it back again.
struct YoYIndexObservation {
    Date date;
    Date lagged;
    Period lag;
    CpiInterpolationType interpolation = CpiInterpolationType::Flat;
};

// What the year-on-year cap/floor engine reads, one entry per optionlet in
// every list. Absent strikes are `null_real` (a cap has no floor rates, a
// floor no cap rates).
class YoYInflationCapFloorArguments final : public PricingEngineArguments {
  public:
    // In this order: "cap/floor type not set", "no inflation index given",
    // then each list against the start dates: "pay-date count mismatch",
    // "fixing-date count mismatch", "accrual-time count mismatch",
    // "cap-rate count mismatch", "floor-rate count mismatch", "gearing count
    // mismatch", "spread count mismatch", "nominal count mismatch",
    // "observation count mismatch".
    void validate() const override;

    std::vector<Date> start_dates;
    std::vector<Date> fixing_dates;
    std::vector<Date> payment_dates;
    std::vector<double> accrual_times;
    std::vector<double> cap_rates;
    std::vector<double> floor_rates;
    std::vector<double> gearings;
    std::vector<double> spreads;
    std::vector<double> nominals;
    // Each coupon's own reading of the index, which gives its forward.
    std::vector<YoYIndexObservation> observations;
    std::optional<Period> observation_lag;
    std::shared_ptr<YoYInflationIndex> index;
    std::optional<CapFloorType> type;
};

// The rate that gives the coupons' live flows at the curve's reference date
// their own value: their BPS-weighted mean rate. "null bps: impossible atm
// rate" when nothing accrues there; the curve's and the coupons' failures
// pass through.
double yoy_leg_atm_rate(const YoYInflationCouponLeg& coupons, const YieldTermStructure& curve,
                        const Settings& settings);

class YoYInflationCapFloor final : public Instrument {
  public:
    // In this order: "no coupons given", then (unless a floor) "no cap rates
    // given" and (unless a cap) "no floor rates given"; the list a kind uses
    // is padded with its last entry up to one per coupon. The index and the
    // observation lag are the first coupon's.
    static std::shared_ptr<YoYInflationCapFloor> make(CapFloorType type, YoYInflationCouponLeg coupons,
                                                      std::vector<double> cap_rates, std::vector<double> floor_rates,
                                                      std::shared_ptr<Settings> settings);
    static std::shared_ptr<YoYInflationCapFloor> cap(YoYInflationCouponLeg coupons, std::vector<double> strikes,
                                                     std::shared_ptr<Settings> settings);
    static std::shared_ptr<YoYInflationCapFloor> floor(YoYInflationCouponLeg coupons, std::vector<double> strikes,
                                                       std::shared_ptr<Settings> settings);
    static std::shared_ptr<YoYInflationCapFloor> collar(YoYInflationCouponLeg coupons,
                                                        std::vector<double> cap_rates,
                                                        std::vector<double> floor_rates,
                                                        std::shared_ptr<Settings> settings);
    // The strikes of a cap or a floor: "no strikes given", then "only
    // Cap/Floor types allowed in this constructor" for a collar.
    static std::shared_ptr<YoYInflationCapFloor> with_strikes(CapFloorType type, YoYInflationCouponLeg coupons,
                                                              std::vector<double> strikes,
                                                              std::shared_ptr<Settings> settings);

    CapFloorType cap_floor_type() const noexcept { return type_; }
    const YoYInflationCouponLeg& coupons() const noexcept { return coupons_; }
    // As stored: padded for the kind's own lists.
    const std::vector<double>& cap_rates() const noexcept { return cap_rates_; }
    const std::vector<double>& floor_rates() const noexcept { return floor_rates_; }
    std::size_t optionlet_count() const noexcept { return coupons_.size(); }
    const std::shared_ptr<YoYInflationIndex>& index() const noexcept { return index_; }
    const Period& observation_lag() const noexcept { return observation_lag_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }

    // The earliest accrual start and the latest accrual end of the leg.
    Date start_date() const;
    Date maturity_date() const;
    // `yoy_leg_atm_rate` of the coupons on `curve`.
    double atm_rate(const YieldTermStructure& curve) const;

    bool is_expired() const override;
    // "wrong argument type" for another block; overwrites every field.
    void setup_arguments(PricingEngineArguments& arguments) const override;

    struct Private;
    YoYInflationCapFloor(const Private&, CapFloorType type, YoYInflationCouponLeg coupons,
                         std::vector<double> cap_rates, std::vector<double> floor_rates,
                         std::shared_ptr<Settings> settings);

  private:
    Leg as_leg() const;

    YoYInflationCouponLeg coupons_;
    std::vector<double> cap_rates_;
    std::vector<double> floor_rates_;
    // The coupons' payment dates, for the expiry test.
    std::vector<Date> payment_dates_;
    Period observation_lag_;
    std::shared_ptr<YoYInflationIndex> index_;
    std::shared_ptr<Settings> settings_;
    CapFloorType type_;
};

}  // namespace kestrone
