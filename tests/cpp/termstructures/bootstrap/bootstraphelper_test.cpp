/*
 * Tests the state every bootstrap helper shares, using DepositLikeHelper and RelativeDepositHelper
 * test doubles. It covers how the five dates fall back on one another, how the quote error is
 * formed and when it fails, and the weak links to a term structure and to registered curves. It
 * also checks that quote and relink notifications are forwarded, that a relative-date helper
 * rebuilds through its evaluation-date watch, and how resolve_pillar_date chooses and bounds a
 * pillar. Notifications are counted by a CountingObserver, whose updates counter rises on each
 * update and whose optional action runs inside it.
 */
#include "termstructures/bootstraphelper.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "termstructures/bootstrap/testhelpers.hpp"
#include "testing/counting_observer.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "testing/error_text.hpp"

namespace kestrone {
namespace {

using testing::DepositLikeHelper;
using testing::error_text;
using testing::RelativeDepositHelper;

const DayCounter act365 = DayCounter::actual365_fixed();
// Date takes day, month and year, and adding an integer moves it by days, as the relative helper's
// today + 2 and today + 93 show.
const Date today(2, 1, 2025);

using Recorder = testing::CountingObserver;

// Traced examples: with only latest and pillar stored, maturity and latest relevant both answer
// the latest; with only the pillar stored, the latest answers the pillar, and maturity and latest
// relevant follow it through the latest.
TEST(BootstrapHelper, DateFallbackChains) {
    const Date e(1, 2, 2025), l(1, 3, 2025), m(1, 4, 2025), r(1, 5, 2025), p(1, 6, 2025);
    const Date null;
    // Stored earliest, latest, maturity, latest relevant, pillar; then what
    // the five operations answer, in the same order.
    struct Case {
        Date stored[5];
        Date answered[5];
    } cases[] = {
        {{e, l, m, r, p}, {e, l, m, r, p}},
        {{null, null, null, null, null}, {null, null, null, null, null}},
        // Maturity falls back on the latest relevant, the latest, the pillar.
        {{null, l, null, r, p}, {null, l, r, r, p}},
        {{null, l, null, null, p}, {null, l, l, l, p}},
        {{null, null, null, null, p}, {null, p, p, p, p}},
        // Pillar and latest date answer with each other's stored value,
        // without looping when both are null.
        {{null, l, m, null, null}, {null, l, m, l, l}},
        {{null, null, null, r, null}, {null, null, r, r, null}},
        {{e, null, null, null, null}, {e, null, null, null, null}},
    };
    for (const Case& c : cases) {
        // The construction dates do not matter, since all five are overwritten through
        // mutable_base before any is read.
        auto helper = DepositLikeHelper::make(QuoteHandle(), today, today + 1);
        BootstrapHelperBase& base = helper->mutable_base();
        base.set_earliest_date(c.stored[0]);
        base.set_latest_date(c.stored[1]);
        base.set_maturity_date(c.stored[2]);
        base.set_latest_relevant_date(c.stored[3]);
        base.set_pillar_date(c.stored[4]);
        const Date answered[5] = {helper->earliest_date(), helper->latest_date(), helper->maturity_date(),
                                  helper->latest_relevant_date(), helper->pillar_date()};
        // The pointer difference &c - cases names the failing case by its index in the table.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(answered[i], c.answered[i]) << &c - cases << " operation " << i;
    }
}

// The expected error is the quote minus the implied quote: 0.05 - 0.06 = -0.01.
TEST(BootstrapHelper, QuoteErrorIsQuoteMinusImpliedWithTheQuoteReadFirst) {
    QuoteHandle quote(std::make_shared<SimpleQuote>(0.05));
    auto helper = DepositLikeHelper::make(quote, today, today + 365);
    // The pricer ignores the curve and always implies 0.06, and calls counts each pricing, which
    // lets the test below prove that failures price nothing.
    helper->pricer = [](const YieldTermStructure&) { return 0.06; };

    // Not linked: the quote is fine, the implied quote is not.
    const std::string unlinked = "term structure not set to this instance of bootstrap helper";
    EXPECT_EQ(error_text([&] { helper->quote_error(); }), unlinked);
    EXPECT_EQ(error_text([&] { helper->implied_quote(); }), unlinked);

    const auto curve = std::make_shared<FlatForward>(today, 0.03, act365);
    helper->set_term_structure(curve);
    EXPECT_DOUBLE_EQ(helper->quote_error(), -0.01);

    // An unset quote or an empty handle fails before anything is priced,
    // linked or not.
    const int priced = helper->calls;
    // A SimpleQuote built without a value reports itself invalid, so the relinked handle fails on
    // reading the quote.
    quote.link_to(std::make_shared<SimpleQuote>());
    EXPECT_EQ(error_text([&] { helper->quote_error(); }), "invalid SimpleQuote");
    auto empty = DepositLikeHelper::make(QuoteHandle(), today, today + 365);
    EXPECT_EQ(error_text([&] { empty->quote_error(); }), "empty Handle cannot be dereferenced");
    // Linking a curve does not change the outcome, because the empty handle is read before the
    // term structure is needed.
    empty->set_term_structure(curve);
    EXPECT_EQ(error_text([&] { empty->quote_error(); }), "empty Handle cannot be dereferenced");
    EXPECT_EQ(helper->calls, priced);
    EXPECT_EQ(empty->calls, 0);
}

// set_term_structure keeps only a weak reference, and each call replaces the previous link.
TEST(BootstrapHelper, LinksAreWeakAndTheLastOneWins) {
    auto helper = DepositLikeHelper::make(QuoteHandle(std::make_shared<SimpleQuote>(0.05)), today, today + 365);
    const auto first = std::make_shared<FlatForward>(today, 0.01, act365);
    auto second = std::make_shared<FlatForward>(today, 0.02, act365);
    helper->set_term_structure(first);
    EXPECT_EQ(helper->term_structure(), first);
    helper->set_term_structure(second);
    EXPECT_EQ(helper->term_structure(), second);
    // The helper kept nothing alive: with the second curve gone it is not
    // linked, and not linked back to the first either.
    second.reset();
    EXPECT_EQ(error_text([&] { helper->term_structure(); }),
              "term structure not set to this instance of bootstrap helper");
}

// register_curve accepts a shared_ptr of any type and keeps it weakly. Expired entries stay
// counted until the next registration prunes them: three entries with a and b dead become one
// after c is added.
TEST(BootstrapHelper, RegisteringACurvePrunesTheDeadOnes) {
    auto helper = DepositLikeHelper::make(QuoteHandle(), today, today + 365);
    EXPECT_FALSE(helper->base().any_curve_alive());
    auto a = std::make_shared<int>(1);
    auto b = std::make_shared<int>(2);
    const auto c = std::make_shared<int>(3);
    helper->register_curve(a);
    helper->register_curve(b);
    helper->register_curve(b);  // no duplicate check
    EXPECT_EQ(helper->base().registered_curve_count(), 3u);
    a.reset();
    b.reset();
    EXPECT_FALSE(helper->base().any_curve_alive());
    EXPECT_EQ(helper->base().registered_curve_count(), 3u);
    helper->register_curve(c);
    EXPECT_EQ(helper->base().registered_curve_count(), 1u);
    EXPECT_TRUE(helper->base().any_curve_alive());
}

// The helper observes its quote handle and passes on one update for a value change and one for a
// relink of the handle.
TEST(BootstrapHelper, AQuoteChangeOrRelinkNotifiesTheHelpersObservers) {
    auto quote = std::make_shared<SimpleQuote>(0.05);
    QuoteHandle handle(quote);
    auto helper = DepositLikeHelper::make(handle, today, today + 365);
    auto recorder = std::make_shared<Recorder>();
    helper->observable().register_observer(recorder);
    quote->set_value(0.06);
    EXPECT_EQ(recorder->updates, 1);
    handle.link_to(std::make_shared<SimpleQuote>(0.07));
    EXPECT_EQ(recorder->updates, 2);
    EXPECT_EQ(helper->quote().current_link()->value(), 0.07);
}

// With offsets 2 and 91, earliest is today + 2 and the pillar is today + 2 + 91 = today + 93.
// Construction itself counts as the first rebuild.
TEST(RelativeDateHelper, RebuildsItsDatesOnlyWhenTheEvaluationDateChanges) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    auto quote = std::make_shared<SimpleQuote>(0.05);
    auto helper = RelativeDepositHelper::make(QuoteHandle(quote), settings, 2, 91);
    EXPECT_EQ(helper->rebuilds, 1);
    EXPECT_EQ(helper->earliest_date(), today + 2);
    EXPECT_EQ(helper->pillar_date(), today + 93);

