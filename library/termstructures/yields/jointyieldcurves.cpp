/*
 * Builds and checks the two members of a jointly fitted pair of forwarding curves. The constructor
 * first checks the basis inputs, then the caller's plain helpers. It then copies both indexes onto
 * two unlinked internal handles and builds the private basis helpers on those copies. Each member
 * is a global log-linear discount curve built over its own helper list, and both members join one
 * multi-curve group that links the handles. Nothing is fitted here. `curve` hands out copies of
 * the member handles, each of which owns the group.
 */
#include "termstructures/yields/jointyieldcurves.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "errors.hpp"
#include "termstructures/multicurve.hpp"

namespace kestrone {

JointYieldCurves::JointYieldCurves(Date reference_date, const std::vector<std::shared_ptr<RateHelper>>& first_helpers,
                                   const std::vector<std::shared_ptr<RateHelper>>& second_helpers,
                                   const std::vector<BasisSwapHelperInputs>& basis_inputs, DayCounter day_counter,
                                   double accuracy) {
    KS_REQUIRE(!reference_date.is_null(), "joint reference date must not be null");
    KS_REQUIRE(std::isfinite(accuracy) && accuracy > 0.0, "accuracy must be finite and positive");
    KS_REQUIRE(!basis_inputs.empty(), "joint curves require basis helpers on both members");

    // The first input fixes which index is base and which is other; the loop below then holds
    // every later input to those same two pointers.
    const std::shared_ptr<IborIndex>& base_index = basis_inputs.front().base_index;
    const std::shared_ptr<IborIndex>& other_index = basis_inputs.front().other_index;
    KS_REQUIRE(base_index != nullptr && other_index != nullptr, "basis indices must be given");
    KS_REQUIRE(base_index != other_index, "joint indices must be distinct");
    const std::shared_ptr<Settings>& settings = base_index->settings();
    KS_REQUIRE(settings == other_index->settings(), "joint indices must share settings");
    for (const BasisSwapHelperInputs& input : basis_inputs)
        KS_REQUIRE(input.base_index == base_index && input.other_index == other_index,
                   "basis templates must use the same index objects");
    const auto on_base = [](const BasisSwapHelperInputs& input) { return input.bootstrap_base_curve; };
    // The inputs must fall on both sides. For example, three inputs all with
    // `bootstrap_base_curve` set pass `any_of` but fail `!all_of`.
    KS_REQUIRE(std::any_of(basis_inputs.begin(), basis_inputs.end(), on_base) &&
                   !std::all_of(basis_inputs.begin(), basis_inputs.end(), on_base),
               "joint curves require basis helpers on both members");

    // The caller's plain helpers become the members' own: none may feed or
    // price on another live curve, appear twice, or follow the evaluation
    // date of other settings than the indexes'.
    std::vector<const RateHelper*> seen;
    // `seen` spans both lists, so one helper given to member 0 and to member 1 is refused as a
    // duplicate. The search is linear per helper.
    for (const auto* list : {&first_helpers, &second_helpers}) {
        for (const std::shared_ptr<RateHelper>& helper : *list) {
            KS_REQUIRE(helper != nullptr, "joint helper is null");
            KS_REQUIRE(!helper->base().any_curve_alive() && !helper->has_term_structure(),
                       "helper already belongs to a curve");
            KS_REQUIRE(std::find(seen.begin(), seen.end(), helper.get()) == seen.end(), "duplicate joint helper");
            seen.push_back(helper.get());
            const std::shared_ptr<EvaluationDateWatch>& watch = helper->base().date_watch();
            // A helper with no date watch follows no evaluation date and passes.
            KS_REQUIRE(!watch || watch->settings == settings, "helper settings differ from joint indices");
        }
    }

    // These stay empty until `add_curve` below links each to its member, so the index copies
    // forecast off curves that do not exist yet.
    Handle<YieldTermStructure> internal[2];
    const std::shared_ptr<IborIndex> joint_base = base_index->clone_with_forwarding(internal[0]);
    const std::shared_ptr<IborIndex> joint_other = other_index->clone_with_forwarding(internal[1]);
    // The lists are copies, so appending the private basis helpers leaves the caller's vectors
    // untouched.
    std::vector<std::shared_ptr<RateHelper>> helpers[2] = {first_helpers, second_helpers};
    for (const BasisSwapHelperInputs& input : basis_inputs)
        helpers[input.bootstrap_base_curve ? 0 : 1].push_back(
            IborIborBasisSwapRateHelper::from_inputs(input, joint_base, joint_other));

    std::shared_ptr<PiecewiseGlobalLogLinearDiscount> members[2];
    for (std::size_t m = 0; m < 2; ++m) members[m] = build_member(reference_date, day_counter, accuracy, helpers[m]);

    const std::shared_ptr<MultiCurve> group = MultiCurve::make(accuracy);
    for (std::size_t m = 0; m < 2; ++m) {
        // The handle that `add_curve` returns is made to own the group, so the group lives as long
        // as any member handle or copy of one.
        members_[m] = group->add_curve(internal[m], members[m]);
        members_[m].set_keep_alive(group);
    }
}

Handle<YieldTermStructure> JointYieldCurves::curve(std::size_t member) const {
    // `member` is unsigned, so this single bound rejects every index but 0 and 1.
    KS_REQUIRE(member <= 1, "joint curve member must be 0 or 1");
    return members_[member];
}

std::shared_ptr<PiecewiseGlobalLogLinearDiscount> JointYieldCurves::build_member(
    Date reference_date, const DayCounter& day_counter, double accuracy,
    std::vector<std::shared_ptr<RateHelper>> helpers) {
    return PiecewiseGlobalLogLinearDiscount::make(reference_date, std::move(helpers), day_counter,
                                                  GlobalBootstrap({}, {}, accuracy));
}

}  // namespace kestrone
