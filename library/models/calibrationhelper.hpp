#pragma once
// Calibration helpers: market instruments quoted by a volatility, whose
// errors a model calibration minimises.
//
// A calibration sees a helper only through `CalibrationHelper`. Every helper
// of the library derives from `CalibrationHelperBase`, which supplies the
// market value (the price at the quoted volatility, cached until the quote
// or another input the helper registered with changes), the implied
// volatility of a price, and the calibration error in one of three
// measures; a helper type supplies `black_price`, the instrument's price
// under a flat volatility, and `model_value`, its price under the model
// engine installed with `set_pricing_engine`.
//
// Helpers live in `std::shared_ptr` and are used on one thread.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "patterns/lazyobject.hpp"
#include "pricingengine.hpp"
#include "quote.hpp"
#include "termstructures/volatility/volatilitytype.hpp"

namespace kestrone {

enum class CalibrationErrorType : std::uint8_t {
    // |market value - model value| / market value.
    RelativePriceError = 0,
    // market value - model value, signed.
    PriceError = 1,
    // implied volatility of the model value - quoted volatility.
    ImpliedVolError = 2,
};

// The member name, as messages print it.
std::string_view to_string(CalibrationErrorType type) noexcept;
void format_value(std::string& out, CalibrationErrorType type);
std::ostream& operator<<(std::ostream& out, CalibrationErrorType type);

// What a calibration asks of an instrument.
class CalibrationHelper {
  public:
    virtual ~CalibrationHelper() = default;
    CalibrationHelper(const CalibrationHelper&) = delete;
    CalibrationHelper& operator=(const CalibrationHelper&) = delete;

    // The instrument's error under the current model; throws when it cannot
    // be computed.
    virtual double calibration_error() const = 0;

  protected:
    CalibrationHelper() = default;
};

class CalibrationHelperBase : public CalibrationHelper {
  public:
    // The volatility search interval of `ImpliedVolError` by quoting
    // convention: [0.001, 10] for shifted-lognormal quotes, [0.00005, 0.5]
    // for normal ones.
    struct VolatilityRange {
        double low;
        double high;
    };
    static VolatilityRange volatility_range(VolatilityType type) noexcept;

    ~CalibrationHelperBase() override;

    // The instrument's price at flat volatility `volatility`.
    virtual double black_price(double volatility) const = 0;
    // The instrument's price under the installed model engine.
    virtual double model_value() const = 0;

    // `black_price` at the quoted volatility, computed once per change of
    // the inputs. A failure is thrown and the next call tries again.
    double market_value() const;
    // Checks the quote ("calibration volatility must be finite and
    // non-negative", -0.0 passes), then the error in the helper's measure;
    // "non-finite calibration error" for an infinite or NaN result.
    double calibration_error() const override;
    // The volatility in [min_vol, max_vol] at which `black_price` is
    // `target`, by Brent's method from the quoted volatility (accuracy
    // 1e-12, at most 5000 evaluations). A failing `black_price` counts as a
    // non-finite function value; the solver's errors pass up.
    double implied_volatility(double target, double min_vol, double max_vol) const;

    // Replaces the model engine.
    void set_pricing_engine(std::shared_ptr<PricingEngine> engine) noexcept { engine_ = std::move(engine); }
    const std::shared_ptr<PricingEngine>& pricing_engine() const noexcept { return engine_; }

    const QuoteHandle& volatility() const noexcept { return volatility_; }
    CalibrationErrorType error_type() const noexcept { return error_type_; }
    VolatilityType volatility_type() const noexcept { return volatility_type_; }
    // The displacement of a shifted-lognormal quote.
    double shift() const noexcept { return shift_; }

    // Notified when the market value goes stale.
    Observable& observable() const noexcept;
    // What the helper registers with its inputs: a notification marks the
    // market value stale. It never defers.
    std::shared_ptr<Observer> observer() const;
    bool is_market_value_calculated() const noexcept;

  protected:
    // Registers `observer()` with the volatility handle; nothing is read.
    CalibrationHelperBase(QuoteHandle volatility, CalibrationErrorType error_type, VolatilityType volatility_type,
                          double shift);

  private:
    class MarketValue;

    double quoted_volatility() const;

    std::shared_ptr<PricingEngine> engine_;
    QuoteHandle volatility_;
    std::shared_ptr<MarketValue> market_value_;
    double shift_;
    CalibrationErrorType error_type_;
    VolatilityType volatility_type_;
};

}  // namespace kestrone
