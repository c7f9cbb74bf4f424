#include "pricingengines/credit/isdacdsengine.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "cashflows/coupon.hpp"
#include "errors.hpp"
#include "null.hpp"

namespace kestrone {

namespace {

// Below this integrated rate over an interval the Taylor fix takes the
// series.
constexpr double taylor_threshold = 1e-4;
// Below this |fhat + hhat| the unfixed model takes the series as well. The
// exact quotients divide a difference of two nearly equal products by x =
// fhat + hhat: the protection's relative rounding error grows like eps / |x|
// and the accrual's second term like eps / x^2, while the series, cut after
// x^4 (protection) or x^3 (accrual), err by under |x|^4 / 100. At 1e-4 the
// exact forms keep about 12 (protection) or 8 (accrual) digits and the
// series all of them, so below it the series is the better of the two; above
// it the exact forms are left as they were. With the Taylor fix's threshold
// the two fixes give the same bits for every |x| < 1e-4, and at x = 0 the
// series is the interval's limit P0 Q0 hhat.
constexpr double no_fix_series_threshold = 1e-4;
// What the unfixed model adds to the denominator.
constexpr double no_fix_guard = 1e-50;

struct IntervalRates {
    double hhat;
    double fhphh;
};

IntervalRates interval_rates(double p0, double p1, double q0, double q1) noexcept {
    const double fhat = std::log(p0) - std::log(p1);
    const double hhat = std::log(q0) - std::log(q1);
    return {hhat, fhat + hhat};
}

bool uses_series(NumericalFix fix, double fhphh) noexcept {
    // NaN takes the exact form.
    if (fix == NumericalFix::Taylor) return fhphh < taylor_threshold;
    return std::fabs(fhphh) < no_fix_series_threshold;
}

double guard(NumericalFix fix) noexcept { return fix == NumericalFix::NoFix ? no_fix_guard : 0.0; }

// The accrual on default counts the coupon's days in its own basis: true for
// the Actual/360 coupons, whose time is 365/360 of the Actual/365 time the
// integrals use, false for Actual/365 (Fixed) ones.
bool counts_actual_360(const DayCounter& day_counter) {
    static const DayCounter act365 = DayCounter::actual365_fixed();
    static const DayCounter act360 = DayCounter::actual360();
    static const DayCounter act360_inc = DayCounter::actual360_with(true);
    if (day_counter == act365) return false;
    KS_REQUIRE(day_counter == act360 || day_counter == act360_inc,
               "ISDA engine requires a coupon day counter Act/365Fixed or Act/360 ({})", day_counter.name());
    return true;
}

}  // namespace

double isda_protection_interval(double p0, double p1, double q0, double q1, NumericalFix fix) {
    const auto [hhat, fhphh] = interval_rates(p0, p1, q0, q1);
    if (uses_series(fix, fhphh)) {
        const double x = fhphh;
        return p0 * q0 * hhat * (1.0 - x / 2.0 + x * x / 6.0 - x * x * x / 24.0 + x * x * x * x / 120.0);
    }
    return (p0 * q0 - p1 * q1) * hhat / (fhphh + guard(fix));
}

double isda_accrual_interval(double p0, double p1, double q0, double q1, double t0, double t1, double tstart,
                             NumericalFix fix) {
    const auto [hhat, fhphh] = interval_rates(p0, p1, q0, q1);
    if (uses_series(fix, fhphh)) {
        const double x = fhphh;
        return p0 * q0 * hhat *
               ((t0 - tstart) * (1.0 - x / 2.0 + x * x / 6.0 - x * x * x / 24.0) +
                (t1 - t0) * (0.5 - x / 3.0 + x * x / 8.0 - x * x * x / 30.0));
    }
    const double denominator = fhphh + guard(fix);
    const double lost = p0 * q0 - p1 * q1;
    return hhat / denominator * ((t0 - tstart) * lost + (t1 - t0) * (lost / denominator - p1 * q1));
}

IsdaCdsEngine::IsdaCdsEngine(Handle<DefaultProbabilityTermStructure> probability, double recovery,
                             Handle<YieldTermStructure> discount, std::optional<bool> include_settlement_date_flows,
                             std::shared_ptr<Settings> settings)
    : CdsEngine(std::move(probability), recovery, std::move(discount), include_settlement_date_flows,
                std::move(settings)) {}

void IsdaCdsEngine::check_day_counter(const std::optional<DayCounter>& day_counter, std::string_view label) {
    static const DayCounter act365 = DayCounter::actual365_fixed();
    KS_REQUIRE(day_counter.has_value(), "{} term structure day counter (none) should be Act/365(Fixed)", label);
    KS_REQUIRE(*day_counter == act365, "{} term structure day counter ({}) should be Act/365(Fixed)", label,
               day_counter->name());
}

void IsdaCdsEngine::calculate() {
    KS_REQUIRE(!discount_.is_empty(), "no discount term structure set");
    KS_REQUIRE(!probability_.is_empty(), "no probability term structure set");
    const std::shared_ptr<YieldTermStructure> discount = discount_.current_link();
    const std::shared_ptr<DefaultProbabilityTermStructure> probability = probability_.current_link();
    check_day_counter(discount->day_counter_opt(), "yield");
    check_day_counter(probability->day_counter_opt(), "probability");

    const std::optional<Date> evaluation = settings_->evaluation_date();
    KS_REQUIRE(evaluation.has_value(), "no evaluation date set: the ISDA CDS engine needs today's date");
    const Date today = *evaluation;
    const Date yield_reference = discount->reference_date();
    KS_REQUIRE(yield_reference == today, "yield term structure reference date ({}) should be evaluation date ({})",
               yield_reference, today);
    const Date credit_reference = probability->reference_date();
    KS_REQUIRE(credit_reference == today,
               "probability term structure reference date ({}) should be evaluation date ({})", credit_reference,
               today);

    const CreditDefaultSwapArguments& a = arguments_;
    KS_REQUIRE(a.settles_accrual, "ISDA engine not compatible with non accrual paying CDS");
    KS_REQUIRE(a.pays_at_default_time, "ISDA engine not compatible with end period payment");
    KS_REQUIRE(a.claim != nullptr, "claim not set");
    KS_REQUIRE(dynamic_cast<const FaceValueClaim*>(a.claim->as_any()) != nullptr,
               "ISDA engine not compatible with non face value claim");
    KS_REQUIRE(!a.maturity.is_null() && !a.protection_start.is_null(), "maturity or protection start date not set");
    const Date effective_start = std::max(a.protection_start, today + 1);

    grid_.rebuild(*discount, *probability, a.maturity);
    const std::vector<Date>& grid = grid_.dates();

    KS_REQUIRE(a.side.has_value() && !is_null(a.notional) && !is_null(a.spread), "side, notional or spread not set");
    KS_REQUIRE(a.upfront_payment != nullptr, "upfront payment not set");

    const NumericalFix fix = numerical_fix_;
    LegValues legs;

    // Protection from the day before the effective start to maturity, cut at
    // every grid date after the effective start.
    {
        Date d0 = effective_start - 1;
        double p0 = discount->discount_date(d0);
        double q0 = probability->survival_probability_date(d0);
        double sum = 0.0;
        for (const Date node : grid) {
            if (!(node > effective_start)) continue;
            const Date d1 = std::min(node, a.maturity);
            const double p1 = discount->discount_date(d1);
            const double q1 = probability->survival_probability_date(d1);
            sum += isda_protection_interval(p0, p1, q0, q1, fix);
            d0 = d1;
            p0 = p1;
            q0 = q1;
            if (node > a.maturity) break;
        }
        // A grid that ends before maturity leaves the last interval to the
        // curves' own extrapolation: a curve that does not extrapolate
        // refuses the read past its end as it refuses any other.
        if (grid.back() < a.maturity && d0 < a.maturity) {
            const double p1 = discount->discount_date(a.maturity);
            const double q1 = probability->survival_probability_date(a.maturity);
            sum += isda_protection_interval(p0, p1, q0, q1, fix);
        }
        legs.default_leg = sum * a.claim->amount(Date(), a.notional, recovery_);
    }

    const double bias = accrual_bias_ == AccrualBias::HalfDayBias ? 1.0 / 730.0 : 0.0;
    const bool piecewise = forwards_in_coupon_period_ == ForwardsInCouponPeriod::Piecewise;
    double premium = 0.0;
    double accrual = 0.0;
    for (std::size_t i = 0; i < a.leg.size(); ++i) {
        const CashFlow& flow = *a.leg[i];
        const Coupon* coupon = flow.as_coupon();
        KS_REQUIRE(coupon != nullptr, "premium leg flow #{} is not a coupon", i + 1);
        const bool actual_360 = counts_actual_360(coupon->day_counter());
        const Date payment = flow.date();

        if (!flow.has_occurred(*settings_, effective_start, include_settlement_date_flows_))
            premium += flow.amount() * discount->discount_date(payment) *
                       probability->survival_probability_date(payment - 1);

        const Date accrual_start = coupon->accrual_start_date();
        if (!(effective_start < coupon->accrual_end_date())) continue;
        const Date start = std::max(accrual_start, effective_start) - 1;
        const Date end = payment - 1;
        // A payment rolled back before the protection start leaves nothing
        // to accrue on default.
        if (end < start) continue;

        const double tstart = discount->time_from_reference(accrual_start - 1) - bias;
        double t0 = discount->time_from_reference(start);
        double p0 = discount->discount(t0);
        double q0 = probability->survival_probability_date(start);
        double sum = 0.0;
        const auto step_to = [&](Date d1) {
            const double t1 = discount->time_from_reference(d1);
            const double p1 = discount->discount(t1);
            const double q1 = probability->survival_probability_date(d1);
            sum += isda_accrual_interval(p0, p1, q0, q1, t0, t1, tstart, fix);
            t0 = t1;
            p0 = p1;
            q0 = q1;
        };
        if (piecewise) {
            for (auto it = std::upper_bound(grid.begin(), grid.end(), start); it != grid.end() && *it < end; ++it)
                step_to(*it);
        }
        step_to(end);
        const double rate = coupon->rate();
        accrual += actual_360 ? ((sum * a.notional) * rate * 365.0) / 360.0 : (sum * a.notional) * rate;
    }
    legs.coupon_leg = accrual + premium;

    // The upfront and the rebate are judged against today.
    const SimpleCashFlow& upfront = *a.upfront_payment;
    if (!upfront.has_occurred(*settings_, today, include_settlement_date_flows_)) {
        legs.upfront_pv01 = discount->discount_date(upfront.date());
        const double amount = upfront.amount();
        legs.upfront_npv = amount != 0.0 ? amount * legs.upfront_pv01 : 0.0;
    }
    if (a.accrual_rebate && a.accrual_rebate->amount() != 0.0 &&
        !a.accrual_rebate->has_occurred(*settings_, today, include_settlement_date_flows_))
        legs.accrual_rebate_npv = discount->discount_date(a.accrual_rebate->date()) * a.accrual_rebate->amount();

    // A NaN product counts as not 0.
    write_results(legs, a.notional * legs.upfront_pv01 != 0.0);
}

}  // namespace kestrone
