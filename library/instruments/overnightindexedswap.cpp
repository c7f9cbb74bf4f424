/*
 * Builds an overnight-indexed swap by constructing its overnight coupons first and wrapping them
 * in a shared `Columns` object. A private delegating constructor then hands the coupons, as a leg,
 * and the `Columns` object to the fixed-vs-floating base. The base uses `Columns` as its
 * floating-column routine when it fills an engine's argument block. The swap keeps the same object
 * for `overnight_coupons` and for the last fixing date that `dates_from_fixing` reads. The public
 * constructor resolves the payment calendar from the one given or the overnight schedule's.
 */
#include "instruments/overnightindexedswap.hpp"

#include <utility>

#include "cashflows/overnightleg.hpp"
#include "errors.hpp"

namespace kestrone {

// The swap's floating-column routine, holding the overnight coupons.
class OvernightIndexedSwap::Columns final : public FloatingColumns {
  public:
    // The coupon vector is moved in, and the coupon objects stay shared through their
    // `shared_ptr`s.
    explicit Columns(std::vector<std::shared_ptr<OvernightIndexedCoupon>> coupons) : coupons_(std::move(coupons)) {}

    void fill(const FixedVsFloatingSwap&, FixedVsFloatingSwapArguments& arguments) const override {
        // The swap argument is unused; the static routine does the work, so the same filling is
        // reachable with a bare coupon span.
        fill_floating_columns(coupons_, arguments);
    }

    const std::vector<std::shared_ptr<OvernightIndexedCoupon>>& coupons() const noexcept { return coupons_; }

  private:
    std::vector<std::shared_ptr<OvernightIndexedCoupon>> coupons_;
};

namespace {

// The public constructor calls this twice, for the leg's payments and for the base and
// `payment_calendar_`, so both resolve to the same calendar.
Calendar payment_calendar_of(const std::optional<Calendar>& given, const Schedule& overnight_schedule) {
    return given ? *given : overnight_schedule.calendar();
}

}  // namespace

OvernightIndexedSwap::OvernightIndexedSwap(SwapType swap_type, std::vector<double> fixed_nominals,
                                           Schedule fixed_schedule, double fixed_rate, DayCounter fixed_day_count,
                                           std::vector<double> overnight_nominals, Schedule overnight_schedule,
                                           std::shared_ptr<OvernightIndex> overnight_index, double spread,
                                           std::int32_t payment_lag, BusinessDayConvention payment_adjustment,
                                           std::optional<Calendar> payment_calendar, RateAveraging averaging,
                                           std::shared_ptr<Settings> settings)
    // The rvalue references bind now and move only inside the delegated
    // constructor, after the leg has been built from them.
    : OvernightIndexedSwap(
          [&] {
              // An immediately invoked lambda is the only place to run code before the base is
              // built, so overnight-leg errors surface before the base constructor touches the
              // fixed leg.
              OvernightLeg leg(overnight_schedule, overnight_index);
              leg.with_notionals(overnight_nominals)
                  .with_spread(spread)
                  .with_payment_lag(payment_lag)
                  .with_payment_adjustment(payment_adjustment)
                  .with_payment_calendar(payment_calendar_of(payment_calendar, overnight_schedule))
                  .with_averaging(averaging);
              // It is held as const and shared by two owners: the base, as its floating-column
              // routine, and `columns_`.
              return std::make_shared<const Columns>(leg.build());
          }(),
          payment_calendar_of(payment_calendar, overnight_schedule), swap_type, std::move(fixed_nominals),
          std::move(fixed_schedule), fixed_rate, std::move(fixed_day_count), std::move(overnight_nominals),
          std::move(overnight_schedule), std::move(overnight_index), spread, payment_lag, payment_adjustment,
          averaging, std::move(settings)) {}

// `overnight_index` is passed to the base as an lvalue rather than moved, so
// `overnight_index->day_counter()` in the same argument list stays valid whatever the evaluation
// order. `columns` is likewise copied into the base before `columns_` moves from it.
OvernightIndexedSwap::OvernightIndexedSwap(std::shared_ptr<const Columns> columns, Calendar payment_calendar,
                                           SwapType swap_type, std::vector<double>&& fixed_nominals,
                                           Schedule&& fixed_schedule, double fixed_rate, DayCounter&& fixed_day_count,
                                           std::vector<double>&& overnight_nominals, Schedule&& overnight_schedule,
                                           std::shared_ptr<OvernightIndex>&& overnight_index, double spread,
                                           std::int32_t payment_lag, BusinessDayConvention payment_adjustment,
                                           RateAveraging averaging, std::shared_ptr<Settings>&& settings)
    : FixedVsFloatingSwap(swap_type, std::move(fixed_nominals), std::move(fixed_schedule), fixed_rate,
                          std::move(fixed_day_count), std::move(overnight_nominals), std::move(overnight_schedule),
                          overnight_index, spread, overnight_index->day_counter(), std::nullopt, payment_lag,
                          payment_calendar, OvernightLeg::into_leg(columns->coupons()), columns,
                          std::move(settings)),
      columns_(std::move(columns)),
      payment_calendar_(std::move(payment_calendar)),
      payment_lag_(payment_lag),
      payment_adjustment_(payment_adjustment),
      averaging_(averaging) {
    // The last coupon in leg order gives the date. An empty leg leaves it unset, which
    // `dates_from_fixing` turns into an error.
    if (!columns_->coupons().empty()) last_fixing_date_ = columns_->coupons().back()->fixing_date();
}

const std::vector<std::shared_ptr<OvernightIndexedCoupon>>& OvernightIndexedSwap::overnight_coupons() const noexcept {
    return columns_->coupons();
}

Date OvernightIndexedSwap::dates_from_fixing() const {
    KS_REQUIRE(last_fixing_date_.has_value(), "empty overnight leg");
    // The base's index is the object given at construction.
    const OvernightIndex& index = *overnight_index();
    // The interface's rule: fixing days counted on the fixing calendar.
    const Date value_date = index.InterestRateIndex::value_date(*last_fixing_date_);
    return index.maturity_date(value_date);
}

void OvernightIndexedSwap::fill_floating_columns(std::span<const std::shared_ptr<OvernightIndexedCoupon>> coupons,
                                                 FixedVsFloatingSwapArguments& arguments) {
    // The columns are emptied, with the coupon count given, before any append, so a reused
    // argument block keeps no earlier rows.
    arguments.clear_floating_columns(coupons.size());
    // One row per coupon, in leg order, with the fixing date and spread read from the coupon
    // itself.
    for (const auto& coupon : coupons)
        arguments.append_floating_coupon(*coupon, coupon->fixing_date(), coupon->spread());
}

}  // namespace kestrone
