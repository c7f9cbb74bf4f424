/*
 * Fits SABR parameters to a swaption volatility cube lazily and answers smiles from the fitted
 * parameters. A `LazyFit` registered with the cube's observable runs `fit` on the first query
 * after a notification. The fit rebuilds the guess cube from the guess quotes, then builds the
 * market cube: the ATM volatility plus each spread quote at every grid node. It calibrates one
 * SABR smile per node into an eight-layer sparse parameter cube and, when ATM-calibrated, fills
 * the merged ATM and sparse grid with interpolated volatilities and calibrates that into a dense
 * cube. Queries refresh the fit, then build a `SabrSmileSection` from a parameter cube's layers at
 * (t, L).
 */
#include "termstructures/volatility/swaption/sabrvolcube/sabrcube.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <utility>

#include "errors.hpp"
#include "math/interpolations/sabrinterpolation.hpp"
#include "math/optimization/levenbergmarquardt.hpp"
#include "patterns/lazyobject.hpp"

namespace kestrone {

namespace {

// The layers of a parameter cube.
enum ParameterLayer : std::size_t { alpha, beta, nu, rho, forward, rms_error, max_error, end_code, layer_count };

// Row i * (swap tenor count) + j is the guess for option tenor i and swap tenor j, and its four
// entries are alpha, beta, nu and rho in that order. The messages count rows from 1.
SwaptionQuoteRows checked_guess_rows(SwaptionQuoteRows rows, std::size_t nodes) {
    KS_REQUIRE(rows.size() == nodes, "parameters guess has {} rows, expected {} (nOptionTenors * nSwapTenors)",
               rows.size(), nodes);
    for (std::size_t row = 0; row < rows.size(); ++row)
        KS_REQUIRE(rows[row].size() == 4, "parameters guess row {} has {} entries, expected {} (alpha, beta, nu, rho)",
                   row + 1, rows[row].size(), 4);
    return rows;
}

// An error that a fit may be judged by: a NaN, an infinity or a negative
// value (the max error of a fit whose every volatility is NaN is the most
// negative double) says the fit produced no smile.
bool usable_error(double error) noexcept { return std::isfinite(error) && error >= 0.0; }

// An axis of two lists, sorted and cleared of repeated neighbours (the first
// of a run stays, so of two equal entries the first list's one remains).
std::vector<double> merged_times(const std::vector<double>& first, const std::vector<double>& second) {
    // Example: {1, 2} and {1.5, 2} sort to {1, 1.5, 2, 2}, then collapse to {1, 1.5, 2}.
    std::vector<double> merged(first);
    merged.insert(merged.end(), second.begin(), second.end());
    for (double t : merged) KS_STOP_UNLESS(!std::isnan(t), "cube axis times are finite");
    std::stable_sort(merged.begin(), merged.end());
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    return merged;
}

// The same merge for dates, with order and equality taken from Date's operators.
std::vector<Date> merged_dates(const std::vector<Date>& first, const std::vector<Date>& second) {
    std::vector<Date> merged(first);
    merged.insert(merged.end(), second.begin(), second.end());
    std::stable_sort(merged.begin(), merged.end());
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    return merged;
}

// 12 months and 1 year are one tenor.
std::vector<Period> merged_tenors(const std::vector<Period>& first, const std::vector<Period>& second) {
    std::vector<Period> merged(first);
    merged.insert(merged.end(), second.begin(), second.end());
    // The sort needs a strict weak order: every pair must be comparable.
    for (std::size_t a = 0; a < merged.size(); ++a)
        for (std::size_t b = a + 1; b < merged.size(); ++b)
            KS_STOP_UNLESS(Period::partial_cmp(merged[a], merged[b]) != std::partial_ordering::unordered,
                           "cube swap tenors are comparable");
    // Sorted by the partial order, so 12M and 1Y sit together; the stable sort keeps the first
    // list's entry ahead of the second's.
    std::stable_sort(merged.begin(), merged.end(),
                     [](Period a, Period b) { return Period::partial_cmp(a, b) == std::partial_ordering::less; });
    // Equivalent tenors collapse to the first of their run: with 1Y in the first list and 12M in
    // the second, 1Y remains.
    merged.erase(std::unique(merged.begin(), merged.end(),
                             [](Period a, Period b) {
                                 return Period::partial_cmp(a, b) == std::partial_ordering::equivalent;
                             }),
                 merged.end());
    return merged;
}

// The last node strictly before x, or the first when none is.
std::size_t bracket_start(const std::vector<double>& axis, double x) {
    // On the axis {1, 2, 3}: 2 gives 0, 2.5 gives 1, 0.5 gives 0, and 4 gives 2, the last node,
    // which has no node after it to close a bracket.
    const auto below = static_cast<std::size_t>(std::lower_bound(axis.begin(), axis.end(), x) - axis.begin());
    return below == 0 ? 0 : below - 1;
}

// Exact equality, the same test `Cube::set_point` uses to decide whether a node exists.
bool on_axis(const std::vector<double>& axis, double x) {
    return std::find(axis.begin(), axis.end(), x) != axis.end();
}

}  // namespace

// The fit, run lazily. It reads the cube through a reference: the cube owns
// it and outlives every fit.
class SabrSwaptionVolatilityCube::LazyFit final : public LazyObject {
  public:
    explicit LazyFit(const SabrSwaptionVolatilityCube& owner)
        : LazyObject(/*always_forward=*/true, /*defers_when_busy=*/true), owner_(owner) {}

