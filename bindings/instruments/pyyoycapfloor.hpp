#pragma once
// The Python year-on-year inflation cap/floor of zelmar.instruments and its
// market-convention builder.
//
// A `YoYInflationCapFloor` object is the only owner of its library
// instrument; the coupons, the Settings and the engine it installs are
// shared. `MakeYoYInflationCapFloor` keeps converted arguments only.

#include <cstdint>
#include <memory>
#include <optional>

#include "core.hpp"
#include "instruments/inflationcapfloor.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyinflation.hpp"

namespace zelmar::inflation {

class PyYoYInflationCapFloor
    : public Wrapped<PyYoYInflationCapFloor, std::shared_ptr<kestrone::YoYInflationCapFloor>> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyYoYInflationCapFloor";
    static constexpr const char* python_name = "YoYInflationCapFloor";
    using Wrapped::Wrapped;
};

// An absent option keeps the library builder's default; false flags are
// never applied.
struct MakeYoYCapFloorTerms {
    kestrone::CapFloorType type;
    YoYIndexPtr index;
    // Within the signed 32-bit range the library counts years in.
    std::int32_t length;
    kestrone::Calendar calendar;
    kestrone::Period observation_lag;
    kestrone::CpiInterpolationType interpolation;
    std::shared_ptr<kestrone::Settings> settings;
    std::optional<double> nominal;
    std::optional<kestrone::Date> effective_date;
    std::optional<kestrone::DayCounter> payment_day_counter;
    std::optional<kestrone::BusinessDayConvention> payment_adjustment;
    std::optional<std::int32_t> fixing_days;
    std::shared_ptr<kestrone::YoYInflationCapFloorEngine> engine;
    bool as_optionlet = false;
    std::optional<kestrone::Period> forward_start;
    bool first_caplet_excluded = false;
    std::optional<double> strike;
    // The curve's handle with its owner.
    std::optional<curve::CurveHandle> atm_strike;
};

class PyMakeYoYInflationCapFloor : public Wrapped<PyMakeYoYInflationCapFloor, MakeYoYCapFloorTerms> {
  public:
    static constexpr const char* type_path = "zelmar::inflation::PyMakeYoYInflationCapFloor";
    static constexpr const char* python_name = "MakeYoYInflationCapFloor";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::inflation
