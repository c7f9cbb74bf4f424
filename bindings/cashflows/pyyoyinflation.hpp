#pragma once
// The year-on-year inflation cash flows of zelmar.cashflows: the leg
// builder, its two coupon kinds and the optionlet coupon pricer, with the
// conversion of a coupon list.
//
// `YoYInflationLeg` is a record of converted arguments; every call that
// builds replays them on a fresh library builder, so nothing built is kept
// and every call hands back new coupons. A coupon object shares its library
// coupon with everything else built on it (a cap/floor observes the very
// coupons it was given).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cashflows/capflooredyoyinflationcoupon.hpp"
#include "cashflows/yoyinflationcoupon.hpp"
#include "cashflows/yoyinflationoptionletpricer.hpp"
#include "core.hpp"
#include "indexes/inflationindex.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/period.hpp"
#include "time/schedule.hpp"

namespace zelmar::cashflows {

// An absent option keeps the library builder's default; an empty list is
// present (and replaces its scalar, as any list does).
struct YoYLegTerms {
    kestrone::Schedule schedule;
    kestrone::Calendar payment_calendar;
    std::shared_ptr<kestrone::YoYInflationIndex> index;
    kestrone::Period observation_lag;
    kestrone::CpiInterpolationType interpolation;
    kestrone::DayCounter payment_day_counter;
    std::optional<double> notional{};
    std::optional<std::vector<double>> notionals{};
    std::optional<kestrone::BusinessDayConvention> payment_adjustment{};
    // Within the signed 32-bit range the library counts fixing days in.
    std::optional<std::int32_t> fixing_days{};
    std::optional<double> gearing{};
    std::optional<std::vector<double>> gearings{};
    std::optional<double> spread{};
    std::optional<std::vector<double>> spreads{};
    std::optional<std::vector<double>> caps{};
    std::optional<std::vector<double>> floors{};
};

class PyYoYInflationLeg : public Wrapped<PyYoYInflationLeg, YoYLegTerms> {
  public:
    static constexpr const char* type_path = "zelmar::cashflows::PyYoYInflationLeg";
    static constexpr const char* python_name = "YoYInflationLeg";
    using Wrapped::Wrapped;
};

class PyYoYInflationCoupon
    : public Wrapped<PyYoYInflationCoupon, std::shared_ptr<kestrone::YoYInflationCoupon>> {
  public:
    static constexpr const char* type_path = "zelmar::cashflows::PyYoYInflationCoupon";
    static constexpr const char* python_name = "YoYInflationCoupon";
    using Wrapped::Wrapped;
};

class PyCappedFlooredYoYInflationCoupon
    : public Wrapped<PyCappedFlooredYoYInflationCoupon, std::shared_ptr<kestrone::CappedFlooredYoYInflationCoupon>> {
  public:
    static constexpr const char* type_path = "zelmar::cashflows::PyCappedFlooredYoYInflationCoupon";
    static constexpr const char* python_name = "CappedFlooredYoYInflationCoupon";
    using Wrapped::Wrapped;
};

class PyYoYInflationOptionletCouponPricer
    : public Wrapped<PyYoYInflationOptionletCouponPricer,
                     std::shared_ptr<kestrone::YoYInflationOptionletCouponPricer>> {
  public:
    static constexpr const char* type_path = "zelmar::cashflows::PyYoYInflationOptionletCouponPricer";
    static constexpr const char* python_name = "YoYInflationOptionletCouponPricer";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::cashflows

namespace zelmar {

// A list (any sequence but a str) of plain `YoYInflationCoupon` objects: their
// shared library coupons, in list order. Any other item, a capped/floored
// coupon included, is the type error noted with `parameter`.
std::vector<std::shared_ptr<kestrone::YoYInflationCoupon>> extract_yoy_inflation_coupons(Call& call,
                                                                                         nb::handle object,
                                                                                         const char* parameter);

}  // namespace zelmar
