/*
 * Builds DayCounter values over shared conventions and supplies the default run-of-periods year
 * fraction. Factories pick a convention class and wrap it in a DayCounter; conventions without
 * per-instance data reuse one function-local static instance. The DayCounter constructor insists
 * on a non-null convention. Streaming and formatting both go through the convention's name.
 */
#include "time/daycounter.hpp"

#include <ostream>

#include "errors.hpp"
#include "time/daycounters/actual360.hpp"
#include "time/daycounters/actual365fixed.hpp"
#include "time/daycounters/actualactual.hpp"
#include "time/daycounters/thirty360.hpp"

namespace kestrone {

namespace {

// The conventions without data are shared by every day counter made from
// them; building one then costs a reference count, not an allocation.
template <class Impl, class... Args>
const std::shared_ptr<const DayCounterImpl>& shared_instance(Args... args) {
    // There is one instance per template instantiation, built on the first call; C++ makes that
    // initialisation thread-safe.
    static const std::shared_ptr<const DayCounterImpl> instance = std::make_shared<const Impl>(args...);
    return instance;
}

}  // namespace

void DayCounterImpl::year_fractions(std::span<const Date> dates, std::span<double> out) const {
    KS_STOP_UNLESS(dates.size() == out.size() + 1, "consecutive periods need one date more than fractions");
    // Each period gets null reference dates, so three dates fill two fractions. An empty out with
    // exactly one date passes and writes nothing.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = year_fraction(dates[i], dates[i + 1], Date(), Date());
}

DayCounter::DayCounter(std::shared_ptr<const DayCounterImpl> impl) : impl_(std::move(impl)) {
    // The forwarding members dereference impl_ without a check, so this null test is what keeps
    // them valid.
    KS_STOP_UNLESS(impl_ != nullptr, "a day counter needs a convention");
}

DayCounter DayCounter::actual360_with(bool include_last) {
    static const std::shared_ptr<const DayCounterImpl> excluded = std::make_shared<const Actual360>(false);
    static const std::shared_ptr<const DayCounterImpl> included = std::make_shared<const Actual360>(true);
    // Each flag has its own shared instance, and their names differ, so equality tells them apart.
    return DayCounter(include_last ? included : excluded);
}

DayCounter DayCounter::actual365_fixed() { return DayCounter(shared_instance<Actual365Fixed>()); }

DayCounter DayCounter::actual_actual(ActualActualConvention convention) {
    switch (convention) {
        case ActualActualConvention::Isma:
        case ActualActualConvention::Bond:
            return DayCounter(shared_instance<ActualActualIsma>());
        case ActualActualConvention::Isda:
        case ActualActualConvention::Historical:
        case ActualActualConvention::Actual365:
            return DayCounter(shared_instance<ActualActualIsda>());
        case ActualActualConvention::Afb:
        case ActualActualConvention::Euro:
            return DayCounter(shared_instance<ActualActualAfb>());
    }
    // Reached only when the value is outside the seven enumerators.
    KS_FAIL("unknown Actual/Actual convention {}", static_cast<int>(convention));
}

DayCounter DayCounter::thirty360(Thirty360Convention convention, Date termination_date) {
    // Allocated on each call rather than shared, since each instance carries its own termination
    // date.
    return DayCounter(std::make_shared<const Thirty360>(thirty360_kind(convention), termination_date));
}

void format_value(std::string& out, const DayCounter& day_counter) { out += day_counter.name(); }

std::ostream& operator<<(std::ostream& out, const DayCounter& day_counter) { return out << day_counter.name(); }

}  // namespace kestrone
