/*
 * Implements the optionlet stripper's grid construction and its data accessors. The constructor
 * derives the optionlet tenors and cap lengths from the step and the surface's last option tenor.
 * The step is the optionlet frequency if given, else the index tenor. It then sizes every
 * stripped-data vector to one entry per optionlet, with placeholders for the concrete stripper to
 * overwrite. Each data accessor goes through current(), which runs the concrete class's
 * calculate_stripped before returning the stored data, and then copies out the requested part.
 */
#include "termstructures/volatility/optionlet/optionletstripper.hpp"

#include <utility>

#include "errors.hpp"

namespace kestrone {

namespace {

// Two parallel lists; entry i of each describes the same optionlet.
struct Layout {
    std::vector<Period> optionlet_tenors;
    std::vector<Period> cap_floor_lengths;
};

// The optionlet grid of a step against the surface's last tenor, with the
// checks of the constructor after the displacement's.
Layout optionlet_layout(const CapFloorTermVolSurface& surface, Period step, VolatilityType type,
                        double displacement) {
    KS_REQUIRE(type != VolatilityType::Normal || displacement == 0.0,
               "non-null displacement is not allowed with Normal model");
    KS_REQUIRE(!surface.option_tenors().empty(), "cap/floor term vol surface has no option tenors");
    // Each cap length must move past the last one, or the grid never ends.
    KS_REQUIRE(step.length() > 0, "non-positive optionlet tenor ({}) given", step);
    const Period max_tenor = surface.option_tenors().back();
    // Every generated period keeps the step's unit, so each length is an exact multiple of the
    // step.
    const auto same_unit = [&](std::int32_t length) { return Period(length, step.unit()); };

    Layout layout;
    // The first cap spans two steps: its first caplet starts at spot and is not stripped, so it is
    // the shortest cap with a caplet to strip.
    Period length = same_unit(2 * step.length());
    // less_than answers nullopt when the two periods cannot be compared.
    const std::optional<bool> too_short = Period::less_than(max_tenor, length);
    KS_REQUIRE(too_short != std::optional<bool>(true),
               "too short ({}) capfloor term vol surface for optionlet tenor {}", max_tenor, step);
    const std::optional<bool> longer = Period::less_than(length, max_tenor);
    // If the first comparison was decidable, the reverse one must be too; if it was not, the first
    // length must be decidably shorter than M.
    KS_REQUIRE(too_short.has_value() ? longer.has_value() : longer == std::optional<bool>(true),
               "undecidable comparison between surface tenor {} and capfloor length {}", max_tenor, length);
    layout.optionlet_tenors.push_back(step);
    layout.cap_floor_lengths.push_back(length);

    // Example with step 6M and M = 2Y: 18M is below and adds tenor 12M; 24M equals 2Y and adds
    // tenor 18M; 30M is above and ends, giving tenors 6M, 12M, 18M and lengths 12M, 18M, 24M.
    for (;;) {
        const Period next = same_unit(length.length() + step.length());
        const std::optional<bool> below = Period::less_than(next, max_tenor);
        const std::optional<bool> above = Period::less_than(max_tenor, next);
        // A next length equal to M, neither below nor above, is still included, so the last cap
        // can end exactly at M.
        const bool within = below == std::optional<bool>(true) ||
                            (below == std::optional<bool>(false) && above == std::optional<bool>(false));
        if (within) {
            layout.optionlet_tenors.push_back(length);
            layout.cap_floor_lengths.push_back(next);
            length = next;
            continue;
        }
        // The loop ends only when the next length is decidably above M; every other outcome is
        // undecidable and fails.
        const bool beyond = above == std::optional<bool>(true) && below != std::optional<bool>(true);
        if (beyond) return layout;
        KS_FAIL("undecidable comparison between capfloor length {} and surface tenor {}", next, max_tenor);
    }
}

}  // namespace

OptionletStripper::OptionletStripper(std::shared_ptr<CapFloorTermVolSurface> term_vol_surface,
                                     std::shared_ptr<IborIndex> index, Handle<YieldTermStructure> discount,
                                     VolatilityType volatility_type, double displacement,
                                     std::optional<Period> optionlet_frequency)
    : optionlet_frequency_(optionlet_frequency),
      term_vol_surface_(std::move(term_vol_surface)),
      ibor_index_(std::move(index)),
      discount_(std::move(discount)),
      displacement_(displacement),
      volatility_type_(volatility_type) {
    Layout layout = optionlet_layout(*term_vol_surface_, optionlet_frequency_.value_or(ibor_index_->tenor()),
                                     volatility_type_, displacement_);
    optionlet_tenors_ = std::move(layout.optionlet_tenors);
    cap_floor_lengths_ = std::move(layout.cap_floor_lengths);
    const std::size_t n = optionlet_tenors_.size();
    const std::vector<double>& strikes = term_vol_surface_->strikes();
    // Each strike row is a copy of the surface's strikes, and each volatility row has the same
    // length, zero until stripped.
    stripped_.optionlet_strikes.assign(n, strikes);
    stripped_.optionlet_volatilities.assign(n, std::vector<double>(strikes.size(), 0.0));
    // Times, rates and accrual periods start at 0 and dates are default-constructed until the
    // concrete stripper writes them.
    stripped_.optionlet_times.assign(n, 0.0);
    stripped_.optionlet_dates.assign(n, Date());
    stripped_.atm_optionlet_rates.assign(n, 0.0);
    stripped_.optionlet_payment_dates.assign(n, Date());
    stripped_.optionlet_accrual_periods.assign(n, 0.0);
}

void OptionletStripper::check_optionlet_index(std::size_t i) const {
    KS_STOP_UNLESS(i < optionlet_tenors_.size(), "optionlet index ({}) must be less than the number of optionlets ({})",
                   i, optionlet_tenors_.size());
}

std::vector<double> OptionletStripper::optionlet_strikes(std::size_t i) const {
    // The index is checked before current(), so a bad index fails without running the stripping.
    check_optionlet_index(i);
    return current().optionlet_strikes[i];
}

std::vector<double> OptionletStripper::optionlet_volatilities(std::size_t i) const {
    check_optionlet_index(i);
    return current().optionlet_volatilities[i];
}

// Each whole-vector accessor strips first and returns a copy, so callers cannot alter the stored
// data.
std::vector<Date> OptionletStripper::optionlet_fixing_dates() const { return current().optionlet_dates; }

std::vector<double> OptionletStripper::optionlet_fixing_times() const { return current().optionlet_times; }

std::vector<double> OptionletStripper::atm_optionlet_rates() const { return current().atm_optionlet_rates; }

std::vector<Date> OptionletStripper::optionlet_payment_dates() const { return current().optionlet_payment_dates; }

std::vector<double> OptionletStripper::optionlet_accrual_periods() const {
    return current().optionlet_accrual_periods;
}

}  // namespace kestrone
