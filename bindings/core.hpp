#pragma once
// The shared road of every Python call into the library.
//
// A wrapper class `PyX` derives from `Wrapped<PyX, T>`: it holds the wrapped
// value (a library value, or a shared_ptr to a library object) with an owner
// record (creating thread, borrow state). Methods are declared through
// `Class<PyX>`, whose `method`, `getter`, `constructor` and `static_method`
// run each body under the same guard: thread check, then the borrow of the
// object, then the body with a `Call` that keeps the borrows (and
// references) of the wrapped arguments until the body ends. Operators
// (`==`, `+`, `-`) are type slots with the same guard (`Operators`). A class
// without a declared constructor cannot be instantiated, not even through
// `__new__`. Failures leave as C++ exceptions and are turned into Python
// exceptions in one place (the translators of core.cpp):
//
//   KestroneError  -> ZelmarError("file:line: message")
//   kestrone::Stop -> the stop exception (a BaseException)
//   PyFailure      -> the Python exception it names, with its note
//
// Every parameter is declared with `arg()`, so that None reaches the body and
// a wrong number of arguments is refused in the interpreter's own wording,
// naming `Class.method()` (see `Parameters`).
//
// Adding a method is one line plus its body:
//
//   cls.method("set_value", Access::Shared, "(self, value: float) -> None",
//              [](PySimpleQuote& self, Call& call, nb::handle value) {...},
//              arg("value"));
//
// A class is described by its wrapper (Python name, type path, base) and one
// `ClassRow` (sub-module, docstring, whether Python may derive from it,
// whether it takes weak references); its registration declares the
// constructor, if any, and the methods. A class level below another derives
// from `Subclass<PyX, PyBase>`, or from `SubclassWith<PyX, PyBase, Own>` when
// it keeps a value of its own. Every class and every function answers
// `inspect.signature` with its declared parameters (`__signature__`).

#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "errors.hpp"

namespace zelmar {

namespace nb = nanobind;

// --- Failures ----------------------------------------------------------------

// A Python exception to raise: a type (null for ZelmarError), a message, and
// the optional note that names the argument being processed.
class PyFailure : public std::exception {
  public:
    PyFailure(PyObject* type, std::string message, std::string note = {})
        : type_(type), message_(std::move(message)), note_(std::move(note)) {}

    PyObject* type() const noexcept { return type_; }
    const std::string& message() const noexcept { return message_; }
    const std::string& note() const noexcept { return note_; }
    const char* what() const noexcept override { return message_.c_str(); }

    PyFailure with_note(std::string note) && {
        note_ = std::move(note);
        return std::move(*this);
    }

  private:
    PyObject* type_;
    std::string message_;
    std::string note_;
};

// A binding-side refusal: ZelmarError with exactly this text, no location.
[[noreturn]] void raise_zelmar_error(std::string message);

// The note attached to an argument's conversion failure.
std::string processing_note(std::string_view parameter);

// Test hook of the note helper: with `false`, its call of the exception's
// `add_note` fails as on an interpreter without exception notes, and the
// exception is raised as it is, without the note.
void set_exception_notes_for_testing(bool available) noexcept;

// The process-wide objects of the call road: the exception classes, the
// exception translators and the interpreter's character categories (for
// `quoted_text`). Made by the first execution of the module body, never under
// a C++ static initialiser: Python code run there (an import, a finaliser)
// may let another thread in, which would then wait on the initialiser's
// guard while it holds the interpreter lock.
void create_shared_objects();

// The exception classes, made by `create_shared_objects`.
PyObject* zelmar_error_type() noexcept;
PyObject* stop_exception_type() noexcept;

// --- Ownership ---------------------------------------------------------------

enum class Access { Shared, Exclusive };

// A serial number for the calling thread, unique for the life of the process.
// The C library hands a finished thread's id (and the address of its state)
// to the next thread it starts, so those cannot tell an object's creating
// thread from a later one; a serial taken from a process-wide counter on a
// thread's first call is never given out again. Zero means "not yet drawn".
// Every call reads it, so on ELF platforms it takes the initial-exec model
// (a fixed offset from the thread pointer, no call to the dynamic loader);
// eight bytes fit the static TLS space that the loader keeps for modules
// loaded later.
#if defined(__ELF__)
#define ZELMAR_FAST_TLS __attribute__((tls_model("initial-exec")))
#else
#define ZELMAR_FAST_TLS
#endif
inline constinit thread_local std::uint64_t this_thread_serial ZELMAR_FAST_TLS = 0;
std::uint64_t draw_thread_serial() noexcept;

inline std::uint64_t current_thread_serial() noexcept {
    const std::uint64_t serial = this_thread_serial;
    if (serial != 0) [[likely]]
        return serial;
    return draw_thread_serial();
}

// Creating thread and borrow state of one Python object.
class Owner {
  public:
    Owner() noexcept : thread_(current_thread_serial()) {}
    Owner(const Owner&) noexcept : Owner() {}
    Owner& operator=(const Owner&) noexcept { return *this; }

