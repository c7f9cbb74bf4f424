#include "core.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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

// The method that attaches a note; the test hook names one that no exception
// has, as on an interpreter without exception notes.
const char* note_method = "add_note";

// Attaches a note to the Python error that is pending now. Where the call of
// the note method fails (an interpreter without exception notes), its
// failure is discarded and the error stays as it was.
void attach_note_to_pending(const std::string& note) {
    PyObject *exc_type, *value, *traceback;
    PyErr_Fetch(&exc_type, &value, &traceback);
    PyErr_NormalizeException(&exc_type, &value, &traceback);
    if (value) {
        PyObject* result = PyObject_CallMethod(value, note_method, "s", note.c_str());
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

// Sets the Python error of a failure that the binding layer raises itself;
// false for any other exception.
bool set_own_error(const std::exception_ptr& pending) {
    try {
        std::rethrow_exception(pending);
    } catch (const kestrone::KestroneError& e) {
        PyErr_SetString(zelmar_error_type(), e.located().c_str());
    } catch (const kestrone::Stop& e) {
        PyErr_SetString(stop_exception_type(), e.message().c_str());
    } catch (const PyFailure& e) {
        set_error(e.type() ? e.type() : zelmar_error_type(), e.message(), e.note());
    } catch (...) {
        return false;
    }
    return true;
}

void translate(const std::exception_ptr& pending, void*) {
    if (!set_own_error(pending)) std::rethrow_exception(pending);
}

// Filled once by `create_shared_objects`, then only read (under the
// interpreter lock).
PyObject* zelmar_error_class = nullptr;
PyObject* stop_exception_class = nullptr;
PyObject* unicode_category = nullptr;

}  // namespace

PyObject* zelmar_error_type() noexcept { return zelmar_error_class; }
PyObject* stop_exception_type() noexcept { return stop_exception_class; }

void create_shared_objects() {
    if (zelmar_error_class) return;
    PyObject* module = PyImport_ImportModule("unicodedata");
    if (!module) throw nb::python_error();
    unicode_category = PyObject_GetAttrString(module, "category");
    Py_DECREF(module);
    if (!unicode_category) throw nb::python_error();
    stop_exception_class = create_exception_type("zelmar.ZelmarStop", stop_doc, PyExc_BaseException);
    zelmar_error_class = create_exception_type("zelmar.ZelmarError", zelmar_error_doc, PyExc_Exception);
    nb::register_exception_translator(translate);
}

std::uint64_t draw_thread_serial() noexcept {
    static constinit std::atomic<std::uint64_t> drawn{0};
    this_thread_serial = drawn.fetch_add(1, std::memory_order_relaxed) + 1;
    return this_thread_serial;
}

void set_error_from_current_exception() noexcept {
    const std::exception_ptr pending = std::current_exception();
    if (set_own_error(pending)) return;
    try {
        std::rethrow_exception(pending);
    } catch (const std::bad_alloc&) {
        PyErr_NoMemory();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_RuntimeError, e.what());
    } catch (...) {
        PyErr_SetString(PyExc_SystemError, "a C++ exception of unknown type left a call");
    }
}

PyObject* set_type_mismatch(nb::handle given, std::string_view expected) noexcept {
    try {
        raise_type_mismatch(given, expected, {});
    } catch (...) {
        set_error_from_current_exception();
    }
    return nullptr;
}

void raise_zelmar_error(std::string message) { throw PyFailure(nullptr, std::move(message)); }

std::string processing_note(std::string_view parameter) {
    return kestrone::format("while processing '{}'", parameter);
}

void set_exception_notes_for_testing(bool available) noexcept {
    note_method = available ? "add_note" : "_zelmar_add_note_withheld";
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

void Call::hold(Owner& owner, nb::handle object, const char* parameter) {
    try {
        owner.acquire(Access::Shared);
    } catch (PyFailure& failure) {
        throw std::move(failure).with_note(processing_note(parameter));
    }
    const Held held{&owner, object.inc_ref().ptr()};
    if (inline_count_ < inline_capacity) {
        inline_[inline_count_++] = held;
        return;
    }
    try {
        overflow_.push_back(held);
    } catch (...) {
        Held(held).release();
        throw;
    }
}

std::string python_type_name(nb::handle object) {
    // A metaclass may answer `__name__` with anything, or fail; the name the
    // type was made with stands in for what is not text.
    PyTypeObject* type = Py_TYPE(object.ptr());
    nb::object name = nb::steal(PyObject_GetAttrString(reinterpret_cast<PyObject*>(type), "__name__"));
    Py_ssize_t size = 0;
    const char* data = name && PyUnicode_Check(name.ptr()) ? PyUnicode_AsUTF8AndSize(name.ptr(), &size) : nullptr;
    if (!data) {
        PyErr_Clear();
        return type->tp_name;
    }
    return std::string(data, static_cast<std::size_t>(size));
}

std::string python_type_qualname(nb::handle object) {
    PyObject* name = PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(object.ptr())), "__qualname__");
    if (name && PyUnicode_Check(name)) {
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(name, &size);
        if (data) {
            std::string result(data, static_cast<std::size_t>(size));
            Py_DECREF(name);
            return result;
        }
    }
    Py_XDECREF(name);
    PyErr_Clear();
    return "<failed to extract type name>";
}

