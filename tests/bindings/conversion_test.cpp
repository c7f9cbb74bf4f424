// Conversion of curve arguments: the class test before the thread rule and
// the access state, the access taken for the call and released on every
// path, the refusals with their notes, and what the body receives.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.hpp"
#include "interpreter.hpp"
#include "termstructures/pycurve.hpp"

namespace zelmar::testing {
namespace {

using curve::PyYieldTermStructure;

// One curve of each Python curve class, all on the same reference date and Actual/365 Fixed, so a
// test can loop over them by name; `flat` is the 5% curve whose discount at t = 0.5 the allocation
// test compares with exp(-0.05 × 0.5) = exp(-0.025).
constexpr const char* curves_code =
    "ref = time.Date(15, 1, 2024)\n"
    "dc = time.DayCounter.actual365_fixed()\n"
    "d1, d2 = time.Date(15, 1, 2025), time.Date(15, 1, 2026)\n"
    "flat = termstructures.FlatForward(ref, 0.05, dc)\n"
    "zero = termstructures.ZeroCurve([ref, d1], [0.01, 0.02], dc)\n"
    "discount = termstructures.DiscountCurve([ref, d1], [1.0, 0.98], dc)\n"
    "forward = termstructures.ForwardCurve([ref, d1], [0.01, 0.02], dc)\n";

// Reads the owner straight from the wrapper's C++ instance, with no class test, thread rule or
// access taken, so a test can take or probe accesses by hand around the conversions it checks.
Owner& owner_of(nb::handle curve) { return nb::inst_ptr<PyYieldTermStructure>(curve)->owner(); }

// Whether nothing holds the object: an exclusive access can be taken.
bool is_free(nb::handle curve) {
    // The Borrow lives only inside the try, so a successful probe releases its exclusive access
    // before returning; any access already held, shared or exclusive, makes the constructor throw
    // PyFailure, which reads as not free.
    try {
        Borrow borrow(owner_of(curve), Access::Exclusive);
        return true;
    } catch (const PyFailure&) {
        return false;
    }
}

TEST(CurveConversion, AcceptsEveryCurveClassAndGivesAViewOfItsHandle) {
    nb::dict scope = run(curves_code);
    // A plain YieldTermStructure, as the joint curves hand out, with an owner.
    auto owner = std::make_shared<int>(7);
    // Copied from `flat`'s handle, so `member` shares `flat`'s core curve while holding an owner
    // that `flat` does not.
    curve::CurveHandle member(nb::inst_ptr<PyYieldTermStructure>(scope["flat"])->value());
    member.set_keep_alive(owner);
    scope["member"] = nb::cast(PyYieldTermStructure(member));
    for (const char* name : {"flat", "zero", "discount", "forward", "member"}) {
        nb::object object = scope[name];
        const curve::CurveHandle& held = nb::inst_ptr<PyYieldTermStructure>(object)->value();
        // Both forms return the very handle stored in the wrapper, checked by address, not a copy;
        // while the body runs the object is held, so the exclusive probe fails inside and succeeds
        // once raised_by has returned and the Call has released it.
        const auto raised = raised_by([&](Call& call) {
            const curve::CurveHandle& view = extract_yield_term_structure(call, object, "curve");
            EXPECT_EQ(&view, &held) << name;
            EXPECT_EQ(extract_optional_yield_term_structure(call, object, "discount"), &held) << name;
            EXPECT_FALSE(is_free(object)) << name;
        });
        EXPECT_FALSE(raised) << name;
        EXPECT_TRUE(is_free(object)) << name;
    }
    // The copy in the Python object keeps the owner alive with the handle.
    EXPECT_EQ(owner.use_count(), 3);  // here, `member`, and the wrapper's copy
    // The handle read back from the Python object still carries the same owner, so the keep-alive
    // travelled with the copy into the wrapper.
    EXPECT_EQ(nb::inst_ptr<PyYieldTermStructure>(scope["member"])->value().keep_alive(), owner);
}

TEST(CurveConversion, RefusesAnythingElseWithTheNote) {
    // `Odd`'s metaclass makes reading __qualname__ raise, which drives the type-name fallback;
    // `Outer.Inner` shows that the message uses the qualified name, not the bare class name.
    nb::dict scope = run(
        "class Meta(type):\n"
        "    def __getattribute__(cls, name):\n"
        "        if name == '__qualname__':\n"
        "            raise RuntimeError('no name')\n"
        "        return super().__getattribute__(name)\n"
        "class Odd(metaclass=Meta):\n"
        "    pass\n"
        "odd = Odd()\n"
        "class Outer:\n"
        "    class Inner:\n"
        "        pass\n"
        "inner = Outer.Inner()\n"
        "date = time.Date(1, 1, 2024)\n");
    struct Case {
        nb::object given;
        std::string message;
    };
    // None is worded without 'object', unlike the other cases; the note names the argument given
    // to the extraction, here 'discount_curve', whatever the value.
    const std::vector<Case> cases = {
        {nb::float_(1.5), "'float' object is not an instance of 'YieldTermStructure'"},
        {nb::none(), "'None' is not an instance of 'YieldTermStructure'"},
        {nb::str("curve"), "'str' object is not an instance of 'YieldTermStructure'"},
        {scope["date"], "'Date' object is not an instance of 'YieldTermStructure'"},
        {scope["inner"], "'Outer.Inner' object is not an instance of 'YieldTermStructure'"},
        {scope["odd"], "'<failed to extract type name>' object is not an instance of 'YieldTermStructure'"},
    };
    for (const Case& c : cases) {
        const auto raised =
            raised_by([&](Call& call) { extract_yield_term_structure(call, c.given, "discount_curve"); });
        ASSERT_TRUE(raised) << c.message;
        EXPECT_TRUE(raised->type.is(nb::handle(PyExc_TypeError))) << c.message;
        EXPECT_EQ(raised->message, c.message);
        EXPECT_EQ(raised->notes, std::vector<std::string>{"while processing 'discount_curve'"});
    }
    // The optional form takes None as no curve, anything else as above.
    EXPECT_FALSE(raised_by([&](Call& call) {
        EXPECT_EQ(extract_optional_yield_term_structure(call, nb::none(), "forwarding"), nullptr);
    }));
    // A wrong type through the optional form gives the same TypeError text and a note with its own
    // argument name.
    const auto raised =
        raised_by([&](Call& call) { extract_optional_yield_term_structure(call, nb::int_(3), "atm_strike"); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->message, "'int' object is not an instance of 'YieldTermStructure'");
    EXPECT_EQ(raised->notes, std::vector<std::string>{"while processing 'atm_strike'"});
}

TEST(CurveConversion, WithoutExceptionNotesTheSameExceptionIsRaisedBare) {
    nb::dict scope = run(curves_code);
    // With notes off, the class refusal and the access refusal keep their usual type and text and
    // carry no notes.
    set_exception_notes_for_testing(false);
    const auto wrong = raised_by([&](Call& call) { extract_yield_term_structure(call, nb::float_(1.0), "curve"); });
    // Taken after the class-test case and kept to the end of the test, so only the second
    // extraction meets it.
    Borrow exclusive(owner_of(scope["flat"]), Access::Exclusive);
    const auto held = raised_by([&](Call& call) { extract_yield_term_structure(call, scope["flat"], "curve"); });
    // Notes are switched back on before any ASSERT can return early, so a failure here cannot
    // leave the later tests running without notes.
    set_exception_notes_for_testing(true);
    ASSERT_TRUE(wrong && held);
    EXPECT_TRUE(wrong->type.is(nb::handle(PyExc_TypeError)));
    EXPECT_EQ(wrong->message, "'float' object is not an instance of 'YieldTermStructure'");
    EXPECT_TRUE(wrong->notes.empty());
    EXPECT_TRUE(held->type.is(nb::handle(PyExc_RuntimeError)));
    EXPECT_EQ(held->message, "Already mutably borrowed");
    EXPECT_TRUE(held->notes.empty());
}

TEST(CurveConversion, ACurveHeldExclusivelyIsRefusedAndStaysHeld) {
    nb::dict scope = run(curves_code);
    nb::object flat = scope["flat"];
    {
        // Taken outside any Call, so the failed conversion has no access of its own to release;
        // the shared acquire after it shows the refusal did not drop the exclusive access either.
        Borrow exclusive(owner_of(flat), Access::Exclusive);
        const auto raised = raised_by([&](Call& call) { extract_yield_term_structure(call, flat, "curve"); });
        ASSERT_TRUE(raised);
        EXPECT_TRUE(raised->type.is(nb::handle(PyExc_RuntimeError)));
        EXPECT_EQ(raised->message, "Already mutably borrowed");
        EXPECT_EQ(raised->notes, std::vector<std::string>{"while processing 'curve'"});
        // Still held exclusively: another shared access is refused too.
        EXPECT_THROW(owner_of(flat).acquire(Access::Shared), PyFailure);
    }
    // Leaving the block destroyed the Borrow, the only holder.
    EXPECT_TRUE(is_free(flat));
}

TEST(CurveConversion, AccessesLastForTheCallAndAreReleasedOnEveryPath) {
    nb::dict scope = run(curves_code);
    nb::object flat = scope["flat"];
    nb::object zero = scope["zero"];
    // The same curve twice: two shared accesses, both released.
    EXPECT_FALSE(raised_by([&](Call& call) {
        // The same object converted twice in one call yields the same handle; its two shared
        // accesses stack, so an exclusive one is refused while the body runs.
        const curve::CurveHandle& first = extract_yield_term_structure(call, flat, "discount");
        const curve::CurveHandle& second = extract_yield_term_structure(call, flat, "forwarding");
        EXPECT_EQ(&first, &second);
        EXPECT_THROW((Borrow{owner_of(flat), Access::Exclusive}), PyFailure);
    }));
    EXPECT_TRUE(is_free(flat));
    // A later argument fails: the earlier ones are released, nothing of the
    // body after it runs.
    bool reached = false;
    // The third conversion fails the class test and throws out of the body, skipping `reached =
    // true`; unwinding the Call then releases the shared accesses on `flat` and `zero`.
    const auto raised = raised_by([&](Call& call) {
        extract_yield_term_structure(call, flat, "discount");
        extract_yield_term_structure(call, zero, "forwarding");
        extract_yield_term_structure(call, nb::float_(0.5), "curve");
        reached = true;
    });
    ASSERT_TRUE(raised);
    EXPECT_FALSE(reached);
    EXPECT_TRUE(is_free(flat) && is_free(zero));
    // More arguments than the holder keeps in place are released as well.
    EXPECT_FALSE(raised_by([&](Call& call) {
        // Odd i converts `flat`, even i `zero`: ten shared accesses on each, all released when the
        // Call ends.
        for (int i = 0; i < 20; ++i) extract_yield_term_structure(call, i % 2 ? flat : zero, "curve");
    }));
    EXPECT_TRUE(is_free(flat) && is_free(zero));
}

TEST(CurveConversion, AConversionAllocatesNothing) {
    nb::dict scope = run(curves_code);
    nb::object flat = scope["flat"];
    nb::object t = nb::float_(0.5);
    // Without working allocation hooks the equal counts below would hold vacuously, so the test
    // stops here first.
    ASSERT_TRUE(kestrone::bench::allocation_counting_works());
    const std::size_t before = kestrone::bench::allocation_count();
    double sum = 0.0;
    const auto raised = raised_by([&](Call& call) {
        for (const char* name : {"flat", "zero", "discount", "forward"}) {
            const curve::CurveHandle& handle = extract_yield_term_structure(call, scope[name], "curve");
            // Each pass converts a curve and a float and queries the core curve; the positive sum
            // shows the queries ran and returned discount factors.
            sum += handle.current_link()->discount(extract_float(t, "t"));
        }
    });
    EXPECT_EQ(kestrone::bench::allocation_count(), before);
    EXPECT_FALSE(raised);
    EXPECT_GT(sum, 0.0);
    // The whole road of a query from Python: parsing, the guard, the
    // conversions, the core call.
    nb::object discount = flat.attr("discount");
    // Two positional arguments and no keywords, passed through vectorcall so the caller builds no
    // argument tuple.
    PyObject* arguments[] = {t.ptr(), Py_False};
    const auto query = [&] { return nb::steal(PyObject_Vectorcall(discount.ptr(), arguments, 2, nullptr)); };
    // One call runs before the count is taken, so only the hundred repeated calls are measured.
    nb::object answer = query();
    const std::size_t start = kestrone::bench::allocation_count();
    for (int i = 0; i < 100; ++i) answer = query();
    EXPECT_EQ(kestrone::bench::allocation_count(), start);
    ASSERT_TRUE(answer.is_valid());
    EXPECT_DOUBLE_EQ(nb::cast<double>(answer), std::exp(-0.025));
}

TEST(CurveConversion, TheClassTestComesBeforeTheThreadRule) {
    nb::dict scope = run(
        "import threading\n"
        "made = {}\n"
        "def make():\n"
        "    ref = time.Date(15, 1, 2024)\n"
        "    made['curve'] = termstructures.FlatForward(ref, 0.05, time.DayCounter.actual360())\n"
        "    made['date'] = ref\n"
        "worker = threading.Thread(target=make)\n"
        "worker.start()\n"
        "worker.join()\n");
    // Both the curve and the date were made on the worker thread, which has ended by now.
    nb::dict made = scope["made"];
    // A curve of another thread stops the call, naming the base class.
    const auto stopped = raised_by([&](Call& call) { extract_yield_term_structure(call, made["curve"], "curve"); });
    ASSERT_TRUE(stopped);
    // The thread refusal is a stop exception, names the base class rather than PyFlatForward,
    // carries no note, and leaves no access behind.
    EXPECT_TRUE(stopped->type.is(nb::handle(stop_exception_type())));
    EXPECT_EQ(stopped->message, "zelmar::curve::PyYieldTermStructure is unsendable, but sent to another thread");
    EXPECT_TRUE(stopped->notes.empty());
    EXPECT_TRUE(is_free(made["curve"]));
    // An object of another class and of another thread fails the class test.
    const auto wrong = raised_by([&](Call& call) { extract_yield_term_structure(call, made["date"], "curve"); });
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->message, "'Date' object is not an instance of 'YieldTermStructure'");
    // Dropped here, each level reports and the core curve stays alive.
    std::weak_ptr<kestrone::YieldTermStructure> core =
        nb::inst_ptr<PyYieldTermStructure>(made["curve"])->value().current_link();
    // Collects the text of each unraisable report raised while the wrapper is dropped, instead of
    // printing it.
    nb::dict hook = run(
        "import sys\n"
        "seen = []\n"
        "sys.unraisablehook = lambda report: seen.append(str(report.exc_value))\n");
    // Deleting the entry drops the last reference on the main thread: each wrapper level, derived
    // first and then base, reports instead of releasing, so the core curve survives.
    ASSERT_EQ(PyDict_DelItemString(made.ptr(), "curve"), 0);
    const auto seen = nb::cast<std::vector<std::string>>(hook["seen"]);
    made.clear();
    // The default hook is restored so later tests report unraisable exceptions as usual.
    run("import sys\nsys.unraisablehook = sys.__unraisablehook__\n");
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  "zelmar::curve::PyFlatForward is unsendable, but is being dropped on another thread",
                  "zelmar::curve::PyYieldTermStructure is unsendable, but is being dropped on another thread"}));
    EXPECT_FALSE(core.expired());
    // Dropped on its own thread, the curve goes with the object.
    nb::dict own = run(curves_code);
    // On the creating thread nothing else holds the core curve, so clearing the scope that holds
    // the only object lets it expire.
    core = nb::inst_ptr<PyYieldTermStructure>(own["flat"])->value().current_link();
    own.clear();
    EXPECT_TRUE(core.expired());
}

TEST(CurveConversion, TheExtrapolationSwitchIsTheCoreCurves) {
    nb::dict scope = run(curves_code);
    // A copy of the wrapper's handle shares the core curve, so the switch set from Python is seen
    // here and the switch cleared here is seen from Python.
    const curve::CurveHandle copy = nb::inst_ptr<PyYieldTermStructure>(scope["zero"])->value();
    scope["zero"].attr("enable_extrapolation")();
    EXPECT_TRUE(copy.current_link()->allows_extrapolation());
    // Five years lies beyond the zero curve's last node, one year out, so a discount there needs
    // extrapolation on.
    EXPECT_GT(copy.current_link()->discount(5.0), 0.0);
    copy.current_link()->disable_extrapolation();
    EXPECT_FALSE(nb::cast<bool>(scope["zero"].attr("allows_extrapolation")()));
}

}  // namespace
}  // namespace zelmar::testing