    bool on_creating_thread() const noexcept { return thread_ == current_thread_serial(); }

    // A call on an instance of another thread is a stop, not an error.
    void check_thread(const char* type_path) const {
        if (!on_creating_thread()) [[unlikely]]
            throw kestrone::Stop(kestrone::format("{} is unsendable, but sent to another thread", type_path));
    }

    void acquire(Access access);
    void release(Access access) noexcept {
        if (access == Access::Exclusive)
            borrows_ = 0;
        else
            --borrows_;
    }

  private:
    std::uint64_t thread_;
    int borrows_ = 0;  // > 0: shared borrows; -1: one exclusive borrow
};

void report_dropped_on_other_thread(const char* type_path) noexcept;

// Whether the instances of wrapper class W are bound to their creating
// thread: every class with a type path is; an immutable class shared by all
// threads declares a null one.
template <class W>
inline constexpr bool thread_bound = W::type_path != nullptr;

// The thread rule of class W, naming W's type path.
template <class W>
void check_thread(const W& wrapper) {
    if constexpr (thread_bound<W>) wrapper.owner().check_thread(W::type_path);
}

// A value that its holder may decline to destroy: a wrapper dropped on a
// thread other than its creator's leaks what it holds rather than release a
// library object that the other thread does not own.
template <class T>
struct LeakableSlot {
    union {
        T value;
    };
    bool leaked = false;
    explicit LeakableSlot(T v) : value(std::move(v)) {}
    LeakableSlot(const LeakableSlot& other) : value(other.value) {}
    LeakableSlot& operator=(const LeakableSlot&) = delete;
    ~LeakableSlot() {
        if (!leaked) value.~T();
    }
};

// Base of every wrapper class. Dropping an instance on a thread other than
// the creating one must not touch the wrapped value (it may be a shared
// library object that the other thread does not own): it is leaked and the
// leak is reported through Python's unraisable hook.
template <class Derived, class T>
class Wrapped {
  public:
    using value_type = T;

    explicit Wrapped(T value) : value_(std::move(value)) {}
    Wrapped(const Wrapped& other) : value_(other.value()) {}
    Wrapped(Wrapped&& other) : value_(std::move(other.value())) {}
    Wrapped& operator=(const Wrapped&) = delete;

    ~Wrapped() {
        if constexpr (thread_bound<Derived>) {
            if (!owner_.on_creating_thread()) [[unlikely]] {
                value_.leaked = true;
                report_dropped_on_other_thread(Derived::type_path);
            }
        }
    }

    T& value() noexcept { return value_.value; }
    const T& value() const noexcept { return value_.value; }
    Owner& owner() noexcept { return owner_; }
    const Owner& owner() const noexcept { return owner_; }

    // The class object, set once when the class is created (`Class`).
    static inline PyTypeObject* python_type = nullptr;

  private:
    LeakableSlot<T> value_;
    Owner owner_;
};

// A class level below another (`FlatForward` below `YieldTermStructure`). It
// shares the base's value and owner record (one borrow state, one creating
// thread for all levels) and adds no fields of its own. Each level keeps its
// own class object and type path; dropped on another thread, an instance
// reports every level, the most derived first, and leaks the value.
template <class Self, class Base>
class Subclass : public Base {
  public:
    using base_wrapper = Base;
    using Base::Base;
    Subclass(const Subclass&) = default;
    Subclass& operator=(const Subclass&) = delete;

