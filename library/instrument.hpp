#pragma once
// Instruments: priced objects that value themselves lazily.
//
// An instrument keeps the results of its last valuation and values itself
// again only when a result is asked for and a notification has marked those
// results stale (the query rule of `LazyObject`, which instruments use with
// always-forward on and deferral off). A valuation first asks the instrument
// whether it has expired: an expired instrument takes fixed values (NPV and
// error estimate 0) without consulting any engine. Otherwise it is marked
// calculated before the work starts, so that a change arriving during the run
// marks it stale again, and it is valued by its attached pricing engine (or by
// its own `perform_calculations`, for the few types that need no engine).
//
// Hooks for a concrete type:
//  - `is_expired`, always;
//  - `setup_arguments`: take the block with `argument_block<YourArguments>`
//    (exact type, else "wrong argument type") and fill it. A type whose block
//    contains another type's block fills that inner part through a
//    non-virtual filler of the other type, so the part is filled the same way
//    whichever instrument owns the outer block;
//  - `fetch_results`, when the engine returns more than `InstrumentResults`:
//    take the block with `result_block<YourResults>`, copy the further fields,
//    then call `Instrument::fetch_results` for the base results;
//  - `setup_expired`, when there are further results: call the default first.
// A constructor registers `observer()` with everything the instrument reads.
// Instruments live in `std::shared_ptr`.

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "pricingengine.hpp"
#include "patterns/lazyobject.hpp"
#include "patterns/observable.hpp"
#include "time/date.hpp"

namespace kestrone {

class Instrument;

// The instrument's copy of the base results of its last valuation, absent
// values as empty optionals.
struct InstrumentValues {
    std::optional<double> npv;
    std::optional<double> error_estimate;
    std::optional<Date> valuation_date;
    // Shared with the engine's block they were copied from.
    AdditionalResults additional_results;
};

// What an instrument registers with the observables it depends on. Kept apart
// from the instrument so that a constructor can register it; it does not
// defer when busy, so a notification that comes back to an instrument still
// being told of the previous one is passed by.
class InstrumentObserver final : public Observer {
  public:
    explicit InstrumentObserver(Instrument& instrument) noexcept : instrument_(&instrument) {}
    void update() override;
    bool defers_when_busy() const override { return false; }

  private:
    friend class Instrument;
    // Cleared when the instrument goes; an observable may still hold the
    // observer for the rest of a notification.
    Instrument* instrument_;
};

namespace detail {

[[noreturn, gnu::cold]] void fail_npv_not_provided();
[[noreturn, gnu::cold]] void fail_error_estimate_not_provided();
[[noreturn, gnu::cold]] void fail_valuation_date_not_provided();
[[noreturn, gnu::cold]] void fail_additional_result_not_provided(const std::string& name);
[[noreturn, gnu::cold]] void fail_additional_result_wrong_type(const std::string& name);

}  // namespace detail

class Instrument : public LazyObject, public std::enable_shared_from_this<Instrument> {
  public:
    ~Instrument() override;
    Instrument(const Instrument&) = delete;
    Instrument& operator=(const Instrument&) = delete;

    // Values the instrument unless its results are current (or it is frozen).
    // A failure leaves it not calculated and failed, with its results record
    // as the failed run left it: every accessor values again (and fails
    // again) before reading it.
    using LazyObject::calculate;
    // Values it now whatever the flags (keeping `frozen`), then notifies its
    // observers, also when the valuation fails.
    using LazyObject::recalculate;

    // Each calculates first. A calculated instrument answers from its cache.
    double npv() const {
        if (!is_calculated()) [[unlikely]]
            calculate();
        if (!results_.npv) [[unlikely]]
            detail::fail_npv_not_provided();
        return *results_.npv;
    }
    double error_estimate() const {
        if (!is_calculated()) [[unlikely]]
            calculate();
        if (!results_.error_estimate) [[unlikely]]
            detail::fail_error_estimate_not_provided();
        return *results_.error_estimate;
    }
    Date valuation_date() const {
        if (!is_calculated()) [[unlikely]]
            calculate();
        if (!results_.valuation_date) [[unlikely]]
            detail::fail_valuation_date_not_provided();
        return *results_.valuation_date;
    }
    const AdditionalResults& additional_results() const {
        if (!is_calculated()) [[unlikely]]
            calculate();
        return results_.additional_results;
    }
    // The additional result `name` as a `T` (engines store `double` and
    // `std::vector<double>`), after valuing: "{} not provided" when the
    // engine gave no such result, "{} does not hold the requested type" when
    // it holds another type.
    template <class T>
    const T& additional_result(const std::string& name) const {
        const AdditionalResults& all = additional_results();
        const auto it = all.find(name);
        if (it == all.end() || !it->second) [[unlikely]]
            detail::fail_additional_result_not_provided(name);
        const T* value = std::any_cast<T>(it->second.get());
        if (value == nullptr) [[unlikely]]
            detail::fail_additional_result_wrong_type(name);
        return *value;
    }
    // The results record as it stands, without valuing.
    const InstrumentValues& results() const noexcept { return results_; }

    const std::shared_ptr<PricingEngine>& pricing_engine() const noexcept { return engine_; }
    // Attaches, replaces (also by the same engine) or, with null, detaches
    // the engine, then marks the results stale and notifies the observers as
    // a notification would.
    void set_pricing_engine(std::shared_ptr<PricingEngine> engine);
    // Attaches or replaces the engine and marks the results stale without
    // telling anyone, whatever the frozen and updating flags: for an engine
    // that puts another engine on the instrument it values inside its own
    // calculation.
    void set_pricing_engine_quietly(std::shared_ptr<PricingEngine> engine);

    // What the instrument registers with the observables it reads.
    std::shared_ptr<Observer> observer() const { return observer_; }

    // Hooks (see the top of this file).
    virtual bool is_expired() const = 0;
    // Fills the engine's arguments. An instrument that fills no block accepts
    // none: the default fails with "wrong argument type".
    virtual void setup_arguments(PricingEngineArguments& arguments) const;
    // Copies the base results of the block ("no results returned from
    // pricing engine" when it has none); the previous additional results are
    // released.
    virtual void fetch_results(const PricingEngineResults& results) const;

  protected:
    Instrument();

    // NPV and error estimate 0, no valuation date, no additional results.
    virtual void setup_expired() const;
    // The run of the attached engine: reset, arguments, validation,
    // calculation, results, with the engine held throughout ("null pricing
    // engine" without one). The first failing step ends the run with its
    // error, unchanged.
    void perform_calculations() const override;

    // For types that value themselves, and for further expired values.
    InstrumentValues& writable_results() const noexcept { return results_; }

  private:
    bool results_without_calculation() const final;
    void attach(std::shared_ptr<PricingEngine> engine);

    mutable InstrumentValues results_;
    std::shared_ptr<InstrumentObserver> observer_;
    std::shared_ptr<PricingEngine> engine_;
};

}  // namespace kestrone
