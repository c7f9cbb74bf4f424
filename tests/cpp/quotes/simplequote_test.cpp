/*
 * Tests SimpleQuote's value and notification rules: an unset quote is invalid and its value()
 * throws, while set_value notifies observers only when a plain == comparison of doubles finds a
 * change. An observer reading the quote inside its update() sees the new value. Handles made from
 * a list of quotes get separate links even when the same quote appears twice.
 */
#include "quotes/simplequote.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "errors.hpp"
#include "testing/counting_observer.hpp"

namespace {

using kestrone::Observer;
using kestrone::SimpleQuote;

using Counter = kestrone::testing::CountingObserver;

// Both the message and the source file recorded in the KestroneError are checked.
TEST(SimpleQuote, UnsetQuoteHasNoValue) {
    SimpleQuote quote;
    EXPECT_FALSE(quote.is_valid());
    try {
        quote.value();
        FAIL() << "an unset quote has no value";
    } catch (const kestrone::KestroneError& e) {
        EXPECT_EQ(e.message(), "invalid SimpleQuote");
        EXPECT_EQ(std::string(e.file()), "library/quotes/simplequote.cpp");
    }
    quote.set_value(0.5);
    EXPECT_TRUE(quote.is_valid());
    EXPECT_EQ(quote.value(), 0.5);
}

// Notifies exactly when the plain comparison of doubles finds a change.
TEST(SimpleQuote, SettingNotifiesOnlyOnAChange) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A start of nullopt builds an unset quote. With a != test, NaN always counts as a change
    // because it never compares equal, while -0.0 and 0.0 compare equal and stay silent.
    struct Case {
        std::optional<double> start;
        double set;
        int notifications;
    } cases[] = {
        {std::nullopt, 1.0, 1},  // first value
        {std::nullopt, nan, 1},
        {1.0, 1.0, 0},           // equal value is silent
        {1.0, 1.0000000000000002, 1},
        {nan, nan, 1},           // NaN never equals NaN
        {1.0, nan, 1},
        {nan, 1.0, 1},
        {-0.0, 0.0, 0},          // signed zeros compare equal
        {0.0, -0.0, 0},
    };
    for (const auto& c : cases) {
        auto quote = std::make_shared<SimpleQuote>(c.start);
        auto counter = std::make_shared<Counter>();
        quote->observable().register_observer(counter);
        quote->set_value(c.set);
        EXPECT_EQ(counter->updates, c.notifications) << c.set;
    }
}

// 2.0 set twice counts once; each NaN counts again, giving 1 + 2 = 3.
TEST(SimpleQuote, RepeatedSettingNotifiesOnceButNanEveryTime) {
    auto quote = std::make_shared<SimpleQuote>(1.0);
    auto counter = std::make_shared<Counter>();
    quote->observable().register_observer(counter);
    quote->set_value(2.0);
    quote->set_value(2.0);
    EXPECT_EQ(counter->updates, 1);
    quote->set_value(std::nan(""));
    quote->set_value(std::nan(""));
    EXPECT_EQ(counter->updates, 3);
    // The stored sign of zero is the first one set.
    quote->set_value(-0.0);
    // 0.0 == -0.0, so this set changes nothing and the stored -0.0 keeps its sign bit.
    quote->set_value(0.0);
    EXPECT_TRUE(std::signbit(quote->value()));
}

// The reader pulls the value inside update(); seeing 3.5 shows the value is stored before
// observers are notified.
TEST(SimpleQuote, ObserverReadsTheNewValue) {
    auto quote = std::make_shared<SimpleQuote>(1.0);
    double seen = 0.0;
    class Reader : public Observer {
      public:
        Reader(const SimpleQuote& q, double& s) : q_(q), s_(s) {}
        void update() override { s_ = q_.value(); }
        bool defers_when_busy() const override { return false; }

      private:
        const SimpleQuote& q_;
        double& s_;
    };
    auto reader = std::make_shared<Reader>(*quote, seen);
    quote->observable().register_observer(reader);
    quote->set_value(3.5);
    EXPECT_EQ(seen, 3.5);
}

TEST(SimpleQuote, HandlesFromValueAndFromQuotes) {
    auto h = kestrone::quote_handle_from_value(0.25);
    EXPECT_EQ(h->value(), 0.25);
    EXPECT_TRUE(h->is_valid());

    auto shared = std::make_shared<SimpleQuote>(1.0);
    auto other = std::make_shared<SimpleQuote>(2.0);
    // The repeated quote yields two handles with distinct links, yet both are notified by the one
    // quote.
    auto handles = kestrone::quote_handles_from_quotes({shared, shared, other});
    ASSERT_EQ(handles.size(), 3u);
    EXPECT_FALSE(handles[0].shares_link_with(handles[1]));
    auto first = std::make_shared<Counter>();
    auto second = std::make_shared<Counter>();
    handles[0].register_observer(first);
    handles[1].register_observer(second);
    shared->set_value(1.5);
    EXPECT_EQ(first->updates, 1);
    EXPECT_EQ(second->updates, 1);
    EXPECT_EQ(handles[1]->value(), 1.5);
    // Relinking one leaves the other where it was.
    handles[0].link_to(other);
    EXPECT_EQ(handles[0]->value(), 2.0);
    EXPECT_EQ(handles[1]->value(), 1.5);
    shared->set_value(1.75);
    EXPECT_EQ(first->updates, 2);  // the relink only
    // handles[1] still links the shared quote, so setting 1.75 is its second notification.
    EXPECT_EQ(second->updates, 2);
}

}  // namespace
