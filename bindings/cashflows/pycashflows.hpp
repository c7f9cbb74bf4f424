#pragma once
// The Python cash flows of zelmar.cashflows: one flow, a built leg, the Ibor
// leg builder, and the conversions of leg arguments.
//
// `CashFlow` and `Leg` have no constructor: legs come from the builders of
// other API areas, flows from a leg's item access. `IborLeg` is an immutable
// description of a floating leg; each `with_` method returns a new one, and
// the leg itself is built only when asked for (`build_ibor_leg`).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cashflows/cashflow.hpp"
#include "cashflows/iborcoupon.hpp"
#include "core.hpp"
#include "indexes/pyindexes.hpp"
#include "time/calendar.hpp"
#include "time/daycounter.hpp"
#include "time/schedule.hpp"

namespace zelmar::cashflows {

class PyCashFlow : public Wrapped<PyCashFlow, std::shared_ptr<kestrone::CashFlow>> {
  public:
    static constexpr const char* type_path = "zelmar::cashflows::PyCashFlow";
    static constexpr const char* python_name = "CashFlow";
    using Wrapped::Wrapped;
};

// The flows in the order the builder made them; never changed afterwards.
class PyLeg : public Wrapped<PyLeg, kestrone::Leg> {
  public:
    static constexpr const char* type_path = "zelmar::cashflows::PyLeg";
    static constexpr const char* python_name = "Leg";
    using Wrapped::Wrapped;
};

// The settings of an Ibor leg; an absent one takes the library's default.
struct IborLegTerms {
    kestrone::Schedule schedule;
    hullwhite::IborIndexPtr index;
    // Without one the leg cannot be built.
    std::optional<double> notional;
    // The index's fixing days when absent; within the signed 32-bit range.
    std::optional<std::uint32_t> fixing_days;
    // The index's day counter when absent.
    std::optional<kestrone::DayCounter> payment_day_counter;
    // Following when absent.
    std::optional<kestrone::BusinessDayConvention> payment_adjustment;
};

class PyIborLeg : public Wrapped<PyIborLeg, IborLegTerms> {
  public:
    static constexpr const char* type_path = "zelmar::cashflows::PyIborLeg";
    static constexpr const char* python_name = "IborLeg";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::cashflows

namespace zelmar {

// An `IborLeg` argument, always noted as "leg": a view of its settings.
const cashflows::IborLegTerms& extract_ibor_leg(Call& call, nb::handle object);
// A `Leg` argument: a view of its flows, lent for the call.
const kestrone::Leg& extract_leg(Call& call, nb::handle object, const char* parameter);

// The leg an `IborLeg` describes: one IBOR coupon per schedule period, each
// with its pricer. Fails with "no notional given" without a notional, and
// with the library builder's other refusals.
kestrone::Leg build_ibor_leg(const cashflows::IborLegTerms& terms);
// The same coupons, typed as IBOR coupons (what a cap/floor is laid on).
std::vector<std::shared_ptr<kestrone::IborCoupon>> build_ibor_coupons(const cashflows::IborLegTerms& terms);

}  // namespace zelmar
