// zelmar.instruments: the call/put flag of options.

#include "instruments/pyoption.hpp"

#include "modules.hpp"

void zelmar::register_option_type(Modules& modules) {
    option::OptionTypeEnum::define(modules.instruments, "zelmar.instruments",
                                   "Whether an option is a call or a put: Call pays max(F - K, 0), Put pays "
                                   "max(K - F, 0).");
}
