#pragma once
// What an option pays at exercise as a function of the underlying's price.
//
// A payoff is immutable once built and shared, as `std::shared_ptr<const
// Payoff>`, by the option and by every engine argument block filled from it.
// Engines recognise the kinds they support by their concrete type
// (`dynamic_cast`) and refuse the others naming `name()`.

#include <string>

#include "option.hpp"

namespace kestrone {

class Payoff {
  public:
    virtual ~Payoff() = default;
    Payoff(const Payoff&) = delete;
    Payoff& operator=(const Payoff&) = delete;

    // The kind, as messages name it ("Vanilla").
    virtual std::string name() const = 0;
    virtual std::string description() const = 0;
    // The amount paid at a price of the underlying.
    virtual double value(double price) const = 0;
    virtual OptionType option_type() const = 0;
    virtual double strike() const = 0;

  protected:
    Payoff() = default;
};

// max(price - K, 0) for a call, max(K - price, 0) for a put (every type but
// Put is a call). A NaN price pays NaN rather than 0, so that a broken
// simulated path shows in the result instead of vanishing.
class PlainVanillaPayoff final : public Payoff {
  public:
    // Checks nothing; never fails.
    PlainVanillaPayoff(OptionType type, double strike) noexcept : strike_(strike), type_(type) {}

    // "Vanilla".
    std::string name() const override;
    // "Vanilla Put, 95.5 strike": the strike in its shortest round-trip form.
    std::string description() const override;
    double value(double price) const override {
        const double f = type_ == OptionType::Put ? strike_ - price : price - strike_;
        return f < 0.0 ? 0.0 : f;
    }
    OptionType option_type() const override { return type_; }
    double strike() const override { return strike_; }

  private:
    double strike_;
    OptionType type_;
};

}  // namespace kestrone