void raise_type_mismatch(nb::handle given, std::string_view expected, std::string_view parameter) {
    std::string message = given.is_none() ? kestrone::format("'None' is not an instance of '{}'", expected)
                                          : kestrone::format("'{}' object is not an instance of '{}'",
                                                             python_type_qualname(given), expected);
    throw PyFailure(PyExc_TypeError, std::move(message), parameter.empty() ? std::string() : processing_note(parameter));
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
    // An int, or anything with an integer index (NumPy's integer scalars);
    // the interpreter refuses the rest ("'float' object cannot be
    // interpreted as an integer").
    const nb::object index = nb::steal(PyNumber_Index(object.ptr()));
    if (!index) rethrow_pending_with_note(parameter);
    // The interpreter's own conversion: OverflowError for a negative value
    // and for one beyond 64 bits.
    const unsigned long long value = PyLong_AsUnsignedLongLong(index.ptr());
    if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) rethrow_pending_with_note(parameter);
    return value;
}

std::uint32_t extract_uint32(nb::handle object, const char* parameter) {
    const std::uint64_t value = extract_uint64(object, parameter);
    if (value > UINT32_MAX) {
        PyErr_SetString(PyExc_OverflowError, "Python int too large to convert to C unsigned int");
        rethrow_pending_with_note(parameter);
    }
    return static_cast<std::uint32_t>(value);
}

Py_ssize_t sequence_size(nb::handle sequence, const char* parameter) {
    if (PyUnicode_Check(sequence.ptr()) || !PySequence_Check(sequence.ptr()))
        raise_type_mismatch(sequence, "Sequence", parameter ? parameter : std::string_view());
    const Py_ssize_t size = PySequence_Size(sequence.ptr());
    if (size < 0) rethrow_pending_with_note(parameter);
    return size;
}

nb::object sequence_item(nb::handle sequence, Py_ssize_t index, const char* parameter) {
    PyObject* item = PySequence_GetItem(sequence.ptr(), index);
    if (!item) rethrow_pending_with_note(parameter);
    return nb::steal(item);
}

std::vector<double> extract_float_sequence(nb::handle object, const char* parameter) {
    std::vector<double> values;
    for_each_item(object, parameter, [&](nb::handle item) { values.push_back(extract_float(item, parameter)); });
    return values;
}