    // The curves hear of the change after the dates were rebuilt.
    auto recorder = std::make_shared<Recorder>();
    std::vector<Date> pillars_seen;
    // Reading the pillar inside the notification shows whether the dates were rebuilt before the
    // observers heard: a 7-day move must record today + 100, not today + 93.
    recorder->action = [&] { pillars_seen.push_back(helper->pillar_date()); };
    helper->observable().register_observer(recorder);

    // The same date notifies nobody; a quote change notifies without a
    // rebuild.
    settings->set_evaluation_date(today);
    quote->set_value(0.051);
    EXPECT_EQ(helper->rebuilds, 1);
    EXPECT_EQ(recorder->updates, 1);

    settings->set_evaluation_date(today + 7);
    EXPECT_EQ(helper->rebuilds, 2);
    EXPECT_EQ(recorder->updates, 2);
    EXPECT_EQ(pillars_seen, (std::vector<Date>{today + 93, today + 100}));

    // A notification of the unchanged date (as a re-sent one) rebuilds
    // nothing and still reaches the curves.
    helper->base().observer()->update();
    EXPECT_EQ(helper->rebuilds, 2);
    EXPECT_EQ(recorder->updates, 3);
}

TEST(RelativeDateHelper, SetAndUnsetCountAsChanges) {
    const std::optional<Date> none;
    // evaluation_date_changed compares optionals, so two unset dates are equal, and moving between
    // unset and set counts as a change.
    EXPECT_FALSE(evaluation_date_changed(none, none));
    EXPECT_FALSE(evaluation_date_changed(today, today));
    EXPECT_TRUE(evaluation_date_changed(today, today + 1));
    EXPECT_TRUE(evaluation_date_changed(none, today));
    EXPECT_TRUE(evaluation_date_changed(today, none));

    // Built while the evaluation date is unset: no dates, then one rebuild
    // when it is set.
    auto settings = std::make_shared<Settings>();
    // Built on settings with no evaluation date, the first rebuild leaves the pillar null. Setting
    // the date causes the second rebuild, which gives today + 30.
    auto helper = RelativeDepositHelper::make(QuoteHandle(), settings, 0, 30);
    EXPECT_TRUE(helper->pillar_date().is_null());
    settings->set_evaluation_date(today);
    EXPECT_EQ(helper->rebuilds, 2);
    EXPECT_EQ(helper->pillar_date(), today + 30);

    // A watch that saw a date, asked while the date is unset, rebuilds.
    int rebuilt = 0;
    // The fresh Settings has no date, while the watch last saw today. The first check sees a
    // change, runs the callback and stores the unset date, so the second check finds nothing new.
    EvaluationDateWatch watch{std::make_shared<Settings>(), today, true, [&] { ++rebuilt; }};
    EXPECT_TRUE(watch.check());
    EXPECT_FALSE(watch.last_evaluation_date.has_value());
    EXPECT_FALSE(watch.check());
    EXPECT_EQ(rebuilt, 1);
}

TEST(RelativeDateHelper, NotFollowingTheEvaluationDateKeepsTheDates) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    auto quote = std::make_shared<SimpleQuote>(0.05);
    // The final false makes the helper ignore the evaluation date. Its dates stay where
    // construction put them even after the date moves and a notification is forced, while the
    // quote change is still forwarded.
    auto helper = RelativeDepositHelper::make(QuoteHandle(quote), settings, 2, 91, false);
    auto recorder = std::make_shared<Recorder>();
    helper->observable().register_observer(recorder);
    settings->set_evaluation_date(today + 30);
    helper->base().observer()->update();
    EXPECT_EQ(helper->rebuilds, 1);
    EXPECT_EQ(helper->pillar_date(), today + 93);
    quote->set_value(0.06);
    EXPECT_EQ(recorder->updates, 2);
}

