// zelmar.instruments.MakeSwaption: placeholder.
#include "modules.hpp"
void zelmar::register_make_swaption(Modules&) {}
