#pragma once
// The shared road of every Python call into the library.
//
// A wrapper class `PyX` derives from `Wrapped<PyX, T>`: it holds the wrapped
// value (a library value, or a shared_ptr to a library object) with an owner
// record (creating thread, borrow state). Methods are declared through
// `Class<PyX>`, whose `method`, `getter`, `constructor` and `static_method`
// run each body under the same guard: thread check, then the borrow of the
// object, then the body with a `Call` that keeps the borrows of the wrapped
// arguments until the body ends. Failures leave as C++ exceptions and are
// turned into Python exceptions in one place (the translators of core.cpp):
//
//   KestroneError  -> ZelmarError("file:line: message")
//   kestrone::Stop -> the stop exception (a BaseException)
//   PyFailure      -> the Python exception it names, with its note
//
// Adding a method is one line plus its body:
//
//   cls.method("set_value", Access::Shared, "(self, value: float) -> None",
//              [](PySimpleQuote& self, Call& call, nb::handle value) {...},
//              arg("value"));

#include <nanobind/nanobind.h>
#include <nanobind/stl/string.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <type_traits>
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

// The class objects, created once per process.
PyObject* zelmar_error_type();
PyObject* stop_exception_type();

// Registers the exception translators; called once by the module body.
void install_translators();

// --- Ownership ---------------------------------------------------------------

enum class Access { Shared, Exclusive };

// Creating thread and borrow state of one Python object.
class Owner {
  public:
    Owner() noexcept : thread_(std::this_thread::get_id()) {}
    Owner(const Owner&) noexcept : Owner() {}
    Owner& operator=(const Owner&) noexcept { return *this; }

    bool on_creating_thread() const noexcept { return thread_ == std::this_thread::get_id(); }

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
    std::thread::id thread_;
    int borrows_ = 0;  // > 0: shared borrows; -1: one exclusive borrow
};

void report_dropped_on_other_thread(const char* type_path) noexcept;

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
    Wrapped& operator=(const Wrapped&) = delete;

    ~Wrapped() {
        if (!owner_.on_creating_thread()) [[unlikely]] {
            value_.leaked = true;
            report_dropped_on_other_thread(Derived::type_path);
        }
    }

    T& value() noexcept { return value_.value; }
    const T& value() const noexcept { return value_.value; }
    Owner& owner() noexcept { return owner_; }

  private:
    struct Slot {
        union {
            T value;
        };
        bool leaked = false;
        explicit Slot(T v) : value(std::move(v)) {}
        ~Slot() {
            if (!leaked) value.~T();
        }
    };
    Slot value_;
    Owner owner_;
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
// ends, on success and on failure alike. Argument borrows are always shared;
// the first few need no allocation.
class Call {
  public:
    Call() = default;
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() {
        for (std::size_t i = 0; i < inline_count_; ++i) inline_[i]->release(Access::Shared);
        for (Owner* owner : overflow_) owner->release(Access::Shared);
    }

    void hold(Owner& owner, const char* parameter);

  private:
    static constexpr std::size_t inline_capacity = 8;
    std::array<Owner*, inline_capacity> inline_{};
    std::size_t inline_count_ = 0;
    std::vector<Owner*> overflow_;
};

// --- Argument extraction -----------------------------------------------------

// Name of the Python type of an object, as type-mismatch messages show it.
std::string python_type_name(nb::handle object);

[[noreturn]] void raise_type_mismatch(nb::handle given, std::string_view expected,
                                      std::string_view parameter);

// A wrapped argument of class W (or a subclass): checked, thread-checked and
// borrowed (shared) for the rest of the call.
template <class W>
W& extract_wrapped(Call& call, nb::handle object, const char* parameter) {
    if (!nb::isinstance<W>(object)) [[unlikely]]
        raise_type_mismatch(object, W::python_name, parameter);
    W& wrapper = nb::cast<W&>(object, false);
    wrapper.owner().check_thread(W::type_path);
    call.hold(wrapper.owner(), parameter);
    return wrapper;
}

// Standard conversions, with the note naming the parameter on failure (no
// note where the parameter is null).
double extract_float(nb::handle object, const char* parameter);
bool extract_bool(nb::handle object, const char* parameter);
std::int64_t extract_int(nb::handle object, const char* parameter);
std::int32_t extract_int32(nb::handle object, const char* parameter);
std::uint64_t extract_uint64(nb::handle object, const char* parameter);
std::string extract_str(nb::handle object, const char* parameter);

// The answer of a comparison that does not apply to the other operand.
inline nb::object not_implemented() { return nb::borrow(Py_NotImplemented); }

// `a != b` as the negation of whatever the interpreter makes of `a == b`.
bool python_not_equal(nb::handle self, nb::handle other);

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

// --- Class declarations --------------------------------------------------------

namespace detail {

template <class... Args>
struct TypeList {};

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

// Runs a method body under the guard: thread check, object borrow, then the
// body with its own argument holder.
template <class Self, class Body, class... Args>
auto guarded_method(Access access, Body body, TypeList<Args...>) {
    return [access, body](Self& self, Args... args) -> decltype(auto) {
        self.owner().check_thread(Self::type_path);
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

template <class Self, class Body, class... Args>
auto guarded_constructor(Body body, TypeList<Args...>) {
    return [body](Self* self, Args... args) {
        Call call;
        new (self) Self(body(call, std::forward<Args>(args)...));
    };
}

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
    const std::string sig = signature_line(name, signature);
    nb::borrow<nb::module_>(module).def(name, detail::guarded_static(std::move(body), Args{}), nb::sig(sig.c_str()),
                                        extra...);
}

template <class Self>
class Class {
  public:
    // A final class (Python code may not derive from it), without instance
    // dictionary, whose __module__ is the dotted path of its sub-module.
    Class(nb::handle scope, const char* name, const char* module_path, const char* doc)
        : cls_(scope, name, doc, nb::is_final()) {
        cls_.attr("__module__") = module_path;
    }

    template <class Body, class... Extra>
    Class& method(const char* name, Access access, const char* signature, Body body,
                  const Extra&... extra) {
        using Args = typename detail::DropTwo<typename detail::CallableTraits<Body>::args>::type;
        const std::string sig = signature_line(name, signature);
        cls_.def(name, detail::guarded_method<Self>(access, std::move(body), Args{}),
                 nb::sig(sig.c_str()), extra...);
        return *this;
    }

    template <class Body>
    Class& getter(const char* name, const char* doc, Body body) {
        auto get = detail::guarded_method<Self>(Access::Shared, std::move(body), detail::TypeList<>{});
        cls_.def_prop_ro(name, get, doc);
        return *this;
    }

    template <class Body, class... Extra>
    Class& static_method(const char* name, const char* signature, Body body, const Extra&... extra) {
        using Args = typename detail::DropOne<typename detail::CallableTraits<Body>::args>::type;
        const std::string sig = signature_line(name, signature);
        cls_.def_static(name, detail::guarded_static(std::move(body), Args{}),
                        nb::sig(sig.c_str()), extra...);
        return *this;
    }

    // The body returns the new wrapper (or the value it wraps).
    template <class Body, class... Extra>
    Class& constructor(const char* signature, Body body, const Extra&... extra) {
        using Args = typename detail::DropOne<typename detail::CallableTraits<Body>::args>::type;
        const std::string sig = signature_line("__init__", signature);
        cls_.def("__init__", detail::guarded_constructor<Self>(std::move(body), Args{}),
                 nb::sig(sig.c_str()), extra...);
        return *this;
    }

    nb::class_<Self>& raw() { return cls_; }

  private:
    nb::class_<Self> cls_;
};

}  // namespace zelmar
