#include "termstructures/volatility/swaption/interpolatedswaptionvolatilitycube.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "math/interpolations/bilinear.hpp"
#include "patterns/lazyobject.hpp"

namespace kestrone {

namespace {

// One interpolation per strike spread, in spread order: x = the grid's swap
// lengths, y = its option times, one row per option time; the edge cells
// continue past the grid.
std::vector<BilinearInterpolation> build_spread_interpolations(const ComputedSwaptionGrid& grid,
                                                               const SwaptionQuoteRows& vol_spreads,
                                                               std::size_t spread_count) {
    const std::size_t options = grid.option_times.size();
    const std::size_t swaps = grid.swap_lengths.size();
    std::vector<BilinearInterpolation> built;
    built.reserve(spread_count);
    for (std::size_t k = 0; k < spread_count; ++k) {
        std::vector<std::vector<double>> values(options, std::vector<double>(swaps));
        for (std::size_t i = 0; i < options; ++i)
            for (std::size_t j = 0; j < swaps; ++j) values[i][j] = vol_spreads[i * swaps + j][k].current_link()->value();
        BilinearInterpolation& interpolation =
            built.emplace_back(grid.swap_lengths, grid.option_times, std::move(values));
        interpolation.set_allow_extrapolation(true);
    }
    return built;
}

// L years in whole months, halves away from zero, held within the 32-bit
// range; NaN gives 0.
std::int32_t rounded_months(double swap_length) {
    const double months = std::round(swap_length * 12.0);
    if (std::isnan(months)) return 0;
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(months < lowest ? lowest : (months > highest ? highest : months));
}

}  // namespace

// The spread interpolations, rebuilt lazily. They read the cube's grid and
// quotes through a reference: the cube owns them and outlives every rebuild.
class InterpolatedSwaptionVolatilityCube::LazySpreads final : public LazyObject {
  public:
    LazySpreads(const InterpolatedSwaptionVolatilityCube& owner, std::vector<BilinearInterpolation> built)
        : LazyObject(/*always_forward=*/true, /*defers_when_busy=*/true), owner_(owner), built_(std::move(built)) {}

    void refresh() const {
        if (!is_calculated()) [[unlikely]]
            calculate();
    }
    // As last built; no refresh.
    const std::vector<BilinearInterpolation>& interpolations() const noexcept { return built_; }

  private:
    // The grid first (new option times when the reference date has moved);
    // the new interpolations are complete before they replace the old ones.
    void perform_calculations() const override {
        built_ = build_spread_interpolations(owner_.current_grid(), owner_.vol_spreads(),
                                             owner_.strike_spreads().size());
    }

    const InterpolatedSwaptionVolatilityCube& owner_;
    mutable std::vector<BilinearInterpolation> built_;
};

InterpolatedSwaptionVolatilityCube::InterpolatedSwaptionVolatilityCube(
    Handle<SwaptionVolatilityStructure> atm_vol, std::vector<Period> option_tenors, std::vector<Period> swap_tenors,
    std::vector<double> strike_spreads, SwaptionQuoteRows vol_spreads, std::shared_ptr<SwapIndex> swap_index_base,
    std::shared_ptr<SwapIndex> short_swap_index_base, bool vega_weighted_smile_fit, std::shared_ptr<Settings> settings)
    : SwaptionVolatilityCube(std::move(atm_vol), std::move(option_tenors), std::move(swap_tenors),
                             std::move(strike_spreads), std::move(vol_spreads), std::move(swap_index_base),
                             std::move(short_swap_index_base), vega_weighted_smile_fit, std::move(settings)) {
    std::vector<BilinearInterpolation> built =
        build_spread_interpolations(current_grid(), this->vol_spreads(), this->strike_spreads().size());
    // Not calculated: the first query rebuilds from the quotes.
    spreads_ = std::make_shared<LazySpreads>(*this, std::move(built));
    this->base().observable().register_observer(spreads_);
    connect_to_inputs();
}

InterpolatedSwaptionVolatilityCube::~InterpolatedSwaptionVolatilityCube() = default;

void InterpolatedSwaptionVolatilityCube::perform_calculations() const { spreads_->refresh(); }

VolatilityType InterpolatedSwaptionVolatilityCube::volatility_type() const {
    return atm_vol().is_empty() ? VolatilityType::ShiftedLognormal : atm_vol().current_link()->volatility_type();
}

// What the smile of a point is built from.
struct InterpolatedSwaptionVolatilityCube::SmileInputs {
    double exercise_time;
    std::vector<double> strikes;
    std::vector<double> std_devs;
    double atm_forward;
    VolatilityType volatility_type;
    double shift;
};

InterpolatedSwaptionVolatilityCube::SmileInputs InterpolatedSwaptionVolatilityCube::smile_inputs(
    double option_time, double length_in_years) const {
    spreads_->refresh();
    const Date option_date = option_date_from_time(option_time);
    const Period swap_tenor(rounded_months(length_in_years), TimeUnit::Months);
    // The node as the swap market trades it: a fixing date of the index.
    const Date fixing_date = swap_index_for(swap_tenor)->fixing_calendar().adjust(option_date);
    const std::shared_ptr<SwaptionVolatilityStructure> atm = atm_vol().current_link();
    const double forward = atm_forward(fixing_date, swap_tenor);
    const double length = swap_length(swap_tenor);
    // The ATM surface answers past its grid: the cube switched its
    // extrapolation on.
    const double atm_volatility = atm->volatility_date(fixing_date, length, forward, false);
    const double exercise_time = time_from_reference(fixing_date);
    const double root_time = std::sqrt(exercise_time);

    const std::vector<double>& spreads = strike_spreads();
    const std::vector<BilinearInterpolation>& interpolations = spreads_->interpolations();
    SmileInputs inputs{exercise_time, {}, {}, forward, VolatilityType::ShiftedLognormal, 0.0};
    inputs.strikes.reserve(spreads.size());
    inputs.std_devs.reserve(spreads.size());
    for (std::size_t k = 0; k < spreads.size(); ++k) {
        inputs.strikes.push_back(spreads[k] + forward);
        inputs.std_devs.push_back((interpolations[k].value(length, exercise_time) + atm_volatility) * root_time);
    }
    inputs.shift = atm->shift_time(exercise_time, length, false);
    inputs.volatility_type = atm->volatility_type();
    return inputs;
}

std::shared_ptr<SmileSection> InterpolatedSwaptionVolatilityCube::smile_section(double option_time,
                                                                                double swap_length) const {
    SmileInputs in = smile_inputs(option_time, swap_length);
    return std::make_shared<InterpolatedSmileSection>(in.exercise_time, std::move(in.strikes), std::move(in.std_devs),
                                                      in.atm_forward, DayCounter::actual365_fixed(),
                                                      in.volatility_type, in.shift);
}

double InterpolatedSwaptionVolatilityCube::volatility_impl(double option_time, double swap_length,
                                                           double strike) const {
    SmileInputs in = smile_inputs(option_time, swap_length);
    const InterpolatedSmileSection section(in.exercise_time, std::move(in.strikes), std::move(in.std_devs),
                                           in.atm_forward, DayCounter::actual365_fixed(), in.volatility_type,
                                           in.shift);
    return section.volatility(strike);
}

}  // namespace kestrone
