#pragma once
// Feasible regions of parameter vectors: a membership test, element-wise
// bounds, and a step update that halves the step until the result is feasible.

#include "math/array.hpp"

namespace kestrone {

class Constraint {
  public:
    virtual ~Constraint() = default;

    virtual bool test(const Array& x) const = 0;
    virtual Array upper_bound(const Array& x) const = 0;
    virtual Array lower_bound(const Array& x) const = 0;
    // Moves p by beta * d, halving beta until the result passes `test`, and
    // returns the step taken. Throws after 202 failed candidates, leaving p
    // unchanged.
    virtual double update(Array& p, const Array& d, double beta) const;

  protected:
    Constraint() = default;
    Constraint(const Constraint&) = default;
    Constraint& operator=(const Constraint&) = default;
};

// Accepts everything; the update takes the full step.
class NoConstraint final : public Constraint {
  public:
    bool test(const Array&) const override { return true; }
    Array upper_bound(const Array& x) const override;
    Array lower_bound(const Array& x) const override;
    double update(Array& p, const Array& d, double beta) const override;
};

// Every element strictly positive (a NaN fails; an empty vector passes).
class PositiveConstraint final : public Constraint {
  public:
    bool test(const Array& x) const override;
    Array upper_bound(const Array& x) const override;
    Array lower_bound(const Array& x) const override;
};

// Every element within [low, high] (a NaN fails; an empty vector passes).
class BoundaryConstraint final : public Constraint {
  public:
    BoundaryConstraint(double low, double high) : low_(low), high_(high) {}

    bool test(const Array& x) const override;
    Array upper_bound(const Array& x) const override;
    Array lower_bound(const Array& x) const override;

    double low() const noexcept { return low_; }
    double high() const noexcept { return high_; }

  private:
    double low_;
    double high_;
};

}  // namespace kestrone
