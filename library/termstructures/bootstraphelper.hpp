#pragma once
// Bootstrap helpers: one market quote with the instrument that prices it off
// a curve, and the dates that say where the helper's curve node sits.
//
// A bootstrapped curve holds its helpers and moves one node per helper until
// the helper's implied quote, computed off the curve being built, equals the
// market quote. `BootstrapHelper<Curve>` is the interface every helper
// implements, generic over the kind of curve it fits (`RateHelper` for yield
// curves); `BootstrapHelperBase` is the record each helper holds: the quote,
// the helper's observable and observer, the curves it feeds and its five
// dates. A helper whose dates follow the evaluation date of a `Settings`
// object builds its record through `RelativeDateHelperBase`.
//
// Ownership: a curve holds its helpers strongly; a helper holds its curves
// only weakly (the link it prices on and the list of curves it feeds), and
// the re-initialisation of a relative-date helper holds the helper weakly,
// so no cycle keeps anything alive.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "patterns/observable.hpp"
#include "quote.hpp"
#include "settings.hpp"
#include "time/date.hpp"

namespace kestrone {

class YieldTermStructure;

// Where a helper's node sits, for the helpers that let the user choose.
enum class Pillar : std::uint8_t {
    MaturityDate = 0,
    LastRelevantDate = 1,
    CustomDate = 2,
};

// Whether the evaluation date counts as changed: set against unset (either
// way) or a different date.
constexpr bool evaluation_date_changed(std::optional<Date> last, std::optional<Date> current) noexcept {
    return last != current;
}

// The evaluation-date state of a relative-date helper, shared by its record
// and by the callback of its observer.
struct EvaluationDateWatch {
    std::shared_ptr<Settings> settings;
    // The evaluation date seen last; at construction, the settings' current
    // one (possibly unset).
    std::optional<Date> last_evaluation_date;
    bool follows_evaluation_date = true;
    // Re-runs the helper's date set-up. Installed once the helper exists; it
    // holds the helper weakly.
    std::function<void()> reinitialise;

    // The check of every notification the helper's observer receives: when
    // the helper follows the evaluation date and it changed, records it and
    // re-initialises. True when the dates were rebuilt.
    bool check();
};

class BootstrapHelperBase {
  public:
    // The general form: registers `observer` with the quote handle, so that a
    // changed or relinked quote notifies `observable`'s observers. No curves,
    // null dates.
    static BootstrapHelperBase from_parts(QuoteHandle quote, std::shared_ptr<Observable> observable,
                                          std::shared_ptr<Observer> observer,
                                          std::shared_ptr<EvaluationDateWatch> date_watch);
    // A helper with fixed dates: a fresh observable, an observer that only
    // forwards to it, no date watch.
    static BootstrapHelperBase with_fixed_dates(QuoteHandle quote);

    BootstrapHelperBase(BootstrapHelperBase&&) noexcept = default;
    BootstrapHelperBase& operator=(BootstrapHelperBase&&) noexcept = default;
    BootstrapHelperBase(const BootstrapHelperBase&) = delete;
    BootstrapHelperBase& operator=(const BootstrapHelperBase&) = delete;

    const QuoteHandle& quote() const noexcept { return quote_; }
    Observable& observable() const noexcept { return *observable_; }
    const std::shared_ptr<Observable>& shared_observable() const noexcept { return observable_; }
    const std::shared_ptr<Observer>& observer() const noexcept { return observer_; }
    // Present for relative-date helpers only.
    const std::shared_ptr<EvaluationDateWatch>& date_watch() const noexcept { return date_watch_; }

    // Removes the entries of curves that no longer exist, then appends
    // `curve` (no duplicate check).
    void register_curve(std::weak_ptr<const void> curve);
    // True as soon as one registered curve still exists.
    bool any_curve_alive() const noexcept;
    std::size_t registered_curve_count() const noexcept { return curves_.size(); }

    // The date operations with their fallbacks (a null date means unset):
    // maturity falls back on the latest relevant date, that on the latest
    // date, the latest date and the pillar on each other's stored values.
    Date earliest_date() const noexcept { return earliest_; }
    Date maturity_date() const noexcept { return maturity_.is_null() ? latest_relevant_date() : maturity_; }
    Date latest_relevant_date() const noexcept { return latest_relevant_.is_null() ? latest_date() : latest_relevant_; }
    Date pillar_date() const noexcept { return pillar_.is_null() ? latest_ : pillar_; }
    Date latest_date() const noexcept { return latest_.is_null() ? pillar_ : latest_; }