nb::list float_list(std::span<const double> values) {
    nb::list result;
    for (double value : values) result.append(value);
    return result;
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
    if (!unicode_category) return false;
    nb::object ch = nb::steal(PyUnicode_FromOrdinal(static_cast<int>(c)));
    nb::object result = ch ? nb::steal(PyObject_CallOneArg(unicode_category, ch.ptr())) : nb::object();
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

std::string signature_line(const char* name, const char* signature) {
    return kestrone::format("def {}{}", name, signature);
}

// --- Argument-count refusals --------------------------------------------------

namespace {

// The parameters of every function whose refusals are worded here, by
// function object. nanobind's function objects live for the whole process.
std::unordered_map<PyObject*, Parameters>& described_functions() {
    static auto* table = new std::unordered_map<PyObject*, Parameters>();
    return *table;
}

// "'a'", "'a' and 'b'", "'a', 'b', and 'c'", as the interpreter lists names.
std::string name_list(const std::vector<std::string_view>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += names.size() > 2 ? ", " : " ";
        if (i > 0 && i + 1 == names.size()) out += "and ";
        out += kestrone::format("'{}'", names[i]);
    }
    return out;
}

// The interpreter's refusal of arguments that do not fit the parameters, in
// the order it checks them (keywords, then the count of positional
// arguments, then the missing ones); empty when they fit.
std::string argument_error(const Parameters& parameters, std::size_t given, PyObject* keywords, PyObject* instance) {
    const std::string& function = parameters.function;
    const Py_ssize_t keyword_count = keywords ? PyTuple_GET_SIZE(keywords) : 0;
    std::vector<std::string_view> keyword_names;
    for (Py_ssize_t k = 0; k < keyword_count; ++k) {
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(PyTuple_GET_ITEM(keywords, k), &size);
        if (!data) {
            PyErr_Clear();
            return {};
        }
        keyword_names.emplace_back(data, static_cast<std::size_t>(size));
    }
    if (parameters.bound) {
        // nanobind takes the instance by the keyword self as well.
        const bool self_by_keyword =
            std::find(keyword_names.begin(), keyword_names.end(), "self") != keyword_names.end();
        if (given == 0 && !self_by_keyword)
            return kestrone::format("unbound method {}() needs an argument", function);
        if (given > 0 && self_by_keyword)
            return kestrone::format("{}() got multiple values for argument 'self'", function);
        if (given > 0) --given;
    }
    const std::size_t count = parameters.names.size();
    std::vector<bool> filled(count, false);
    for (std::size_t i = 0; i < std::min(given, count); ++i) filled[i] = true;
    for (const std::string_view keyword : keyword_names) {
        if (parameters.bound && keyword == "self") continue;
        std::size_t index = 0;
        while (index < count && parameters.names[index] != keyword) ++index;
        if (index == count) return kestrone::format("{}() got an unexpected keyword argument '{}'", function, keyword);
        if (filled[index]) return kestrone::format("{}() got multiple values for argument '{}'", function, keyword);
        filled[index] = true;
    }
    if (given > count) {
        const bool defaults = parameters.required < count;
        const std::string takes = defaults ? kestrone::format("from {} to {}", parameters.required, count)
                                           : kestrone::format("{}", count);
        return kestrone::format("{}() takes {} positional argument{} but {} {} given", function, takes,
                                defaults || count != 1 ? "s" : "", given, given == 1 ? "was" : "were");
    }
    std::vector<std::string_view> missing;
    for (std::size_t i = 0; i < parameters.required; ++i)
        if (!filled[i]) missing.push_back(parameters.names[i]);
    if (missing.empty()) {
        // The arguments fit: the refusal is the body's own, or nanobind's of
        // an instance that is None, which it hands to no method body, or of
        // one of another class that a constructor was called on.
        const std::string_view owner = std::string_view(function).substr(0, function.rfind('.'));
        if (instance == Py_None) return kestrone::format("'None' is not an instance of '{}'", owner);
        if (instance && parameters.constructed &&
            !PyObject_TypeCheck(instance, reinterpret_cast<PyTypeObject*>(parameters.constructed)))
            return kestrone::format("'{}' object is not an instance of '{}'", python_type_qualname(instance), owner);
        return {};
    }
    return kestrone::format("{}() missing {} required positional argument{}: {}", function, missing.size(),
                            missing.size() == 1 ? "" : "s", name_list(missing));
}

// Replaces nanobind's refusal of a call whose arguments do not fit by the
// interpreter's wording. nanobind calls the body only when they fit, so a
// pending error of a call whose arguments fit is the body's own and stays.
void reword_argument_error(PyObject* function, PyObject* const* args, std::size_t nargsf, PyObject* keywords) noexcept {
    if (!PyErr_ExceptionMatches(PyExc_TypeError)) return;
    const auto found = described_functions().find(function);
    if (found == described_functions().end()) return;
    // The top bit says the caller allows the slot before the arguments to be
    // used; nanobind passes its own flag in the bit below.
    constexpr std::size_t flags = PY_VECTORCALL_ARGUMENTS_OFFSET | (PY_VECTORCALL_ARGUMENTS_OFFSET >> 1);
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    std::string message;
    try {
        const std::size_t given = nargsf & ~flags;
        PyObject* instance = found->second.bound && given > 0 ? args[0] : nullptr;
        message = argument_error(found->second, given, keywords, instance);
    } catch (...) {
        message.clear();
    }
    if (message.empty()) {
        PyErr_Restore(type, value, traceback);
        return;
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    PyErr_SetString(PyExc_TypeError, message.c_str());
}

// Whether a keyword name is of a subclass of str. nanobind matches names by
// identity with interned strings, and the interpreter interns no subclass,
// so such a name would match no parameter although its text does.
bool has_str_subclass_name(PyObject* keywords) noexcept {
    for (Py_ssize_t k = 0; k < PyTuple_GET_SIZE(keywords); ++k)
        if (!PyUnicode_CheckExact(PyTuple_GET_ITEM(keywords, k))) [[unlikely]]
            return true;
    return false;
}

// The keyword names as plain str, in order; null with the error set.
nb::object plain_names(PyObject* keywords) noexcept {
    const Py_ssize_t count = PyTuple_GET_SIZE(keywords);
    nb::object names = nb::steal(PyTuple_New(count));
    for (Py_ssize_t k = 0; names && k < count; ++k) {
        PyObject* name = PyUnicode_FromObject(PyTuple_GET_ITEM(keywords, k));
        if (!name) return nb::object();
        PyTuple_SET_ITEM(names.ptr(), k, name);
    }
    return names;
}

// The vector calls that nanobind gave the worded functions, one entry per
// distinct dispatcher (nanobind has a handful), each reached through its own
// trampoline so that a call costs one more indirect jump and nothing else.
constexpr std::size_t dispatcher_capacity = 8;
std::array<vectorcallfunc, dispatcher_capacity> dispatchers{};

template <std::size_t K>
PyObject* worded_call(PyObject* function, PyObject* const* args, std::size_t nargsf, PyObject* keywords) {
    nb::object plain;
    if (keywords && has_str_subclass_name(keywords)) [[unlikely]] {
        plain = plain_names(keywords);
        if (!plain) return nullptr;
        keywords = plain.ptr();
    }
    PyObject* result = dispatchers[K](function, args, nargsf, keywords);
    if (!result) [[unlikely]]
        reword_argument_error(function, args, nargsf, keywords);
    return result;
}

template <std::size_t... K>
constexpr std::array<vectorcallfunc, sizeof...(K)> make_trampolines(std::index_sequence<K...>) {
    return {&worded_call<K>...};
}

constexpr std::array<vectorcallfunc, dispatcher_capacity> trampolines =
    make_trampolines(std::make_index_sequence<dispatcher_capacity>{});

// --- Signatures ---------------------------------------------------------------
//
// nanobind's function objects carry no text signature that `inspect` reads,
// and the interpreter derives a class's signature from its `__init__`, which
// is such a function. Each function object type (and the metaclass) is given
// a `__signature__` getter once, answering from the parameters declared for
// the function (`described_functions`); objects it knows nothing of (those
// of another extension) answer AttributeError, as before.

std::unordered_set<PyObject*>& described_classes() {
    static auto* classes = new std::unordered_set<PyObject*>();
    return *classes;
}

PyObject* no_signature() {
    PyErr_SetString(PyExc_AttributeError, "__signature__");
    return nullptr;
}

// The `inspect.Signature` of the parameters, after a `self` where asked.
PyObject* make_signature(const Parameters& parameters, bool with_self) {
    try {
        const nb::object inspect = nb::module_::import_("inspect");
        const nb::object parameter = inspect.attr("Parameter");
        const nb::object positional = parameter.attr("POSITIONAL_OR_KEYWORD");
        const nb::object keyword = parameter.attr("KEYWORD_ONLY");
        nb::list list;
        if (with_self) list.append(parameter("self", positional));
        for (std::size_t i = 0; i < parameters.names.size(); ++i) {
            const nb::object& kind = i < parameters.keyword_only_from ? positional : keyword;
            const nb::object fallback = i < parameters.defaults.size() ? parameters.defaults[i] : nb::object();
            if (fallback.is_valid())
                list.append(parameter(parameters.names[i], kind, nb::arg("default") = fallback));
            else
                list.append(parameter(parameters.names[i], kind));
        }
        return inspect.attr("Signature")(list).release().ptr();
    } catch (nb::python_error& error) {
        error.restore();
    } catch (...) {
        set_error_from_current_exception();
    }
    return nullptr;
}

PyObject* function_signature(PyObject* function, void*) {
    const auto found = described_functions().find(function);
    if (found == described_functions().end()) return no_signature();
    return make_signature(found->second, found->second.bound);
}

PyObject* bound_method_signature(PyObject* method, void*) {
    PyObject* function = PyObject_GetAttrString(method, "__func__");
    if (!function) return nullptr;
    // The bound method keeps its function alive.
    Py_DECREF(function);
    const auto found = described_functions().find(function);
    if (found == described_functions().end()) return no_signature();
    return make_signature(found->second, false);
}

// The first class of the type's method resolution order whose own dictionary
// holds `name`, with that entry (borrowed); nulls where none does.
std::pair<PyObject*, PyObject*> defined_in_mro(PyTypeObject* type, const char* name) {
    PyObject* mro = type->tp_mro;
    if (!mro || !PyTuple_Check(mro)) return {nullptr, nullptr};
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(mro); ++i) {
        PyObject* owner = PyTuple_GET_ITEM(mro, i);
        PyObject* dict = reinterpret_cast<PyTypeObject*>(owner)->tp_dict;
        if (!dict) continue;
        if (PyObject* entry = PyDict_GetItemString(dict, name)) return {owner, entry};
    }
    return {nullptr, nullptr};
}

// A class answers the parameters of the `__init__` it uses, without `self`;
// a class of this module without a constructor answers no parameters. A
// signature written into a class body (of a Python subclass) stands, read as
// the interpreter reads a class attribute: through its descriptor, if any.
PyObject* class_signature(PyObject* type, void*) {
    auto* object = reinterpret_cast<PyTypeObject*>(type);
    if (const auto [owner, declared] = defined_in_mro(object, "__signature__"); declared) {
        if (const descrgetfunc get = Py_TYPE(declared)->tp_descr_get) {
            // The descriptor's code may drop the class's own reference.
            const nb::object held = nb::borrow(declared);
            return get(declared, nullptr, type);
        }
        return Py_NewRef(declared);
    }
    const auto [owner, init] = defined_in_mro(object, "__init__");
    if (init) {
        const auto found = described_functions().find(init);
        if (found != described_functions().end()) return make_signature(found->second, false);
    }
    if (owner && described_classes().contains(owner)) return make_signature(Parameters{}, false);
    return no_signature();
}

// The getter sits on the metaclass, which every class of nanobind shares (a
// Python subclass of this module's classes, and the classes of any other
// extension built on it), and as a data descriptor it also takes the
// assignments to `__signature__` of those classes. It stores and deletes
// them in the class's own dictionary, where `class_signature` finds them,
// and refuses them on an immutable type, as the interpreter would.
int set_class_signature(PyObject* type, PyObject* value, void*) {
    auto* object = reinterpret_cast<PyTypeObject*>(type);
    if (PyType_HasFeature(object, Py_TPFLAGS_IMMUTABLETYPE)) {
        PyErr_Format(PyExc_TypeError, "cannot set '__signature__' attribute of immutable type '%s'", object->tp_name);
        return -1;
    }
    if (value) {
        if (PyDict_SetItemString(object->tp_dict, "__signature__", value) < 0) return -1;
    } else if (PyDict_DelItemString(object->tp_dict, "__signature__") < 0) {
        if (!PyErr_ExceptionMatches(PyExc_KeyError)) return -1;
        PyErr_Format(PyExc_AttributeError, "type object '%s' has no attribute '__signature__'", object->tp_name);
        return -1;
    }
    PyType_Modified(object);
    return 0;
}

PyGetSetDef function_getters[] = {{"__signature__", function_signature, nullptr, nullptr, nullptr},
                                  {nullptr, nullptr, nullptr, nullptr, nullptr}};
PyGetSetDef bound_method_getters[] = {{"__signature__", bound_method_signature, nullptr, nullptr, nullptr},
                                      {nullptr, nullptr, nullptr, nullptr, nullptr}};
PyGetSetDef class_getters[] = {{"__signature__", class_signature, set_class_signature, nullptr, nullptr},
                               {nullptr, nullptr, nullptr, nullptr, nullptr}};

// Adds the getter to a type that lacks it. The interpreter reads the type's
// dictionary through a cache, which `PyType_Modified` clears.
void add_getter(PyTypeObject* type, PyGetSetDef* getter) {
    if (PyDict_GetItemString(type->tp_dict, getter->name)) return;
    nb::object descriptor = nb::steal(PyDescr_NewGetSet(type, getter));
    if (!descriptor || PyDict_SetItemString(type->tp_dict, getter->name, descriptor.ptr()) < 0)
        throw nb::python_error();
    PyType_Modified(type);
}

// The function's type and, for a method, the type of the method bound to an
// instance.
void add_signature_getters(PyObject* function) {
    PyTypeObject* type = Py_TYPE(function);
    if (PyDict_GetItemString(type->tp_dict, function_getters->name)) return;
    add_getter(type, function_getters);
    if (!type->tp_descr_get) return;
    nb::object bound = nb::steal(type->tp_descr_get(function, Py_None, nullptr));
    if (!bound) throw nb::python_error();
    if (Py_TYPE(bound.ptr()) != type) add_getter(Py_TYPE(bound.ptr()), bound_method_getters);
}

}  // namespace

