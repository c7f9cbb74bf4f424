// zelmar.instruments: the forward-rate agreement and the Position enumeration.
//
// The FRA values itself without an engine and settles (and expires) on its
// value date. Its maturity is the one the library FRA values, read back from
// it rather than worked out here a second time.

#include <utility>

#include "instruments/pyinstruments.hpp"
#include "modules.hpp"
#include "pytime.hpp"
#include "termstructures/pycurve.hpp"

namespace zelmar::fra {

namespace {

// Example of the formula: N = 1,000,000, f = 0.05, K = 0.04 and t = 0.25 give 1,000,000 × 0.01 ×
// 0.25 / 1.0125 ≈ 2,469.14 to the long side on the value date, before discounting.
constexpr ClassRow forward_rate_agreement_class{
    "zelmar.instruments",
    "ForwardRateAgreement(index, value_date, fra_type, strike_forward_rate, notional_amount, discount_curve)\n--\n\n"
    "A forward-rate agreement on an Ibor index, settled on its value date.\n\n"
    "The long side receives N (f - K) t / (1 + f t) on the value date, f being the index's simple forward over the "
    "loan from the value date to the maturity and t its year fraction on the index's day counter; the NPV is that "
    "amount discounted from the value date. This constructor matures one index tenor after the value date and "
    "takes the index fixing as f; ForwardRateAgreement.with_maturity takes an explicit maturity and the forward "
    "of the index's curve. It needs no engine."};

// Maps the Python Position code: 0 gives Long and every other value, 1 included, gives Short, so
// no code is rejected here.
kestrone::Position library_position(int value) {
    return value == 0 ? kestrone::Position::Long : kestrone::Position::Short;
}

// The discount handle: the curve's, sharing its link, or an empty one that
// leaves the FRA discounting on the index's forwarding curve.
curve::CurveHandle discount_handle(Call& call, nb::handle discount_curve) {
    // The extractor returns null for None, which the conditional below turns into the empty
    // handle.
    const curve::CurveHandle* given = extract_optional_yield_term_structure(call, discount_curve, "discount_curve");
    return given ? *given : curve::CurveHandle();
}

// Shared tail of both docstrings: the four trailing arguments and the Raises section are the same
// for the constructor and with_maturity, so only the index, the dates and the summary differ.
constexpr const char* arguments_doc =
    "    fra_type (Position): Long gains when the forward rises above the strike.\n"
    "    strike_forward_rate (float): the agreed simple rate.\n"
    "    notional_amount (float): the notional, positive.\n"
    "    discount_curve (YieldTermStructure | None): the settlement's discounting curve; None discounts on the "
    "index's forwarding curve.\n\n"
    "Raises:\n    ZelmarError: for a notional that is not positive, or a maturity not after the value date.";

// npv, amount and forward_rate take the object exclusively; value_date and maturity_date, which
// only read stored dates, take it shared.
void register_forward_rate_agreement(nb::handle module) {
    Class<PyForwardRateAgreement> cls(module, forward_rate_agreement_class);
    // Each docstring is a std::string local, built by putting the method's own summary and Args
    // ahead of arguments_doc.
    const std::string constructor_doc =
        std::string("Build the FRA maturing one index tenor after the value date.\n\n"
                    "Args:\n    index (IborIndex): the index, shared.\n"
                    "    value_date (Date): the start of the loan; the FRA settles on it.\n") +
        arguments_doc;
    // Adds maturity_date between value_date and the shared tail, matching with_maturity's
    // parameter order.
    const std::string with_maturity_doc =
        std::string("Build the FRA over an explicit loan, its forward read off the index's curve.\n\n"
                    "Args:\n    index (IborIndex): the index, shared.\n"
                    "    value_date (Date): the start of the loan; the FRA settles on it.\n"
                    "    maturity_date (Date): the end of the loan, adjusted on the index's fixing calendar.\n") +
        arguments_doc;
    // The constructor goes through from_index_tenor, which sets the maturity one index tenor after
    // value_date; with_maturity instead passes an explicit end date to the core constructor.
    cls.constructor(
           "(self, index: zelmar.indexes.IborIndex, value_date: zelmar.time.Date, "
           "fra_type: zelmar.instruments.Position, strike_forward_rate: float, notional_amount: float, "
           "discount_curve: zelmar.termstructures.YieldTermStructure | None) -> None",
           [](Call& call, nb::handle index, nb::handle value_date, nb::handle fra_type, nb::handle strike_forward_rate,
              nb::handle notional_amount, nb::handle discount_curve) {
               // Extraction runs in parameter order; a failing argument raises before any FRA is
               // made.
               const hullwhite::IborIndexPtr& ibor = extract_ibor_index(call, index, "index");
               const kestrone::Date start = extract_date(call, value_date, "value_date");
               // PositionEnum::extract yields the enumeration's integer code, which
               // library_position turns into the core Position.
               const kestrone::Position side = library_position(PositionEnum::extract(fra_type, "fra_type"));
               const double strike = extract_float(strike_forward_rate, "strike_forward_rate");
               // Nothing here checks the sign; the refusal of a non-positive notional listed in
               // the docstring comes from the core FRA.
               const double notional = extract_float(notional_amount, "notional_amount");
               // A fresh handle per call, moved into the FRA; when None was passed it is empty and
               // the FRA discounts on the index's forwarding curve.
               curve::CurveHandle discount = discount_handle(call, discount_curve);
               return PyForwardRateAgreement(kestrone::ForwardRateAgreement::from_index_tenor(
                   ibor, start, side, strike, notional, std::move(discount)));
           },
           arg("index"), arg("value_date"), arg("fra_type"), arg("strike_forward_rate"), arg("notional_amount"),
           arg("discount_curve"), constructor_doc.c_str())
        .static_method(
            "with_maturity",
            "(index: zelmar.indexes.IborIndex, value_date: zelmar.time.Date, maturity_date: zelmar.time.Date, "
            "fra_type: zelmar.instruments.Position, strike_forward_rate: float, notional_amount: float, "
            "discount_curve: zelmar.termstructures.YieldTermStructure | None) -> "
            "zelmar.instruments.ForwardRateAgreement",
            [](Call& call, nb::handle index, nb::handle value_date, nb::handle maturity_date, nb::handle fra_type,
               nb::handle strike_forward_rate, nb::handle notional_amount, nb::handle discount_curve) {
                const hullwhite::IborIndexPtr& ibor = extract_ibor_index(call, index, "index");
                const kestrone::Date start = extract_date(call, value_date, "value_date");
                const kestrone::Date end = extract_date(call, maturity_date, "maturity_date");
                const kestrone::Position side = library_position(PositionEnum::extract(fra_type, "fra_type"));
                const double strike = extract_float(strike_forward_rate, "strike_forward_rate");
                const double notional = extract_float(notional_amount, "notional_amount");
                curve::CurveHandle discount = discount_handle(call, discount_curve);
                // The explicit end is passed as given; the core FRA adjusts it on the index's
                // fixing calendar, so maturity_date() can return a different date from the
                // argument.
                return PyForwardRateAgreement(std::make_shared<kestrone::ForwardRateAgreement>(
                    ibor, start, end, side, strike, notional, std::move(discount)));
            },
            arg("index"), arg("value_date"), arg("maturity_date"), arg("fra_type"), arg("strike_forward_rate"),
            arg("notional_amount"), arg("discount_curve"), with_maturity_doc.c_str())
        .method(
            "npv", Access::Exclusive, "(self) -> float",
            [](PyForwardRateAgreement& self, Call&) { return self.value()->npv(); },
            "Return the settlement amount discounted to today; 0 once the value date has passed.")
        .method(
            "amount", Access::Exclusive, "(self) -> float",
            [](PyForwardRateAgreement& self, Call&) { return self.value()->amount(); },
            "Return the settlement amount paid on the value date, signed by the position.\n\n"
            "After the value date it is the settled amount while the forward can still be computed (a stored "
            "fixing, say).\n\n"
            "Raises:\n    ZelmarError: \"amount not provided\" when it cannot be.")
        .method(
            "forward_rate", Access::Exclusive, "(self) -> float",
            [](PyForwardRateAgreement& self, Call&) { return self.value()->forward_rate().rate(); },
            "Return the simple forward rate over the loan, on the index's day counter.")
        .method(
            "value_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyForwardRateAgreement& self, Call&) { return time::PyDate(self.value()->value_date()); },
            "Return the value date: the start of the loan and the settlement date.")
        .method(
            "maturity_date", Access::Shared, "(self) -> zelmar.time.Date",
            [](PyForwardRateAgreement& self, Call&) { return time::PyDate(self.value()->maturity_date()); },
            "Return the end of the loan, as the FRA values it (adjusted on the index's fixing calendar).");
}

}  // namespace

}  // namespace zelmar::fra

// Defines the Position enumeration the FRA's constructors extract, then registers the class on the
// instruments module.
void zelmar::register_forward_rate_agreements(Modules& modules) {
    using namespace fra;
    PositionEnum::define(modules.instruments, "zelmar.instruments",
                         "The side of a forward-rate agreement: Long is the purchase, which gains when the rate "
                         "rises; Short the sale.");
    register_forward_rate_agreement(modules.instruments);
}
