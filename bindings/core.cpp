#include "core.hpp"

#include <array>
#include <cstdio>

namespace zelmar {

namespace {

constexpr const char* zelmar_error_doc =
    "Error raised by the zelmar API, carrying the located message.\n\n"
    "Every fallible core call surfaces as this exception; its message is the located form "
    "\"file:line: message\".";

constexpr const char* stop_doc =
    "Raised when a call meets a condition that valid use cannot produce (a call on an object "
    "from another thread, a broken invariant). It derives from BaseException, so `except "
    "Exception` does not swallow it.";

PyObject* create_exception_type(const char* name, const char* doc, PyObject* base) {
    PyObject* type = PyErr_NewExceptionWithDoc(name, doc, base, nullptr);
    if (!type) {
        nb::python_error error;
        throw kestrone::Stop(std::string("Failed to initialize new exception type.: ") + error.what());
    }
    return type;
}

// Attaches a note to the Python error that is pending now, where the
// interpreter has exception notes.
void attach_note_to_pending(const std::string& note) {
    PyObject *exc_type, *value, *traceback;
    PyErr_Fetch(&exc_type, &value, &traceback);
    PyErr_NormalizeException(&exc_type, &value, &traceback);
    if (value && PyObject_HasAttrString(value, "add_note")) {
        PyObject* result = PyObject_CallMethod(value, "add_note", "s", note.c_str());
        if (result)
            Py_DECREF(result);
        else
            PyErr_Clear();
    }
    PyErr_Restore(exc_type, value, traceback);
}

// Sets the pending Python error `type(message)`, with its note if any.
void set_error(PyObject* type, const std::string& message, const std::string& note) {
    PyErr_SetString(type, message.c_str());
    if (!note.empty()) attach_note_to_pending(note);
}

// Notes the pending Python error with the parameter (when there is one) and
// throws it on.
[[noreturn]] void rethrow_pending_with_note(const char* parameter) {
    if (parameter) attach_note_to_pending(processing_note(parameter));
    throw nb::python_error();
}

void translate(const std::exception_ptr& pending, void*) {
    try {
        std::rethrow_exception(pending);
    } catch (const kestrone::KestroneError& e) {
        PyErr_SetString(zelmar_error_type(), e.located().c_str());
    } catch (const kestrone::Stop& e) {
        PyErr_SetString(stop_exception_type(), e.message().c_str());
    } catch (const PyFailure& e) {
        set_error(e.type() ? e.type() : zelmar_error_type(), e.message(), e.note());
    }
}

}  // namespace

PyObject* zelmar_error_type() {
    static PyObject* type = create_exception_type("zelmar.ZelmarError", zelmar_error_doc, PyExc_Exception);
    return type;
}

PyObject* stop_exception_type() {
    static PyObject* type = create_exception_type("zelmar.ZelmarStop", stop_doc, PyExc_BaseException);
    return type;
}

void install_translators() { nb::register_exception_translator(translate); }

void raise_zelmar_error(std::string message) { throw PyFailure(nullptr, std::move(message)); }

std::string processing_note(std::string_view parameter) {
    return kestrone::format("while processing '{}'", parameter);
}

void Owner::acquire(Access access) {
    if (access == Access::Shared) {
        if (borrows_ < 0) throw PyFailure(PyExc_RuntimeError, "Already mutably borrowed");
        ++borrows_;
    } else {
        if (borrows_ != 0) throw PyFailure(PyExc_RuntimeError, "Already borrowed");
        borrows_ = -1;
    }
}

void report_dropped_on_other_thread(const char* type_path) noexcept {
    PyObject *exc_type, *value, *traceback;
    PyErr_Fetch(&exc_type, &value, &traceback);
    const std::string message = kestrone::format("{} is unsendable, but is being dropped on another thread", type_path);
    PyErr_SetString(PyExc_RuntimeError, message.c_str());
    PyErr_WriteUnraisable(nullptr);
    PyErr_Restore(exc_type, value, traceback);
}

void Call::hold(Owner& owner, const char* parameter) {
    try {
        owner.acquire(Access::Shared);
    } catch (PyFailure& failure) {
        throw std::move(failure).with_note(processing_note(parameter));
    }
    if (inline_count_ < inline_capacity) {
        inline_[inline_count_++] = &owner;
        return;
    }
    try {
        overflow_.push_back(&owner);
    } catch (...) {
        owner.release(Access::Shared);
        throw;
    }
}

std::string python_type_name(nb::handle object) {
    PyObject* name = PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(object.ptr())), "__name__");
    if (!name) {
        PyErr_Clear();
        return Py_TYPE(object.ptr())->tp_name;
    }
    std::string result = nb::cast<std::string>(nb::handle(name));
    Py_DECREF(name);
    return result;
}

void raise_type_mismatch(nb::handle given, std::string_view expected, std::string_view parameter) {
    std::string message = given.is_none()
                              ? kestrone::format("'None' is not an instance of '{}'", expected)
                              : kestrone::format("'{}' object is not an instance of '{}'", python_type_name(given), expected);
    throw PyFailure(PyExc_TypeError, std::move(message), processing_note(parameter));
}

double extract_float(nb::handle object, const char* parameter) {
    const double value = PyFloat_AsDouble(object.ptr());
    if (value == -1.0 && PyErr_Occurred()) rethrow_pending_with_note(parameter);
    return value;
}

