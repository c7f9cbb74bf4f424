// Class rows that no class of the module uses yet, on classes made for the
// test in a module of their own: a class shared by all threads (as the
// immutable options and results classes), one that takes weak references (as
// the global piecewise curve), and a subclassable base with a constructor and
// a class level below it (as the Ibor indexes); and the conversion of an
// enumeration argument, on a stand-in for the futures-type enumeration.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enums.hpp"
#include "interpreter.hpp"

namespace zelmar::testing {
namespace {

// The null type_path is the case the first test checks: a Shared made on a worker thread is read,
// converted and released on the main thread without any error. The double sits behind a shared_ptr
// so that the test can watch its lifetime through a weak_ptr.
class PyShared : public Wrapped<PyShared, std::shared_ptr<double>> {
  public:
    static constexpr const char* type_path = nullptr;
    static constexpr const char* python_name = "Shared";
    using Wrapped::Wrapped;
};

// Weak's row (below) lets Python take weak references to instances but refuses Python subclasses.
// Both are checked in the second test.
class PyWeak : public Wrapped<PyWeak, int> {
  public:
    static constexpr const char* type_path = "zelmar::testing::PyWeak";
    static constexpr const char* python_name = "Weak";
    using Wrapped::Wrapped;
};

// Base's row lets Python subclass it. The constructor multiplies value by scale, so Mine(2.0,
// scale=3.0) holds 6.0.
class PyBase : public Wrapped<PyBase, double> {
  public:
    static constexpr const char* type_path = "zelmar::testing::PyBase";
    static constexpr const char* python_name = "Base";
    using Wrapped::Wrapped;
};

// Level is a library class level below PyBase. extract_value<PyBase> accepts a Level, but a Python
// subclass of Base is refused where a Level is asked for.
class PyLevel : public Subclass<PyLevel, PyBase> {
  public:
    static constexpr const char* type_path = "zelmar::testing::PyLevel";
    static constexpr const char* python_name = "Level";
    using Subclass::Subclass;
};

// The position of a name in members is its value, as the enumeration test checks: Imm is 0, Asx is
// 1 and Custom is 2.
struct FuturesTypeTag {
    static constexpr const char* name = "FuturesType";
    static constexpr const char* members[] = {"Imm", "Asx", "Custom"};
};
using FuturesTypeEnum = Enumeration<FuturesTypeTag>;

// The test classes, made once per process like the module's own.
nb::dict test_classes() {
    // The static local runs the lambda only on the first call, so every test shares one module and
    // its classes. nb::steal takes ownership of the new reference that PyModule_New returns.
    static nb::object module = [] {
        nb::object made = nb::steal(PyModule_New("rows"));
        // This row gives only the module name and docstring, so it keeps the default flags. The
        // second test expects such a class to refuse weak references.
        Class<PyShared>(made, ClassRow{"rows", "Shared(value)\n--\n\nShared by all threads."})
            .constructor(
                "(self, value: float) -> None",
                [](Call&, nb::handle value) {
                    // The Python instance holds the only owner of this double, so dropping it in
                    // the first test expires the test's weak_ptr.
                    return PyShared(std::make_shared<double>(extract_float(value, "value")));
                },
                arg("value"))
            .method("value", Access::Shared, "(self) -> float", [](PyShared& self, Call&) { return *self.value(); });
        // The third flag is false and the fourth is true. Base's row sets the third to true. The
        // tests expect Weak to take weak references and refuse subclassing.
        Class<PyWeak>(made, ClassRow{"rows", "Weak()\n--\n\nTakes weak references.", false, true})
            .constructor("(self) -> None", [](Call&) { return PyWeak(1); });
        Class<PyBase>(made, ClassRow{"rows", "Base(value, scale=1.0)\n--\n\nA base for Python classes.", true})
            .constructor(
                "(self, value: float, scale: float = 1.0) -> None",
                [](Call&, nb::handle value, nb::handle scale) {
                    // Defaults apply before this runs: Base(4.0) multiplies by the default scale
                    // 1.0 and holds 4.0.
                    return PyBase(extract_float(value, "value") * extract_float(scale, "scale"));
                },
                arg("value"), arg("scale") = 1.0)
            .method("value", Access::Shared, "(self) -> float", [](PyBase& self, Call&) { return self.value(); });
        // No subclass flag is set, so type('Derived', (Level,), {}) is expected to raise
        // TypeError.
        Class<PyLevel>(made, ClassRow{"rows", "Level()\n--\n\nA final level below Base."})
            .constructor("(self) -> None", [](Call&) { return PyLevel(2.0); });
        FuturesTypeEnum::define(made, "rows", "The kind of a futures contract.");
        return made;
    }();
    // The module's namespace is what run_with_rows merges into each test's scope, so snippets use
    // Shared, Base, FuturesType and the rest by bare name.
    return nb::borrow<nb::dict>(module.attr("__dict__"));
}

nb::dict run_with_rows(const char* code) {
    // The imports go in first, and the rows are merged after them, before the test code runs.
    nb::dict scope = run("import inspect, sys, threading, weakref\n");
    scope.update(test_classes());
    nb::exec(nb::str(code), scope);
    return scope;
}

TEST(ClassRows, AClassWithoutTypePathIsSharedByAllThreads) {
    // The Shared is made and stored on the worker thread, then read on the main thread once join()
    // has returned. Unraisable errors raised while objects are released are collected into seen
    // rather than printed.
    nb::dict scope = run_with_rows(
        "made = {}\n"
        "worker = threading.Thread(target=lambda: made.setdefault('value', Shared(2.5)))\n"
        "worker.start()\n"
        "worker.join()\n"
        "seen = []\n"
        "sys.unraisablehook = lambda report: seen.append(str(report.exc_value))\n"
        "answer = made['value'].value()\n");
    EXPECT_EQ(nb::cast<double>(scope["answer"]), 2.5);
    nb::dict made = scope["made"];
    // A weak_ptr observes the double without owning it, so it does not keep the value alive.
    const std::weak_ptr<double> value = nb::inst_ptr<PyShared>(made["value"])->value();
    // Converted here without a thread rule, and released here with its value.
    EXPECT_FALSE(
        raised_by([&](Call& call) { EXPECT_EQ(*extract_value<PyShared>(call, made["value"], "value"), 2.5); }));
    // Clearing the dict drops the last Python reference on the main thread, releasing the object
    // that the worker made.
    made.clear();
    EXPECT_TRUE(value.expired());
    EXPECT_EQ(nb::len(nb::borrow<nb::list>(scope["seen"])), 0u);
    // sys is shared by every run in the process, so the default hook is put back for later tests.
    run("import sys\nsys.unraisablehook = sys.__unraisablehook__\n");
}

TEST(ClassRows, WeakReferencesOnlyWhereTheRowAllowsThem) {
    // CPython frees an object as soon as its last reference goes, so after del weak the reference
    // must already be dead.
    nb::dict scope = run_with_rows(
        "weak = Weak()\n"
        "ref = weakref.ref(weak)\n"
        "alive = ref() is weak\n"
        "try:\n"
        "    weakref.ref(Shared(1.0))\n"
        "    refused = False\n"
        "except TypeError:\n"
        "    refused = True\n"
        "try:\n"
        "    type('Derived', (Weak,), {})\n"
        "    final = False\n"
        "except TypeError:\n"
        "    final = True\n"
        "del weak\n"
        "gone = ref() is None\n");
    EXPECT_TRUE(nb::cast<bool>(scope["alive"]));
    EXPECT_TRUE(nb::cast<bool>(scope["refused"]));
    EXPECT_TRUE(nb::cast<bool>(scope["final"]));
    EXPECT_TRUE(nb::cast<bool>(scope["gone"]));
}

TEST(ClassRows, ASubclassableBaseTakesPythonAndLibraryLevels) {
    nb::dict scope = run_with_rows(
        "class Mine(Base):\n"
        "    pass\n"
        "mine = Mine(2.0, scale=3.0)\n"
        "level = Level()\n"
        "signatures = [str(inspect.signature(c)) for c in (Base, Mine, Level)]\n"
        "values = [mine.value(), level.value()]\n"
        "try:\n"
        "    type('Derived', (Level,), {})\n"
        "    final = False\n"
        "except TypeError:\n"
        "    final = True\n");
    // Mine inherits Base's signature, because a Python subclass that defines no __init__ keeps its
    // base's.
    EXPECT_EQ(nb::cast<std::vector<std::string>>(scope["signatures"]),
              (std::vector<std::string>{"(value, scale=1.0)", "(value, scale=1.0)", "()"}));
    EXPECT_EQ(nb::cast<std::vector<double>>(scope["values"]), (std::vector<double>{6.0, 2.0}));
    EXPECT_TRUE(nb::cast<bool>(scope["final"]));
    // Both are accepted where the base is asked for.
    EXPECT_FALSE(raised_by([&](Call& call) {
        EXPECT_EQ(extract_value<PyBase>(call, scope["mine"], "base"), 6.0);
        EXPECT_EQ(extract_value<PyBase>(call, scope["level"], "base"), 2.0);
    }));
    // The reverse direction fails: a Mine is a Base but not a Level. The message names the Python
    // type of the object given.
    const auto raised = raised_by([&](Call& call) { extract_value<PyLevel>(call, scope["mine"], "level"); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->message, "'Mine' object is not an instance of 'Level'");
}

TEST(ClassRows, AnEnumerationArgumentTakesOnlyItsMembers) {
    nb::dict scope = run_with_rows(
        "made = {}\n"
        "worker = threading.Thread(target=lambda: made.setdefault('member', FuturesType.Custom))\n"
        "worker.start()\n"
        "worker.join()\n"
        "equal = FuturesType.Asx == 1\n");
    EXPECT_TRUE(nb::cast<bool>(scope["equal"]));
    nb::object type = scope["FuturesType"];
    EXPECT_EQ(FuturesTypeEnum::extract(type.attr("Asx"), "futures_type"), 1);
    // Members are shared by all threads.
    EXPECT_EQ(FuturesTypeEnum::extract(nb::borrow<nb::dict>(scope["made"])["member"], "futures_type"), 2);
    struct Case {
        nb::object given;
        std::string message;
    };
    // None's message reads "'None' is not" and the others read "object is not". Each case also
    // carries a note naming the argument.
    const std::vector<Case> cases = {
        {nb::int_(1), "'int' object is not an instance of 'FuturesType'"},
        {nb::none(), "'None' is not an instance of 'FuturesType'"},
        {nb::str("Asx"), "'str' object is not an instance of 'FuturesType'"},
    };
    for (const Case& c : cases) {
        const auto raised = raised_by([&](Call&) { FuturesTypeEnum::extract(c.given, "futures_type"); });
        // The expected message is streamed into the failure, so a failing case shows which input
        // it was.
        ASSERT_TRUE(raised) << c.message;
        EXPECT_TRUE(raised->type.is(nb::handle(PyExc_TypeError)));
        EXPECT_EQ(raised->message, c.message);
        EXPECT_EQ(raised->notes, std::vector<std::string>{"while processing 'futures_type'"});
    }
}

}  // namespace
}  // namespace zelmar::testing
