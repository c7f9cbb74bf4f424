// zelmar.Settings: the explicit evaluation context.

#include "core.hpp"
#include "modules.hpp"
#include "pysettings.hpp"

namespace zelmar::settings {

void register_class(Modules& modules) {
    Class<PySettings> cls(modules.root, "Settings", "zelmar",
                          "Settings()\n\nThe evaluation context: evaluation date, conventions flags and the store "
                          "of past index fixings. Curves, indexes and instruments built against one Settings "
                          "read that one.");
    cls.constructor("(self) -> None", [](Call&) { return PySettings(0); });
    module_add(modules.root, "Settings", cls.raw());
}

}  // namespace zelmar::settings

void zelmar::register_settings(Modules& modules) { settings::register_class(modules); }
