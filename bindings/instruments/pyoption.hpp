#pragma once
// The call/put flag of zelmar.instruments and its argument conversion.
//
// The Python values (Call 0, Put 1) are not the library's payoff signs
// (+1, -1): the conversion maps one onto the other.

#include "core.hpp"
#include "enums.hpp"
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
