#pragma once
// The calibration helper of the Heston model: a European vanilla option on
// the spot, of a given tenor and strike, quoted by a Black volatility.
//
// The option's terms follow the market on every use; nothing of them is
// kept. The exercise date is the tenor rolled from the risk-free curve's
// reference date on the calendar (`Following`, no end-of-month rule), tau
// the risk-free curve's year fraction to it, and the option the
// out-of-the-money one: a call when the discounted strike K Dr(tau) is at or
// above the dividend-discounted spot S Dq(tau), a put otherwise (a NaN on
// either side gives a put). Its Black price is the undiscounted Black
// formula on those two levels at standard deviation vol sqrt(tau), which is
// already a present value; its model value is the NPV of a newly built
// option under the engine installed on the helper.
//
// The helper observes its volatility quote, its spot quote (a `SimpleQuote`
// holding s0) and both curves: a change of any marks the market value
// stale.

#include <memory>

#include "handle.hpp"
#include "models/calibrationhelper.hpp"
#include "option.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/calendar.hpp"
#include "time/date.hpp"
#include "time/period.hpp"

namespace kestrone {

class HestonModelHelper final : public CalibrationHelperBase {
  public:
    // The option's terms at the current market.
    struct OptionTerms {
        Date exercise_date;
        double tau;
        double discounted_strike;
        double dividend_discounted_spot;
        OptionType type;
    };

    // Checks nothing; never fails (null settings stop).
    HestonModelHelper(Period maturity, Calendar calendar, double s0, double strike, QuoteHandle volatility,
                      Handle<YieldTermStructure> risk_free_rate, Handle<YieldTermStructure> dividend_yield,
                      CalibrationErrorType error_type, std::shared_ptr<Settings> settings);

    // The handles' and the curves' errors pass up (a negative tau fails the
    // curve's range check; no extrapolation).
    OptionTerms option_terms() const;
    // The Black formula's errors pass up.
    double black_price(double volatility) const override;
    // "no model pricing engine set on the heston model helper" without an
    // engine; the option's and the engine's errors pass up. An option whose
    // exercise date has passed is worth 0 without the engine.
    double model_value() const override;

    const Period& maturity() const noexcept { return maturity_; }
    const Calendar& calendar() const noexcept { return calendar_; }
    const QuoteHandle& spot() const noexcept { return spot_; }
    double strike() const noexcept { return strike_; }
    const Handle<YieldTermStructure>& risk_free_rate() const noexcept { return risk_free_rate_; }
    const Handle<YieldTermStructure>& dividend_yield() const noexcept { return dividend_yield_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }

  private:
    Period maturity_;
    Calendar calendar_;
    QuoteHandle spot_;
    double strike_;
    Handle<YieldTermStructure> risk_free_rate_;
    Handle<YieldTermStructure> dividend_yield_;
    std::shared_ptr<Settings> settings_;
};

}  // namespace kestrone