bool extract_bool(nb::handle object, const char* parameter) {
    if (object.ptr() == Py_True) return true;
    if (object.ptr() == Py_False) return false;
    // NumPy's boolean scalar is the one other type a bool parameter takes.
    const std::string_view name = Py_TYPE(object.ptr())->tp_name;
    if (name == "numpy.bool_" || name == "numpy.bool") {
        const int truth = PyObject_IsTrue(object.ptr());
        if (truth < 0) rethrow_pending_with_note(parameter);
        return truth != 0;
    }
    raise_type_mismatch(object, "bool", parameter);
}

std::int64_t extract_int(nb::handle object, const char* parameter) {
    if (!PyLong_Check(object.ptr())) {
        PyErr_Format(PyExc_TypeError, "'%s' object cannot be interpreted as an integer",
                     python_type_name(object).c_str());
        rethrow_pending_with_note(parameter);
    }
    const long long value = PyLong_AsLongLong(object.ptr());
    if (value == -1 && PyErr_Occurred()) rethrow_pending_with_note(parameter);
    return value;
}

std::int32_t extract_int32(nb::handle object, const char* parameter) {
    const std::int64_t value = extract_int(object, parameter);
    if (value < INT32_MIN || value > INT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "Python int too large to convert to C int");
        rethrow_pending_with_note(parameter);
    }
    return static_cast<std::int32_t>(value);
}

std::uint64_t extract_uint64(nb::handle object, const char* parameter) {
    if (!PyLong_Check(object.ptr())) {
        PyErr_Format(PyExc_TypeError, "'%s' object cannot be interpreted as an integer",
                     python_type_name(object).c_str());
        rethrow_pending_with_note(parameter);
    }
    // The interpreter's own conversion: OverflowError for a negative value
    // and for one beyond 64 bits.
    const unsigned long long value = PyLong_AsUnsignedLongLong(object.ptr());
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) rethrow_pending_with_note(parameter);
    return value;
}

std::string extract_str(nb::handle object, const char* parameter) {
    if (!PyUnicode_Check(object.ptr())) raise_type_mismatch(object, "str", parameter);
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(object.ptr(), &size);
    if (!data) rethrow_pending_with_note(parameter);
    return std::string(data, static_cast<std::size_t>(size));
}

namespace {

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

namespace {

// Whether a character outside ASCII is shown escaped: the interpreter's own
// notion of unprintable (the categories of other characters and of
// separators) and the marks that combine with the character before them.
bool escaped_beyond_ascii(std::uint32_t c) {
    static PyObject* category = [] {
        PyObject* module = PyImport_ImportModule("unicodedata");
        PyObject* function = module ? PyObject_GetAttrString(module, "category") : nullptr;
        Py_XDECREF(module);
        if (!function) PyErr_Clear();
        return function;
    }();
    if (!category) return false;
    nb::object ch = nb::steal(PyUnicode_FromOrdinal(static_cast<int>(c)));
    nb::object result = ch ? nb::steal(PyObject_CallOneArg(category, ch.ptr())) : nb::object();
    if (!result || !PyUnicode_Check(result.ptr())) {
        PyErr_Clear();
        return false;
    }
    const char* name = PyUnicode_AsUTF8(result.ptr());
    if (!name) {
        PyErr_Clear();
        return false;
    }
    const std::string_view cat(name);
    return cat.starts_with('C') || cat.starts_with('M') || cat == "Zs" || cat == "Zl" || cat == "Zp";
}

}  // namespace

std::string quoted_text(std::string_view text) {
    nb::object decoded = nb::steal(
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace"));
    if (!decoded) {
        PyErr_Clear();
        return kestrone::quoted(text);
    }
    std::string out = "\"";
    const Py_ssize_t length = PyUnicode_GET_LENGTH(decoded.ptr());
    for (Py_ssize_t i = 0; i < length; ++i) {
        const std::uint32_t c = PyUnicode_READ_CHAR(decoded.ptr(), i);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case 0: out += "\\0"; break;
            default: {
                const bool escape = c < 0x80 ? (c < 0x20 || c == 0x7F) : escaped_beyond_ascii(c);
                if (escape) {
                    char buffer[16];
                    std::snprintf(buffer, sizeof buffer, "\\u{%x}", static_cast<unsigned>(c));
                    out += buffer;
                } else
                    kestrone::append_utf8(out, c);
            }
        }
    }
    out += '"';
    return out;
}

std::size_t resolve_choice(std::string_view label, std::span<const char* const> names,
                           const std::optional<std::string>& text) {
    if (!text) return 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (equal_ignoring_ascii_case(*text, names[i])) return i;
    std::string accepted;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) accepted += ", ";
        accepted += names[i];
    }
    raise_zelmar_error(kestrone::format("unknown {} {}, expected one of {}", label, quoted_text(*text), accepted));
}

bool python_not_equal(nb::handle self, nb::handle other) {
    const int equal = PyObject_RichCompareBool(self.ptr(), other.ptr(), Py_EQ);
    if (equal < 0) throw nb::python_error();
    return equal == 0;
}

std::string signature_line(const char* name, const char* signature) {
    return kestrone::format("def {}{}", name, signature);
}

}  // namespace zelmar