// Settings hold their helpers only weakly, so the helper dies at the end of the scope, and a later
// date change must find nothing to rebuild.
TEST(RelativeDateHelper, TheSettingsKeepNothingAlive) {
    auto settings = std::make_shared<Settings>();
    settings->set_evaluation_date(today);
    std::weak_ptr<RelativeDepositHelper> weak;
    {
        auto helper = RelativeDepositHelper::make(QuoteHandle(), settings, 2, 91);
        weak = helper;
    }
    EXPECT_TRUE(weak.expired());
    settings->set_evaluation_date(today + 1);  // reaches no helper
}

// MaturityDate and LastRelevantDate ignore the custom date. CustomDate needs a non-null date from
// earliest to latest relevant, with both ends allowed, and one day outside either end throws.
TEST(RateHelper, ResolvePillarDate) {
    const Date earliest(1, 2, 2025), maturity(1, 8, 2025), relevant(3, 8, 2025);
    const auto resolve = [&](Pillar pillar, Date custom) {
        return RateHelper::resolve_pillar_date(pillar, custom, earliest, maturity, relevant);
    };
    EXPECT_EQ(resolve(Pillar::MaturityDate, Date()), maturity);
    // Passing earliest as the custom date here shows that it is ignored: the latest relevant date
    // comes back.
    EXPECT_EQ(resolve(Pillar::LastRelevantDate, earliest), relevant);
    EXPECT_EQ(resolve(Pillar::CustomDate, earliest), earliest);
    EXPECT_EQ(resolve(Pillar::CustomDate, relevant), relevant);
    EXPECT_EQ(resolve(Pillar::CustomDate, Date(1, 5, 2025)), Date(1, 5, 2025));
    EXPECT_EQ(error_text([&] { resolve(Pillar::CustomDate, Date()); }), "custom pillar date must be provided");
    EXPECT_EQ(error_text([&] { resolve(Pillar::CustomDate, earliest - 1); }),
              "pillar date must be later than or equal to the instrument's earliest date");
    EXPECT_EQ(error_text([&] { resolve(Pillar::CustomDate, relevant + 1); }),
              "pillar date must be before or equal to the instrument's latest relevant date");
}

}  // namespace
}  // namespace kestrone
