#pragma once
// Calibrated models: a model described by parameters, exposed as one flat
// vector of free numbers and fitted to calibration helpers by least squares.
//
// A concrete model derives from `CalibratedModel`, fills the parameter slots
// it uses in its constructor, and supplies `generate_arguments`, the
// regeneration hook that rebuilds whatever it derives from its parameters
// (Hull-White reads its short rate at time 0 from its curve). Every write of
// new values through `try_set_params` or a calibration is followed by the
// hook and a notification of the model's observers (the engines built on
// it); the bare `set_params` does neither.
//
// A calibration minimises the weighted errors of its helpers with the given
// minimiser, moving the free numbers while fixed ones keep their exact
// values. Every cost evaluation writes its trial point into the model, so
// the helpers' model engines price at that point. A calibration that fails
// leaves the model as it was before the call: a failure of the minimiser
// writes the starting vector back, regenerates and notifies once. Only a
// successful calibration records its statistics.
//
// Models live in `std::shared_ptr`; a calibration uses the model and the
// helpers on the calling thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "math/array.hpp"
#include "math/optimization/constraint.hpp"
#include "math/optimization/costfunction.hpp"
#include "math/optimization/endcriteria.hpp"
#include "math/optimization/minimizer.hpp"
#include "models/parameter.hpp"
#include "patterns/observable.hpp"

namespace kestrone {

class CalibrationHelper;

class CalibratedModel {
  public:
    virtual ~CalibratedModel() = default;
    CalibratedModel(const CalibratedModel&) = delete;
    CalibratedModel& operator=(const CalibratedModel&) = delete;

    // Notified after every write of new values and by whatever the model
    // observes.
    Observable& observable() const noexcept { return *observable_; }
    const std::shared_ptr<Observable>& shared_observable() const noexcept { return observable_; }
    // Forwards every notification it receives to `observable`.
    const std::shared_ptr<Observer>& observer() const noexcept { return observer_; }

    // A copy of the parameter list (entries copied, constraints shared).
    std::vector<Parameter> parameters() const { return arguments_; }
    // The flat vector: every parameter's entries, in order.
    Array params() const;
    // Its length, which never changes.
    std::size_t params_size() const noexcept;

    // Writes the flat vector into the entries, nothing else. Throws
    // "parameter array too small" or "parameter array too big!" for a vector
    // of another length, before writing anything.
    void set_params(const Array& values);
    // Writes, regenerates and notifies. False, with nothing written, for a
    // vector of the wrong length; false also when the regeneration fails,
    // after the values were written and the observers notified.
    bool try_set_params(const Array& values);

    // Fits the free numbers to the helpers by minimising the weighted errors
    // sqrt(w_i) e_i. Empty `weights` weigh every helper 1; empty
    // `fix_parameters` free every number, a true flag fixes the number at
    // its position in the flat vector. Throws, changing nothing, "no
    // instruments provided", "mismatch between number of instruments ({})
    // and weights ({})", "mismatch between number of parameters ({}) and
    // fixed-parameter specs ({})" and the projection's
    // "numberOfFreeParameters==0"; a minimiser failure passes up after the
    // model is restored (see the top of this file).
    void calibrate(const std::vector<std::shared_ptr<CalibrationHelper>>& helpers, const Minimizer& method,
                   const EndCriteria& end_criteria, std::vector<double> weights = {},
                   std::vector<bool> fix_parameters = {});

    // Of the last successful calibration: the weighted errors at the
    // solution (empty before), the cost evaluations counted (0 before), and
    // how the minimisation ended (`None` before).
    const Array& problem_values() const noexcept { return problem_values_; }
    std::uint32_t function_evaluation() const noexcept { return function_evaluation_; }
    EndCriteriaType end_criteria() const noexcept { return end_criteria_; }

  protected:
    // `n` null parameters; the model's constructor replaces those it uses.
    explicit CalibratedModel(std::size_t n);

    // Rebuilds what the model derives from its parameters. A failure is
    // thrown as a `KestroneError`.
    virtual void generate_arguments() = 0;

    void notify_observers() const;

    std::vector<Parameter> arguments_;

  private:
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<Observer> observer_;
    Array problem_values_;
    std::uint32_t function_evaluation_ = 0;
    EndCriteriaType end_criteria_ = EndCriteriaType::None;
};

// The constraint of a flat parameter vector: each parameter's own
// constraint on its slice, in order. Built over a snapshot of the parameter
// list, so later writes into the model do not change it.
class ModelConstraint final : public Constraint {
  public:
    explicit ModelConstraint(std::vector<Parameter> parameters);

    // Stops at the first refused slice. A vector shorter than the
    // parameters' entries stops the call.
    bool test(const Array& x) const override;
    Array upper_bound(const Array& x) const override;
    Array lower_bound(const Array& x) const override;

  private:
    // Copies the slice of `x` for parameter i into its scratch array.
    const Array& slice(const Array& x, std::size_t i, std::size_t& offset) const;
    // Each parameter constraint's bound for its slice, concatenated.
    Array bounds(const Array& x, Array (Constraint::*bound)(const Array&) const) const;

    std::vector<Parameter> parameters_;
    // One per parameter, of its size; reused by every test.
    mutable std::vector<Array> slices_;
};

// The least-squares cost of a calibration over the model's full flat
// vector: each evaluation writes the vector into the model (regenerating and
// notifying), then asks every helper for its calibration error. A failed
// write makes every residual NaN; a helper whose error fails gives a NaN
// residual (and a NaN `value`), its message dropped: the minimiser treats
// such points as unusable. The model and the helpers must outlive it.
class CalibrationFunction final : public CostFunction {
  public:
    // One weight per helper; a negative weight gives NaN residuals.
    CalibrationFunction(CalibratedModel& model, std::vector<std::shared_ptr<CalibrationHelper>> helpers,
                        std::vector<double> weights);

    // sqrt(w_i) e_i, one per helper.
    Array values(const Array& params) const override;
    bool values_into(const Array& params, std::span<double> out) const override;
    // sqrt(sum w_i e_i^2), the norm of `values`; 0 without helpers.
    double value(const Array& params) const override;
    double finite_difference_epsilon() const override { return 1e-6; }

  private:
    CalibratedModel* model_;
    std::vector<std::shared_ptr<CalibrationHelper>> helpers_;
    std::vector<double> weights_;
    std::vector<double> root_weights_;
};

}  // namespace kestrone
