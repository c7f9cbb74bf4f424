/*
 * Keeps a model's parameters as one flat vector of free numbers and fits that vector to
 * calibration helpers. `params` and `set_params` walk `arguments_` in order, and `try_set_params`
 * adds regeneration and notification, which is the write every cost evaluation makes. `calibrate`
 * wraps a `ModelConstraint`, a projection that removes fixed numbers, and a `CalibrationFunction`
 * into a problem for the minimiser, and writes the starting vector back if anything throws.
 */
#include "models/model.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "errors.hpp"
#include "math/optimization/problem.hpp"
#include "math/optimization/projection.hpp"
#include "models/calibrationhelper.hpp"

namespace kestrone {

// `observable_` is declared before `observer_`, so it already exists when the forwarding observer
// is built from it.
CalibratedModel::CalibratedModel(std::size_t n)
    : arguments_(n, Parameter::null()),
      observable_(std::make_shared<Observable>()),
      observer_(CallbackObserver::forwarding(observable_)) {}

// Null parameters add 0. A constant (1 entry), a null one and a custom one with 3 entries give 4.
std::size_t CalibratedModel::params_size() const noexcept {
    std::size_t size = 0;
    for (const Parameter& p : arguments_) size += p.size();
    return size;
}

Array CalibratedModel::params() const {
    Array flat(params_size());
    std::size_t k = 0;
    for (const Parameter& p : arguments_)
        for (double x : p.entries()) flat[k++] = x;
    return flat;
}

void CalibratedModel::set_params(const Array& values) {
    // Checked before anything is written: a partial write would leave the
    // model disagreeing with what it derived from its parameters.
    const std::size_t size = params_size();
    // There are two checks so the message says which way the length is off. For a size of 4, a
    // 3-entry vector fails the first and a 5-entry vector fails the second.
    KS_REQUIRE(values.size() >= size, "parameter array too small");
    KS_REQUIRE(values.size() <= size, "parameter array too big!");
    std::size_t k = 0;
    for (Parameter& p : arguments_)
        for (std::size_t i = 0; i < p.size(); ++i) p.set_entry(i, values[k++]);
}

bool CalibratedModel::try_set_params(const Array& values) {
    try {
        set_params(values);
    } catch (const KestroneError&) {
        return false;
    }
    bool regenerated = true;
    try {
        generate_arguments();
    } catch (const KestroneError&) {
        regenerated = false;
    }
    // The values have changed either way: whatever was priced on the old
    // ones is stale.
    notify_observers();
    return regenerated;
}

void CalibratedModel::notify_observers() const {
    // Held by copy: an observer may drop the last other reference to the
    // model while it is told.
    const std::shared_ptr<Observable> observable = observable_;
    observable->notify();
}

void CalibratedModel::calibrate(const std::vector<std::shared_ptr<CalibrationHelper>>& helpers,
                                const Minimizer& method, const EndCriteria& end_criteria,
                                std::vector<double> weights, std::vector<bool> fix_parameters) {
    KS_REQUIRE(!helpers.empty(), "no instruments provided");
    // Built over a copy of the parameter list taken now. The constraint only uses each parameter's
    // size and constraint, never the entries that trial points overwrite.
    const auto constraint = std::make_shared<const ModelConstraint>(parameters());
    const std::size_t n = helpers.size();
    KS_REQUIRE(weights.empty() || weights.size() == n,
               "mismatch between number of instruments ({}) and weights ({})", n, weights.size());
    if (weights.empty()) weights.assign(n, 1.0);
    const Array start = params();
    KS_REQUIRE(fix_parameters.empty() || fix_parameters.size() == start.size(),
               "mismatch between number of parameters ({}) and fixed-parameter specs ({})", start.size(),
               fix_parameters.size());
    // The projection keeps `start` for the fixed numbers. `project` drops them, and `include`
    // later puts them back around the minimiser's free numbers.
    const Projection projection(start, std::move(fix_parameters));

    const ProjectedConstraint projected_constraint(constraint, projection);
    const CalibrationFunction function(*this, helpers, std::move(weights));
    const ProjectedCostFunction cost(function, projection);
    Problem problem(cost, projected_constraint, projection.project(start));

    EndCriteriaType outcome = EndCriteriaType::None;
    try {
        outcome = method.minimize(problem, end_criteria);
        set_params(projection.include(problem.current_value));
        generate_arguments();
    } catch (const KestroneError&) {
        // Every cost evaluation wrote its trial point into the model: put the
        // starting point back, so that the engines sharing the model price
        // with the parameters they had before the call.
        try_set_params(start);
        // The bare `throw` passes up the original error from the minimiser or the regeneration.
        // The result of the restoring write is ignored.
        throw;
    }
    notify_observers();

    // One more evaluation at the solution, counted: it writes the same values
    // again and gives the errors recorded.
    ++problem.function_evaluations;
    // `cost` works on the free numbers, so this writes the solution into the model again
    // (notifying once more) and returns sqrt(w_i) e_i per helper.
    Array errors = cost.values(problem.current_value);

    // Statistics are stored only after every step that could throw, so a failed calibration leaves
    // the previous ones in place.
    end_criteria_ = outcome;
    problem_values_ = std::move(errors);
    function_evaluation_ = problem.function_evaluations;
    notify_observers();
}

ModelConstraint::ModelConstraint(std::vector<Parameter> parameters) : parameters_(std::move(parameters)) {
    slices_.reserve(parameters_.size());
    for (const Parameter& p : parameters_) slices_.emplace_back(p.size());
}

const Array& ModelConstraint::slice(const Array& x, std::size_t i, std::size_t& offset) const {
    Array& s = slices_[i];
    // A vector too short for the remaining slices stops the call instead of reading past its end.
    KS_STOP_UNLESS(offset + s.size() <= x.size(), "parameter vector of {} entries is too short for the model",
                   x.size());
    for (std::size_t j = 0; j < s.size(); ++j) s[j] = x[offset + j];
    // Advancing `offset` lets consecutive calls walk the vector. Sizes 1, 0 and 3 take entry [0],
    // then nothing, then [1..3].
    offset += s.size();
    return s;
}

bool ModelConstraint::test(const Array& x) const {
    std::size_t offset = 0;
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (!parameters_[i].test(slice(x, i, offset))) return false;
    return true;
}

Array ModelConstraint::bounds(const Array& x, Array (Constraint::*bound)(const Array&) const) const {
    // Sized to `x`. Each parameter's bound is written at its slice's start offset, which is
    // recorded before `slice` advances it.
    Array result(x.size());
    std::size_t offset = 0;
    for (std::size_t i = 0; i < parameters_.size(); ++i) {
        const std::size_t start = offset;
        const Array b = (parameters_[i].constraint().*bound)(slice(x, i, offset));
        for (std::size_t j = 0; j < b.size(); ++j) result[start + j] = b[j];
    }
    return result;
}

Array ModelConstraint::upper_bound(const Array& x) const { return bounds(x, &Constraint::upper_bound); }

Array ModelConstraint::lower_bound(const Array& x) const { return bounds(x, &Constraint::lower_bound); }

CalibrationFunction::CalibrationFunction(CalibratedModel& model,
                                         std::vector<std::shared_ptr<CalibrationHelper>> helpers,
                                         std::vector<double> weights)
    : model_(&model), helpers_(std::move(helpers)), weights_(std::move(weights)) {
    KS_STOP_UNLESS(weights_.size() == helpers_.size(), "{} weights for {} calibration helpers", weights_.size(),
                   helpers_.size());
    root_weights_.reserve(weights_.size());
    // The square roots are taken once here so each residual costs one multiplication. A negative
    // weight gives a NaN root.
    for (double w : weights_) root_weights_.push_back(std::sqrt(w));
}

Array CalibrationFunction::values(const Array& params) const {
    Array out(helpers_.size());
    values_into(params, out.data());
    return out;
}

bool CalibrationFunction::values_into(const Array& params, std::span<double> out) const {
    if (out.size() != helpers_.size()) return false;
    if (!model_->try_set_params(params)) {
        // A failed write or regeneration makes every residual NaN, and the helpers are not asked
        // at all.
        std::fill(out.begin(), out.end(), std::nan(""));
        return true;
    }
    for (std::size_t i = 0; i < helpers_.size(); ++i) {
        try {
            out[i] = root_weights_[i] * helpers_[i]->calibration_error();
        } catch (const KestroneError&) {
            out[i] = std::nan("");
        }
    }
    return true;
}

double CalibrationFunction::value(const Array& params) const {
    if (!model_->try_set_params(params)) return std::nan("");
    double sum = 0.0;
    for (std::size_t i = 0; i < helpers_.size(); ++i) {
        double error = 0.0;
        try {
            error = helpers_[i]->calibration_error();
        } catch (const KestroneError&) {
            return std::nan("");
        }
        // This uses the weights themselves, not their roots. Weights 1 and 4 with errors 0.3 and
        // 0.1 give sqrt(0.09 + 0.04) ≈ 0.361, the norm of the residuals [0.3, 0.2].
        sum += error * error * weights_[i];
    }
    return std::sqrt(sum);
}

}  // namespace kestrone
