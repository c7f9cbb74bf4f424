#pragma once
// The swaption volatility cube whose every node carries a fitted SABR smile
// (Hagan, Kumar, Lesniewski and Woodward 2002, "Managing smile risk").
//
// The market volatility of node (i, j) at strike spread k is the ATM
// surface's volatility at the node's ATM forward F plus the k-th spread quote
// of row i * n + j; the node's SABR parameters are fitted to the strikes
// F + spread(k) that lie at or above `cutoff_strike`, starting from the node's
// guesses (one row of four quotes, alpha, beta, nu, rho, per node in the same
// order). A query at (t, L, K) interpolates the eight layers of the parameter
// cube (alpha, beta, nu, rho, forward, rms error, max error, stop code; the
// first five backward-flat in option time with `backward_flat`), clamped into
// the grid, and reads the SABR smile of those parameters at K.
//
// With `is_atm_calibrated` a second fit runs on the dense grid that also
// holds every node of the ATM matrix: there the market volatilities are the
// ATM volatility plus the smile spread of the neighbouring fitted nodes, read
// at the same moneyness (F + s) / (K + s), and the queries read the dense fit.
//
// The fit is lazy: any notification of the cube (the ATM handle or surface,
// either index, a spread or a guess quote, the evaluation date) marks it
// stale and the next query refits everything from the quotes' current
// values. A fit builds its cubes aside and puts them in place only when every
// node succeeded; a failed fit keeps the previous cubes (the guess cube
// excepted, which is rebuilt first), is reported by that query and retried by
// the next. A node fails the fit when its minimiser stops on its iteration
// limit, or unless its rms and max errors are both finite and non-negative and
// the error judged is below the tolerance.
//
// SABR is shifted-lognormal without shift here: a non-zero ATM shift fails
// the fit, a normal ATM surface fails every query.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "math/optimization/endcriteria.hpp"
#include "math/optimization/minimizer.hpp"
#include "termstructures/volatility/sabrsmilesection.hpp"
#include "termstructures/volatility/swaption/sabrvolcube/cube.hpp"
#include "termstructures/volatility/swaption/swaptionvolcube.hpp"

namespace kestrone {

class SabrSwaptionVolatilityCube final : public SwaptionVolatilityCube {
  public:
    // alpha, beta, nu, rho.
    using FixedFlags = std::array<bool, 4>;
    // The sparse smiles of a parameter cube, one row per option time.
    using SmileGrid = std::vector<std::vector<std::shared_ptr<const SabrSmileSection>>>;

    // The default tolerances: a node's error must stay below these.
    static constexpr double vega_weighted_tolerance = 0.0015;
    static constexpr double equal_weighted_tolerance = 0.01;

    // Checks, first failure winning: the cube base's (swaptionvolcube.hpp);
    // one guess row per grid node, each of four quotes; the ATM surface's
    // type (stored, not followed after a relink); then the guess cube is
    // built from the quotes' current values, so every guess quote needs a
    // value and a grid of a single option or swap tenor fails here. Unset
    // options take: a tolerance of 0.0015 with vega weights and 0.01
    // without, an error accept of a fifth of the tolerance, end criteria of
    // 60000 iterations, 100 stationary ones and 1e-8 for every epsilon, and
    // Levenberg-Marquardt with epsfcn, xtol and gtol 1e-8.
    SabrSwaptionVolatilityCube(Handle<SwaptionVolatilityStructure> atm_vol, std::vector<Period> option_tenors,
                               std::vector<Period> swap_tenors, std::vector<double> strike_spreads,
                               SwaptionQuoteRows vol_spreads, std::shared_ptr<SwapIndex> swap_index_base,
                               std::shared_ptr<SwapIndex> short_swap_index_base, bool vega_weighted_smile_fit,
                               SwaptionQuoteRows parameters_guess, FixedFlags is_parameter_fixed,
                               bool is_atm_calibrated, std::optional<EndCriteria> end_criteria,
                               std::optional<double> max_error_tolerance, std::shared_ptr<const Minimizer> optimizer,
                               std::optional<double> error_accept, bool use_max_error, std::size_t max_guesses,
                               bool backward_flat, double cutoff_strike, std::shared_ptr<Settings> settings);
    ~SabrSwaptionVolatilityCube() override;

