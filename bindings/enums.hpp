#pragma once
// Enumerations for Python: classes whose members print as "Frequency.Annual",
// compare equal to their integer values, exist once each, are shared by all
// threads and are not hashable. One template serves every enumeration: an
// enumeration is a tag type naming its class and members,
//
//   struct FrequencyTag {
//       static constexpr const char* name = "Frequency";
//       static constexpr const char* members[] = {"Annual", "Semiannual", ...};
//   };
//
// and `Enumeration<FrequencyTag>` defines the class, hands out the member
// objects and extracts members from arguments.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "core.hpp"

namespace zelmar {

namespace detail {

// Equality as the enumerations define it: a member of the same class by
// value, anything the interpreter's integer conversion takes by that
// integer, everything else NotImplemented.
nb::object enum_equals_integer(int value, nb::handle other, bool negate);

}  // namespace detail

template <class Tag>
class Enumeration {
  public:
    struct Member {
        int value;
    };

    static constexpr std::size_t size = std::size(Tag::members);

    static void define(nb::handle module, const char* module_path, const char* doc) {
        nb::class_<Member> cls(module, Tag::name, doc, nb::is_final());
        cls.attr("__module__") = module_path;
        // No member can be made beyond those listed.
        refuse_instantiation(cls);
        describe_class(cls);
        const auto def = [&cls](const char* name, auto body, const auto&... extra) {
            cls.def(name, std::move(body), extra...);
            word_argument_errors(detail::class_member(cls, name),
                                 detail::parameters_of(std::string(Tag::name) + "." + name, true, extra...));
        };
        // The instance comes as a handle, so that an unbound call on another
        // object (`Frequency.__int__(1.5)`) is refused in the module's words.
        def("__repr__", [](nb::handle self) { return repr(value_of(self)); });
        def("__int__", [](nb::handle self) { return value_of(self); });
        def("__eq__", [](nb::handle self, nb::handle other) { return equals(value_of(self), other, false); },
            arg("other"));
        def("__ne__", [](nb::handle self, nb::handle other) { return equals(value_of(self), other, true); },
            arg("other"));
        cls.attr("__hash__") = nb::none();
        members().clear();
        for (std::size_t i = 0; i < size; ++i) {
            nb::object member = nb::cast(Member{static_cast<int>(i)});
            cls.attr(Tag::members[i]) = member;
            members().push_back(member);
        }
    }

    // The one member object of a Python value.
    static nb::object member(int value) { return members().at(static_cast<std::size_t>(value)); }

    // The Python value of an argument that must be a member.
    static int extract(nb::handle object, const char* parameter) {
        if (!nb::isinstance<Member>(object)) raise_type_mismatch(object, Tag::name, parameter);
        return nb::cast<const Member&>(object, false).value;
    }

    static std::string repr(int value) {
        return kestrone::format("{}.{}", Tag::name, Tag::members[static_cast<std::size_t>(value)]);
    }

  private:
    static int value_of(nb::handle self) {
        if (!nb::isinstance<Member>(self)) raise_type_mismatch(self, Tag::name, {});
        return nb::cast<const Member&>(self, false).value;
    }

    static nb::object equals(int value, nb::handle other, bool negate) {
        if (nb::isinstance<Member>(other))
            return nb::bool_((value == nb::cast<const Member&>(other, false).value) != negate);
        return detail::enum_equals_integer(value, other, negate);
    }

    // Filled by `define`; lives as long as the process, like the class.
    static std::vector<nb::object>& members() {
        static auto* objects = new std::vector<nb::object>();
        return *objects;
    }
};

}  // namespace zelmar