void describe_class(nb::handle type) {
    add_getter(Py_TYPE(type.ptr()), class_getters);
    described_classes().insert(type.ptr());
}

void word_argument_errors(nb::handle function, Parameters parameters) {
    PyObject* object = function.ptr();
    PyTypeObject* type = Py_TYPE(object);
    if (!PyType_HasFeature(type, Py_TPFLAGS_HAVE_VECTORCALL) || type->tp_vectorcall_offset <= 0)
        throw kestrone::Stop(kestrone::format("{} is not called through a vector call", parameters.function));
    auto* slot = reinterpret_cast<vectorcallfunc*>(reinterpret_cast<char*>(object) + type->tp_vectorcall_offset);
    const auto trampoline = std::find(trampolines.begin(), trampolines.end(), *slot);
    if (trampoline == trampolines.end()) {
        std::size_t k = 0;
        while (k < dispatcher_capacity && dispatchers[k] && dispatchers[k] != *slot) ++k;
        if (k == dispatcher_capacity || !*slot)
            throw kestrone::Stop(kestrone::format("no room to word the argument errors of {}", parameters.function));
        dispatchers[k] = *slot;
        *slot = trampolines[k];
    }
    add_signature_getters(object);
    described_functions()[object] = std::move(parameters);
}

// --- Instantiation --------------------------------------------------------------

