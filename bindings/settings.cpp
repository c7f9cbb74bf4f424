// zelmar.Settings: the explicit evaluation context.

#include <optional>

#include "core.hpp"
#include "modules.hpp"
#include "pysettings.hpp"
#include "pytime.hpp"

namespace zelmar {

// Returns the wrapper's shared pointer by const reference, so a construction that copies it shares
// ownership of the very Settings object the caller passed rather than a snapshot of it.
const std::shared_ptr<kestrone::Settings>& extract_settings(Call& call, nb::handle object, const char* parameter) {
    return extract_wrapped<settings::PySettings>(call, object, parameter).value();
}

}  // namespace zelmar

// Registers the class on the root module, wires its constructor and accessors, then exports it
// under its Python name.
void zelmar::register_settings(Modules& modules) {
    using settings::PySettings;
    Class<PySettings> cls(modules.root, "Settings", "zelmar",
                          "Settings()\n--\n\n"
                          "The explicit, non-global store of the evaluation date and the conventions flags.\n\n"
                          "There is no global singleton: the exact settings object passed to a construction is "
                          "the one it reads, so instruments built against different Settings do not see each "
                          "other's evaluation date.");
    // Each Python Settings starts from its own freshly allocated library Settings; nothing is
    // shared between two Settings() calls, which is how separate objects keep separate evaluation
    // dates.
    cls.constructor("(self) -> None", [](Call&) { return PySettings(std::make_shared<kestrone::Settings>()); })
        .method(
            "set_evaluation_date", Access::Shared, "(self, date: zelmar.time.Date) -> None",
            [](PySettings& self, Call& call, nb::handle date) {
                // The date is extracted before the setter runs, so a bad argument raises without
                // touching the stored date or notifying anyone.
                self.value()->set_evaluation_date(extract_date(call, date, "date"));
            },
            arg("date"),
            "Set the evaluation date, notifying observers if it changed.\n\n"
            "The new date is stored before the notification goes out, so an observer that recomputes "
            "during the notification reads it.\n\n"
            "Args:\n    date: the new evaluation date; observers are notified only when it differs from the "
            "date already set.")
        .method(
            "set_using_at_par_coupons", Access::Shared, "(self, value: bool) -> None",
            [](PySettings& self, Call&, nb::handle value) {
                self.value()->set_using_at_par_coupons(extract_bool(value, "value"));
            },
            arg("value"),
            "Select par or indexed Ibor coupon forecasting before constructing instruments.\n\n"
            "The setting does not invalidate prices already cached: it matters for instruments constructed "
            "afterwards.")
        .method("using_at_par_coupons", Access::Shared, "(self) -> bool",
                [](PySettings& self, Call&) { return self.value()->using_at_par_coupons(); },
                "Return whether Ibor coupons use par forecasting (the default).")
        .method(
            "set_include_todays_cash_flows", Access::Shared, "(self, value: bool | None) -> None",
            [](PySettings& self, Call&, nb::handle value) {
                // An empty optional stands for None and clears the flag; True or False set it. Any
                // other object fails in extract_bool before the setter is called.
                std::optional<bool> flag;
                if (!value.is_none()) flag = extract_bool(value, "value");
                self.value()->set_include_todays_cash_flows(flag);
            },
            arg("value"),
            "Set whether cash flows on today's date enter an NPV; None clears.\n\n"
            "The flag is three-valued: while it is unset, each pricing site applies its own default.")
        .method(
            "include_todays_cash_flows", Access::Shared, "(self) -> bool | None",
            [](PySettings& self, Call&) -> nb::object {
                // Mirrors the setter: an unset flag comes back as None rather than False, so
                // callers can tell an unset flag from an explicit False.
                const std::optional<bool> flag = self.value()->include_todays_cash_flows();
                if (!flag) return nb::none();
                return nb::bool_(*flag);
            },
            "Return the current setting, or None while it is unset.");
    // The class is also added to the root module under the name Settings, making it reachable as
    // zelmar.Settings.
    module_add(modules.root, "Settings", cls.raw());
}
