#pragma once
// The one-asset vanilla option: a payoff on one underlying, exercisable on
// the dates of an exercise schedule.
//
// Engines get a `OneAssetOptionArguments` block (the shared payoff and
// exercise) and fill a `OneAssetOptionResults` block: the base results and
// six greeks, each left `null_real` by an engine that does not compute it
// (a Monte Carlo engine gives the NPV alone). The option keeps the greeks as
// optionals and its accessors fail with "{} not provided" for an absent one.
//
// The option has expired once the last exercise date has occurred under its
// settings (a last date on the evaluation date has occurred unless the
// settings include reference-date events); an expired option is worth 0,
// with every greek 0, and needs no engine. It observes the evaluation date of
// its settings.

#include <memory>
#include <optional>

#include "exercise.hpp"
#include "instrument.hpp"
#include "instruments/payoffs.hpp"
#include "null.hpp"
#include "pricingengine.hpp"
#include "settings.hpp"

namespace kestrone {

class OneAssetOptionArguments final : public PricingEngineArguments {
  public:
    // "no payoff given", then "no exercise given".
    void validate() const override;

    std::shared_ptr<const Payoff> payoff;
    std::shared_ptr<const Exercise> exercise;
};

class OneAssetOptionResults final : public PricingEngineResults {
  public:
    void reset() override;
    const InstrumentResults* base() const override { return &instrument; }

    InstrumentResults instrument;
    double delta = null_real;
    double gamma = null_real;
    // Per year.
    double theta = null_real;
    // Per unit of volatility, rate and dividend yield.
    double vega = null_real;
    double rho = null_real;
    double dividend_rho = null_real;
};

class VanillaOption final : public Instrument {
  public:
    // Observes the evaluation date of `settings`. The three must be given
    // (stops otherwise); nothing else is checked.
    VanillaOption(std::shared_ptr<const Payoff> payoff, std::shared_ptr<const Exercise> exercise,
                  std::shared_ptr<Settings> settings);

    const std::shared_ptr<const Payoff>& payoff() const noexcept { return payoff_; }
    const std::shared_ptr<const Exercise>& exercise() const noexcept { return exercise_; }
    const std::shared_ptr<Settings>& settings() const noexcept { return settings_; }

    // Each values the option first, then throws "{} not provided" naming
    // the greek ("delta", ..., "dividend rho") when the engine gave none.
    double delta() const;
    double gamma() const;
    double theta() const;
    double vega() const;
    double rho() const;
    double dividend_rho() const;

    // Throws "no evaluation date set: an event needs a reference date"
    // without an evaluation date.
    bool is_expired() const override;
    // Takes only a `OneAssetOptionArguments` block.
    void setup_arguments(PricingEngineArguments& arguments) const override;
    // Takes only a `OneAssetOptionResults` block, else "no greeks returned
    // from pricing engine".
    void fetch_results(const PricingEngineResults& results) const override;

  protected:
    // NPV, error estimate and the six greeks 0.
    void setup_expired() const override;

  private:
    double greek(const std::optional<double>& value, const char* name) const;

    std::shared_ptr<const Payoff> payoff_;
    std::shared_ptr<const Exercise> exercise_;
    std::shared_ptr<Settings> settings_;
    mutable std::optional<double> delta_;
    mutable std::optional<double> gamma_;
    mutable std::optional<double> theta_;
    mutable std::optional<double> vega_;
    mutable std::optional<double> rho_;
    mutable std::optional<double> dividend_rho_;
};

}  // namespace kestrone
