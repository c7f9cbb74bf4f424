#include "termstructures/yields/bondhelpers.hpp"

#include <utility>

#include "errors.hpp"
#include "instruments/bonds/fixedratebond.hpp"
#include "pricingengines/bond/discountingbondengine.hpp"
#include "termstructures/yields/ratehelpers.hpp"

namespace kestrone {

namespace {

std::shared_ptr<Bond> checked_bond(std::shared_ptr<Bond> bond) {
    KS_REQUIRE(bond != nullptr, "no bond given to a bond helper");
    return bond;
}

}  // namespace

BondHelper::BondHelper(QuoteHandle price, std::shared_ptr<Bond> bond, BondPriceType price_type)
    : RateHelper(BootstrapHelperBase::with_fixed_dates(std::move(price))),
      bond_(checked_bond(std::move(bond))),
      price_type_(price_type) {
    const Leg& flows = bond_->cashflows();
    const Date latest = flows.empty() ? Date() : flows.back()->date();
    // The only step that can fail; it comes before the bond gets its engine.
    const Date earliest = bond_->next_cash_flow_date().value_or(Date());

    // A copy of the handle shares its link, so relinking ours relinks the
    // engine's.
    bond_->set_pricing_engine(
        std::make_shared<DiscountingBondEngine>(term_structure_handle_, std::nullopt, bond_->settings()));

    BootstrapHelperBase& base = mutable_base();
    base.set_earliest_date(earliest);
    base.set_latest_date(latest);
    // The prices move with the settlement date, so the curves must hear of a
    // new evaluation date even though the dates above stay as they are.
    bond_->settings()->evaluation_date_observable().register_observer(base.observer());
}

std::shared_ptr<BondHelper> BondHelper::make(QuoteHandle price, std::shared_ptr<Bond> bond,
                                             BondPriceType price_type) {
    return std::shared_ptr<BondHelper>(new BondHelper(std::move(price), std::move(bond), price_type));
}

double BondHelper::implied_quote() const {
    // The curve being fitted changes without notifying the bond.
    const RepricingGuard repricing(pricing_, *term_structure(), *bond_);
    return price_type_ == BondPriceType::Dirty ? bond_->dirty_price() : bond_->clean_price();
}

void BondHelper::set_term_structure(const std::shared_ptr<YieldTermStructure>& curve) {
    term_structure_handle_.link_to_weak(curve);
    RateHelper::set_term_structure(curve);
}

std::shared_ptr<FixedRateBondHelper> FixedRateBondHelper::make(
    QuoteHandle price, std::int32_t settlement_days, double face_amount, const Schedule& schedule,
    const std::vector<double>& coupons, DayCounter day_counter, BusinessDayConvention payment_convention,
    double redemption, std::optional<Date> issue_date, std::optional<Calendar> payment_calendar,
    std::optional<Period> ex_coupon_period, Calendar ex_coupon_calendar, BusinessDayConvention ex_coupon_convention,
    bool ex_coupon_end_of_month, BondPriceType price_type, std::shared_ptr<Settings> settings) {
    auto bond = std::make_shared<FixedRateBond>(
        settlement_days, face_amount, schedule, coupons, std::move(day_counter), payment_convention, redemption,
        issue_date, std::move(payment_calendar), std::move(ex_coupon_period), std::move(ex_coupon_calendar),
        ex_coupon_convention, ex_coupon_end_of_month, std::nullopt, std::move(settings));
    return std::shared_ptr<FixedRateBondHelper>(new FixedRateBondHelper(std::move(price), std::move(bond), price_type));
}

}  // namespace kestrone
