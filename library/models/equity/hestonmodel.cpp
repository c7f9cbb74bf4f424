#include "models/equity/hestonmodel.hpp"

#include <utility>

#include "errors.hpp"
#include "math/optimization/constraint.hpp"

namespace kestrone {

namespace {

std::shared_ptr<const Constraint> positive() { return std::make_shared<const PositiveConstraint>(); }

}  // namespace

std::shared_ptr<HestonModel> HestonModel::make(std::shared_ptr<HestonProcess> process) {
    KS_STOP_UNLESS(process != nullptr, "the Heston model needs a process");
    auto model = std::make_shared<HestonModel>(Private{}, std::move(process));

    const std::weak_ptr<HestonModel> weak = model;
    auto observer = CallbackObserver::make(
        [weak] {
            if (const std::shared_ptr<HestonModel> m = weak.lock()) m->generate_arguments();
        },
        model->shared_observable());
    const HestonProcess& built = *model->process_;
    built.risk_free_rate().register_observer(observer);
    built.dividend_yield().register_observer(observer);
    built.spot().register_observer(observer);
    model->market_observer_ = std::move(observer);
    return model;
}

HestonModel::HestonModel(Private, std::shared_ptr<HestonProcess> process) : CalibratedModel(5) {
    // In this order, so that the first refused value is the one reported.
    arguments_[0] = Parameter::constant(process->theta(), positive());
    arguments_[1] = Parameter::constant(process->kappa(), positive());
    arguments_[2] = Parameter::constant(process->sigma(), positive());
    arguments_[3] = Parameter::constant(process->rho(), std::make_shared<const BoundaryConstraint>(-1.0, 1.0));
    arguments_[4] = Parameter::constant(process->v0(), positive());
    // The rebuild takes the handles from the seeding process and replaces it.
    process_ = std::move(process);
    generate_arguments();
}

void HestonModel::generate_arguments() {
    const HestonProcess& current = *process_;
    process_ = HestonProcess::with_discretization(current.risk_free_rate(), current.dividend_yield(),
                                                  current.spot(), v0(), kappa(), theta(), sigma(), rho(),
                                                  HestonDiscretization::QuadraticExponentialMartingale);
}

}  // namespace kestrone