    ~Subclass() {
        if constexpr (thread_bound<Self>) {
            if (!this->owner().on_creating_thread()) [[unlikely]]
                report_dropped_on_other_thread(Self::type_path);
        }
    }

    static inline PyTypeObject* python_type = nullptr;
};

// A class level that also holds a value of its own beside the base's: a
// second owner of the base's library object (the named index families keep
// one), which the level's own methods read. Released with the instance on
// the creating thread, leaked with it on another.
template <class Self, class Base, class Own>
class SubclassWith : public Subclass<Self, Base> {
  public:
    SubclassWith(typename Base::value_type base, Own own)
        : Subclass<Self, Base>(std::move(base)), own_(std::move(own)) {}
    SubclassWith(const SubclassWith&) = default;
    SubclassWith& operator=(const SubclassWith&) = delete;

    ~SubclassWith() {
        if constexpr (thread_bound<Self>) {
            if (!this->owner().on_creating_thread()) [[unlikely]]
                own_.leaked = true;
        }
    }

    Own& own() noexcept { return own_.value; }
    const Own& own() const noexcept { return own_.value; }

  private:
    LeakableSlot<Own> own_;
};

// Holds a borrow for the rest of a call.
class Borrow {
  public:
    Borrow(Owner& owner, Access access) : owner_(&owner), access_(access) { owner.acquire(access); }
    Borrow(Borrow&& other) noexcept : owner_(std::exchange(other.owner_, nullptr)), access_(other.access_) {}
    Borrow(const Borrow&) = delete;
    Borrow& operator=(const Borrow&) = delete;
    Borrow& operator=(Borrow&&) = delete;
    ~Borrow() {
        if (owner_) owner_->release(access_);
    }

  private:
    Owner* owner_;
    Access access_;
};

// The borrows of the wrapped arguments of one call; released when the body
// ends, on success and on failure alike. Each borrow comes with an owning
// reference to its Python object, so that an argument the body reached
// through a temporary (an item that a sequence made on the fly) outlives the
// borrow: on release the borrow ends first, then the reference. Argument
// borrows are always shared; the first few need no allocation.
class Call {
  public:
    Call() = default;
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() {
        for (std::size_t i = 0; i < inline_count_; ++i) inline_[i].release();
        for (Held& held : overflow_) held.release();
    }

    // Borrows `owner`, the owner record inside `object`, until the call ends.
    void hold(Owner& owner, nb::handle object, const char* parameter);

