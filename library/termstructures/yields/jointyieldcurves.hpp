#pragma once
// Two forwarding curves that can only be fitted together: member 0
// forecasts a base IBOR index, member 1 another one, and Ibor-Ibor basis
// swap quotes between the two tie them to each other. Each member is a
// log-linear discount curve fitted by the global bootstrap, and both belong
// to one multi-curve group, so a query on either runs one least-squares fit
// of all nodes of both against all helpers of both.
//
// Each member fits its own plain helpers and private basis helpers built
// from the caller's basis inputs: an input with `bootstrap_base_curve`
// belongs to member 0, one without to member 1. The private helpers price
// on the group's own copies of the two indexes, the base one forecasting
// off member 0 and the other off member 1, so a basis helper of either
// member reads both members' trial nodes. The caller's basis helpers are
// never linked to the members; the caller's plain helpers become the
// members' own and must belong to no other live curve.
//
// Ownership: each member handle carries the group as its owner; the group
// holds both members, which hold their helpers, which hold the private
// index copies and through them the group's internal handles (weak links
// to the members). Any member handle, or a copy of it, keeps the whole
// assembly alive; nothing else refers back to it strongly.

#include <cstddef>
#include <memory>
#include <vector>

#include "handle.hpp"
#include "termstructures/yields/basisswapratehelpers.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "termstructures/yieldtermstructure.hpp"
#include "time/date.hpp"
#include "time/daycounter.hpp"

namespace kestrone {

class JointYieldCurves {
  public:
    static constexpr double default_accuracy = 1e-10;

    // Builds both members and their group, fitting nothing. Refuses, in
    // this order: "joint reference date must not be null"; "accuracy must
    // be finite and positive"; "joint curves require basis helpers on both
    // members" (no basis inputs); from the first input, "joint indices must
    // be distinct" and "joint indices must share settings"; "basis
    // templates must use the same index objects" (every input must hold the
    // very same two index objects in the same roles); "joint curves require
    // basis helpers on both members" (all inputs on one side); then, for
    // every plain helper, member 0's first, "helper already belongs to a
    // curve" (it feeds or is linked to a live curve), "duplicate joint
    // helper" and "helper settings differ from joint indices" (a
    // relative-date helper on another `Settings` object). Then the private
    // basis helpers' own construction failures, and the members'. A refused
    // construction leaves the caller's helpers unregistered.
    JointYieldCurves(Date reference_date, const std::vector<std::shared_ptr<RateHelper>>& first_helpers,
                     const std::vector<std::shared_ptr<RateHelper>>& second_helpers,
                     const std::vector<BasisSwapHelperInputs>& basis_inputs, DayCounter day_counter,
                     double accuracy = default_accuracy);

    // A copy of member 0's or member 1's handle, sharing its link and its
    // owner; "joint curve member must be 0 or 1" for any other.
    Handle<YieldTermStructure> curve(std::size_t member) const;

    // A member: a global log-linear discount curve over `helpers`, whose
    // fit has tolerance `accuracy` and no extension, registered with its
    // helpers and not yet in a group. Refuses an empty list with "no
    // bootstrap helpers given".
    static std::shared_ptr<PiecewiseGlobalLogLinearDiscount> build_member(
        Date reference_date, const DayCounter& day_counter, double accuracy,
        std::vector<std::shared_ptr<RateHelper>> helpers);

  private:
    Handle<YieldTermStructure> members_[2];
};

}  // namespace kestrone
