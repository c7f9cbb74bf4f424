// zelmar.termstructures: two forwarding curves fitted together through
// Ibor-Ibor basis swap quotes, and the basis swap helper.
//
// A basis helper keeps its construction inputs beside the library helper it
// built, so that `JointYieldCurves` can build private copies over index
// objects of its own: the caller's basis helpers and indexes are never
// linked to the joint members. The caller's plain helpers, in contrast,
// become the members' own. Each member curve handed out carries the whole
// group as its owner, so it outlives the `JointYieldCurves` object.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "indexes/pyindexes.hpp"
#include "modules.hpp"
#include "pymarket.hpp"
#include "pytime.hpp"
#include "termstructures/pycurve.hpp"
#include "termstructures/pyhelpers.hpp"
#include "termstructures/yields/basisswapratehelpers.hpp"
#include "termstructures/yields/jointyieldcurves.hpp"

namespace zelmar::jointcurves {

using kestrone::BasisSwapHelperInputs;
using helpers::PyRateHelper;
using helpers::RateHelperPtr;

// A rate helper subclass that also carries the BasisSwapHelperInputs it was built from. The
// constructor stores them next to the library helper, and JointYieldCurves reads them back through
// own() instead of using the helper itself.
class PyIborIborBasisSwapRateHelper
    : public SubclassWith<PyIborIborBasisSwapRateHelper, PyRateHelper, BasisSwapHelperInputs> {
  public:
    // Identifies the wrapper type by its C++ path; python_name below is the class name Python
    // sees.
    static constexpr const char* type_path = "zelmar::jointcurves::PyIborIborBasisSwapRateHelper";
    static constexpr const char* python_name = "IborIborBasisSwapRateHelper";
    using SubclassWith::SubclassWith;
};

// Holds a library JointYieldCurves by value. Both the constructor and the curve method go through
// value() to reach it.
class PyJointYieldCurves : public Wrapped<PyJointYieldCurves, kestrone::JointYieldCurves> {
  public:
    static constexpr const char* type_path = "zelmar::jointcurves::PyJointYieldCurves";
    static constexpr const char* python_name = "JointYieldCurves";
    using Wrapped::Wrapped;
};

namespace {

// Both classes in this file register under zelmar.termstructures, the module where rate helpers
// and yield curves also live.
constexpr const char* module_path = "zelmar.termstructures";

// The text before "--" is the Python-visible signature. The rest of the docstring states which
// curve the helper fits, the basis-swap spread convention, and which curve the swap discounts on.
constexpr ClassRow basis_helper_class{
    module_path,
    "IborIborBasisSwapRateHelper(quote, tenor, settlement_days, calendar, convention, end_of_month, base_index, "
    "other_index, discount, bootstrap_base_curve)\n--\n\n"
    "A spot-starting swap of two Ibor legs, quoted as the spread added to the base index's leg that makes it "
    "worth nothing.\n\n"
    "The helper fits the forwarding curve of the base index (bootstrap_base_curve=True) or of the other index; "
    "the other index of the two keeps forecasting off its own curve, and the swap discounts on discount. The dates "
    "follow the evaluation date of the indexes' Settings."};

// The default accuracy written in the signature line has to match the library's default_accuracy,
// which the arg list uses.
constexpr ClassRow joint_class{
    module_path,
    "JointYieldCurves(reference_date, first_helpers, second_helpers, basis_helpers, day_counter, "
    "accuracy=1e-10)\n--\n\n"
    "Two forwarding curves fitted in one least-squares run: member 0 forecasts the basis helpers' base index, "
    "member 1 their other index.\n\n"
    "Each member is a log-linear discount curve over its plain helpers and over private copies of the basis "
    "helpers that bootstrap it, which price on private copies of the two indexes. The plain helpers become the "
    "members' own and must belong to no other curve; the basis helpers and indexes given stay as they are. The "
    "fit runs at the first query of either member and again after any of their inputs moves."};

// Registers the basis swap helper. Its constructor fills one BasisSwapHelperInputs record, builds
// the library helper from it, and keeps both in the wrapper.
void register_basis_helper(nb::handle module) {
    Class<PyIborIborBasisSwapRateHelper> cls(module, basis_helper_class);
    cls.constructor(
        "(self, quote: zelmar.quotes.SimpleQuote, tenor: zelmar.time.Period, settlement_days: int, "
        "calendar: zelmar.time.Calendar, convention: zelmar.time.BusinessDayConvention, end_of_month: bool, "
        "base_index: zelmar.indexes.IborIndex, other_index: zelmar.indexes.IborIndex, "
        "discount: YieldTermStructure, bootstrap_base_curve: bool) -> None",
        [](Call& call, nb::handle quote, nb::handle tenor, nb::handle settlement_days, nb::handle calendar,
           nb::handle convention, nb::handle end_of_month, nb::handle base_index, nb::handle other_index,
           nb::handle discount, nb::handle bootstrap_base_curve) {
            // Filled field by field in argument order, so the first faulty argument in that order
            // is the one reported.
            BasisSwapHelperInputs inputs;
            // The handle wraps the caller's SimpleQuote, so the helper follows later changes to
            // that quote.
            inputs.quote = kestrone::QuoteHandle(extract_simple_quote(call, quote, "quote"));
            inputs.tenor = extract_period(call, tenor, "tenor");
            inputs.settlement_days = extract_uint32(settlement_days, "settlement_days");
            inputs.calendar = extract_calendar(call, calendar, "calendar");
            inputs.convention = convention_from_python(extract_business_day_convention(convention, "convention"));
            inputs.end_of_month = extract_bool(end_of_month, "end_of_month");
            inputs.base_index = extract_ibor_index(call, base_index, "base_index");
            inputs.other_index = extract_ibor_index(call, other_index, "other_index");
            inputs.discount = extract_yield_term_structure(call, discount, "discount");
            inputs.bootstrap_base_curve = extract_bool(bootstrap_base_curve, "bootstrap_base_curve");
            // The two indexes are passed separately from the inputs, so the same factory can be
            // pointed at other index objects; here it receives the caller's own. The result is
            // stored as the generic rate-helper pointer.
            RateHelperPtr helper =
                kestrone::IborIborBasisSwapRateHelper::from_inputs(inputs, inputs.base_index, inputs.other_index);
            // The moves happen only after from_inputs has returned, so the helper is built from
            // complete inputs. The wrapper then owns both the helper and the record.
            return PyIborIborBasisSwapRateHelper(std::move(helper), std::move(inputs));
        },
        arg("quote"), arg("tenor"), arg("settlement_days"), arg("calendar"), arg("convention"), arg("end_of_month"),
        arg("base_index"), arg("other_index"), arg("discount"), arg("bootstrap_base_curve"),
        "Build the helper over a live spread quote.\n\n"
        "Args:\n    quote (SimpleQuote): the spread on the base index's leg, as a decimal rate.\n"
        "    tenor (Period): the swap's length from its spot date.\n"
        "    settlement_days (int): business days from the evaluation date to spot.\n"
        "    calendar (Calendar), convention (BusinessDayConvention), end_of_month (bool): the date rules.\n"
        "    base_index, other_index (IborIndex): the two legs' indexes, on one Settings.\n"
        "    discount (YieldTermStructure): the discounting curve.\n"
        "    bootstrap_base_curve (bool): whether the curve being fitted forecasts the base index.\n\n"
        "Raises:\n    ZelmarError: for indexes on different Settings, periods out of range, or a swap whose "
        "dates cannot be built.");
}

// Registers JointYieldCurves with a constructor that gathers plain helpers, basis inputs and fit
// settings, plus a curve accessor for either member.
void register_joint(nb::handle module) {
    Class<PyJointYieldCurves> cls(module, joint_class);
    cls.constructor(
           "(self, reference_date: zelmar.time.Date, first_helpers: collections.abc.Sequence[RateHelper], "
           "second_helpers: collections.abc.Sequence[RateHelper], "
           "basis_helpers: collections.abc.Sequence[IborIborBasisSwapRateHelper], "
           "day_counter: zelmar.time.DayCounter, accuracy: float = 1e-10) -> None",
           [](Call& call, nb::handle reference_date, nb::handle first_helpers, nb::handle second_helpers,
              nb::handle basis_helpers, nb::handle day_counter, nb::handle accuracy) {
               const kestrone::Date reference = extract_date(call, reference_date, "reference_date");
               const std::vector<RateHelperPtr> first = extract_rate_helpers(call, first_helpers, "first_helpers");
               const std::vector<RateHelperPtr> second = extract_rate_helpers(call, second_helpers, "second_helpers");
               // Collects the recorded inputs of each basis helper, not the helper it built, so
               // the joint object can rebuild its own copies. An item that is not an
               // IborIborBasisSwapRateHelper is reported under "basis_helpers".
               std::vector<BasisSwapHelperInputs> basis;
               for_each_item(basis_helpers, "basis_helpers", [&](nb::object item) {
                   basis.push_back(extract_wrapped<PyIborIborBasisSwapRateHelper>(call, item, "basis_helpers").own());
               });
               const kestrone::DayCounter& dc = extract_day_counter(call, day_counter, "day_counter");
               // Only converted to a float here; checking its range is left to the library
               // constructor.
               const double tolerance = extract_float(accuracy, "accuracy");
               // The library object is built inside the binding and moved into the wrapper; the
               // library constructor is where the errors listed in the docstring are raised.
               return PyJointYieldCurves(kestrone::JointYieldCurves(reference, first, second, basis, dc, tolerance));
           },
           arg("reference_date"), arg("first_helpers"), arg("second_helpers"), arg("basis_helpers"),
           arg("day_counter"), arg("accuracy") = kestrone::JointYieldCurves::default_accuracy,
           "Build both members; nothing is fitted until either is queried.\n\n"
           "Args:\n    reference_date (Date): the members' reference date.\n"
           "    first_helpers, second_helpers (Sequence[RateHelper]): the plain helpers of member 0 and 1.\n"
           "    basis_helpers (Sequence[IborIborBasisSwapRateHelper]): over the same two index objects, at least "
           "one bootstrapping each member.\n"
           "    day_counter (DayCounter): the members' time measure.\n"
           "    accuracy (float): the fit's tolerance.\n\n"
           "Raises:\n    ZelmarError: for a null date, a non-positive accuracy, basis helpers on one member only "
           "or on other index objects, or a plain helper that belongs to a curve, appears twice or follows other "
           "Settings.")
        .method(
            "curve", Access::Shared, "(self, member: int) -> YieldTermStructure",
            [](PyJointYieldCurves& self, Call&, nb::handle member) {
                // The member number is read as an unsigned 64-bit value and passed straight to the
                // library, which raises for any value above 1. For example, curve(0) returns the
                // base index's curve and curve(1) the other index's.
                return curve::PyYieldTermStructure(self.value().curve(extract_uint64(member, "member")));
            },
            arg("member"),
            "Return member 0 (the base index's forwarding curve) or member 1 (the other index's).\n\n"
            "The curve keeps both members and their fit alive.\n\n"
            "Raises:\n    ZelmarError: for a member above 1.");
}

}  // namespace

}  // namespace zelmar::jointcurves

// The basis helper is registered before JointYieldCurves, whose constructor signature names that
// class.
void zelmar::register_joint_curves(Modules& modules) {
    nb::handle module = modules.termstructures;
    jointcurves::register_basis_helper(module);
    jointcurves::register_joint(module);
}