  private:
    struct Held {
        Owner* owner;
        PyObject* object;  // a strong reference
        void release() noexcept {
            owner->release(Access::Shared);
            Py_DECREF(object);
        }
    };
    static constexpr std::size_t inline_capacity = 8;
    // Only the first `inline_count_` entries are ever read; leaving the rest
    // unset spares every call the clearing of the whole array.
    std::array<Held, inline_capacity> inline_;
    std::size_t inline_count_ = 0;
    std::vector<Held> overflow_;
};

// --- Argument extraction -----------------------------------------------------

// Name of the Python type of an object, as the interpreter's own conversion
// errors show it.
std::string python_type_name(nb::handle object);

// Qualified name of the Python type of an object, as type-mismatch messages
// show it; "<failed to extract type name>" when it cannot be read.
std::string python_type_qualname(nb::handle object);

// The type-mismatch TypeError, noted with the parameter where there is one.
[[noreturn]] void raise_type_mismatch(nb::handle given, std::string_view expected,
                                      std::string_view parameter);

// Whether `object` belongs to class W (or to a subclass), whatever it holds.
template <class W>
bool has_class(nb::handle object) noexcept {
    PyTypeObject* type = W::python_type;
    return type && PyObject_TypeCheck(object.ptr(), type);
}

// Whether `object` is a usable instance of class W (or of a subclass, which
// holds its W at the same place): one that its constructor completed.
// `X.__new__(X)` makes an instance that holds no value; it counts as no
// instance at all.
template <class W>
bool is_instance(nb::handle object) noexcept {
    return has_class<W>(object) && nb::inst_ready(object);
}

// The instance a method is called on. The interpreter hands over an instance
// of the class unless the method is called unbound (`Date.__repr__(5)`) or on
// an instance that holds no value.
template <class W>
W& self_of(nb::handle object) {
    if (!is_instance<W>(object)) [[unlikely]]
        raise_type_mismatch(object, W::python_name, {});
    return *nb::inst_ptr<W>(object);
}

// A wrapped argument of class W (or a subclass): checked, thread-checked and
// borrowed (shared) for the rest of the call. The reference it returns stays
// valid until the call ends, because the call holds the object.
template <class W>
W& extract_wrapped(Call& call, nb::handle object, const char* parameter) {
    if (!is_instance<W>(object)) [[unlikely]]
        raise_type_mismatch(object, W::python_name, parameter);
    W& wrapper = *nb::inst_ptr<W>(object);
    check_thread(wrapper);
    call.hold(wrapper.owner(), object, parameter);
    return wrapper;
}

// The conversion of an argument of class W (or of a subclass): a view of the
// value the object holds, valid until the call ends. The accepted class, its
// type path and the Python name in the refusal are W's; declaring the
// conversion of a further class is one line:
//
//   const Curve& extract_curve(Call& c, nb::handle o, const char* p) { return extract_value<PyCurve>(c, o, p); }
template <class W>
const typename W::value_type& extract_value(Call& call, nb::handle object, const char* parameter) {
    return extract_wrapped<W>(call, object, parameter).value();
}

// The optional form: None gives null, with no check and no access taken.
template <class W>
const typename W::value_type* extract_optional_value(Call& call, nb::handle object, const char* parameter) {
    if (object.is_none()) return nullptr;
    return &extract_value<W>(call, object, parameter);
}

// The items of a sequence argument (any sequence but a str), in order: the
// size, refusing anything else as "Sequence" with the note, then each item
// as a new reference. A failure of the sequence itself carries the note.
Py_ssize_t sequence_size(nb::handle sequence, const char* parameter);
nb::object sequence_item(nb::handle sequence, Py_ssize_t index, const char* parameter);

template <class Each>
void for_each_item(nb::handle sequence, const char* parameter, Each&& each) {
    const Py_ssize_t size = sequence_size(sequence, parameter);
    for (Py_ssize_t i = 0; i < size; ++i) each(sequence_item(sequence, i, parameter));
}

// Standard conversions, with the note naming the parameter on failure (no
// note where the parameter is null).
double extract_float(nb::handle object, const char* parameter);
bool extract_bool(nb::handle object, const char* parameter);
std::int64_t extract_int(nb::handle object, const char* parameter);
std::int32_t extract_int32(nb::handle object, const char* parameter);
// Refuses negative integers and integers beyond 32 bits with the
// interpreter's OverflowError.
std::uint32_t extract_uint32(nb::handle object, const char* parameter);
std::uint64_t extract_uint64(nb::handle object, const char* parameter);
std::string extract_str(nb::handle object, const char* parameter);
// A sequence of floats; an item that does not convert fails the argument.
std::vector<double> extract_float_sequence(nb::handle object, const char* parameter);

// A new list of floats, in order.
nb::list float_list(std::span<const double> values);

// The answer of a comparison that does not apply to the other operand.
inline nb::object not_implemented() { return nb::borrow(Py_NotImplemented); }

// A text the user gave, echoed in a refusal as a quoted literal: quotes and
// backslashes escaped, \t \r \n \0 as such, and every other control or
// otherwise unprintable character and every combining mark as \u{hex};
// printable characters, non-ASCII ones included, stand as they are.
std::string quoted_text(std::string_view text);

// Resolves a choice given as text against an ordered table of names, the
// first being the default (taken when no text is given). Matching ignores
// ASCII letter case only. An unknown text is refused with
// "unknown <label> <quoted text>, expected one of <names>".
std::size_t resolve_choice(std::string_view label, std::span<const char* const> names,
                           const std::optional<std::string>& text);

// --- Parameters and argument-count refusals -----------------------------------

// The parameters of one Python function, as its refusals name them: the
// function as "Class.method" (the bare name for a module function), the
// parameter names in order, how many of the leading ones are required, and
// whether the interpreter hands the instance over first (not counted as a
// parameter).
struct Parameters {
    std::string function;
    std::vector<std::string> names;
    std::size_t required = 0;
    bool bound = false;
    // One entry per name: the default, or null for a required parameter.
    std::vector<nb::object> defaults;
    // The first parameter behind a `nb::kw_only()` marker; the size of
    // `names` (or more) when every parameter may be given by position.
    std::size_t keyword_only_from = static_cast<std::size_t>(-1);
    // For a constructor, the class whose instance it initialises: nanobind
    // refuses an instance of any other class before the body runs.
    PyObject* constructed = nullptr;
};

// Makes `function` (a function object that nanobind built) refuse arguments
// that do not fit its parameters in the interpreter's own wording, such as
// "Calendar.joint() missing 1 required positional argument: 'calendars'",
// in place of nanobind's list of overloads. The call itself is unchanged:
// the wording is worked out only after nanobind has refused. The same
// parameters answer the function's `__signature__` (and that of the method
// bound to an instance, without `self`).
void word_argument_errors(nb::handle function, Parameters parameters);

// Makes `inspect.signature(type)` answer for a class of this module: the
// parameters of its `__init__` without `self`, or no parameters for a class
// without a constructor (calling it is refused).
void describe_class(nb::handle type);

// Makes `type` refuse `__new__` (and calls of the class) with the
// interpreter's "cannot create '<class>' instances", until
// `allow_instantiation` lifts that for a class that has a constructor.
// nanobind builds its own instances without `__new__`.
void refuse_instantiation(nb::handle type);
void allow_instantiation(nb::handle type);

namespace detail {

template <class... Args>
struct TypeList {
    static constexpr std::size_t size = sizeof...(Args);
};

template <class Extra>
inline constexpr bool is_parameter = requires(const Extra& extra) { extra.name_; };

// Every parameter is declared, so that none of them is refused by nanobind
// for being None before the body sees it.
template <class Args, class... Extra>
inline constexpr bool all_declared = (std::size_t{0} + ... + (is_parameter<Extra> ? 1 : 0)) == Args::size;

template <class... Extra>
Parameters parameters_of(std::string function, bool bound, const Extra&... extra) {
    Parameters parameters{std::move(function), {}, 0, bound, {}};
    [[maybe_unused]] auto add = [&parameters](const auto& one) {
        using E = std::decay_t<decltype(one)>;
        if constexpr (std::is_same_v<E, nb::kw_only>) parameters.keyword_only_from = parameters.names.size();
        if constexpr (is_parameter<E>) {
            parameters.names.emplace_back(one.name_);
            if constexpr (requires { one.value; }) {
                parameters.defaults.push_back(one.value);
            } else {
                parameters.defaults.emplace_back();
                parameters.required = parameters.names.size();
            }
        }
    };
    (add(extra), ...);
    return parameters;
}

template <class F>
struct CallableTraits : CallableTraits<decltype(&F::operator())> {};

template <class C, class R, class... Args>
struct CallableTraits<R (C::*)(Args...) const> {
    using result = R;
    using args = TypeList<Args...>;
};

template <class R, class... Args>
struct CallableTraits<R (*)(Args...)> {
    using result = R;
    using args = TypeList<Args...>;
};

template <class List>
struct DropTwo;
template <class A, class B, class... Rest>
struct DropTwo<TypeList<A, B, Rest...>> {
    using type = TypeList<Rest...>;
};

template <class List>
struct DropOne;
template <class A, class... Rest>
struct DropOne<TypeList<A, Rest...>> {
    using type = TypeList<Rest...>;
};

// Runs a method body under the guard: the instance's check, the thread
// check, the object borrow, then the body with its own argument holder. The
// instance comes as a handle so that the guard, not nanobind, words its
// refusal.
template <class Self, class Body, class... Args>
auto guarded_method(Access access, Body body, TypeList<Args...>) {
    return [access, body](nb::handle object, Args... args) -> decltype(auto) {
        Self& self = self_of<Self>(object);
        check_thread(self);
        Borrow borrow(self.owner(), access);
        Call call;
        return body(self, call, std::forward<Args>(args)...);
    };
}

template <class Body, class... Args>
auto guarded_static(Body body, TypeList<Args...>) {
    return [body](Args... args) -> decltype(auto) {
        Call call;
        return body(call, std::forward<Args>(args)...);
    };
}

// The body may run Python code (an argument's conversion) that initialises
// this same instance meanwhile; constructing it again would drop that value
// without releasing it, and cut off whatever was built from it since. Only a
// body during which some constructor completed (on any thread, since Python
// code may let others run) looks the instance up.
inline std::uint64_t constructors_completed = 0;
[[noreturn]] void raise_initialised_meanwhile(const char* python_name);

// A class level's constructor initialises only instances whose wrapper is
// that level's (its Python subclasses included): the instance of a level
// below holds more than the base's wrapper, which the base constructor would
// leave unset for that level's methods and destructor to read.
[[noreturn]] void raise_foreign_level(const char* python_name, nb::handle instance);

template <class Self, class Body, class... Args>
auto guarded_constructor(Body body, TypeList<Args...>) {
    return [body](nb::pointer_and_handle<Self> self, Args... args) {
        if (nb::type_info(nb::handle(reinterpret_cast<PyObject*>(Py_TYPE(self.h.ptr())))) != typeid(Self))
            [[unlikely]]
            raise_foreign_level(Self::python_name, self.h);
        const std::uint64_t completed = constructors_completed;
        Call call;
        Self made(body(call, std::forward<Args>(args)...));
        if (constructors_completed != completed) [[unlikely]] {
            if (nb::inst_ready(self.h)) raise_initialised_meanwhile(Self::python_name);
        }
        new (self.p) Self(std::move(made));
        ++constructors_completed;
    };
}

// The function object that a class holds under `name` (a property's getter
// for a property).
nb::handle class_member(nb::handle type, const char* name);

}  // namespace detail

// A parameter as every method declares it: None passes nanobind's own checks
// and reaches the extractor, which decides and words the refusal. A default
// is given as `arg("rule") = "JoinHolidays"`.
inline auto arg(const char* name) { return nb::arg(name).none(); }

// Text signature of a method for docstrings and stubs: "(self, x: float) -> float"
// becomes "def name(self, x: float) -> float".
std::string signature_line(const char* name, const char* signature);

// A module-level function, run under the same guard as static methods.
template <class Body, class... Extra>
void function(nb::handle module, const char* name, const char* signature, Body body, const Extra&... extra) {
    using Args = typename detail::DropOne<typename detail::CallableTraits<Body>::args>::type;
    static_assert(detail::all_declared<Args, Extra...>, "declare every parameter with arg()");
    const std::string sig = signature_line(name, signature);
    nb::borrow<nb::module_>(module).def(name, detail::guarded_static(std::move(body), Args{}), nb::sig(sig.c_str()),
                                        extra...);
    word_argument_errors(module.attr(name), detail::parameters_of(name, false, extra...));
}

// The operators a class defines, as type slots that the interpreter calls
// directly (no method lookup, no argument parsing). Each body takes the
// instance on the left and the other operand as it comes, `None` included,
// and answers NotImplemented for an operand it does not take. `equal` serves
// `==`; `!=` is the negation of whatever the interpreter makes of `==`; the
// ordering comparisons are NotImplemented.
template <class Self>
struct Operators {
    using Body = nb::object (*)(Self& self, Call& call, nb::handle other);
    Body equal = nullptr;
    Body add = nullptr;
    Body subtract = nullptr;
};

// Sets the Python error of the exception being handled, as the translators
// of a method call would.
void set_error_from_current_exception() noexcept;

// Sets the type-mismatch TypeError (without note) and returns null.
PyObject* set_type_mismatch(nb::handle given, std::string_view expected) noexcept;

namespace detail {

// The shared guard of an operator slot, for an instance already checked to
// hold a value: the thread check, a shared borrow, then the body with its
// argument holder.
template <class Self>
PyObject* run_operator(typename Operators<Self>::Body body, PyObject* self, PyObject* other) noexcept {
    try {
        Self& wrapper = *nb::inst_ptr<Self>(self);
        check_thread(wrapper);
        Borrow borrow(wrapper.owner(), Access::Shared);
        Call call;
        return body(wrapper, call, other).release().ptr();
    } catch (nb::python_error& error) {
        error.restore();
    } catch (...) {
        set_error_from_current_exception();
    }
    return nullptr;
}

template <class Self>
struct OperatorSlots {
    static inline Operators<Self> bodies;
    static inline PyType_Slot table[4] = {};

