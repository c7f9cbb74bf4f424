#pragma once
// Closed-form European swaption engines: Black (shifted lognormal) and
// Bachelier (normal) on a swaption volatility surface and a discount curve.
//
// The two engines are one engine over a formula family: they differ only in
// the volatility type the surface must carry (checked at every valuation, not
// at construction) and in the three formulas (price, derivative in the
// standard deviation, derivative in the forward). The market model is the
// swap-rate (annuity) measure: with the annuity A, the forward swap rate F
// and the strike K,
//     NPV = A * formula(w, K, F, sigma sqrt(T)),  w = +1 payer, -1 receiver.
// Jamshidian, "Libor and swap market models and measures", Finance and
// Stochastics 1 (1997); Hull, "Options, Futures and Other Derivatives",
// ch. "Interest rate derivatives: the standard market models".
//
// The engine values the underlying swap itself: at every valuation it
// installs its discounting swap engine (on its own discount curve, flows on
// the settlement date excluded) on the swaption's swap, replacing whatever
// engine the swap had, and reads from it the valuation date, the fair rate
// and both legs' BPS. Its engine is one object for the engine's life, so a
// swap already carrying it keeps its values across valuations that change
// only the volatility.
//
// A floating spread s is moved into the strike and the forward alike,
// corr = s |BPS_float / BPS_fixed|, K = fixed rate - corr, F = fair rate -
// corr; a NaN spread counts as a spread. The annuity is |BPS_fixed| / 1e-4
// for physical settlement and for collateralised cash; for par-yield cash it
// is the fixed leg's BPS at the flat yield F (compounded at the fixed leg's
// frequency), discounted from the annuity date (`CashAnnuityModel`) to the
// curve's reference date.
//
// Results: NPV, the valuation date of the swap, and eleven additional
// results (doubles): "spreadCorrection", "strike", "atmForward", "annuity",
// "swapLength" (years, at least one month), "stdDev", "vega" (per unit of
// volatility), "delta" (per unit of forward), "timeToExpiry",
// "impliedVolatility" and "forwardPrice" (NPV over the discount factor at
// the exercise date).

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "handle.hpp"
#include "instruments/swaption.hpp"
#include "option.hpp"
#include "pricingengine.hpp"
#include "pricingengines/fixedadditionalresults.hpp"
#include "pricingengines/swap/discountingswapengine.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/volatility/swaption/swaptionvolstructure.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

// The date a par-yield cash annuity is discounted from.
enum class CashAnnuityModel : std::uint8_t {
    // The swap's valuation date (the discount curve's reference date).
    SwapRate = 0,
    // The accrual start of the first fixed coupon.
    DiscountCurve = 1,
};

std::string_view to_string(CashAnnuityModel model) noexcept;
void format_value(std::string& out, CashAnnuityModel model);
std::ostream& operator<<(std::ostream& out, CashAnnuityModel model);

namespace detail {

// The formula family of a volatility type: Black with displacement for
// shifted lognormal surfaces, Bachelier for normal ones. Each checks the
// surface's volatility type (its message names the engine), gives the
// displacement of the surface at the exercise date and swap length (always
// 0 for Bachelier, whose formulas never read it), and the price with its two
// derivatives. Defined with the engine.
template <VolatilityType Type>
struct SwaptionFormulas;

using BlackSwaptionFormulas = SwaptionFormulas<VolatilityType::ShiftedLognormal>;
using BachelierSwaptionFormulas = SwaptionFormulas<VolatilityType::Normal>;

}  // namespace detail

// The keys of the additional results, in the order the engine writes them.
inline constexpr std::array<std::string_view, 11> swaption_engine_result_keys = {
    "spreadCorrection", "strike", "atmForward", "annuity", "swapLength", "stdDev",
    "vega", "delta", "timeToExpiry", "impliedVolatility", "forwardPrice",
};

template <class Formulas>
class BlackStyleSwaptionEngine final : public GenericEngine<SwaptionArguments, InstrumentResults> {
  public:
    // Observes both handles; nothing is dereferenced, nothing can fail.
    BlackStyleSwaptionEngine(Handle<YieldTermStructure> discount_curve,
                             Handle<SwaptionVolatilityStructure> volatility, CashAnnuityModel model,
                             std::shared_ptr<Settings> settings);

    // On a constant surface over `volatility` that moves with the evaluation
    // date of `settings` (no settlement days, null calendar, Following),
    // shifted lognormal with `displacement` as its shift for Black, normal
    // for Bachelier (where the displacement is kept but never read).
    static std::shared_ptr<BlackStyleSwaptionEngine> with_flat_vol(Handle<YieldTermStructure> discount_curve,
                                                                   QuoteHandle volatility, DayCounter day_counter,
                                                                   double displacement, CashAnnuityModel model,
                                                                   std::shared_ptr<Settings> settings);

    // As the base, keeping the additional results' map nodes (keys
    // included) for the next calculation.
    void reset() override;
    // Checks, in this order: "exercise not set", "swap not set", "not a
    // European option", the two handles, the surface's volatility type, "swap
    // has no fixed leg", "first fixed cash flow is not a coupon", "swap start
    // ({}) before exercise date ({}) not supported in Black swaption engine"
    // (a start on the exercise date is accepted), the fixed leg's frequency;
    // then the swap's own valuation, "invalid (settlementType,
    // settlementMethod) pair", the surface's and the curve's range checks,
    // "lognormal volatility must be finite and non-negative" (Bachelier:
    // "normal volatility ...") and the formulas' input checks. A failure
    // leaves the results as the reset left them.
    void calculate() override;

    const Handle<YieldTermStructure>& discount_curve() const noexcept { return discount_curve_; }
    const Handle<SwaptionVolatilityStructure>& volatility() const noexcept { return volatility_; }
    CashAnnuityModel model() const noexcept { return model_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }
    // What the engine installs on the swaps it values.
    const std::shared_ptr<DiscountingSwapEngine>& swap_engine() const noexcept { return swap_engine_; }

  private:
    Handle<YieldTermStructure> discount_curve_;
    Handle<SwaptionVolatilityStructure> volatility_;
    std::shared_ptr<Settings> settings_;
    std::shared_ptr<DiscountingSwapEngine> swap_engine_;
    FixedAdditionalResults additional_;
    CashAnnuityModel model_;
};

extern template class BlackStyleSwaptionEngine<detail::BlackSwaptionFormulas>;
extern template class BlackStyleSwaptionEngine<detail::BachelierSwaptionFormulas>;

using BlackSwaptionEngine = BlackStyleSwaptionEngine<detail::BlackSwaptionFormulas>;
using BachelierSwaptionEngine = BlackStyleSwaptionEngine<detail::BachelierSwaptionFormulas>;

}  // namespace kestrone
