#pragma once
// Optionlet stripping by cap differencing.
//
// For every strike K of the surface, caps (or floors) of increasing length
// are priced at their term volatilities with one flat-volatility Black
// engine; consecutive caps differ by exactly one caplet, optionlet i, whose
// price is the difference of their prices, and inverting the Black formula
// for that price gives its standard deviation, hence its volatility
// (standard deviation over the root of its fixing time). Strikes below the
// switch strike (the mean ATM forward of the optionlets) are stripped from
// floors, the others from caps, so that each solve works on the
// out-of-the-money side where the prices carry the volatility best.
//
// The stripping is lazy: the first data query strips, later ones reuse the
// result until the stripper hears of a change. It observes the surface, the
// index (new fixings, a moved forwarding curve), the discount handle and the
// evaluation date of the index's settings, and passes every notification on
// to its own observers (the stripped-optionlet adapter), so nothing built on
// it answers from a stale strip. A failed stripping keeps the previous data
// and is tried again by the next query. Each solve starts from the previous
// stripping's answer for that optionlet and strike (0.14 at first).
//
// Only shifted-lognormal stripping is done: a `Normal` stripper builds, but
// every data query fails.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "patterns/lazyobject.hpp"
#include "termstructures/volatility/optionlet/optionletstripper.hpp"

namespace kestrone {

class OptionletStripper1 final : public OptionletStripper {
  public:
    // The grid's checks (see `OptionletStripper`). An empty discount handle
    // discounts on the index's forwarding curve. `accuracy` and `max_iter`
    // bound each implied-volatility solve (a negative `max_iter` allows no
    // evaluation).
    OptionletStripper1(std::shared_ptr<CapFloorTermVolSurface> term_vol_surface, std::shared_ptr<IborIndex> index,
                       Handle<YieldTermStructure> discount, double accuracy, std::int32_t max_iter,
                       VolatilityType volatility_type = VolatilityType::ShiftedLognormal, double displacement = 0.0,
                       std::optional<Period> optionlet_frequency = std::nullopt);
    ~OptionletStripper1() override;

    // Strips when needed, then the mean ATM forward of the last stripping.
    double switch_strike() const;

    double accuracy() const noexcept { return accuracy_; }
    std::int32_t max_iter() const noexcept { return max_iter_; }

    Observable& observable() const override;
    // The state of the lazy stripping.
    bool is_calculated() const noexcept;
    bool has_failed() const noexcept;

  protected:
    void calculate_stripped() const override;

  private:
    class LazyStrip;
    // Fails with "normal (Bachelier) optionlet stripping is not supported",
    // "cap/floor term vol surface has no day counter", "cap for optionlet
    // tenor {} has no floating coupon", or the error of a cap, curve,
    // surface or solve, unchanged.
    void strip() const;

    std::shared_ptr<LazyStrip> lazy_;
    double accuracy_;
    // Both survive a failed stripping as far as it got.
    mutable double switch_strike_ = 0.0;
    mutable std::vector<std::vector<double>> optionlet_std_devs_;
    std::int32_t max_iter_;
};

}  // namespace kestrone