namespace {

// The constructor slots nanobind gave each class that refuses instantiation,
// kept for `allow_instantiation`.
std::unordered_map<PyTypeObject*, std::pair<newfunc, vectorcallfunc>>& withheld_constructors() {
    static auto* table = new std::unordered_map<PyTypeObject*, std::pair<newfunc, vectorcallfunc>>();
    return *table;
}

PyObject* refuse_new(PyTypeObject* type, PyObject*, PyObject*) {
    nb::handle cls(reinterpret_cast<PyObject*>(type));
    try {
        const std::string module = nb::cast<std::string>(cls.attr("__module__"));
        const std::string name = nb::cast<std::string>(cls.attr("__qualname__"));
        PyErr_Format(PyExc_TypeError, "cannot create '%s.%s' instances", module.c_str(), name.c_str());
    } catch (nb::python_error& error) {
        error.restore();
    } catch (...) {
        PyErr_Format(PyExc_TypeError, "cannot create '%s' instances", type->tp_name);
    }
    return nullptr;
}

}  // namespace

void refuse_instantiation(nb::handle type) {
    auto* object = reinterpret_cast<PyTypeObject*>(type.ptr());
    if (object->tp_new == refuse_new) return;
    withheld_constructors()[object] = {object->tp_new, object->tp_vectorcall};
    // Calls of the class then go through the interpreter's own call of a
    // type, which asks `tp_new` first.
    object->tp_new = refuse_new;
    object->tp_vectorcall = nullptr;
}

