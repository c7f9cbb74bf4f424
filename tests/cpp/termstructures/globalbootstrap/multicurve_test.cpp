// Groups of global curves fitted in one joint run: helpers that price off
// another member, what a failure leaves, notification of the whole group,
// and who keeps whom alive.

#include "termstructures/multicurve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "termstructures/bootstrap/testhelpers.hpp"
#include "termstructures/globalbootstrapvars.hpp"
#include "termstructures/yields/piecewiseyieldcurve.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::DepositLikeHelper;
using testing::deposit_rate;
using testing::error_text;

const DayCounter act365 = DayCounter::actual365_fixed();
const Date today(2, 1, 2025);

// Member 1 fits three deposits; member 0 fits two deposits and a basis
// quote over two years: its own two-year rate minus member 1's, which it
// reads through the group's internal handle of member 1.
struct Pair {
    testing::Quotes quotes;
    std::vector<std::shared_ptr<DepositLikeHelper>> first;
    std::vector<std::shared_ptr<DepositLikeHelper>> second;
    Handle<YieldTermStructure> internal0;
    Handle<YieldTermStructure> internal1;
    std::shared_ptr<PiecewiseGlobalLogLinearDiscount> member0;
    std::shared_ptr<PiecewiseGlobalLogLinearDiscount> member1;
    std::shared_ptr<MultiCurve> group = MultiCurve::make();
    Handle<YieldTermStructure> handle0;
    Handle<YieldTermStructure> handle1;

    static constexpr double basis = 0.0025;

    explicit Pair(std::optional<double> second_short_quote = 0.029, GlobalBootstrap first_bootstrap = {},
                  std::shared_ptr<DepositLikeHelper> second_extra = nullptr) {
        first.push_back(DepositLikeHelper::make(quotes.add(0.031), today, today + 91));
        first.push_back(DepositLikeHelper::make(quotes.add(0.033), today, today + 365));
        auto spread = DepositLikeHelper::make(quotes.add(basis), today, today + 730);
        const Handle<YieldTermStructure> other = internal1;
        spread->pricer = [other](const YieldTermStructure& own) {
            return deposit_rate(own, today, today + 730) - deposit_rate(*other, today, today + 730);
        };
        first.push_back(spread);
        second.push_back(DepositLikeHelper::make(quotes.add(second_short_quote), today, today + 91));
        second.push_back(DepositLikeHelper::make(quotes.add(0.030), today, today + 365));
        second.push_back(DepositLikeHelper::make(quotes.add(0.032), today, today + 730));
        if (second_extra) second.push_back(std::move(second_extra));
        member0 = PiecewiseGlobalLogLinearDiscount::make(today, {first.begin(), first.end()}, act365,
                                                         std::move(first_bootstrap));
        member1 = PiecewiseGlobalLogLinearDiscount::make(today, {second.begin(), second.end()}, act365,
                                                         GlobalBootstrap{});
        handle0 = group->add_curve(internal0, member0);
        handle1 = group->add_curve(internal1, member1);
    }

    int pricings() const {
        int n = 0;
        for (const auto* list : {&first, &second})
            for (const auto& h : *list) n += h->calls;
        return n;
    }
};

TEST(MultiCurve, FitsEveryMemberAtOnceAgainstHelpersThatReadAnotherMember) {
    Pair p;
    EXPECT_EQ(p.internal1.current_link(), p.member1);
    EXPECT_EQ(p.handle0.current_link(), p.member0);
    EXPECT_EQ(p.group->bootstrap()->contributor_count(), 2u);
    EXPECT_EQ(p.member0->bootstrap().parent(), p.group->bootstrap());
    EXPECT_EQ(p.group->bootstrap()->accuracy(), 1e-10);  // no tolerance given
    EXPECT_EQ(p.pricings(), 0);

    p.handle1->discount(1.0);  // a query on either member fits both
    EXPECT_TRUE(p.member0->is_calculated());
    EXPECT_TRUE(p.member1->is_calculated());
    for (const auto* list : {&p.first, &p.second})
        for (const auto& h : *list) EXPECT_NEAR(h->quote_error(), 0.0, 1e-10);
    EXPECT_NEAR(deposit_rate(*p.member0, today, today + 730), 0.032 + Pair::basis, 1e-10);
    const int calls = p.pricings();
    p.handle0->discount(1.5);
    EXPECT_EQ(p.pricings(), calls);  // nothing more to do
}

TEST(MultiCurve, AQuoteOfOneMemberMakesTheOtherRefitBoth) {
    Pair p;
    p.handle0->discount(1.0);
    const int first_calls = p.first[0]->calls;
    p.quotes.quotes[4]->set_value(0.0305);  // member 1's one-year deposit
    EXPECT_FALSE(p.member0->is_calculated());
    EXPECT_FALSE(p.member1->is_calculated());
    p.handle0->discount(1.0);
    EXPECT_GT(p.first[0]->calls, first_calls);
    EXPECT_NEAR(p.second[1]->quote_error(), 0.0, 1e-10);
    EXPECT_NEAR(p.first[2]->quote_error(), 0.0, 1e-10);
}

TEST(MultiCurve, AFailedSetUpOfTheSecondMemberResetsBothAndIsReported) {
    Pair p(std::nullopt);  // member 1's first quote is unset
    EXPECT_EQ(error_text([&] { p.handle0->discount(1.0); }),
              "instrument (maturity: 2025-04-03, pillar: 2025-04-03) has an invalid quote");
    EXPECT_FALSE(p.member0->is_calculated());
    EXPECT_FALSE(p.member1->is_calculated());
    EXPECT_TRUE(p.member0->has_failed());   // its own query started the fit
    EXPECT_FALSE(p.member1->has_failed());  // reset by the group
    EXPECT_EQ(p.pricings(), 0);

    p.quotes.quotes[3]->set_value(0.029);
    EXPECT_NO_THROW(p.handle1->discount(1.0));
    EXPECT_TRUE(p.member0->is_calculated());
    EXPECT_NEAR(p.second[0]->quote_error(), 0.0, 1e-10);
}