    // The interpreter also asks the right operand's class (`x == date` with
    // x of another class), and an instance that holds no value may be either
    // operand: a comparison answers for it, with NotImplemented, and does
    // not fail.
    static PyObject* rich_compare(PyObject* self, PyObject* other, int op) noexcept {
        if (op != Py_EQ && op != Py_NE) return Py_NewRef(Py_NotImplemented);
        if (!is_instance<Self>(self)) return Py_NewRef(Py_NotImplemented);
        if (op == Py_EQ) return run_operator<Self>(bodies.equal, self, other);
        // The interpreter's `==`, with its fallback, runs the guard above.
        const int equal = PyObject_RichCompareBool(self, other, Py_EQ);
        return equal < 0 ? nullptr : PyBool_FromLong(!equal);
    }

    // A binary slot is also called for an expression whose left operand is
    // of another type (`1 + date`); only the left operand's class answers.
    template <typename Operators<Self>::Body Operators<Self>::*member>
    static PyObject* binary(PyObject* left, PyObject* right) noexcept {
        if (!has_class<Self>(left)) return Py_NewRef(Py_NotImplemented);
        if (!nb::inst_ready(left)) [[unlikely]]
            return set_type_mismatch(left, Self::python_name);
        return run_operator<Self>(bodies.*member, left, right);
    }

