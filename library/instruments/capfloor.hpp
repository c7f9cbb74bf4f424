#pragma once
// Caps, floors and collars: strips of options on the fixings of a leg of IBOR
// coupons.
//
// A cap holds a call on every coupon's rate (a caplet), a floor a put on each
// (a floorlet), a collar is long the cap and short the floor; each coupon has
// its own strike. The strikes are given as coupon rates; the argument block
// hands the engines strikes and forwards on the index fixing instead,
// (rate - spread) / gearing, so that an engine prices options on the fixing
// itself and needs neither spread nor index.
//
// The instrument shares the caller's coupons (never copies them) and
// observes each of them and the evaluation date of its `Settings`: a new
// fixing, a moved forecasting curve or a new evaluation date marks its
// results stale.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cashflows/iborcoupon.hpp"
#include "instrument.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"
#include "time/date.hpp"

namespace kestrone {

enum class CapFloorType : std::uint8_t {
    Cap = 0,
    Floor = 1,
    // Long the cap, short the floor.
    Collar = 2,
};

// "Cap", "Floor" or "Collar".
std::string_view to_string(CapFloorType type) noexcept;
void format_value(std::string& out, CapFloorType type);
std::ostream& operator<<(std::ostream& out, CapFloorType type);

// Whether a kind holds the cap (cap, collar) or the floor (floor, collar).
constexpr bool uses_cap_rates(CapFloorType type) noexcept { return type != CapFloorType::Floor; }
constexpr bool uses_floor_rates(CapFloorType type) noexcept { return type != CapFloorType::Cap; }

// The strike lists a cap/floor of `type` over `coupons` coupons stores: the
// list its kind uses padded with its last entry up to one per coupon ("no cap
// rates given", "no floor rates given" when empty; a longer list is kept
// whole), the other kept as given.
std::vector<double> checked_cap_rates(CapFloorType type, std::vector<double> rates, std::size_t coupons);
std::vector<double> checked_floor_rates(CapFloorType type, std::vector<double> rates, std::size_t coupons);

// Empties the argument lists of a cap/floor block and makes room for `n`
// entries in each, keeping the capacity an earlier fill left, so a refill
// does not allocate.
void reset_argument_lists(std::size_t n, std::initializer_list<std::vector<Date>*> dates,
                          std::initializer_list<std::vector<double>*> values);

// The coupons of a cap/floor, in payment order.
using CapFloorLeg = std::vector<std::shared_ptr<IborCoupon>>;

// What every cap/floor engine reads: one entry per coupon in every list, in
// coupon order. Strikes and forwards are on the index fixing; absent numbers
// are `null_real` (a cap carries no floor rates, a floor no cap rates, a
// coupon paid before the evaluation date no forward).
class CapFloorArguments final : public PricingEngineArguments {
  public:
    // Stops at the first failure: "cap/floor type not set", then each list's
    // count against `end_dates` ("start-date count mismatch", "fixing-date
    // count mismatch", "accrual-time count mismatch", "cap-rate count
    // mismatch", "floor-rate count mismatch", "forward count mismatch",
    // "gearing count mismatch", "nominal count mismatch").
    void validate() const override;

    std::optional<CapFloorType> cap_floor_type;
    // Accrual starts.
    std::vector<Date> start_dates;
    std::vector<Date> fixing_dates;
    // Payment dates.
    std::vector<Date> end_dates;
    // Year fractions of the accrual periods under the coupons' day counters.
    std::vector<double> accrual_times;
    std::vector<double> cap_rates;
    std::vector<double> floor_rates;
    std::vector<double> forwards;
    std::vector<double> gearings;
    std::vector<double> nominals;
};

// The engine shape of every cap/floor engine.
using CapFloorEngine = GenericEngine<CapFloorArguments, InstrumentResults>;

class CapFloor final : public Instrument {
  public:
    // The strike list the kind uses ("no cap rates given" for a cap or collar
    // without cap rates, then "no floor rates given" for a floor or collar
    // without floor rates) is padded with its last entry up to one per
    // coupon; a longer list is kept whole, and the list the kind does not
    // use is kept as given and never read. The leg may be empty.
    CapFloor(CapFloorType type, CapFloorLeg leg, std::vector<double> cap_rates, std::vector<double> floor_rates,
             std::shared_ptr<Settings> settings);

    static std::shared_ptr<CapFloor> cap(CapFloorLeg leg, std::vector<double> cap_rates,
                                         std::shared_ptr<Settings> settings);
    static std::shared_ptr<CapFloor> floor(CapFloorLeg leg, std::vector<double> floor_rates,
                                           std::shared_ptr<Settings> settings);
    static std::shared_ptr<CapFloor> collar(CapFloorLeg leg, std::vector<double> cap_rates,
                                            std::vector<double> floor_rates, std::shared_ptr<Settings> settings);

    CapFloorType cap_floor_type() const noexcept { return type_; }
    const CapFloorLeg& leg() const noexcept { return leg_; }
    // As stored: padded for the kind's own lists.
    const std::vector<double>& cap_rates() const noexcept { return cap_rates_; }
    const std::vector<double>& floor_rates() const noexcept { return floor_rates_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }

    // An empty leg has expired; otherwise expired when every coupon is paid
    // before the evaluation date, or on it while the settings do not count
    // today's cash flows (`include_todays_cash_flows`, falling back on
    // `include_reference_date_events`). Throws "no evaluation date set: an
    // event needs a reference date" for a non-empty leg without one.
    bool is_expired() const override;

    // Throws "wrong argument type" for another block, then fills it as
    // `fill_arguments` does.
    void setup_arguments(PricingEngineArguments& arguments) const override;
    // Overwrites every field of the block. Throws "no evaluation date set: a
    // cap/floor needs a reference date"; a coupon's rate failure (a missing
    // past fixing, say) passes through and leaves the block partly filled. A
    // coupon paid on the evaluation date still gets a forward.
    void fill_arguments(CapFloorArguments& arguments) const;

  private:
    CapFloorLeg leg_;
    std::vector<double> cap_rates_;
    std::vector<double> floor_rates_;
    // The coupons' payment dates, for the expiry test.
    std::vector<Date> payment_dates_;
    std::shared_ptr<Settings> settings_;
    CapFloorType type_;
};

}  // namespace kestrone
