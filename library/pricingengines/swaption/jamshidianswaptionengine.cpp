#include "pricingengines/swaption/jamshidianswaptionengine.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "errors.hpp"
#include "math/solvers1d/brent.hpp"
#include "null.hpp"

namespace kestrone {

JamshidianSwaptionEngine::JamshidianSwaptionEngine(std::shared_ptr<HullWhite> model) : model_(std::move(model)) {
    KS_STOP_UNLESS(model_ != nullptr, "the Jamshidian swaption engine needs a model");
    model_->observable().register_observer(observer());
}

void JamshidianSwaptionEngine::calculate() {
    const SwaptionArguments& args = arguments_;
    const FixedVsFloatingSwapArguments& swap = args.swap_arguments;
    KS_REQUIRE(args.settlement_method != SettlementMethod::ParYieldCurve,
               "cash settled (ParYieldCurve) swaptions not priced with JamshidianSwaptionEngine");
    KS_REQUIRE(args.exercise != nullptr, "exercise not set");
    KS_REQUIRE(args.exercise->kind() == ExerciseType::European,
               "cannot use the Jamshidian decomposition on exotic swaptions");
    for (double spread : swap.floating_spreads)
        KS_REQUIRE(spread == 0.0, "non zero spread ({}) not allowed", spread);
    KS_REQUIRE(!is_null(swap.nominal), "non-constant nominals are not supported yet");
    // The block always carries a swap type: there is no unset one to refuse.
    KS_REQUIRE(!swap.fixed_reset_dates.empty(), "swap has no fixed coupons");

    const double nominal = swap.nominal;
    const Date exercise_date = args.exercise->dates().front();
    const Date value_date = swap.fixed_reset_dates.front();
    // Every fixed coupon is priced as a bond from the value date on: exercised
    // after the swap has started, the coupons paid before the exercise would
    // still count (a swaption exercised after its swap's end had a price).
    KS_REQUIRE(value_date >= exercise_date,
               "swap start ({}) before exercise date ({}) not supported in Jamshidian swaption engine", value_date,
               exercise_date);
    amounts_.assign(swap.fixed_coupons.begin(), swap.fixed_coupons.end());

    const HullWhite& model = *model_;
    const std::shared_ptr<YieldTermStructure> curve = model.term_structure().current_link();
    const Date reference = curve->reference_date();
    const DayCounter& day_counter = curve->day_counter();
    KS_REQUIRE(!amounts_.empty(), "swap has no fixed coupons");
    // The coupon bond repays its nominal with the last coupon.
    amounts_.back() += nominal;

    const double tau = day_counter.year_fraction(reference, exercise_date);
    const double t_v = day_counter.year_fraction(reference, value_date);
    const std::size_t n = std::min(swap.fixed_pay_dates.size(), amounts_.size());
    times_.resize(n);
    a_.resize(n);
    b_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        times_[i] = day_counter.year_fraction(reference, swap.fixed_pay_dates[i]);
        a_[i] = model.bond_coefficient_a(tau, times_[i]);
        b_[i] = model.bond_coefficient_b(tau, times_[i]);
    }
    const double a_v = model.bond_coefficient_a(tau, t_v);
    const double b_v = model.bond_coefficient_b(tau, t_v);

    // P(tau, t, r) = A exp(-B r): the coefficients do not depend on r, so the
    // search evaluates only exponentials.
    const auto coupon_bond_excess = [&](double r) {
        const double start = a_v * std::exp(-b_v * r);
        double value = 0.0;
        for (std::size_t i = 0; i < n; ++i) value += amounts_[i] * (a_[i] * std::exp(-b_[i] * r)) / start;
        return nominal - value;
    };
    Solver1D settings;
    settings.max_evaluations = 10000;
    settings.lower_bound = -10.0;
    settings.upper_bound = 10.0;
    const double critical_rate = Brent(settings).solve(coupon_bond_excess, 1e-8, 0.05, -10.0, 10.0);

    const double start_bond = a_v * std::exp(-b_v * critical_rate);
    const OptionType type = swap.swap_type == SwapType::Payer ? OptionType::Put : OptionType::Call;
    double value = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double strike = (a_[i] * std::exp(-b_[i] * critical_rate)) / start_bond;
        value += amounts_[i] * model.discount_bond_option_with_start(type, strike, tau, t_v, times_[i]);
    }
    results_.npv = value;
}

}  // namespace kestrone
