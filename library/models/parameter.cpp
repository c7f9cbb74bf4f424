/*
 * Builds parameters of each kind and looks up fitted shifts by exact time.
 */
#include "models/parameter.hpp"

#include "errors.hpp"

namespace kestrone {

namespace {

const std::shared_ptr<const Constraint>& shared_no_constraint() {
    // Built on the first call. Every null parameter and every fitting parameter shares this one
    // object.
    static const std::shared_ptr<const Constraint> none = std::make_shared<const NoConstraint>();
    return none;
}

}  // namespace

Parameter Parameter::constant(double value, std::shared_ptr<const Constraint> constraint) {
    KS_STOP_UNLESS(constraint != nullptr, "a constant parameter needs a constraint");
    Array entries{value};
    // The single entry is tested before the parameter exists, so a refused value never produces a
    // parameter.
    KS_REQUIRE(constraint->test(entries), "{}: invalid value", value);
    return Parameter(ParameterKind::Constant, nullptr, std::move(entries), std::move(constraint));
}

Parameter Parameter::null() { return Parameter(ParameterKind::Null, nullptr, Array(), shared_no_constraint()); }

Parameter Parameter::custom(std::shared_ptr<const ParameterImpl> implementation, Array entries,
                            std::shared_ptr<const Constraint> constraint) {
    KS_STOP_UNLESS(implementation != nullptr && constraint != nullptr,
                   "a custom parameter needs an implementation and a constraint");
    return Parameter(ParameterKind::Custom, std::move(implementation), std::move(entries), std::move(constraint));
}

double FittingParameter::value(const Array&, double t) const {
    // A linear scan returns the first pair whose time is exactly equal. A time off by rounding
    // finds nothing.
    for (const auto& [time, v] : table_)
        if (time == t) return v;
    KS_STOP("fitting parameter not set!");
}

Parameter FittingParameter::parameter(std::shared_ptr<const FittingParameter> fitting) {
    // It has no entries, so it takes no place in the model's flat vector.
    return Parameter::custom(std::move(fitting), Array(), shared_no_constraint());
}

}  // namespace kestrone