void allow_instantiation(nb::handle type) {
    auto* object = reinterpret_cast<PyTypeObject*>(type.ptr());
    const auto found = withheld_constructors().find(object);
    if (found == withheld_constructors().end()) return;
    object->tp_new = found->second.first;
    object->tp_vectorcall = found->second.second;
    withheld_constructors().erase(found);
}

void detail::raise_initialised_meanwhile(const char* python_name) {
    throw PyFailure(PyExc_TypeError,
                    kestrone::format("'{}' object was initialised while its constructor ran", python_name));
}

void detail::raise_foreign_level(const char* python_name, nb::handle instance) {
    throw PyFailure(PyExc_TypeError, kestrone::format("{}.__init__() cannot initialise a '{}' object", python_name,
                                                      python_type_qualname(instance)));
}

nb::handle detail::class_member(nb::handle type, const char* name) {
    PyObject* dict = reinterpret_cast<PyTypeObject*>(type.ptr())->tp_dict;
    PyObject* member = PyDict_GetItemString(dict, name);
    if (!member) throw kestrone::Stop(kestrone::format("the class has no member {}", name));
    if (PyObject_TypeCheck(member, &PyProperty_Type)) {
        // The property holds its getter, so a borrowed handle stays valid.
        nb::object getter = nb::borrow(member).attr("fget");
        return getter.ptr();
    }
    return member;
}

}  // namespace zelmar
