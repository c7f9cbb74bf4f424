/*
 * Strips caplet volatilities from a cap/floor term volatility surface. For each strike it prices
 * caps or floors of growing length with one shared flat-volatility Black engine, then inverts the
 * Black formula on the price difference of neighbouring lengths. A private LazyStrip is the
 * observer registered with every source, and its perform_calculations calls back into strip.
 * Queries reach strip through calculate_stripped. strip builds its results in a local StrippedData
 * and moves them into the base's data only at the end. switch_strike_ and the solver's starting
 * guesses are written as it goes.
 */
#include "termstructures/volatility/optionlet/optionletstripper1.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "errors.hpp"
#include "instruments/capfloor.hpp"
#include "instruments/makecapfloor.hpp"
#include "null.hpp"
#include "option.hpp"
#include "pricingengines/blackformula.hpp"
#include "pricingengines/capfloor/blackcapfloorengine.hpp"
#include "quotes/simplequote.hpp"

namespace kestrone {

// The lazy state of the stripping. It reads the stripper through a
// reference: the stripper owns it and outlives every calculation.
class OptionletStripper1::LazyStrip final : public LazyObject {
  public:
    explicit LazyStrip(const OptionletStripper1& stripper)
        : LazyObject(/*always_forward=*/true, /*defers_when_busy=*/true), stripper_(stripper) {}

    using LazyObject::calculate;

  private:
    // Runs only when LazyObject::calculate finds the strip stale. A throw from strip leaves the
    // base's stripped data as it was, because strip moves into it only after every solve.
    void perform_calculations() const override { stripper_.strip(); }