    static PyType_Slot* slots(const Operators<Self>& operators) {
        bodies = operators;
        std::size_t n = 0;
        if (operators.equal) table[n++] = {Py_tp_richcompare, reinterpret_cast<void*>(&rich_compare)};
        if (operators.add) table[n++] = {Py_nb_add, reinterpret_cast<void*>(&binary<&Operators<Self>::add>)};
        if (operators.subtract)
            table[n++] = {Py_nb_subtract, reinterpret_cast<void*>(&binary<&Operators<Self>::subtract>)};
        table[n] = {0, nullptr};
        return table;
    }
};

}  // namespace detail

// The settings of a class object besides its name, its base and its members:
// one row of the class registry.
struct ClassRow {
    // The dotted path of the sub-module, the class's `__module__`.
    const char* module;
    // For a class with a constructor: the constructor's text signature (the
    // class name and its parameters with their defaults), a line "--", an
    // empty line, then prose; for a class without one, prose only.
    const char* doc;
    // Python code may derive from the class; every other class is final.
    bool subclassable = false;
    // Instances take weak references.
    bool weak_references = false;
};

namespace detail {

template <class Self>
struct NanobindClass {
    using type = nb::class_<Self>;
};

template <class Self>
    requires requires { typename Self::base_wrapper; }
struct NanobindClass<Self> {
    using type = nb::class_<Self, typename Self::base_wrapper>;
};

}  // namespace detail

template <class Self>
class Class {
  public:
    using nanobind_class = typename detail::NanobindClass<Self>::type;

