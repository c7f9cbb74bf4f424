#pragma once
// The split of a parameter vector into free and fixed parameters, and the cost
// function and constraint that see only the free ones.

#include <cstddef>
#include <memory>
#include <vector>

#include "math/array.hpp"
#include "math/optimization/constraint.hpp"
#include "math/optimization/costfunction.hpp"

namespace kestrone {

class Projection {
  public:
    // An empty `fix_parameters` frees every parameter. Throws when the flags
    // do not match the values in length or leave no free parameter.
    Projection(const Array& parameter_values, std::vector<bool> fix_parameters = {});

    // The free elements of a full vector, in order.
    Array project(const Array& parameters) const;
    // The full vector: the fixed values with the free ones put in place.
    Array include(const Array& projected_parameters) const;
    // The same into `full`, which must hold one element per parameter; no
    // allocation.
    void include_into(const Array& projected_parameters, Array& full) const;

    const Array& parameter_values() const noexcept { return parameter_values_; }
    const std::vector<bool>& fix_parameters() const noexcept { return fix_parameters_; }
    std::size_t number_of_free_parameters() const noexcept { return number_of_free_parameters_; }

  private:
    Array parameter_values_;
    std::vector<bool> fix_parameters_;
    std::size_t number_of_free_parameters_ = 0;
};

// The inner problem evaluated at the full vector rebuilt from the free
// parameters; its finite differences move one free parameter at a time.
// `values_into` rebuilds the full vector in a scratch copy held here, so it
// allocates nothing when the inner problem does not: one object serves one
// evaluation at a time.
class ProjectedCostFunction final : public CostFunction {
  public:
    // `inner` must outlive this object.
    ProjectedCostFunction(const CostFunction& inner, Projection projection)
        : projection_(std::move(projection)),
          inner_(&inner),
          full_(projection_.parameter_values()) {}

    Array values(const Array& free_parameters) const override;
    bool values_into(const Array& free_parameters, std::span<double> out) const override;
    double value(const Array& free_parameters) const override;
    // The inner problem's step: the projection moves no parameter further.
    double finite_difference_epsilon() const override { return inner_->finite_difference_epsilon(); }

    const Projection& projection() const noexcept { return projection_; }

  private:
    Projection projection_;
    const CostFunction* inner_;
    mutable Array full_;
};

// The inner constraint applied to the full vector; its bounds are projected.
class ProjectedConstraint final : public Constraint {
  public:
    ProjectedConstraint(std::shared_ptr<const Constraint> inner, Projection projection);

    bool test(const Array& free_parameters) const override;
    Array upper_bound(const Array& free_parameters) const override;
    Array lower_bound(const Array& free_parameters) const override;

    const Projection& projection() const noexcept { return projection_; }

  private:
    Projection projection_;
    std::shared_ptr<const Constraint> inner_;
};

}  // namespace kestrone