    // Runs the fit only when a notification has marked it stale; between notifications a query
    // costs just this check.
    void refresh() const {
        if (!is_calculated()) [[unlikely]]
            calculate();
    }

  private:
    void perform_calculations() const override { owner_.fit(); }

    const SabrSwaptionVolatilityCube& owner_;
};

// Some defaults in the initializer list read other members. `error_accept_` reads
// `max_error_tolerance_`, so a tolerance of 0.01 gives an acceptance of 0.002. `guess_cube_` reads
// `parameters_guess_` and `backward_flat_`. Those members must therefore be declared before the
// ones that read them. The parameter cubes start as zero cubes on the current grid until the first
// fit.
SabrSwaptionVolatilityCube::SabrSwaptionVolatilityCube(
    Handle<SwaptionVolatilityStructure> atm_vol, std::vector<Period> option_tenors, std::vector<Period> swap_tenors,
    std::vector<double> strike_spreads, SwaptionQuoteRows vol_spreads, std::shared_ptr<SwapIndex> swap_index_base,
    std::shared_ptr<SwapIndex> short_swap_index_base, bool vega_weighted_smile_fit, SwaptionQuoteRows parameters_guess,
    FixedFlags is_parameter_fixed, bool is_atm_calibrated, std::optional<EndCriteria> end_criteria,
    std::optional<double> max_error_tolerance, std::shared_ptr<const Minimizer> optimizer,
    std::optional<double> error_accept, bool use_max_error, std::size_t max_guesses, bool backward_flat,
    double cutoff_strike, std::shared_ptr<Settings> settings)
    : SwaptionVolatilityCube(std::move(atm_vol), std::move(option_tenors), std::move(swap_tenors),
                             std::move(strike_spreads), std::move(vol_spreads), std::move(swap_index_base),
                             std::move(short_swap_index_base), vega_weighted_smile_fit, std::move(settings)),
      parameters_guess_(checked_guess_rows(std::move(parameters_guess),
                                           std::get<std::vector<Period>>(option_axis()).size() *
                                               this->swap_tenors().size())),
      is_parameter_fixed_(is_parameter_fixed),
      is_atm_calibrated_(is_atm_calibrated),
      volatility_type_(atm_volatility_type()),
      max_error_tolerance_(max_error_tolerance.value_or(vega_weighted_smile_fit ? vega_weighted_tolerance
                                                                                : equal_weighted_tolerance)),
      error_accept_(error_accept.value_or(max_error_tolerance_ / 5.0)),
      end_criteria_(end_criteria ? *end_criteria : EndCriteria(60000, 100, 1e-8, 1e-8, 1e-8)),
      optimizer_(optimizer ? std::move(optimizer) : std::make_shared<LevenbergMarquardt>(1e-8, 1e-8, 1e-8, false)),
      max_guesses_(max_guesses),
      use_max_error_(use_max_error),
      cutoff_strike_(cutoff_strike),
      backward_flat_(backward_flat),
      guess_cube_(parameter_guess_cube()),
      market_vol_cube_(empty_cube(this->strike_spreads().size(), false)),
      sparse_parameters_(empty_cube(layer_count, backward_flat)),
      dense_parameters_(empty_cube(layer_count, backward_flat)) {
    // Created only after every cube member exists, since the fit reads them through the owner
    // reference.
    lazy_ = std::make_shared<LazyFit>(*this);
    this->base().observable().register_observer(lazy_);
    const std::shared_ptr<Observer> cube_observer = observer();
    // The guess quotes notify the cube's own observer, so a changed guess reaches the fit through
    // the cube's notification like any other input.
    for (const std::vector<QuoteHandle>& row : parameters_guess_)
        for (const QuoteHandle& quote : row) quote.register_observer(cube_observer);
    connect_to_inputs();
}

SabrSwaptionVolatilityCube::~SabrSwaptionVolatilityCube() = default;

// A cube over the current grid's option dates, option times and swap lengths, labelled with the
// cube's swap tenors, with extrapolation allowed and every value 0.
Cube SabrSwaptionVolatilityCube::empty_cube(std::size_t layers, bool backward_flat) const {
    const ComputedSwaptionGrid& grid = current_grid();
    return Cube(grid.option_dates, swap_tenors(), grid.option_times, grid.swap_lengths, layers, true, backward_flat);
}

// Four layers, alpha to rho, filled from the guess quotes' current values in the row order checked
// by `checked_guess_rows`.
Cube SabrSwaptionVolatilityCube::parameter_guess_cube() const {
    Cube guesses = empty_cube(4, backward_flat_);
    const std::size_t options = guesses.option_times().size();
    const std::size_t swaps = guesses.swap_lengths().size();
    for (std::size_t k = 0; k < 4; ++k)
        for (std::size_t i = 0; i < options; ++i)
            for (std::size_t j = 0; j < swaps; ++j)
                guesses.set_element(k, i, j, parameters_guess_[i * swaps + j][k].current_link()->value());
    // Without this rebuild, reads of the guess cube would still see the zeros it was built with.
    guesses.update_interpolations();
    return guesses;
}

// At each node, layer k holds the ATM volatility (at the node's option date, swap length and ATM
// forward) plus the k-th spread quote. For example, an ATM of 0.20 and a spread of -0.01 give
// 0.19.
Cube SabrSwaptionVolatilityCube::market_vol_cube() const {
    const std::shared_ptr<SwaptionVolatilityStructure> atm = atm_vol().current_link();
    Cube volatilities = empty_cube(strike_spreads().size(), false);
    const std::vector<Date>& dates = volatilities.option_dates();
    const std::vector<Period>& tenors = volatilities.swap_tenors();
    const std::vector<double>& lengths = volatilities.swap_lengths();
    const std::size_t spreads = strike_spreads().size();
    for (std::size_t i = 0; i < dates.size(); ++i)
        for (std::size_t j = 0; j < tenors.size(); ++j) {
            const double forward_rate = atm_forward(dates[i], tenors[j]);
            const double atm_volatility = atm->volatility_date(dates[i], lengths[j], forward_rate, false);
            const std::vector<QuoteHandle>& row = vol_spreads()[i * tenors.size() + j];
            for (std::size_t k = 0; k < spreads; ++k)
                volatilities.set_element(k, i, j, atm_volatility + row[k].current_link()->value());
        }
    volatilities.update_interpolations();
    return volatilities;
}

Cube SabrSwaptionVolatilityCube::sabr_calibration(const Cube& volatilities) const {
    const std::vector<double> times = volatilities.option_times();
    const std::vector<double> lengths = volatilities.swap_lengths();
    const std::vector<Date> dates = volatilities.option_dates();
    const std::vector<Period> tenors = volatilities.swap_tenors();
    const std::shared_ptr<SwaptionVolatilityStructure> atm = atm_vol().current_link();

    // Eight layers in `ParameterLayer` order; the first five, alpha to forward, are the layers a
    // backward-flat cube interpolates backward-flat.
    std::vector<Matrix> layers(layer_count, Matrix::zeros(times.size(), lengths.size()));
    const std::vector<double>& spreads = strike_spreads();
    std::vector<double> strikes;
    std::vector<double> market;
    std::array<double, 4> guess{};
    for (std::size_t i = 0; i < times.size(); ++i)
        for (std::size_t j = 0; j < lengths.size(); ++j) {
            const double forward_rate = atm_forward(dates[i], tenors[j]);
            // The node's shift, read at its option time and swap length; only surfaces with an
            // exactly zero shift are fitted.
            const double shift = atm->shift_time(times[i], lengths[j], false);
            KS_REQUIRE(shift == 0.0, "SABR cube with non-zero ATM shift ({}) - displaced SABR - is not supported",
                       shift);
            strikes.clear();
            market.clear();
            for (std::size_t k = 0; k < spreads.size(); ++k) {
                // Only strikes at or above the cutoff after the shift reach the fit. With cutoff
                // 0, no shift and forward 0.01, a spread of -0.02 gives strike -0.01 and is
                // dropped, so a node can fit fewer points than there are spreads.
                const double strike = spreads[k] + forward_rate;
                // A NaN fails the comparison and is left out.
                if (strike + shift >= cutoff_strike_) {
                    strikes.push_back(strike);
                    market.push_back(volatilities.points()[k](i, j));
                }
            }
            // The starting parameters are the guess cube's four layers, read at the node.
            guess_cube_.values_at(times[i], lengths[j], guess);
            SabrInterpolation fit(strikes, market, times[i], forward_rate, {guess[0], guess[1], guess[2], guess[3]},
                                  is_parameter_fixed_, vega_weighted_smile_fit(), end_criteria_, error_accept_,
                                  max_guesses_, volatility_type_);
            fit.calibrate(*optimizer_);
            const double rms = fit.rms_error();
            const double largest = fit.max_error();
            // A fit that stops at its iteration limit fails the calibration with the node named.
            // Since `fit` assigns its members only at the end, the previous parameters stay.
            KS_REQUIRE(fit.end_criteria_type() != EndCriteriaType::MaxIterations,
                       "global swaptions calibration failed: MaxIterations reached at option maturity {}, swap tenor "
                       "{} (rms error {}, max error {})",
                       dates[i], tenors[j], rms, largest);
            // With `use_max_error_` off, an rms error of 0.0005 under a tolerance of 0.001 passes
            // even when the max error is 0.003. Both errors must still be finite and non-negative.
            const double judged = use_max_error_ ? largest : rms;
            KS_REQUIRE(usable_error(rms) && usable_error(largest) && judged < max_error_tolerance_,
                       "global swaptions calibration failed: error tolerance {} exceeded at option maturity {}, swap "
                       "tenor {} (rms error {}, max error {})",
                       max_error_tolerance_, dates[i], tenors[j], rms, largest);
            layers[alpha](i, j) = fit.alpha();
            layers[beta](i, j) = fit.beta();
            layers[nu](i, j) = fit.nu();
            layers[rho](i, j) = fit.rho();
            layers[forward](i, j) = forward_rate;
            layers[rms_error](i, j) = rms;
            layers[max_error](i, j) = largest;
            // The end criterion is stored as its 8-bit enumerator value, held as a double like
            // every other layer.
            layers[end_code](i, j) = static_cast<double>(static_cast<std::uint8_t>(fit.end_criteria_type()));
        }

    // The parameter cube takes the nodes of the volatilities it was fitted to, so a filled cube
    // yields a dense parameter cube.
    Cube parameters(dates, tenors, times, lengths, layer_count, true, backward_flat_);
    for (std::size_t k = 0; k < layer_count; ++k) parameters.set_layer(k, std::move(layers[k]));
    parameters.update_interpolations();
    return parameters;
}

// Adds volatilities at every node of the merged ATM and sparse grids that the cube lacks. Each new
// node uses the four fitted smiles around it and reads each at the strike with the node's
// moneyness. It keeps the spread over that corner's ATM volatility, interpolates these spreads
// bilinearly to the node, then adds the node's own ATM volatility.
void SabrSwaptionVolatilityCube::fill_volatility_cube(Cube& volatilities, const Cube& sparse_parameters,
                                                      const SmileGrid& sparse_smiles) const {
    const std::shared_ptr<SwaptionVolatilityStructure> atm = atm_vol().current_link();
    const SwaptionGrid atm_grid = atm->as_discrete();

    // The nodes the cube held when the fill began keep their volatilities.
    const std::vector<double> sparse_times = volatilities.option_times();
    // Copies, not references: `set_point` below grows the cube's axes while these are still being
    // read.
    const std::vector<double> sparse_lengths = volatilities.swap_lengths();
    const std::vector<double> dense_times = merged_times(atm_grid.option_times, sparse_times);
    const std::vector<double> dense_lengths = merged_times(atm_grid.swap_lengths, sparse_lengths);
    const std::vector<Date> dense_dates = merged_dates(atm_grid.option_dates, volatilities.option_dates());
    const std::vector<Period> dense_tenors = merged_tenors(atm_grid.swap_tenors, volatilities.swap_tenors());
    // Dates and times are merged separately, so the two merges must agree node for node; for
    // instance, two distinct dates with equal times leave one more date than times.
    KS_REQUIRE(dense_dates.size() == dense_times.size(),
               "dense option dates ({}) do not pair with dense option times ({})", dense_dates.size(),
               dense_times.size());
    KS_REQUIRE(dense_tenors.size() == dense_lengths.size(),
               "dense swap tenors ({}) do not pair with dense swap lengths ({})", dense_tenors.size(),
               dense_lengths.size());

    const std::vector<double>& fitted_times = sparse_parameters.option_times();
    const std::vector<double>& fitted_lengths = sparse_parameters.swap_lengths();
    const std::vector<Date>& fitted_dates = sparse_parameters.option_dates();
    const std::vector<Period>& fitted_tenors = sparse_parameters.swap_tenors();
    const std::vector<double>& spreads = strike_spreads();
    std::vector<double> node_volatilities(spreads.size());
    std::vector<double> node_spreads(spreads.size());

    for (std::size_t a = 0; a < dense_times.size(); ++a)
        for (std::size_t b = 0; b < dense_lengths.size(); ++b) {
            // A node is skipped only when both coordinates lie on the sparse axes; a node sharing
            // just its option time or just its swap length is still filled.
            if (on_axis(sparse_times, dense_times[a]) && on_axis(sparse_lengths, dense_lengths[b])) continue;
            const Date option_date = dense_dates[a];
            const Period swap_tenor = dense_tenors[b];
            const double forward_rate = atm_forward(option_date, swap_tenor);
            const double length = swap_length(swap_tenor);
            const double atm_volatility = atm->volatility_date(option_date, length, forward_rate, false);
            const double t = time_from_reference(option_date);

            // The lower corner of the fitted box around (t, L); the checks below require a node
            // after it on both axes and in the smile grid.
            const std::size_t p = bracket_start(fitted_times, t);
            const std::size_t q = bracket_start(fitted_lengths, length);
            KS_REQUIRE(p + 1 < sparse_smiles.size(), "optionTimesPreviousIndex+1 >= sparseSmiles length");
            KS_REQUIRE(p + 1 < fitted_times.size() && q + 1 < fitted_lengths.size(),
                       "sparse bracket index out of range");
            KS_REQUIRE(q + 1 < sparse_smiles[0].size(), "swapLengthsPreviousIndex+1 >= sparseSmiles[0] length");

            const double shift = atm->shift_time(t, length, false);
            // Corner c = 2 * (option corner) + (swap corner).
            struct Corner {
                const SabrSmileSection* smile;
                double forward;
                double shift;
                double atm_volatility;
            };
            // Corner 0 is (p, q), 1 is (p, q + 1), 2 is (p + 1, q) and 3 is (p + 1, q + 1).
            std::array<Corner, 4> corners{};
            for (std::size_t r = 0; r < 2; ++r)
                for (std::size_t c = 0; c < 2; ++c) {
                    const std::size_t row = p + r;
                    const std::size_t column = q + c;
                    // The corner's ATM forward, as its fit stored it: the
                    // same swap index fixed at the same date.
                    const double corner_forward = sparse_parameters.points()[forward](row, column);
                    corners[2 * r + c] = {
                        sparse_smiles[row][column].get(), corner_forward,
                        atm->shift_time(fitted_times[row], fitted_lengths[column], false),
                        atm->volatility_date(fitted_dates[row], fitted_lengths[column], corner_forward, false)};
                }

            // The corner spreads of every strike spread, interpolated
            // bilinearly at (t, L) and clamped to the corners' box.
            Cube corner_spreads({fitted_dates[p], fitted_dates[p + 1]}, {fitted_tenors[q], fitted_tenors[q + 1]},
                                {fitted_times[p], fitted_times[p + 1]}, {fitted_lengths[q], fitted_lengths[q + 1]},
                                spreads.size(), true, false);
            for (std::size_t k = 0; k < spreads.size(); ++k) {
                const double strike = spreads[k] + forward_rate;
                // Moneyness of the node; fmax ignores a NaN operand.
                const double moneyness = (forward_rate + shift) / (std::fmax(strike, cutoff_strike_ - shift) + shift);
                for (std::size_t c = 0; c < 4; ++c) {
                    const Corner& corner = corners[c];
                    // The corner strike keeps the shifted moneyness: a corner forward of 0.04 at
                    // moneyness 1.5 reads its smile at about 0.0267.
                    const double corner_strike = (corner.forward + corner.shift) / moneyness - corner.shift;
                    // Spread k goes to layer k of the 2 by 2 corner cube, at the corner's row c /
                    // 2 and column c % 2.
                    corner_spreads.set_element(k, c / 2, c % 2,
                                               corner.smile->volatility_impl(corner_strike) - corner.atm_volatility);
                }
            }
            corner_spreads.update_interpolations();
            // Read clamped to the corners' box, so a node outside the box takes the spreads of the
            // nearest edge.
            corner_spreads.values_at(t, length, node_spreads);
            for (std::size_t k = 0; k < spreads.size(); ++k) node_volatilities[k] = atm_volatility + node_spreads[k];
            // Inserts the node into every layer; the cube's interpolations see it only after the
            // rebuild below.
            volatilities.set_point(option_date, swap_tenor, dense_times[a], dense_lengths[b], node_volatilities);
        }
    volatilities.update_interpolations();
}

// The section of a parameter cube at (t, L): the layers clamped into the
// grid, the ATM surface's shift without extrapolation permission.
struct SabrSwaptionVolatilityCube::SectionTerms {
    // One entry per parameter layer; `values_at` requires exactly that count, so the cube passed
    // in must have eight layers.
    std::array<double, layer_count> layers;
    double shift;
};

SabrSwaptionVolatilityCube::SectionTerms SabrSwaptionVolatilityCube::section_terms(const Cube& parameters,
                                                                                   double option_time,
                                                                                   double swap_length) const {
    SectionTerms terms{};
    parameters.values_at(option_time, swap_length, terms.layers);
    terms.shift = atm_vol().current_link()->shift_time(option_time, swap_length, false);
    return terms;
}

std::shared_ptr<SabrSmileSection> SabrSwaptionVolatilityCube::smile_section_at(const Cube& parameters,
                                                                               double option_time,
                                                                               double swap_length) const {
    const SectionTerms terms = section_terms(parameters, option_time, swap_length);
    const auto& v = terms.layers;
    return std::make_shared<SabrSmileSection>(option_time, v[forward], v[alpha], v[beta], v[nu], v[rho],
                                              terms.shift, volatility_type_);
}

// The order matters. The guesses come first because the calibrations read them. The market, sparse
// and optional dense cubes are then built in locals and assigned to the members only once every
// step has succeeded, so a failed fit leaves the previous market and parameter cubes in place.
void SabrSwaptionVolatilityCube::fit() const {
    // The grid is refreshed by the first read of it; the guesses are kept
    // even when the fit fails.
    guess_cube_ = parameter_guess_cube();
    Cube market = market_vol_cube();
    Cube sparse = sabr_calibration(market);
    std::optional<Cube> dense;
    if (is_atm_calibrated_) {
        SmileGrid smiles;
        smiles.reserve(sparse.option_times().size());
        // One section per sparse node, in the [option row][swap column] order that
        // `fill_volatility_cube` indexes by.
        for (double t : sparse.option_times()) {
            smiles.emplace_back();
            smiles.back().reserve(sparse.swap_lengths().size());
            for (double length : sparse.swap_lengths()) smiles.back().push_back(smile_section_at(sparse, t, length));
        }
        // The filled cube starts as a copy of the market cube: the same
        // nodes and volatilities, without reading the market again.
        Cube filled = market;
        fill_volatility_cube(filled, sparse, smiles);
        dense.emplace(sabr_calibration(filled));
    }
    market_vol_cube_ = std::move(market);
    sparse_parameters_ = std::move(sparse);
    // Without ATM calibration the dense cube is never refitted, and queries read the sparse cube
    // instead.
    if (dense) dense_parameters_ = std::move(*dense);
}

void SabrSwaptionVolatilityCube::perform_calculations() const { lazy_->refresh(); }

std::shared_ptr<SmileSection> SabrSwaptionVolatilityCube::smile_section(double option_time,
                                                                        double swap_length) const {
    lazy_->refresh();
    // The dense parameters when ATM-calibrated and the sparse ones otherwise, matching what `fit`
    // produced.
    return smile_section_at(is_atm_calibrated_ ? dense_parameters_ : sparse_parameters_, option_time, swap_length);
}

// A section on the stack: a query between fits allocates nothing here.
double SabrSwaptionVolatilityCube::volatility_impl(double option_time, double swap_length, double strike) const {
    lazy_->refresh();
    const SectionTerms terms =
        section_terms(is_atm_calibrated_ ? dense_parameters_ : sparse_parameters_, option_time, swap_length);
    const auto& v = terms.layers;
    const SabrSmileSection section(option_time, v[forward], v[alpha], v[beta], v[nu], v[rho], terms.shift,
                                   volatility_type_);
    return section.volatility(strike);
}

}  // namespace kestrone