    // A class without instance dictionary, whose __module__ is the dotted path
    // of its sub-module and whose base is that of its wrapper. It cannot be
    // instantiated unless a constructor is declared.
    Class(nb::handle scope, const ClassRow& row, const Operators<Self>& operators = {})
        : Class(scope, Self::python_name, row, operators) {}

    // A final class without weak references.
    Class(nb::handle scope, const char* name, const char* module_path, const char* doc,
          const Operators<Self>& operators = {})
        : Class(scope, name, ClassRow{module_path, doc}, operators) {}

    Class(nb::handle scope, const char* name, const ClassRow& row, const Operators<Self>& operators)
        : cls_(make(scope, name, row, detail::OperatorSlots<Self>::slots(operators))), name_(name) {
        cls_.attr("__module__") = row.module;
        Self::python_type = reinterpret_cast<PyTypeObject*>(cls_.ptr());
        refuse_instantiation(cls_);
        describe_class(cls_);
    }

    template <class Body, class... Extra>
    Class& method(const char* name, Access access, const char* signature, Body body,
                  const Extra&... extra) {
        using Args = typename detail::DropTwo<typename detail::CallableTraits<Body>::args>::type;
        static_assert(detail::all_declared<Args, Extra...>, "declare every parameter with arg()");
        const std::string sig = signature_line(name, signature);
        cls_.def(name, detail::guarded_method<Self>(access, std::move(body), Args{}),
                 nb::sig(sig.c_str()), extra...);
        word_argument_errors(detail::class_member(cls_, name), detail::parameters_of(qualified(name), true, extra...));
        return *this;
    }

