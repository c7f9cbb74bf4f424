#include "math/optimization/projection.hpp"

#include "errors.hpp"

namespace kestrone {

Projection::Projection(const Array& parameter_values, std::vector<bool> fix_parameters)
    : parameter_values_(parameter_values), fix_parameters_(std::move(fix_parameters)) {
    const std::size_t n = parameter_values_.size();
    if (fix_parameters_.empty()) fix_parameters_.assign(n, false);
    KS_REQUIRE(fix_parameters_.size() == n, "fixedParameters_.size()!=parametersFreedoms_.size()");
    for (bool fixed : fix_parameters_)
        if (!fixed) ++number_of_free_parameters_;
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
    KS_STOP_UNLESS(projected_parameters.size() == number_of_free_parameters_,
                   "projectedParameters.size()!=numberOfFreeParameters");
    Array result = parameter_values_;
    std::size_t k = 0;
    for (std::size_t i = 0; i < fix_parameters_.size(); ++i)
        if (!fix_parameters_[i]) result[i] = projected_parameters[k++];
    return result;
}

Array ProjectedCostFunction::values(const Array& free_parameters) const {
    return inner_->values(projection_.include(free_parameters));
}

double ProjectedCostFunction::value(const Array& free_parameters) const {
    return inner_->value(projection_.include(free_parameters));
}

ProjectedConstraint::ProjectedConstraint(std::shared_ptr<const Constraint> inner,
                                         Projection projection)
    : projection_(std::move(projection)), inner_(std::move(inner)) {
    KS_STOP_UNLESS(inner_ != nullptr, "projected constraint built without an inner constraint");
}

bool ProjectedConstraint::test(const Array& free_parameters) const {
    return inner_->test(projection_.include(free_parameters));
}

Array ProjectedConstraint::upper_bound(const Array& free_parameters) const {
    return projection_.project(inner_->upper_bound(projection_.include(free_parameters)));
}

Array ProjectedConstraint::lower_bound(const Array& free_parameters) const {
    return projection_.project(inner_->lower_bound(projection_.include(free_parameters)));
}

}  // namespace kestrone