    // The fit that holds the helper while it runs (see `HelperHold`), or
    // null.
    const void* fit_holder() const noexcept { return holder_; }

    // The stored dates, written by the helper types.
    void set_earliest_date(Date d) noexcept { earliest_ = d; }
    void set_maturity_date(Date d) noexcept { maturity_ = d; }
    void set_latest_relevant_date(Date d) noexcept { latest_relevant_ = d; }
    void set_pillar_date(Date d) noexcept { pillar_ = d; }
    void set_latest_date(Date d) noexcept { latest_ = d; }

  private:
    friend struct HelperHoldAccess;

    BootstrapHelperBase(QuoteHandle quote, std::shared_ptr<Observable> observable,
                        std::shared_ptr<Observer> observer, std::shared_ptr<EvaluationDateWatch> date_watch);

    QuoteHandle quote_;
    std::shared_ptr<Observable> observable_;
    std::shared_ptr<Observer> observer_;
    std::vector<std::weak_ptr<const void>> curves_;
    std::shared_ptr<EvaluationDateWatch> date_watch_;
    Date earliest_;
    Date latest_;
    Date maturity_;
    Date latest_relevant_;
    Date pillar_;
    // The fit holding the helper and how many holds it took (a helper listed
    // twice, a fit that restarts itself); fits change them on a helper
    // they only read otherwise.
    mutable const void* holder_ = nullptr;
    mutable std::size_t holds_ = 0;
};

// Takes and lets go of the hold of one fit on a helper.
struct HelperHoldAccess {
    // False, changing nothing, when another fit holds the helper.
    static bool take(const BootstrapHelperBase& base, const void* fit) noexcept {
        if (base.holder_ != nullptr && base.holder_ != fit) return false;
        base.holder_ = fit;
        ++base.holds_;
        return true;
    }
    static void release(const BootstrapHelperBase& base) noexcept {
        if (base.holds_ != 0 && --base.holds_ == 0) base.holder_ = nullptr;
    }
};

// The record of a helper whose dates follow the evaluation date of a
// `Settings` object. Construction has two phases, because the record exists
// before its helper: `make` builds the record (the watch, the observer that
// runs the watch's check and then notifies the helper's observable, its
// registration with the settings when it follows the evaluation date, and
// with the quote), and once the helper is shared, `bind_reinitialise`
// installs the re-initialisation, holding the helper weakly.
struct RelativeDateHelperBase {
    static BootstrapHelperBase make(QuoteHandle quote, std::shared_ptr<Settings> settings,
                                    bool follows_evaluation_date);

    // `reinitialise(helper)` re-runs the helper's date set-up; it is called
    // while the helper exists and skipped after.
    template <class Helper, class Reinitialise>
    static void bind_reinitialise(const std::shared_ptr<Helper>& helper, Reinitialise reinitialise) {
        std::weak_ptr<Helper> weak = helper;
        helper->base().date_watch()->reinitialise = [weak, reinitialise = std::move(reinitialise)] {
            if (std::shared_ptr<Helper> h = weak.lock()) reinitialise(*h);
        };
    }
};

namespace detail {

Date resolve_pillar_date(Pillar pillar, Date custom_pillar_date, Date earliest_date, Date maturity_date,
                         Date latest_relevant_date);
[[noreturn, gnu::cold]] void fail_term_structure_not_set();
[[noreturn, gnu::cold]] void fail_helper_held(Date pillar);

}  // namespace detail

template <class Curve>
class BootstrapHelper {
  public:
    using curve_type = Curve;

    virtual ~BootstrapHelper() = default;
    BootstrapHelper(const BootstrapHelper&) = delete;
    BootstrapHelper& operator=(const BootstrapHelper&) = delete;

    // Curves register here; it fires when the quote, the evaluation date (for
    // relative-date helpers) or another input of the helper changes.
    Observable& observable() const noexcept { return base_.observable(); }
    const BootstrapHelperBase& base() const noexcept { return base_; }

    // The quote that the linked curve implies.
    virtual double implied_quote() const = 0;
    const QuoteHandle& quote() const noexcept { return base_.quote(); }
    // The quote's value minus the implied quote. The quote is read first: an
    // empty handle or an unset quote fails before anything is priced.
    virtual double quote_error() const {
        const double quote_value = base_.quote().current_link()->value();
        return quote_value - implied_quote();
    }
    // Links the helper to the curve being bootstrapped, weakly. Helper types
    // that price through handles of their own relink those first (weakly,
    // without registering observers), then call this.
    virtual void set_term_structure(const std::shared_ptr<Curve>& curve) { term_structure_ = curve; }

