/*
 * Holds the curve handles, recovery, settings and settlement-date flag shared by the CDS engines,
 * and turns raw leg values into signed results. `MidPointCdsEngine` values each premium coupon not
 * yet paid by assuming default at the midpoint of its remaining accrual period. Its `calculate`
 * checks its inputs and fills a `LegValues` with unsigned present values. `write_results` then
 * applies the protection side's signs and derives the fair spread, the fair upfront and the
 * basis-point values from them. Both handles are observed, so a curve change reaches the engine.
 */
#include "pricingengines/credit/midpointcdsengine.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>

#include "cashflows/coupon.hpp"
#include "errors.hpp"
#include "null.hpp"

namespace kestrone {

CdsEngine::CdsEngine(Handle<DefaultProbabilityTermStructure> probability, double recovery,
                     Handle<YieldTermStructure> discount, std::optional<bool> include_settlement_date_flows,
                     std::shared_ptr<Settings> settings)
    : probability_(std::move(probability)),
      discount_(std::move(discount)),
      settings_(std::move(settings)),
      recovery_(recovery),
      include_settlement_date_flows_(include_settlement_date_flows) {
    // The recovery check runs after the members are stored but before any observer is registered.
    check_recovery_rate(recovery);
    probability_.register_observer(observer());
    discount_.register_observer(observer());
}

void CdsEngine::write_results(LegValues legs, bool has_fair_upfront) {
    const CreditDefaultSwapArguments& a = arguments_;
    double upfront_sign = 1.0;
    // Relies on `calculate` having refused an unset side. For a seller, the default leg and
    // accrual rebate are negated. For a buyer, the coupon leg and upfront are negated, and
    // `upfront_sign` records which case applied.
    if (*a.side == ProtectionSide::Seller) {
        legs.default_leg = -legs.default_leg;
        legs.accrual_rebate_npv = -legs.accrual_rebate_npv;
    } else {
        legs.coupon_leg = -legs.coupon_leg;
        legs.upfront_npv = -legs.upfront_npv;
        upfront_sign = -1.0;
    }
    CreditDefaultSwapResults& r = results_;
    r.instrument.npv = ((legs.coupon_leg + legs.default_leg) + legs.upfront_npv) + legs.accrual_rebate_npv;
    r.coupon_leg_npv = legs.coupon_leg;
    r.default_leg_npv = legs.default_leg;
    r.upfront_npv = legs.upfront_npv;
    r.accrual_rebate_npv = legs.accrual_rebate_npv;
    // A NaN counts as not 0 in every condition below.
    r.fair_spread = legs.coupon_leg != 0.0
                        ? -legs.default_leg * a.spread / (legs.accrual_rebate_npv + legs.coupon_leg)
                        : null_real;
    // Gives the upfront amount per unit notional that makes the NPV zero. For a buyer with a
    // coupon leg of -0.03, a default leg of 0.05, no rebate, notional 1 and pv01 1, the result is
    // 0.02.
    r.fair_upfront = has_fair_upfront ? -upfront_sign *
                                            (legs.accrual_rebate_npv + (legs.coupon_leg + legs.default_leg)) /
                                            (a.notional * legs.upfront_pv01)
                                      : null_real;
    // Gives the coupon leg's value per basis point of spread. For example, 0.05 at a spread of
    // 0.01 gives 0.0005.
    r.coupon_leg_bps = a.spread != 0.0 ? legs.coupon_leg * 1e-4 / a.spread : null_real;
    r.upfront_bps =
        !is_null(a.upfront) && a.upfront != 0.0 ? legs.upfront_npv * 1e-4 / a.upfront : null_real;
}

MidPointCdsEngine::MidPointCdsEngine(Handle<DefaultProbabilityTermStructure> probability, double recovery,
                                     Handle<YieldTermStructure> discount,
                                     std::optional<bool> include_settlement_date_flows,
                                     std::shared_ptr<Settings> settings)
    : CdsEngine(std::move(probability), recovery, std::move(discount), include_settlement_date_flows,
                std::move(settings)) {}

void MidPointCdsEngine::calculate() {
    KS_REQUIRE(!discount_.is_empty(), "no discount term structure set");
    KS_REQUIRE(!probability_.is_empty(), "no probability term structure set");
    const std::shared_ptr<YieldTermStructure> discount = discount_.current_link();
    const std::shared_ptr<DefaultProbabilityTermStructure> probability = probability_.current_link();

    const std::optional<Date> evaluation = settings_->evaluation_date();
    KS_REQUIRE(evaluation.has_value(), "no evaluation date set: the mid-point CDS engine needs today's date");
    const Date today = *evaluation;
    const Date settlement = discount->reference_date();

    const CreditDefaultSwapArguments& a = arguments_;
    KS_REQUIRE(a.side.has_value() && !is_null(a.notional) && !is_null(a.spread), "side, notional or spread not set");
    KS_REQUIRE(a.claim != nullptr, "claim not set");
    KS_REQUIRE(!a.protection_start.is_null(), "protection start date not set");
    KS_REQUIRE(a.upfront_payment != nullptr, "upfront payment not set");

    LegValues legs;
    // The upfront and rebate are judged against the discount curve's reference date rather than
    // today.
    if (!a.upfront_payment->has_occurred(*settings_, settlement, include_settlement_date_flows_)) {
        legs.upfront_pv01 = discount->discount_date(a.upfront_payment->date());
        legs.upfront_npv = a.upfront_payment->amount() * legs.upfront_pv01;
    }
    if (a.accrual_rebate &&
        !a.accrual_rebate->has_occurred(*settings_, settlement, include_settlement_date_flows_))
        legs.accrual_rebate_npv = discount->discount_date(a.accrual_rebate->date()) * a.accrual_rebate->amount();

    for (std::size_t i = 0; i < a.leg.size(); ++i) {
        const CashFlow& flow = *a.leg[i];
        // Coupons already paid by settlement contribute nothing, and their type is not checked.
        if (flow.has_occurred(*settings_, settlement, include_settlement_date_flows_)) continue;
        const Coupon* coupon = flow.as_coupon();
        KS_REQUIRE(coupon != nullptr, "premium leg flow #{} is not a coupon", i + 1);

        const Date payment = flow.date();
        const Date end = coupon->accrual_end_date();
        // The first coupon accrues from the protection start, not from its own accrual start.
        const Date start = i == 0 ? a.protection_start : coupon->accrual_start_date();
        // When today lies inside [start, end], only the remaining part counts. For example, with
        // start 1 Jan, end 1 Apr and today 1 Feb, the period runs from 1 Feb.
        const Date effective_start = start <= today && today <= end ? today : start;
        // Half the day count, truncated towards zero; between two valid
        // dates, so always a valid date.
        const Date default_date = effective_start + static_cast<std::int32_t>((end - effective_start) / 2);

        const double survival = probability->survival_probability_date(payment);
        // The probability of defaulting within the remaining accrual period.
        const double default_probability = probability->default_probability_between_dates(effective_start, end);
        const double amount = flow.amount();
        const double payment_discount = discount->discount_date(payment);
        // The premium is paid only if the name survives to the payment date.
        legs.coupon_leg += (survival * amount) * payment_discount;

        const double default_discount =
            a.pays_at_default_time ? discount->discount_date(default_date) : payment_discount;
        // On default, either the amount accrued up to the midpoint is paid at that date, or the
        // full coupon is paid at its payment date.
        if (a.settles_accrual) {
            if (a.pays_at_default_time)
                legs.coupon_leg += (coupon->accrued_amount(default_date) * default_probability) * default_discount;
            else
                legs.coupon_leg += (amount * default_probability) * payment_discount;
        }
        // The claim is evaluated at the assumed default date.
        const double claim = a.claim->amount(default_date, a.notional, recovery_);
        legs.default_leg += (default_probability * claim) * default_discount;
    }

    // A fair upfront is produced only when the upfront was discounted above with a positive
    // factor.
    write_results(legs, legs.upfront_pv01 > 0.0);
}

}  // namespace kestrone
