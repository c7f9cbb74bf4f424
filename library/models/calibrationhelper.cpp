/*
 * Implements the helper base: a lazily computed market value kept in a separate observer object,
 * and the calibration error in three measures. The constructor registers that object with the
 * volatility handle, so a quote change marks it stale and `market_value` recomputes `black_price`
 * at the quote on its next call. `calibration_error` checks the quote, then combines the derived
 * type's `model_value` with the market value, or inverts it into a volatility through
 * `implied_volatility`.
 */
#include "models/calibrationhelper.hpp"

#include <cmath>
#include <ostream>

#include "errors.hpp"
#include "math/solvers1d/brent.hpp"

namespace kestrone {

std::string_view to_string(CalibrationErrorType type) noexcept {
    switch (type) {
        case CalibrationErrorType::RelativePriceError:
            return "RelativePriceError";
        case CalibrationErrorType::PriceError:
            return "PriceError";
        case CalibrationErrorType::ImpliedVolError:
            return "ImpliedVolError";
    }
    // This is reached only for a value outside the three named members, such as one cast from
    // another integer.
    return "Unknown";
}

void format_value(std::string& out, CalibrationErrorType type) { out += to_string(type); }

std::ostream& operator<<(std::ostream& out, CalibrationErrorType type) { return out << to_string(type); }

// The cached market value and the observer that marks it stale. Kept apart
// from the helper so that the helper's constructor can register it; the
// helper outlives every calculation it starts.
class CalibrationHelperBase::MarketValue final : public LazyObject {
  public:
    explicit MarketValue(const CalibrationHelperBase& owner) : LazyObject(true, false), owner_(&owner) {}

    double get() const {
        calculate();
        return value_;
    }

  private:
    // The quote is read at each recalculation, so the value follows the handle's current link.
    void perform_calculations() const override { value_ = owner_->black_price(owner_->quoted_volatility()); }

    const CalibrationHelperBase* owner_;
    mutable double value_ = 0.0;
};

CalibrationHelperBase::VolatilityRange CalibrationHelperBase::volatility_range(VolatilityType type) noexcept {
    if (type == VolatilityType::ShiftedLognormal) return {0.001, 10.0};
    // Any type other than shifted-lognormal gets the normal range.
    return {0.00005, 0.5};
}

CalibrationHelperBase::CalibrationHelperBase(QuoteHandle volatility, CalibrationErrorType error_type,
                                             VolatilityType volatility_type, double shift)
    : volatility_(std::move(volatility)),
      market_value_(std::make_shared<MarketValue>(*this)),
      shift_(shift),
      error_type_(error_type),
      volatility_type_(volatility_type) {
    // This runs in the body, so every member, the market value included, is built before it can be
    // notified.
    volatility_.register_observer(market_value_);
}

CalibrationHelperBase::~CalibrationHelperBase() = default;

Observable& CalibrationHelperBase::observable() const noexcept { return market_value_->observable(); }

std::shared_ptr<Observer> CalibrationHelperBase::observer() const { return market_value_; }

bool CalibrationHelperBase::is_market_value_calculated() const noexcept { return market_value_->is_calculated(); }

double CalibrationHelperBase::quoted_volatility() const { return volatility_.current_link()->value(); }

double CalibrationHelperBase::market_value() const { return market_value_->get(); }

double CalibrationHelperBase::calibration_error() const {
    const double quoted = quoted_volatility();
    // The quote is checked before any pricing, whatever the measure.
    KS_REQUIRE(std::isfinite(quoted) && quoted >= 0.0, "calibration volatility must be finite and non-negative");
    double error = 0.0;
    switch (error_type_) {
        case CalibrationErrorType::RelativePriceError: {
            const double market = market_value();
            const double model = model_value();
            // A zero market value gives an infinite or NaN result, for example 1 / 0, which the
            // final check refuses.
            error = std::fabs(market - model) / market;
            break;
        }
        case CalibrationErrorType::PriceError: {
            const double market = market_value();
            error = market - model_value();
            break;
        }
        case CalibrationErrorType::ImpliedVolError: {
            const VolatilityRange range = volatility_range(volatility_type_);
            const double low_price = black_price(range.low);
            const double high_price = black_price(range.high);
            const double model = model_value();
            double implied = 0.0;
            // The solver is called only when the model value lies strictly between the two end
            // prices. Otherwise the nearer end is taken: with a shifted-lognormal quote, a model
            // value at or below black_price(0.001) implies 0.001.
            if (low_price >= model)
                implied = range.low;
            else if (model >= high_price)
                implied = range.high;
            else
                implied = implied_volatility(model, range.low, range.high);
            // The error is signed: a model value implying 0.25 against a 0.20 quote gives +0.05.
            error = implied - quoted;
            break;
        }
    }
    // This also catches the NaN of 0 / 0 in the relative measure.
    KS_REQUIRE(std::isfinite(error), "non-finite calibration error");
    return error;
}

double CalibrationHelperBase::implied_volatility(double target, double min_vol, double max_vol) const {
    const double guess = quoted_volatility();
    const auto objective = [this, target](double sigma) {
        try {
            return target - black_price(sigma);
        } catch (const KestroneError&) {
            // Reported by the solver as a non-finite function value.
            return std::nan("");
        }
    };
    Solver1D settings;
    settings.max_evaluations = 5000;
    // Brent searches from the quoted volatility for the root of target minus price, which is where
    // `black_price` equals `target`.
    return Brent(settings).solve(objective, 1e-12, guess, min_vol, max_vol);
}

}  // namespace kestrone
