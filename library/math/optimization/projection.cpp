/*
 * Splits a full parameter vector into free and fixed parts and evaluates cost functions and
 * constraints on the free part alone. project gathers the free entries in order, and include or
 * include_into scatter free values back among the stored fixed values. For example, values (1, 2,
 * 3) with flags (false, true, false) project (a, b, c) to (a, c) and include (x, y) as (x, 2, y).
 * The projected cost function and constraint rebuild the full vector before each inner call, and
 * the constraint projects the inner bounds back down.
 */
#include "math/optimization/projection.hpp"

#include "errors.hpp"

namespace kestrone {

Projection::Projection(const Array& parameter_values, std::vector<bool> fix_parameters)
    : parameter_values_(parameter_values), fix_parameters_(std::move(fix_parameters)) {
    const std::size_t n = parameter_values_.size();
    // Filling the flags before the size check lets an empty list always pass it.
    if (fix_parameters_.empty()) fix_parameters_.assign(n, false);
    KS_REQUIRE(fix_parameters_.size() == n, "fixedParameters_.size()!=parametersFreedoms_.size()");
    for (bool fixed : fix_parameters_)
        if (!fixed) ++number_of_free_parameters_;
    // A projection with every parameter fixed is refused, so the free vector always has at least
    // one element.
    KS_REQUIRE(number_of_free_parameters_ != 0, "numberOfFreeParameters==0");
}

Array Projection::project(const Array& parameters) const {
    KS_STOP_UNLESS(parameters.size() == fix_parameters_.size(),
                   "parameters.size()!=parametersFreedoms_.size()");
    Array result(number_of_free_parameters_);
    std::size_t k = 0;
    for (std::size_t i = 0; i < fix_parameters_.size(); ++i)
        if (!fix_parameters_[i]) result[k++] = parameters[i];
    return result;
}

Array Projection::include(const Array& projected_parameters) const {
    Array result(parameter_values_.size());
    include_into(projected_parameters, result);
    return result;
}

void Projection::include_into(const Array& projected_parameters, Array& full) const {
    KS_STOP_UNLESS(projected_parameters.size() == number_of_free_parameters_,
                   "projectedParameters.size()!=numberOfFreeParameters");
    KS_STOP_UNLESS(full.size() == parameter_values_.size(),
                   "full.size()!=parametersFreedoms_.size()");
    std::size_t k = 0;
    for (std::size_t i = 0; i < fix_parameters_.size(); ++i)
        full[i] = fix_parameters_[i] ? parameter_values_[i] : projected_parameters[k++];
}

Array ProjectedCostFunction::values(const Array& free_parameters) const {
    return inner_->values(projection_.include(free_parameters));
}

bool ProjectedCostFunction::values_into(const Array& free_parameters,
                                        std::span<double> out) const {
    // full_ was copied from the parameter values at construction, so it already has the full
    // length include_into checks for. Because it is shared scratch, overlapping calls would
    // overwrite each other's vector.
    projection_.include_into(free_parameters, full_);
    return inner_->values_into(full_, out);
}

double ProjectedCostFunction::value(const Array& free_parameters) const {
    return inner_->value(projection_.include(free_parameters));
}

ProjectedConstraint::ProjectedConstraint(std::shared_ptr<const Constraint> inner,
                                         Projection projection)
    : projection_(std::move(projection)), inner_(std::move(inner)) {
    // Refusing a null inner here lets every later call dereference it unchecked.
    KS_STOP_UNLESS(inner_ != nullptr, "projected constraint built without an inner constraint");
}

bool ProjectedConstraint::test(const Array& free_parameters) const {
    return inner_->test(projection_.include(free_parameters));
}

Array ProjectedConstraint::upper_bound(const Array& free_parameters) const {
    // The inner bounds have full length; project keeps only the free entries so they match the
    // optimiser's vector.
    return projection_.project(inner_->upper_bound(projection_.include(free_parameters)));
}

Array ProjectedConstraint::lower_bound(const Array& free_parameters) const {
    return projection_.project(inner_->lower_bound(projection_.include(free_parameters)));
}

}  // namespace kestrone
