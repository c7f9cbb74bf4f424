/*
 * Holds the chosen options in a builder whose setters each overwrite one field, and leaves every
 * date and rate decision to build. Build reads the evaluation date from the index's settings,
 * resolves the fixing date from the stored tenor or date, and checks the exercise date against it.
 * It then fills the strike from the index's own swap when none was given, hands the index's
 * conventions to MakeVanillaSwap and wraps the result in a Swaption. The index, the swap builder
 * and the swaption all share one settings object.
 */
#include "instruments/makeswaption.hpp"

#include <utility>

#include "errors.hpp"
#include "instruments/makevanillaswap.hpp"

namespace kestrone {

// option_date_ keeps whichever of the tenor or the date was given; build tells them apart with
// holds_alternative.
MakeSwaption::MakeSwaption(std::shared_ptr<SwapIndex> swap_index, Period option_tenor, std::optional<double> strike)
    : swap_index_(std::move(swap_index)), option_date_(option_tenor), strike_(strike) {}

MakeSwaption::MakeSwaption(std::shared_ptr<SwapIndex> swap_index, Date fixing_date, std::optional<double> strike)
    : swap_index_(std::move(swap_index)), option_date_(fixing_date), strike_(strike) {}

MakeSwaption& MakeSwaption::with_exercise_calendar(Calendar calendar) {
    exercise_calendar_ = std::move(calendar);
    return *this;
}
MakeSwaption& MakeSwaption::with_exercise_date(Date date) {
    exercise_date_ = date;
    return *this;
}
MakeSwaption& MakeSwaption::with_nominal(double nominal) {
    nominal_ = nominal;
    return *this;
}
MakeSwaption& MakeSwaption::with_settlement_type(SettlementType type) {
    settlement_type_ = type;
    return *this;
}
MakeSwaption& MakeSwaption::with_settlement_method(SettlementMethod method) {
    settlement_method_ = method;
    return *this;
}
MakeSwaption& MakeSwaption::with_option_convention(BusinessDayConvention convention) {
    option_convention_ = convention;
    return *this;
}
MakeSwaption& MakeSwaption::with_indexed_coupons(bool flag) {
    indexed_coupons_ = flag;
    return *this;
}
MakeSwaption& MakeSwaption::with_pricing_engine(std::shared_ptr<PricingEngine> engine) {
    engine_ = std::move(engine);
    return *this;
}

std::shared_ptr<Swaption> MakeSwaption::build() const {
    const SwapIndex& index = *swap_index_;
    const std::shared_ptr<Settings>& settings = index.settings();
    const std::optional<Date> today = settings->evaluation_date();
    KS_REQUIRE(today.has_value(), "no evaluation date set: MakeSwaption needs a reference date");

    const Calendar& option_calendar = exercise_calendar_ ? *exercise_calendar_ : index.fixing_calendar();
    // The tenor is counted from today rolled Following, not from today itself: with today on a
    // Saturday and a 1Y tenor, the step starts from the next business day and its result is rolled
    // by option_convention_.
    const Date reference = option_calendar.adjust(*today, BusinessDayConvention::Following);
    // An explicit fixing date is used as given, with no calendar adjustment.
    const Date fixing_date =
        std::holds_alternative<Date>(option_date_)
            ? std::get<Date>(option_date_)
            : option_calendar.advance(reference, std::get<Period>(option_date_), option_convention_, false);

    const Date exercise_date = exercise_date_.value_or(fixing_date);
    KS_REQUIRE(exercise_date <= fixing_date, "exercise date ({}) must be less than or equal to fixing date ({})",
               exercise_date, fixing_date);
    auto exercise = std::make_shared<EuropeanExercise>(exercise_date);

    double strike = 0.0;
    if (strike_) {
        strike = *strike_;
    } else {
        // Checked here so that a missing forwarding curve fails with the index's name before the
        // underlying swap is asked for its fair rate.
        KS_REQUIRE(!index.ibor_index()->forwarding().is_empty(), "null term structure set to this instance of {}",
                   index.name());
        strike = index.underlying_swap(fixing_date)->fair_rate();
    }

    // The index's own conventions, at the given strike and nominal; the
    // builder makes payer swaps only.
    MakeVanillaSwap builder(index.swap_tenor(), index.ibor_index(), strike, Period(0, TimeUnit::Days), settings);
    builder.with_effective_date(index.value_date(fixing_date))
        .with_fixed_leg_calendar(index.fixing_calendar())
        .with_fixed_leg_day_count(index.day_counter())
        .with_fixed_leg_tenor(index.fixed_leg_tenor())
        .with_fixed_leg_convention(index.fixed_leg_convention())
        .with_fixed_leg_termination_convention(index.fixed_leg_convention())
        .with_nominal(nominal_);
    // Forwarded only when set, so an unset flag never reaches the swap builder's coupon-mode
    // check.
    if (indexed_coupons_) builder.with_indexed_coupons(*indexed_coupons_);

    auto swaption = std::make_shared<Swaption>(std::move(builder.build()).into_fixed_vs_floating(),
                                               std::move(exercise), settlement_type_, settlement_method_, settings);
    if (engine_) swaption->set_pricing_engine(engine_);
    return swaption;
}

}  // namespace kestrone