    // The fitted smile at (t, L), read at the strike.
    double volatility_impl(double option_time, double swap_length, double strike) const override;
    // The ATM surface's type as read at construction.
    VolatilityType volatility_type() const override { return volatility_type_; }
    // A `SabrSmileSection` at exercise time t from the parameters interpolated
    // at (t, L), with the ATM surface's shift there. Fails with the fit's
    // failure, the ATM shift's, or the section's checks (interpolated
    // parameters out of range, a non-zero shift, a normal type).
    std::shared_ptr<SmileSection> smile_section(double option_time, double swap_length) const override;

    // Refits when a notification has marked the fit stale (or the last fit
    // failed); every query does this first.
    void perform_calculations() const;

    // The steps of the fit, each on the cube's current inputs; none changes
    // the cube.
    // The guesses at the grid nodes, four layers, from the quotes' values.
    Cube parameter_guess_cube() const;
    // One layer per strike spread: ATM volatility plus spread quote.
    Cube market_vol_cube() const;
    // The eight-layer parameter cube fitted node by node to `volatilities`,
    // over its axes, from the guesses of `guess_cube`. The first node that
    // fails stops it.
    Cube sabr_calibration(const Cube& volatilities) const;
    // Adds to `volatilities` every node of the ATM matrix's grid, from the
    // sparse fit and its smiles.
    void fill_volatility_cube(Cube& volatilities, const Cube& sparse_parameters,
                              const SmileGrid& sparse_smiles) const;
    // The smile of a parameter cube at (t, L).
    std::shared_ptr<SabrSmileSection> smile_section_at(const Cube& parameters, double option_time,
                                                       double swap_length) const;

    // As the last successful fit left them (zeros before the first one); no
    // refresh. The guess cube follows the latest fit, failed or not.
    const Cube& guess_cube() const noexcept { return guess_cube_; }
    const Cube& market_vol_cube_fitted() const noexcept { return market_vol_cube_; }
    const Cube& sparse_parameters() const noexcept { return sparse_parameters_; }
    const Cube& dense_parameters() const noexcept { return dense_parameters_; }

    const SwaptionQuoteRows& parameters_guess() const noexcept { return parameters_guess_; }
    const FixedFlags& is_parameter_fixed() const noexcept { return is_parameter_fixed_; }
    bool is_atm_calibrated() const noexcept { return is_atm_calibrated_; }
    const EndCriteria& end_criteria() const noexcept { return end_criteria_; }
    const Minimizer& optimizer() const noexcept { return *optimizer_; }
    double max_error_tolerance() const noexcept { return max_error_tolerance_; }
    double error_accept() const noexcept { return error_accept_; }
    std::size_t max_guesses() const noexcept { return max_guesses_; }
    bool use_max_error() const noexcept { return use_max_error_; }
    double cutoff_strike() const noexcept { return cutoff_strike_; }
    bool backward_flat() const noexcept { return backward_flat_; }

    class LazyFit;

  private:
    struct SectionTerms;
    SectionTerms section_terms(const Cube& parameters, double option_time, double swap_length) const;
    void fit() const;
    Cube empty_cube(std::size_t layers, bool backward_flat) const;

    SwaptionQuoteRows parameters_guess_;
    FixedFlags is_parameter_fixed_;
    bool is_atm_calibrated_;
    VolatilityType volatility_type_;
    double max_error_tolerance_;
    double error_accept_;
    EndCriteria end_criteria_;
    std::shared_ptr<const Minimizer> optimizer_;
    std::size_t max_guesses_;
    bool use_max_error_;
    double cutoff_strike_;
    bool backward_flat_;

    mutable Cube guess_cube_;
    mutable Cube market_vol_cube_;
    mutable Cube sparse_parameters_;
    mutable Cube dense_parameters_;
    // Registered with the cube's observable.
    std::shared_ptr<LazyFit> lazy_;
};

}  // namespace kestrone
