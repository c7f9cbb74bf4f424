/*
 * Validates and holds the inputs every swaption volatility cube shares, and derives each node's
 * ATM strike from a swap index. The public constructor reads the ATM surface's calendar,
 * convention and day counter through `atm_terms` and hands them to a private constructor, so the
 * grid base can be built from them before any member exists. Observer wiring is kept out of
 * construction: a derived cube calls `connect_to_inputs` once its own checks pass. Range and shift
 * queries go to the linked ATM surface, and `atm_strike` goes through `atm_forward`, which picks
 * the short or long base index by swap tenor.
 */
#include "termstructures/volatility/swaption/swaptionvolcube.hpp"

#include <compare>
#include <optional>
#include <utility>

#include "errors.hpp"

namespace kestrone {

// What the grid takes from the ATM surface, read before the grid is built.
struct SwaptionVolatilityCube::AtmTerms {
    // Copied out of the ATM surface: the calendar and day counter seed the grid's moving
    // term-structure base, and the convention goes to the grid itself.
    Calendar calendar;
    BusinessDayConvention convention;
    DayCounter day_counter;
};

// The ATM handle's target first (an empty handle fails), then its calendar,
// then its day counter.
SwaptionVolatilityCube::AtmTerms SwaptionVolatilityCube::atm_terms(const Handle<SwaptionVolatilityStructure>& atm_vol) {
    const std::shared_ptr<SwaptionVolatilityStructure> atm = atm_vol.current_link();
    const std::optional<Calendar>& calendar = atm->calendar();
    // A missing calendar or day counter stops construction here, before the grid base or any cube
    // member is made.
    KS_REQUIRE(calendar.has_value(), "atm vol structure has no calendar");
    const BusinessDayConvention convention = atm->business_day_convention();
    const std::optional<DayCounter>& day_counter = atm->day_counter_opt();
    KS_REQUIRE(day_counter.has_value(), "atm vol structure has no day counter");
    return AtmTerms{*calendar, convention, *day_counter};
}

// Delegates so that `atm_terms` runs inside the argument list: the `SwaptionVolatilityDiscrete`
// base is built before any member and already needs the terms.
SwaptionVolatilityCube::SwaptionVolatilityCube(Handle<SwaptionVolatilityStructure> atm_vol,
                                               std::vector<Period> option_tenors, std::vector<Period> swap_tenors,
                                               std::vector<double> strike_spreads, SwaptionQuoteRows vol_spreads,
                                               std::shared_ptr<SwapIndex> swap_index_base,
                                               std::shared_ptr<SwapIndex> short_swap_index_base,
                                               bool vega_weighted_smile_fit, std::shared_ptr<Settings> settings)
    // `atm_vol` is copied, not moved: the order in which the arguments are
    // made is unspecified, and the terms read it.
    : SwaptionVolatilityCube(atm_terms(atm_vol), atm_vol, std::move(option_tenors),
                             std::move(swap_tenors), std::move(strike_spreads), std::move(vol_spreads),
                             std::move(swap_index_base), std::move(short_swap_index_base), vega_weighted_smile_fit,
                             std::move(settings)) {}

// The grid base is a moving structure with zero settlement days, so its reference date follows
// `settings`; it validates the axes and builds the grid before any check below runs.
SwaptionVolatilityCube::SwaptionVolatilityCube(AtmTerms terms, Handle<SwaptionVolatilityStructure> atm_vol,
                                               std::vector<Period> option_tenors, std::vector<Period> swap_tenors,
                                               std::vector<double> strike_spreads, SwaptionQuoteRows vol_spreads,
                                               std::shared_ptr<SwapIndex> swap_index_base,
                                               std::shared_ptr<SwapIndex> short_swap_index_base,
                                               bool vega_weighted_smile_fit, std::shared_ptr<Settings> settings)
    : SwaptionVolatilityDiscrete(
          SwaptionOptionAxis(std::move(option_tenors)), std::move(swap_tenors),
          TermStructureBase::moving(0, std::move(terms.calendar), std::move(terms.day_counter), std::move(settings)),
          terms.convention),
      atm_vol_(std::move(atm_vol)),
      strike_spreads_(std::move(strike_spreads)),
      vol_spreads_(std::move(vol_spreads)),
      swap_index_base_(std::move(swap_index_base)),
      short_swap_index_base_(std::move(short_swap_index_base)),
      vega_weighted_smile_fit_(vega_weighted_smile_fit) {
    // Example: spreads {-0.01, 0, 0.01} pass, while {0} fails on count.
    KS_REQUIRE(strike_spreads_.size() >= 2, "too few strikes ({}): at least {} are required", strike_spreads_.size(),
               2);
    // `<` is false for a NaN on either side, so a NaN spread fails here.
    for (std::size_t k = 1; k < strike_spreads_.size(); ++k)
        KS_REQUIRE(strike_spreads_[k - 1] < strike_spreads_[k], "non increasing strike spreads: {} is {}, {} is {}", k,
                   strike_spreads_[k - 1], k + 1, strike_spreads_[k]);
    // An empty matrix fails with its own message rather than with the count mismatch below.
    KS_REQUIRE(!vol_spreads_.empty(), "empty vol spreads matrix");
    // The cube's option axis is always tenors, so `std::get` finds them. Example: 3 option tenors
    // and 4 swap tenors need 12 rows, row i * 4 + j for option i and swap j.
    const std::size_t nodes = std::get<std::vector<Period>>(option_axis()).size() * this->swap_tenors().size();
    KS_REQUIRE(vol_spreads_.size() == nodes,
               "mismatch between number of option tenors * swap tenors ({}) and number of rows ({})", nodes,
               vol_spreads_.size());
    // With 5 strike spreads every row must hold 5 quotes; the message counts rows from 1.
    for (std::size_t row = 0; row < vol_spreads_.size(); ++row)
        KS_REQUIRE(vol_spreads_[row].size() == strike_spreads_.size(),
                   "mismatch between number of strikes ({}) and number of columns ({}) in the {} row",
                   strike_spreads_.size(), vol_spreads_[row].size(), row + 1);
    const Period short_tenor = short_swap_index_base_->tenor();
    const Period long_tenor = swap_index_base_->tenor();
    // `partial_cmp` gives unordered when the two periods cannot be compared, and only less or
    // equivalent pass: short 2Y against long 10Y passes, while 10Y against 2Y and an undecidable
    // pair both fail.
    const std::partial_ordering order = Period::partial_cmp(short_tenor, long_tenor);
    KS_REQUIRE(order == std::partial_ordering::less || order == std::partial_ordering::equivalent,
               "short index tenor ({}) is not less or equal than index tenor ({})", short_tenor, long_tenor);
}

void SwaptionVolatilityCube::connect_to_inputs() const {
    const std::shared_ptr<Observer> cube_observer = observer();
    atm_vol_.register_observer(cube_observer);
    // The flag is set on the surface linked now; a surface linked into the handle later is not
    // touched by this call.
    atm_vol_.current_link()->enable_extrapolation();
    swap_index_base_->observable().register_observer(cube_observer);
    short_swap_index_base_->observable().register_observer(cube_observer);
    // Each quote of each row is registered on its own, so a change to any single spread reaches
    // the cube.
    for (const std::vector<QuoteHandle>& row : vol_spreads_)
        for (const QuoteHandle& quote : row) quote.register_observer(cube_observer);
}

Date SwaptionVolatilityCube::max_date() const {
    // An empty handle gives the largest date instead of failing; otherwise the ATM surface's
    // range, not the grid's last option date, bounds the cube.
    if (atm_vol_.is_empty()) return Date::max_date();
    return atm_vol_.current_link()->max_date();
}

Period SwaptionVolatilityCube::max_swap_tenor() const {
    if (atm_vol_.is_empty()) return swap_tenors().back();
    return atm_vol_.current_link()->max_swap_tenor();
}

double SwaptionVolatilityCube::shift_impl(double option_time, double swap_length) const {
    return atm_vol_.current_link()->shift_time(option_time, swap_length, false);
}

double SwaptionVolatilityCube::atm_forward(Date option_date, Period swap_tenor) const {
    // The fixing below comes from a copy with the node's tenor, never from the chosen base index
    // itself.
    const SwapIndex& base = *swap_index_for(swap_tenor);
    // The base index with the node's tenor; built on the stack when it
    // discounts on its own forwarding curve.
    if (base.exogenous_discount()) {
        // Every field but the tenor comes from the base, including its separate discounting curve.
        const std::shared_ptr<SwapIndex> index = SwapIndex::with_exogenous_discount(
            base.family_name(), swap_tenor, base.fixing_days(), base.currency(), base.fixing_calendar(),
            base.fixed_leg_tenor(), base.fixed_leg_convention(), base.day_counter(), base.ibor_index(),
            base.discounting_term_structure(), base.settings());
        return index->fixing(option_date, false);
    }
    const SwapIndex index(base.family_name(), swap_tenor, base.fixing_days(), base.currency(), base.fixing_calendar(),
                          base.fixed_leg_tenor(), base.fixed_leg_convention(), base.day_counter(), base.ibor_index(),
                          base.settings());
    return index.fixing(option_date, false);
}

double SwaptionVolatilityCube::atm_strike(Period option_tenor, Period swap_tenor) const {
    // Example: option 1Y and swap 5Y fix a 5Y index at the reference date advanced one year; each
    // call builds its index again.
    return atm_forward(option_date_from_tenor(option_tenor), swap_tenor);
}

VolatilityType SwaptionVolatilityCube::atm_volatility_type() const {
    return atm_vol_.current_link()->volatility_type();
}

}  // namespace kestrone
