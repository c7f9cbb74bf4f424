#pragma once

#include "core.hpp"

namespace zelmar::settings {

class PySettings : public Wrapped<PySettings, int> {
  public:
    static constexpr const char* type_path = "zelmar::settings::PySettings";
    static constexpr const char* python_name = "Settings";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::settings
