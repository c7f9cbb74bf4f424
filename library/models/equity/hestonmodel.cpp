#include "models/equity/hestonmodel.hpp"

#include <utility>
#include <vector>

#include "errors.hpp"
#include "math/optimization/constraint.hpp"

namespace kestrone {

namespace {

std::shared_ptr<const Constraint> positive() { return std::make_shared<const PositiveConstraint>(); }

// The five parameters seeded from the process's values, tested in the order
// theta, kappa, sigma, rho, v0 (a braced list is evaluated in order), so that
// the first refused value is the one reported.
std::vector<Parameter> seeded_parameters(const HestonProcess& process) {
    return {Parameter::constant(process.theta(), positive()), Parameter::constant(process.kappa(), positive()),
            Parameter::constant(process.sigma(), positive()),
            Parameter::constant(process.rho(), std::make_shared<const BoundaryConstraint>(-1.0, 1.0)),
            Parameter::constant(process.v0(), positive())};
}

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
    arguments_ = seeded_parameters(*process);
    // The rebuild takes the handles from the seeding process and replaces it.
    process_ = std::move(process);
    generate_arguments();
}

void HestonModel::check_parameters(const HestonProcess& process) { seeded_parameters(process); }

void HestonModel::generate_arguments() {
    const HestonProcess& current = *process_;
    process_ = HestonProcess::with_discretization(current.risk_free_rate(), current.dividend_yield(),
                                                  current.spot(), v0(), kappa(), theta(), sigma(), rho(),
                                                  HestonDiscretization::QuadraticExponentialMartingale);
}

}  // namespace kestrone