    const OptionletStripper1& stripper_;
};

// optionlet_std_devs_ is sized here, with one row per optionlet maturity and one column per
// surface strike, each seeded with 0.14. strip indexes it with the same two counts.
OptionletStripper1::OptionletStripper1(std::shared_ptr<CapFloorTermVolSurface> term_vol_surface,
                                       std::shared_ptr<IborIndex> index, Handle<YieldTermStructure> discount,
                                       double accuracy, std::int32_t max_iter, VolatilityType volatility_type,
                                       double displacement, std::optional<Period> optionlet_frequency)
    : OptionletStripper(std::move(term_vol_surface), std::move(index), std::move(discount), volatility_type,
                        displacement, optionlet_frequency),
      lazy_(std::make_shared<LazyStrip>(*this)),
      accuracy_(accuracy),
      optionlet_std_devs_(optionlet_maturities(),
                          std::vector<double>(this->term_vol_surface()->strikes().size(), 0.14)),
      max_iter_(max_iter) {
    // Each source is told about lazy_ rather than the stripper, so the object that caches the
    // strip is the one marked stale.
    this->term_vol_surface()->observable().register_observer(lazy_);
    ibor_index()->observable().register_observer(lazy_);
    // Also while empty: a later link changes the discounting.
    this->discount().register_observer(lazy_);
    // These are the same settings that strip hands to MakeCapFloor, the caps and the engine, so
    // the observed date is the one the caps are built against.
    ibor_index()->settings()->evaluation_date_observable().register_observer(lazy_);
}

OptionletStripper1::~OptionletStripper1() = default;

// Observers attach to the lazy state, so they hear its own recalculation notices and those it
// forwards from the sources.
Observable& OptionletStripper1::observable() const { return lazy_->observable(); }

bool OptionletStripper1::is_calculated() const noexcept { return lazy_->is_calculated(); }

bool OptionletStripper1::has_failed() const noexcept { return lazy_->has_failed(); }

void OptionletStripper1::calculate_stripped() const { lazy_->calculate(); }

// If the strip throws, the error propagates and no value is returned.
double OptionletStripper1::switch_strike() const {
    calculate_stripped();
    return switch_strike_;
}

// The type and day-counter checks come first, so a normal stripper builds no cap.
void OptionletStripper1::strip() const {
    KS_REQUIRE(volatility_type() != VolatilityType::Normal, "normal (Bachelier) optionlet stripping is not supported");
    const CapFloorTermVolSurface& surface = *term_vol_surface();
    KS_REQUIRE(surface.day_counter_opt().has_value(), "cap/floor term vol surface has no day counter");
    const std::shared_ptr<IborIndex>& index = ibor_index();
    const std::shared_ptr<Settings>& settings = index->settings();
    const std::vector<Period>& lengths = cap_floor_lengths();
    const std::size_t n = optionlet_maturities();
    // Zero forward start: every cap begins at the index's spot date, so caps of different lengths
    // share their earlier coupons.
    const Period spot_start(0, TimeUnit::Days);

    // The optionlets: the last coupon of each spot-starting cap. The legs are
    // kept for the prices below, which differ from these caps only in kind
    // and strike.
    StrippedData next;
    next.optionlet_dates.resize(n);
    next.optionlet_payment_dates.resize(n);
    next.optionlet_accrual_periods.resize(n);
    next.optionlet_times.resize(n);
    next.atm_optionlet_rates.resize(n);
    std::vector<CapFloorLeg> legs(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The 0.04 strike never enters a price. Only the leg's last coupon is read here, and the
        // pricing loop builds new caps and floors on the same leg at the real strike.
        const std::shared_ptr<CapFloor> cap =
            MakeCapFloor(CapFloorType::Cap, lengths[i], index, 0.04, spot_start, settings).build();
        KS_REQUIRE(!cap->leg().empty(), "cap for optionlet tenor {} has no floating coupon", lengths[i]);
        const IborCoupon& last = *cap->leg().back();
        next.optionlet_dates[i] = last.fixing_date();
        next.optionlet_payment_dates[i] = last.date();
        next.optionlet_accrual_periods[i] = last.accrual_period();
        next.optionlet_times[i] = surface.time_from_reference(next.optionlet_dates[i]);
        // The coupon's index fixing is the forward passed to the Black inversion as the
        // optionlet's ATM rate.
        next.atm_optionlet_rates[i] = last.index_fixing();
        legs[i] = cap->leg();
    }
    double atm_sum = 0.0;
    for (double rate : next.atm_optionlet_rates) atm_sum += rate;
    // Plain mean of the ATM forwards. For example, 0.030, 0.032 and 0.037 give 0.033.
    switch_strike_ = atm_sum / static_cast<double>(n);

    // With an empty discount handle, the index's forwarding curve both discounts the caps through
    // the engine and gives the deflators, so price and deflator come from one curve.
    const Handle<YieldTermStructure>& curve_handle = discount().is_empty() ? index->forwarding() : discount();
    // The link is taken once, so every deflator of this strip uses the curve current at strip
    // time.
    const std::shared_ptr<YieldTermStructure> curve = curve_handle.current_link();
    // One engine for every cap; its quote is reset to each term volatility.
    const auto quote = std::make_shared<SimpleQuote>(0.2);
    const std::shared_ptr<BlackCapFloorEngine> engine = BlackCapFloorEngine::with_flat_vol(
        curve_handle, QuoteHandle(quote), surface.day_counter(), displacement(), settings);

    const std::vector<double>& strikes = surface.strikes();
    std::vector<std::vector<double>> volatilities(n, std::vector<double>(strikes.size(), 0.0));
    // The same for every strike; read on the first.
    std::vector<double> deflators(n, null_real);
    // A negative max_iter is clamped to zero before the unsigned cast instead of wrapping. For
    // example, -5 gives 0 and 100 gives 100.
    const std::uint32_t max_evaluations = static_cast<std::uint32_t>(std::max<std::int32_t>(max_iter_, 0));
    for (std::size_t j = 0; j < strikes.size(); ++j) {
        const double strike = strikes[j];
        // A strike equal to the switch strike is stripped from caps.
        const bool from_floors = strike < switch_strike_;
        const CapFloorType kind = from_floors ? CapFloorType::Floor : CapFloorType::Cap;
        const OptionType option = from_floors ? OptionType::Put : OptionType::Call;
        // Reset for each strike. The shortest cap has no predecessor, so its whole price is the
        // first optionlet's. For example, cumulative prices 0.0012 and 0.0030 give optionlet
        // prices 0.0012 and 0.0018.
        double previous_price = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            // Moving the shared quote reprices through the one engine at this length's term
            // volatility, without building a new engine.
            quote->set_value(surface.volatility(lengths[i], strike, true));
            // Only the rate vector that matches the kind is filled; the other stays empty. The leg
            // is the one kept above, so each priced instrument differs from its cap only in kind
            // and strike.
            const auto cap_floor = std::make_shared<CapFloor>(
                kind, legs[i], from_floors ? std::vector<double>{} : std::vector<double>{strike},
                from_floors ? std::vector<double>{strike} : std::vector<double>{}, settings);
            cap_floor->set_pricing_engine(engine);
            const double price = cap_floor->npv();
            // Discount factor at payment times accrual. For example, 0.97 and 0.5 give 0.485.
            if (is_null(deflators[i]))
                deflators[i] = curve->discount_date(next.optionlet_payment_dates[i]) *
                               next.optionlet_accrual_periods[i];
            // The price inverted is that of the single optionlet, the difference of consecutive
            // cumulative prices. The result is a standard deviation, not a volatility.
            const double std_dev = black_formula_implied_std_dev(
                option, strike, next.atm_optionlet_rates[i], price - previous_price, deflators[i], displacement(),
                optionlet_std_devs_[i][j], accuracy_, max_evaluations);
            optionlet_std_devs_[i][j] = std_dev;
            // For example, a standard deviation of 0.1 at fixing time 0.25 gives 0.1 / 0.5 = 0.2.
            volatilities[i][j] = std_dev / std::sqrt(next.optionlet_times[i]);
            previous_price = price;
        }
    }

    // Only here is the base's data replaced, all six fields together, so a throw anywhere above
    // leaves the previous strip whole.
    StrippedData& data = stripped();
    data.optionlet_dates = std::move(next.optionlet_dates);
    data.optionlet_payment_dates = std::move(next.optionlet_payment_dates);
    data.optionlet_accrual_periods = std::move(next.optionlet_accrual_periods);
    data.optionlet_times = std::move(next.optionlet_times);
    data.atm_optionlet_rates = std::move(next.atm_optionlet_rates);
    data.optionlet_volatilities = std::move(volatilities);
}

}  // namespace kestrone
