#pragma once
// The call/put flag and the vanilla option of zelmar.instruments, and the
// flag's argument conversion.
//
// The Python values (Call 0, Put 1) are not the library's payoff signs
// (+1, -1): the conversion maps one onto the other.

#include <memory>

#include "core.hpp"
#include "enums.hpp"
#include "instruments/vanillaoption.hpp"
#include "option.hpp"

namespace zelmar::option {

struct OptionTypeTag {
    static constexpr const char* name = "OptionType";
    static constexpr const char* members[] = {"Call", "Put"};
};
using OptionTypeEnum = Enumeration<OptionTypeTag>;

}  // namespace zelmar::option

namespace zelmar {

// An `OptionType` member (an integer is refused), as the library's sign.
inline kestrone::OptionType extract_option_type(nb::handle object, const char* parameter) {
    return option::OptionTypeEnum::extract(object, parameter) == 0 ? kestrone::OptionType::Call
                                                                   : kestrone::OptionType::Put;
}

}  // namespace zelmar

namespace zelmar::option {

using VanillaOptionPtr = std::shared_ptr<kestrone::VanillaOption>;

// The only owner of its core option: the shared pointer exists for the
// option's observers, and no other Python object can reach the option.
class PyVanillaOption : public Wrapped<PyVanillaOption, VanillaOptionPtr> {
  public:
    static constexpr const char* type_path = "zelmar::option::PyVanillaOption";
    static constexpr const char* python_name = "VanillaOption";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::option