    template <class Body>
    Class& getter(const char* name, const char* doc, Body body) {
        auto get = detail::guarded_method<Self>(Access::Shared, std::move(body), detail::TypeList<>{});
        cls_.def_prop_ro(name, get, doc);
        word_argument_errors(detail::class_member(cls_, name), detail::parameters_of(qualified(name), true));
        return *this;
    }

    template <class Body, class... Extra>
    Class& static_method(const char* name, const char* signature, Body body, const Extra&... extra) {
        using Args = typename detail::DropOne<typename detail::CallableTraits<Body>::args>::type;
        static_assert(detail::all_declared<Args, Extra...>, "declare every parameter with arg()");
        const std::string sig = signature_line(name, signature);
        cls_.def_static(name, detail::guarded_static(std::move(body), Args{}),
                        nb::sig(sig.c_str()), extra...);
        word_argument_errors(detail::class_member(cls_, name), detail::parameters_of(qualified(name), false, extra...));
        return *this;
    }

    // A class method: the body takes the class it is called on (a handle)
    // after the call's argument holder, then the declared parameters.
    template <class Body, class... Extra>
    Class& class_method(const char* name, const char* signature, Body body, const Extra&... extra) {
        using Args = typename detail::DropTwo<typename detail::CallableTraits<Body>::args>::type;
        static_assert(detail::all_declared<Args, Extra...>, "declare every parameter with arg()");
        using WithClass = typename detail::DropOne<typename detail::CallableTraits<Body>::args>::type;
        const std::string sig = signature_line(name, signature);
        cls_.def_static(name, detail::guarded_static(std::move(body), WithClass{}), nb::sig(sig.c_str()),
                        nb::arg("cls"), extra...);
        nb::object function = nb::borrow(detail::class_member(cls_, name));
        word_argument_errors(function, detail::parameters_of(qualified(name), true, extra...));
        nb::object method = nb::steal(PyClassMethod_New(function.ptr()));
        if (!method) throw nb::python_error();
        cls_.attr(name) = method;
        return *this;
    }

    // The body returns the new wrapper (or the value it wraps).
    template <class Body, class... Extra>
    Class& constructor(const char* signature, Body body, const Extra&... extra) {
        using Args = typename detail::DropOne<typename detail::CallableTraits<Body>::args>::type;
        static_assert(detail::all_declared<Args, Extra...>, "declare every parameter with arg()");
        const std::string sig = signature_line("__init__", signature);
        allow_instantiation(cls_);
        cls_.def("__init__", detail::guarded_constructor<Self>(std::move(body), Args{}),
                 nb::sig(sig.c_str()), extra...);
        Parameters parameters = detail::parameters_of(qualified("__init__"), true, extra...);
        parameters.constructed = cls_.ptr();
        word_argument_errors(detail::class_member(cls_, "__init__"), std::move(parameters));
        return *this;
    }

    nanobind_class& raw() { return cls_; }

  private:
    static nanobind_class make(nb::handle scope, const char* name, const ClassRow& row, PyType_Slot* slots) {
        const auto with = [&](const auto&... flags) {
            return nanobind_class(scope, name, row.doc, flags..., nb::type_slots(slots));
        };
        if (row.subclassable) return row.weak_references ? with(nb::is_weak_referenceable()) : with();
        return row.weak_references ? with(nb::is_final(), nb::is_weak_referenceable()) : with(nb::is_final());
    }

    std::string qualified(const char* member) const { return name_ + "." + member; }

    nanobind_class cls_;
    std::string name_;
};

}  // namespace zelmar
