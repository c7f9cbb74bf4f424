// zelmar.termstructures: the fixed-rate bond helper, which fits the quoted
// clean or dirty price of a fixed-coupon bond that it builds from its terms.
//
// The helper's dates are fixed at construction: its earliest date is the
// bond's next cash flow at that moment, its latest (and maturity, latest
// relevant and pillar) date the last cash flow, rolled by the payment
// convention. The bond's settlement date and prices still follow the
// evaluation date, so curves built over the helper refit when it moves.
// Python cannot choose the ex-coupon terms or a payment calendar apart from
// the schedule's: the bond has neither.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "indexes/pyindexes.hpp"
#include "modules.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"
#include "termstructures/pyhelpers.hpp"

namespace zelmar::helpers {

namespace {

constexpr ClassRow bond_class{
    "zelmar.termstructures",
    "FixedRateBondHelper(price, settlement_days, face_amount, schedule, coupons, day_counter, payment_convention, "
    "redemption, price_type, settings, issue_date=None)\n--\n\n"
    "The quoted price, per 100 of face, of a fixed-coupon bond built from its terms.\n\n"
    "The implied quote is the bond's clean or dirty price off the curve, as price_type says. The helper's dates "
    "are fixed when it is built; the bond settles settlement_days business days after the evaluation date of "
    "settings, so the curves over the helper refit when that date moves."};

void register_bond(nb::handle module) {
    Class<PyFixedRateBondHelper> cls(module, bond_class);
    cls.constructor(
        "(self, price: zelmar.quotes.SimpleQuote, settlement_days: int, face_amount: float, "
        "schedule: zelmar.time.Schedule, coupons: Sequence[float], "
        "day_counter: zelmar.time.DayCounter, payment_convention: zelmar.time.BusinessDayConvention, "
        "redemption: float, price_type: zelmar.termstructures.BondPriceType, settings: zelmar.Settings, "
        "issue_date: zelmar.time.Date | None = None) -> None",
        [](Call& call, nb::handle price, nb::handle settlement_days, nb::handle face_amount, nb::handle schedule,
           nb::handle coupons, nb::handle day_counter, nb::handle payment_convention, nb::handle redemption,
           nb::handle price_type, nb::handle settings, nb::handle issue_date) {
            kestrone::QuoteHandle quote = fitted_quote(call, price, "price");
            // The library counts the days signed: a count beyond that range
            // is refused, never wrapped.
            const std::int32_t days = extract_day_count(settlement_days, "settlement_days");
            const double face = extract_float(face_amount, "face_amount");
            const kestrone::Schedule& dates = extract_schedule(call, schedule, "schedule");
            const std::vector<double> rates = extract_float_sequence(coupons, "coupons");
            const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
            const auto roll =
                convention_from_python(extract_business_day_convention(payment_convention, "payment_convention"));
            const double amount = extract_float(redemption, "redemption");
            const kestrone::BondPriceType type = extract_bond_price_type(price_type, "price_type");
            const auto& evaluation = extract_settings(call, settings, "settings");
            const std::optional<kestrone::Date> issue = extract_optional_date(call, issue_date, "issue_date");
            return PyFixedRateBondHelper(kestrone::FixedRateBondHelper::make(
                std::move(quote), days, face, dates, rates, dc, roll, amount, issue, std::nullopt, std::nullopt,
                kestrone::Calendar::null_calendar(), kestrone::BusinessDayConvention::Unadjusted, false, type,
                evaluation));
        },
        arg("price"), arg("settlement_days"), arg("face_amount"), arg("schedule"), arg("coupons"),
        arg("day_counter"), arg("payment_convention"), arg("redemption"), arg("price_type"), arg("settings"),
        arg("issue_date") = nb::none(),
        "Build the helper over a live price quote.\n\n"
        "Args:\n    price (SimpleQuote): the quoted price per 100 of face, shared.\n"
        "    settlement_days (int): business days from the evaluation date to settlement, on the schedule's "
        "calendar.\n"
        "    face_amount (float): the notional the coupons accrue on.\n"
        "    schedule (Schedule): the coupon periods; its calendar also rolls the payments.\n"
        "    coupons (Sequence[float]): one rate per period, the last repeated for the periods beyond.\n"
        "    day_counter (DayCounter): the coupon accrual.\n"
        "    payment_convention (BusinessDayConvention): how payment dates roll.\n"
        "    redemption (float): the amount repaid per 100 of face.\n"
        "    price_type (BondPriceType): whether the quote is clean or dirty.\n"
        "    settings (Settings): the evaluation date the settlement follows.\n"
        "    issue_date (Date | None): the issue date; settlement is never before it.\n\n"
        "Raises:\n    ZelmarError: when settings has no evaluation date, or when the bond cannot be built from "
        "its terms.");
}

}  // namespace

}  // namespace zelmar::helpers

void zelmar::register_fixed_rate_bond_helper(Modules& modules) { helpers::register_bond(modules.termstructures); }
