/*
 * Builds the record each bootstrap helper holds, and checks the evaluation date for relative-date
 * helpers. Every record is made through from_parts, which registers the helper's observer with the
 * quote. with_fixed_dates gives the record a forwarding observer and no watch.
 * RelativeDateHelperBase::make shares one EvaluationDateWatch between the record and an observer
 * callback that runs check on each notification; check records a changed evaluation date and
 * re-runs the installed date set-up. The detail functions resolve a chosen pillar and raise the
 * errors the helper templates throw.
 */
#include "termstructures/bootstraphelper.hpp"

#include <algorithm>

#include "errors.hpp"

namespace kestrone {

// While the helper does not follow the evaluation date, every call returns false, so its dates are
// never rebuilt.
bool EvaluationDateWatch::check() {
    if (!follows_evaluation_date) return false;
    const std::optional<Date> current = settings->evaluation_date();
    if (!evaluation_date_changed(last_evaluation_date, current)) return false;
    // The date is stored before re-initialising, so a notification raised during the set-up finds
    // it unchanged and returns false. It is stored even when no re-initialisation has been
    // installed yet.
    last_evaluation_date = current;
    if (reinitialise) reinitialise();
    return true;
}

BootstrapHelperBase::BootstrapHelperBase(QuoteHandle quote, std::shared_ptr<Observable> observable,
                                         std::shared_ptr<Observer> observer,
                                         std::shared_ptr<EvaluationDateWatch> date_watch)
    : quote_(std::move(quote)),
      observable_(std::move(observable)),
      observer_(std::move(observer)),
      date_watch_(std::move(date_watch)) {
    // Checked before the registration below, which passes the observer on.
    KS_STOP_UNLESS(observable_ && observer_, "a bootstrap helper needs its observable and observer");
    quote_.register_observer(observer_);
}

BootstrapHelperBase BootstrapHelperBase::from_parts(QuoteHandle quote, std::shared_ptr<Observable> observable,
                                                    std::shared_ptr<Observer> observer,
                                                    std::shared_ptr<EvaluationDateWatch> date_watch) {
    return BootstrapHelperBase(std::move(quote), std::move(observable), std::move(observer), std::move(date_watch));
}

BootstrapHelperBase BootstrapHelperBase::with_fixed_dates(QuoteHandle quote) {
    auto observable = std::make_shared<Observable>();
    std::shared_ptr<Observer> observer = CallbackObserver::forwarding(observable);
    return from_parts(std::move(quote), std::move(observable), std::move(observer), nullptr);
}

void BootstrapHelperBase::register_curve(std::weak_ptr<const void> curve) {
    // Dropping expired entries on each registration keeps the list from growing with curves that
    // were destroyed.
    std::erase_if(curves_, [](const std::weak_ptr<const void>& c) { return c.expired(); });
    curves_.push_back(std::move(curve));
}

bool BootstrapHelperBase::any_curve_alive() const noexcept {
    return std::any_of(curves_.begin(), curves_.end(), [](const std::weak_ptr<const void>& c) { return !c.expired(); });
}

BootstrapHelperBase RelativeDateHelperBase::make(QuoteHandle quote, std::shared_ptr<Settings> settings,
                                                 bool follows_evaluation_date) {
    KS_REQUIRE(settings != nullptr, "no settings given to a relative-date helper");
    // Seeding the watch with the current date means a notification that leaves the date as it was
    // rebuilds nothing.
    const std::optional<Date> today = settings->evaluation_date();
    auto watch = std::make_shared<EvaluationDateWatch>(
        EvaluationDateWatch{std::move(settings), today, follows_evaluation_date, {}});
    auto observable = std::make_shared<Observable>();
    // The dates are rebuilt before the curves hear of the change.
    std::shared_ptr<Observer> observer = CallbackObserver::make([watch] { watch->check(); }, observable);
    // A helper that does not follow the date hears only of its quote, and its check returns false
    // anyway.
    if (follows_evaluation_date) watch->settings->evaluation_date_observable().register_observer(observer);
    return BootstrapHelperBase::from_parts(std::move(quote), std::move(observable), std::move(observer),
                                           std::move(watch));
}

namespace detail {

Date resolve_pillar_date(Pillar pillar, Date custom_pillar_date, Date earliest_date, Date maturity_date,
                         Date latest_relevant_date) {
    switch (pillar) {
        case Pillar::MaturityDate: return maturity_date;
        case Pillar::LastRelevantDate: return latest_relevant_date;
        case Pillar::CustomDate:
            // The checks accept both ends of the window, so a custom date equal to the earliest or
            // to the latest relevant date passes.
            KS_REQUIRE(!custom_pillar_date.is_null(), "custom pillar date must be provided");
            KS_REQUIRE(custom_pillar_date >= earliest_date,
                       "pillar date must be later than or equal to the instrument's earliest date");
            KS_REQUIRE(custom_pillar_date <= latest_relevant_date,
                       "pillar date must be before or equal to the instrument's latest relevant date");
            return custom_pillar_date;
    }
    // Reached only for a value outside the three enumerators.
    KS_STOP("unknown pillar choice {}", static_cast<int>(pillar));
}

void fail_term_structure_not_set() { KS_FAIL("term structure not set to this instance of bootstrap helper"); }

void fail_helper_held(Date pillar) {
    KS_FAIL(
        "helper with pillar {} is being fitted by another curve; curves that share helpers cannot be calculated "
        "inside each other's fit",
        pillar);
}

}  // namespace detail

}  // namespace kestrone