    virtual Date earliest_date() const { return base_.earliest_date(); }
    virtual Date maturity_date() const { return base_.maturity_date(); }
    virtual Date latest_relevant_date() const { return base_.latest_relevant_date(); }
    virtual Date pillar_date() const { return base_.pillar_date(); }
    virtual Date latest_date() const { return base_.latest_date(); }

    // The linked curve; throws "term structure not set to this instance of
    // bootstrap helper" when none was linked or it no longer exists.
    std::shared_ptr<Curve> term_structure() const {
        std::shared_ptr<Curve> curve = term_structure_.lock();
        if (!curve) [[unlikely]]
            detail::fail_term_structure_not_set();
        return curve;
    }

    // Whether `term_structure` would answer: a curve is linked and exists.
    bool has_term_structure() const noexcept { return !term_structure_.expired(); }

    // Called by the curves that take the helper, with their weak self link.
    void register_curve(std::weak_ptr<const void> curve) { base_.register_curve(std::move(curve)); }

    // The pillar of a helper that lets the user choose it: the maturity, the
    // latest relevant date, or a custom date within [earliest, latest
    // relevant] (both ends included).
    static Date resolve_pillar_date(Pillar pillar, Date custom_pillar_date, Date earliest_date, Date maturity_date,
                                    Date latest_relevant_date) {
        return detail::resolve_pillar_date(pillar, custom_pillar_date, earliest_date, maturity_date,
                                           latest_relevant_date);
    }

  protected:
    explicit BootstrapHelper(BootstrapHelperBase base) : base_(std::move(base)) {}
    // For the helper types, which set the dates.
    BootstrapHelperBase& mutable_base() noexcept { return base_; }

  private:
    BootstrapHelperBase base_;
    std::weak_ptr<Curve> term_structure_;
};

// The helpers of yield curves.
using RateHelper = BootstrapHelper<YieldTermStructure>;

// The hold of one fit on the helpers it links to its curve, from before
// the first link until the fit ends, on every way out. A fit links each
// helper to the curve it fits, and its residuals read that link: a second
// fit that relinked one of the helpers in the middle (another curve on the
// same helpers, queried from a helper or a penalty function of the first)
// would leave the first one fitting a curve its residuals no longer read.
// So a fit refuses helpers that another fit holds, before it links any:
// "helper with pillar {} is being fitted by another curve; curves that
// share helpers cannot be calculated inside each other's fit". The same
// fit may hold a helper more than once. A hold refers to its lists, which
// must outlive it.
template <class Helper>
class HelperHold {
  public:
    HelperHold() = default;
    // Holds every helper of both lists for `fit`, or none and throws.
    HelperHold(std::span<const std::shared_ptr<Helper>> helpers, std::span<const std::shared_ptr<Helper>> more,
               const void* fit)
        : helpers_(helpers), more_(more) {
        const std::size_t taken = take(helpers_, fit);
        if (taken != helpers_.size()) {
            release(helpers_.first(taken));
            detail::fail_helper_held(helpers_[taken]->pillar_date());
        }
        const std::size_t taken_more = take(more_, fit);
        if (taken_more != more_.size()) {
            release(helpers_);
            release(more_.first(taken_more));
            detail::fail_helper_held(more_[taken_more]->pillar_date());
        }
    }
    HelperHold(std::span<const std::shared_ptr<Helper>> helpers, const void* fit) : HelperHold(helpers, {}, fit) {}
    ~HelperHold() {
        release(helpers_);
        release(more_);
    }
    HelperHold(HelperHold&& other) noexcept
        : helpers_(std::exchange(other.helpers_, {})), more_(std::exchange(other.more_, {})) {}
    HelperHold& operator=(HelperHold&&) = delete;
    HelperHold(const HelperHold&) = delete;
    HelperHold& operator=(const HelperHold&) = delete;

  private:
    static std::size_t take(std::span<const std::shared_ptr<Helper>> helpers, const void* fit) noexcept {
        std::size_t k = 0;
        while (k < helpers.size() && HelperHoldAccess::take(helpers[k]->base(), fit)) ++k;
        return k;
    }
    static void release(std::span<const std::shared_ptr<Helper>> helpers) noexcept {
        for (const std::shared_ptr<Helper>& helper : helpers) HelperHoldAccess::release(helper->base());
    }

    std::span<const std::shared_ptr<Helper>> helpers_;
    std::span<const std::shared_ptr<Helper>> more_;
};

}  // namespace kestrone
