/*
 * Builds the common record of an interest-rate index and routes its past fixings through the
 * fixing store of its `Settings`. The `IndexCore` constructor normalises the tenor, composes the
 * display name and its upper-cased store key, then hooks a forwarding observer to the evaluation
 * date and to that key's fixings. `Index` wraps one core and reads and writes fixings under the
 * key, after checking the date against the fixing calendar.
 */
#include "indexes/index.hpp"

#include <utility>

#include "errors.hpp"
#include "indexes/unicode_upper.hpp"

namespace kestrone {

namespace {

std::string tenor_label(Period tenor, std::int32_t fixing_days) {
    // Only a one-day tenor with 0, 1 or 2 fixing days gets a special label; 1D with 3 fixing days
    // falls through to the plain period text.
    if (Period::eq(tenor, Period(1, TimeUnit::Days))) {
        switch (fixing_days) {
            case 0: return "ON";
            case 1: return "TN";
            case 2: return "SN";
            default: break;
        }
    }
    return to_text(tenor);
}

}  // namespace

Period IndexCore::normalized_tenor(Period tenor) noexcept {
    // 24M gives 24 % 12 == 0 and becomes 2Y; 18M leaves remainder 6 and stays 18M.
    if (tenor.unit() == TimeUnit::Months && tenor.length() % 12 == 0)
        return Period(tenor.length() / 12, TimeUnit::Years);
    return tenor;
}

IndexCore::IndexCore(std::string family_name, Period tenor, std::int32_t fixing_days, Currency currency,
                     Calendar fixing_calendar, DayCounter day_counter, std::shared_ptr<Settings> settings)
    : family_name_(std::move(family_name)),
      currency_(std::move(currency)),
      tenor_(normalized_tenor(tenor)),
      day_counter_(std::move(day_counter)),
      fixing_calendar_(std::move(fixing_calendar)),
      settings_(std::move(settings)),
      observable_(std::make_shared<Observable>()),
      link_observer_(CallbackObserver::forwarding(observable_)),
      fixing_days_(fixing_days) {
    KS_STOP_UNLESS(settings_ != nullptr, "an index needs a Settings object");
    // Composed in the body because it reads the normalised `tenor_` and `day_counter_`, so a 12M
    // index is labelled from 1Y.
    name_ = family_name_ + tenor_label(tenor_, fixing_days_) + " " + std::string(day_counter_.name());
    fixings_key_ = unicode_upper(name_);
    // The key must exist before registration, since the fixings registration is made under
    // `fixings_key_`.
    settings_->evaluation_date_observable().register_observer(link_observer_);
    settings_->register_with_fixings(fixings_key_, link_observer_);
}

Index::Index(std::string family_name, Period tenor, std::int32_t fixing_days, Currency currency,
             Calendar fixing_calendar, DayCounter day_counter, std::shared_ptr<Settings> settings)
    : core_(std::move(family_name), tenor, fixing_days, std::move(currency), std::move(fixing_calendar),
            std::move(day_counter), std::move(settings)) {}

void Index::add_fixing(Date date, double value) const {
    KS_REQUIRE(!date.is_null(), "cannot add fixing on a null date");
    KS_REQUIRE(core_.fixing_calendar().is_business_day(date), "{} is not a valid fixing date", date.diagnostic());
    // The store receives a one-element list under the upper-cased key, so differently cased names
    // share it.
    core_.settings()->add_fixings(core_.fixings_key(), {Settings::Fixing{date, value}});
}

std::optional<double> Index::past_fixing(Date date) const {
    KS_REQUIRE(core_.fixing_calendar().is_business_day(date), "{} is not a valid fixing date", date.diagnostic());
    return core_.settings()->fixing(core_.fixings_key(), date);
}

}  // namespace kestrone
