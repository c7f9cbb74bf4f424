#pragma once
// Model parameters: the numbers a calibration moves, with the constraint
// that says which of them are admissible and the rule that turns them into
// a value at a time.
//
// A `Parameter` is a value: copying it copies its entries and shares its
// constraint and implementation. Its size (the number of entries) never
// changes after construction; a model writes new values into the entries in
// place. A model's flat parameter vector is the concatenation of its
// parameters' entries, so a `Null` parameter takes no place in it.
//
// `FittingParameter` is the time-dependent shift phi(t) of a short-rate
// tree: a table of (time, value) pairs that the tree writes step by step
// before it reads them. `ShortRateDynamics` converts between the tree's
// state variable x and the short rate r = x + phi(t).

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "handle.hpp"
#include "math/array.hpp"
#include "math/optimization/constraint.hpp"
#include "stochasticprocess.hpp"
#include "termstructures/yieldtermstructure.hpp"

namespace kestrone {

enum class ParameterKind : std::uint8_t {
    // One entry, the value at every time.
    Constant = 0,
    // No entry; the value is 0 at every time.
    Null = 1,
    // The value comes from an implementation over the entries.
    Custom = 2,
};

// The value of a `Custom` parameter from its entries at time t (years).
class ParameterImpl {
  public:
    virtual ~ParameterImpl() = default;
    virtual double value(const Array& entries, double t) const = 0;

  protected:
    ParameterImpl() = default;
    ParameterImpl(const ParameterImpl&) = default;
    ParameterImpl& operator=(const ParameterImpl&) = default;
};

class Parameter {
  public:
    // The entry [value] under `constraint`; throws "{}: invalid value" when
    // the constraint refuses it (NaN and infinities pass `NoConstraint`).
    static Parameter constant(double value, std::shared_ptr<const Constraint> constraint);
    // No entries, `NoConstraint` (one object shared by every null parameter).
    static Parameter null();
    // `entries` under `constraint`, valued by `implementation`; nothing is
    // tested.
    static Parameter custom(std::shared_ptr<const ParameterImpl> implementation, Array entries,
                            std::shared_ptr<const Constraint> constraint);

    ParameterKind kind() const noexcept { return kind_; }
    std::size_t size() const noexcept { return entries_.size(); }
    const Array& entries() const noexcept { return entries_; }
    // Entry i; i must be below `size`.
    void set_entry(std::size_t i, double x) noexcept { entries_[i] = x; }

    double value(double t) const {
        switch (kind_) {
            case ParameterKind::Constant:
                return entries_[0];
            case ParameterKind::Null:
                return 0.0;
            case ParameterKind::Custom:
                break;
        }
        return implementation_->value(entries_, t);
    }
    // Whether the constraint admits x (of the parameter's size).
    bool test(const Array& x) const { return constraint_->test(x); }

    const Constraint& constraint() const noexcept { return *constraint_; }
    const std::shared_ptr<const Constraint>& shared_constraint() const noexcept { return constraint_; }
    const std::shared_ptr<const ParameterImpl>& implementation() const noexcept { return implementation_; }

  private:
    Parameter(ParameterKind kind, std::shared_ptr<const ParameterImpl> implementation, Array entries,
              std::shared_ptr<const Constraint> constraint) noexcept
        : implementation_(std::move(implementation)),
          entries_(std::move(entries)),
          constraint_(std::move(constraint)),
          kind_(kind) {}

    std::shared_ptr<const ParameterImpl> implementation_;
    Array entries_;
    std::shared_ptr<const Constraint> constraint_;
    ParameterKind kind_;
};

// The drift shift phi(t) of a short-rate tree, fitted to `curve` one time
// step at a time. The tree clears the table and appends one pair per step;
// a read looks for the first pair whose time equals t exactly.
class FittingParameter final : public ParameterImpl {
  public:
    explicit FittingParameter(Handle<YieldTermStructure> curve) : curve_(std::move(curve)) {}

    // The entries are ignored. A time with no pair stops the call with
    // "fitting parameter not set!": the tree writes a step before reading it.
    double value(const Array& entries, double t) const override;

    void clear() noexcept { table_.clear(); }
    // Never replaces an existing pair for the same time.
    void append(double t, double value) { table_.emplace_back(t, value); }
    const std::vector<std::pair<double, double>>& table() const noexcept { return table_; }
    const Handle<YieldTermStructure>& curve() const noexcept { return curve_; }

    // A `Custom` parameter over `fitting`, without entries, under
    // `NoConstraint`.
    static Parameter parameter(std::shared_ptr<const FittingParameter> fitting);

  private:
    Handle<YieldTermStructure> curve_;
    std::vector<std::pair<double, double>> table_;
};

// The map between a short-rate tree's state variable and the short rate.
class ShortRateDynamics {
  public:
    ShortRateDynamics(Parameter fitting, std::shared_ptr<StochasticProcess1D> process)
        : fitting_(std::move(fitting)), process_(std::move(process)) {}

    // The state variable of the short rate r at time t: r - phi(t).
    double variable(double t, double r) const { return r - fitting_.value(t); }
    // The short rate at state x and time t: x + phi(t).
    double short_rate(double t, double x) const { return x + fitting_.value(t); }
    const std::shared_ptr<StochasticProcess1D>& process() const noexcept { return process_; }
    const Parameter& fitting() const noexcept { return fitting_; }

  private:
    Parameter fitting_;
    std::shared_ptr<StochasticProcess1D> process_;
};

}  // namespace kestrone
