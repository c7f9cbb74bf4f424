/*
 * Keeps the library settings behind a shared pointer, so the extractor hands back the very pointer
 * the Python object holds, and any copy of it shares those settings.
 */
#pragma once
// zelmar.Settings and its extractor.

#include <memory>

#include "core.hpp"
#include "settings.hpp"

namespace zelmar::settings {

class PySettings : public Wrapped<PySettings, std::shared_ptr<kestrone::Settings>> {
  public:
    static constexpr const char* type_path = "zelmar::settings::PySettings";
    static constexpr const char* python_name = "Settings";
    using Wrapped::Wrapped;
};

}  // namespace zelmar::settings

namespace zelmar {

const std::shared_ptr<kestrone::Settings>& extract_settings(Call& call, nb::handle object, const char* parameter);

}  // namespace zelmar