TEST(MultiCurve, AJointFitThatMissesAQuoteFailsAndTheNextStartsCold) {
    // A one-year deposit at -200% needs D(1y) = 1 / (1 - 2) < 0: the fit on
    // log discount factors stops off it, and member 1 misses by 1 + 1/D.
    Pair p;
    p.handle0->discount(1.0);
    p.quotes.quotes[4]->set_value(-2.0);
    const std::string text = error_text([&] { p.handle0->discount(1.0); });
    EXPECT_TRUE(text.starts_with("global bootstrap missed the quote of the helper with pillar 2026-01-02 by "))
        << text;
    EXPECT_TRUE(text.ends_with(" (accuracy 0.0000000001)")) << text;
    EXPECT_FALSE(p.member0->is_calculated());
    EXPECT_FALSE(p.member1->is_calculated());
    EXPECT_EQ(error_text([&] { p.handle1->discount(1.0); }), text);

    // Back to 3%: both members as a fresh group fits them.
    p.quotes.quotes[4]->set_value(0.030);
    Pair fresh;
    for (const auto& [member, expected] : {std::pair{p.member0, fresh.member0}, std::pair{p.member1, fresh.member1}}) {
        const std::vector<double> nodes = member->data();
        const std::vector<double> cold = expected->data();
        ASSERT_EQ(nodes.size(), cold.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_NEAR(nodes[i], cold[i], 1e-14) << i;
    }
    for (const auto* list : {&p.first, &p.second})
        for (const auto& h : *list) EXPECT_NEAR(h->quote_error(), 0.0, 1e-10);
}

TEST(MultiCurve, RefusesAnInternalHandleThatIsLinkedAndLeavesTheGroupAsItWas) {
    Pair p;
    EXPECT_EQ(error_text([&] { p.group->add_curve(p.internal0, p.member0); }),
              "internal handle must be empty; was the curve added already?");
    EXPECT_EQ(p.group->members().size(), 2u);
    EXPECT_EQ(p.group->bootstrap()->contributor_count(), 2u);
    EXPECT_EQ(p.internal0.current_link(), p.member0);
    EXPECT_NO_THROW(p.handle0->discount(1.0));
}

TEST(MultiCurve, AMemberLeftAloneAfterItsGroupWasDroppedFails) {
    std::shared_ptr<PiecewiseGlobalLogLinearDiscount> survivor;
    {
        Pair p;
        survivor = p.member0;
    }
    EXPECT_EQ(error_text([&] { survivor->discount(1.0); }), "multi-curve bootstrap: a contributing curve was dropped");
    EXPECT_EQ(survivor->max_date(), today);  // no member was touched
}

TEST(MultiCurve, MemberHandlesOwningTheGroupKeepEverythingAliveTogether) {
    std::weak_ptr<MultiCurve> group;
    std::weak_ptr<MultiCurveBootstrap> bootstrap;
    std::weak_ptr<YieldTermStructure> member0, member1;
    std::weak_ptr<RateHelper> helper;
    Handle<YieldTermStructure> kept;
    {
        Pair p;
        p.handle0.set_keep_alive(p.group);
        p.handle1.set_keep_alive(p.group);
        group = p.group;
        bootstrap = p.group->bootstrap();
        member0 = p.member0;
        member1 = p.member1;
        helper = p.second[2];
        kept = p.handle0;
    }
    // One member handle keeps both members, their helpers and the fit.
    ASSERT_FALSE(member1.expired());
    EXPECT_FALSE(group.expired());
    EXPECT_FALSE(bootstrap.expired());
    EXPECT_NO_THROW(member1.lock()->discount(1.0));
    EXPECT_NEAR(helper.lock()->quote_error(), 0.0, 1e-10);
    kept = Handle<YieldTermStructure>();
    EXPECT_TRUE(group.expired());
    EXPECT_TRUE(member0.expired());
    EXPECT_TRUE(member1.expired());
    EXPECT_TRUE(bootstrap.expired());
    EXPECT_TRUE(helper.expired());
}

TEST(MultiCurve, AQuoteThatAVariableMovesDuringTheFitCannotStartASecondFit) {
    // Member 0 solves a variable that is also the quote of a helper of
    // member 1, registered as usual: each trial value notifies member 1,
    // which then reads as not calculated, and its next pricing would start
    // the joint fit again.
    auto variable = std::make_shared<SimpleQuote>();
    GlobalBootstrap bootstrap =
        GlobalBootstrap({}, {}, std::nullopt, std::nullopt, {},
                        [variable](std::span<const double>, std::span<const double>) {
                            return std::vector<double>{variable->value() - 0.035};
                        })
            .with_additional_variables(std::make_unique<SimpleQuoteVariables>(
                std::vector<std::shared_ptr<SimpleQuote>>{variable}, std::vector<double>{0.03}));
    auto reader = DepositLikeHelper::make(QuoteHandle(variable), today, today + 1095);
    Pair p(0.029, std::move(bootstrap), reader);
    EXPECT_EQ(error_text([&] { p.handle0->discount(1.0); }),
              "global bootstrap re-entered during calculation; additional-variable helpers must use unregistered "
              "quote handles");
    EXPECT_TRUE(p.member0->has_failed());
    EXPECT_FALSE(p.member0->is_calculated());
    EXPECT_FALSE(p.member1->is_calculated());
    EXPECT_FALSE(p.member0->bootstrap().is_calculating());
}

}  // namespace
}  // namespace kestrone
