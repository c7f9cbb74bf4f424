// What every bootstrap helper reads of the curve it is linked to, against the
// dates it declares. The iterative bootstrap puts a helper's node on its
// pillar and ends the curve at the latest pillar or latest relevant date of
// its helpers, so a price that reads the curve past the helper's latest
// relevant date either fails the fit ("past max curve time") or leans on an
// extrapolation that the fit never looked at.
//
// Each helper is linked to a recording curve, which answers at any date and
// keeps the latest one asked: a flat 3% yield curve, a flat 1% hazard rate,
// flat 2.5% zero and year-on-year inflation curves, a flat 1% year-on-year
// optionlet volatility. All count Actual/365 (Fixed) from the evaluation
// date, so a time t is 365 t days. The helpers are built around weekends,
// holidays (TARGET: Good Friday 29 Mar and Easter Monday 1 Apr 2024, 1 May,
// 25 and 26 Dec, 1 Jan; the US calendars: 4 Jul, Labor Day 2 Sep 2024, 1 Jan)
// and month ends.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "indexes/ibor/euribor.hpp"
#include "indexes/ibor/libor.hpp"
#include "indexes/ibor/overnight.hpp"
#include "indexes/inflationindex.hpp"
#include "pricingengines/inflation/inflationcapfloorengines.hpp"
#include "termstructures/credit/defaultprobabilityhelpers.hpp"
#include "termstructures/credit/flathazardrate.hpp"
#include "termstructures/inflation/inflationhelpers.hpp"
#include "termstructures/inflation/interpolatedyoyinflationcurve.hpp"
#include "termstructures/ratehelpers/ratehelpers_testing.hpp"
#include "termstructures/volatility/inflation/yoyoptionlethelpers.hpp"
#include "termstructures/yields/basisswapratehelpers.hpp"
#include "termstructures/yields/bondhelpers.hpp"
#include "termstructures/yields/flatforward.hpp"
#include "termstructures/yields/overnightfutureratehelpers.hpp"
#include "termstructures/yields/ratehelpers.hpp"
#include "time/calendars/target.hpp"
#include "time/calendars/unitedkingdom.hpp"
#include "time/calendars/unitedstates.hpp"
#include "time/calendars/weekendsonly.hpp"
#include "time/schedule.hpp"

namespace kestrone {
namespace {

using testing::quote_of;
using testing::settings_on;

using enum TimeUnit;
using enum BusinessDayConvention;

const DayCounter act365 = DayCounter::actual365_fixed();
const DayCounter act360 = DayCounter::actual360();
const DayCounter bond_basis = DayCounter::thirty360(Thirty360Convention::BondBasis);

// ---- The recording curves

// The latest time a curve was asked for, from the curve's reference date. As
// a date it is the first day not before that time: a read a fraction of a
// day past a date (an instantaneous forward there) counts as past it, as the
// range check of a curve ending on that date would.
class LatestRead {
  public:
    explicit LatestRead(Date reference) : reference_(reference) {}

    void note(double t) const {
        if (t > latest_) latest_ = t;
    }
    void note(Date d) const { note((d - reference_) / 365.0); }
    bool any() const { return latest_ > -std::numeric_limits<double>::infinity(); }
    Date date() const { return reference_ + static_cast<std::int32_t>(std::ceil(latest_ * 365.0 - 1e-6)); }

  private:
    Date reference_;
    mutable double latest_ = -std::numeric_limits<double>::infinity();
};

TermStructureBase fixed_at(Date reference) {
    return TermStructureBase::with_reference_date(reference, std::nullopt, act365);
}

// A flat continuously compounded 3%. Both the checked and the raw discount
// factor are recorded, whichever a caller asks for.
class RecordingYieldCurve final : public YieldTermStructure {
  public:
    explicit RecordingYieldCurve(Date reference) : YieldTermStructure(fixed_at(reference)), reads(reference) {}

    Date max_date() const override { return Date::max_date(); }
    double discount(double t, bool extrapolate = false) const override {
        reads.note(t);
        return YieldTermStructure::discount(t, extrapolate);
    }
    double discount_impl(double t) const override {
        reads.note(t);
        return std::exp(-0.03 * t);
    }

    LatestRead reads;
};

// A flat 1% hazard rate. The ISDA engine accepts only curves it recognises
// as piecewise flat: the curve lets itself be recognised as a flat hazard
// rate of its own rate, while every read still comes here.
class RecordingCreditCurve final : public DefaultProbabilityTermStructure {
  public:
    explicit RecordingCreditCurve(Date reference)
        : DefaultProbabilityTermStructure(fixed_at(reference)),
          reads(reference),
          shape_(FlatHazardRate::with_rate(reference, rate, act365)) {}

    Date max_date() const override { return Date::max_date(); }
    double survival_probability_impl(double t) const override {
        reads.note(t);
        return std::exp(-rate * t);
    }
    double default_density_impl(double t) const override {
        reads.note(t);
        return rate * std::exp(-rate * t);
    }
    double hazard_rate_impl(double t) const override {
        reads.note(t);
        return rate;
    }
    const DefaultProbabilityTermStructure* as_any() const override { return shape_.get(); }

    static constexpr double rate = 0.01;
    LatestRead reads;

  private:
    std::shared_ptr<FlatHazardRate> shape_;
};

// Inflation curves read a date at the start of its inflation period, so the
// date recorded is that start.
class RecordingZeroInflationCurve final : public ZeroInflationTermStructure {
  public:
    RecordingZeroInflationCurve(Date reference, Date base_date)
        : ZeroInflationTermStructure(fixed_at(reference), base_date, Frequency::Monthly, std::nullopt, nullptr),
          reads(reference) {}

    Date max_date() const override { return Date::max_date(); }
    double zero_rate_impl(double t) const override {
        reads.note(t);
        return 0.025;
    }

    LatestRead reads;
};

class RecordingYoYInflationCurve final : public YoYInflationTermStructure {
  public:
    RecordingYoYInflationCurve(Date reference, Date base_date)
        : YoYInflationTermStructure(fixed_at(reference), base_date, Frequency::Monthly, std::nullopt, nullptr),
          reads(reference) {}

    Date max_date() const override { return Date::max_date(); }
    double yoy_rate_impl(double t) const override {
        reads.note(t);
        return 0.025;
    }

    LatestRead reads;
};

// A flat 1% optionlet volatility whose variance runs from `base_date`.
class RecordingYoYVolatility final : public YoYOptionletVolatilitySurface {
  public:
    RecordingYoYVolatility(Date reference, Date base_date)
        : YoYOptionletVolatilitySurface(fixed_at(reference)), reads(reference), base_date_(base_date) {}

    Date max_date() const override { return Date::max_date(); }
    Date base_date() const override { return base_date_; }
    double volatility(Date exercise_date, double, Period) const override {
        reads.note(exercise_date);
        return 0.01;
    }
    double total_variance(Date exercise_date, double strike, Period lag) const override {
        const double t = act365.year_fraction(base_date_, exercise_date);
        return std::pow(volatility(exercise_date, strike, lag), 2) * t;
    }

    LatestRead reads;

  private:
    Date base_date_;
};

// ---- The check

template <class... Parts>
std::string describe(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// Prices `helper` on `curve` and checks that its price reads nothing past
// the helper's latest relevant date.
template <class Helper, class Curve>
void expect_reads_within(const std::string& name, Helper& helper, const std::shared_ptr<Curve>& curve) {
    helper.set_term_structure(curve);
    try {
        EXPECT_TRUE(std::isfinite(helper.implied_quote())) << name;
        EXPECT_TRUE(std::isfinite(helper.quote_error())) << name;
    } catch (const std::exception& failure) {
        ADD_FAILURE() << name << " fails to price: " << failure.what();
        return;
    }
    ASSERT_TRUE(curve->reads.any()) << name << " reads nothing of its curve";
    const Date read = curve->reads.date();
    EXPECT_LE(read, helper.latest_relevant_date())
        << name << " reads its curve up to " << read << ", past its latest relevant date "
        << helper.latest_relevant_date() << " (pillar " << helper.pillar_date() << ", maturity "
        << helper.maturity_date() << ")";
}

template <class Helper>
void expect_yield_reads_within(const std::string& name, Helper& helper, Date today) {
    expect_reads_within(name, helper, std::make_shared<RecordingYieldCurve>(today));
}

// Mon 15 Jan 2024; Tue 27 Feb (spot on Thu 29 Feb, a month end); Good Friday
// and the Saturday after it (spot Thu 4 Apr); Fri 26 Apr (spot on Tue 30
// Apr, a month end, before 1 May); Wed 30 Oct (spot on Fri 1 Nov); Tue 24
// Dec and Mon 30 Dec 2024 (spot over the year-end holidays).
const std::vector<Date> ibor_dates = {Date(15, 1, 2024),  Date(27, 2, 2024),  Date(29, 3, 2024),
                                      Date(30, 3, 2024),  Date(26, 4, 2024),  Date(30, 10, 2024),
                                      Date(24, 12, 2024), Date(30, 12, 2024)};

// The recorders see the latest date asked, to the day, whatever the query.
TEST(HelperReads, RecordersSeeTheLatestDateAsked) {
    const Date today(15, 1, 2024);
    const Date d(17, 6, 2024);
    {
        const auto curve = std::make_shared<RecordingYieldCurve>(today);
        curve->discount_date(d);
        curve->discount_date(d - 30);
        EXPECT_EQ(curve->reads.date(), d);
        // An instantaneous forward reads a step past its date.
        curve->forward_rate_dates(d, d, act365, Compounding::Continuous, Frequency::Annual);
        EXPECT_EQ(curve->reads.date(), d + 1);
    }
    {
        const auto curve = std::make_shared<RecordingCreditCurve>(today);
        EXPECT_FALSE(curve->reads.any());
        curve->default_probability_between_dates(today, d);
        EXPECT_EQ(curve->reads.date(), d);
    }
    {
        const auto curve = std::make_shared<RecordingZeroInflationCurve>(today, Date(1, 12, 2023));
        curve->zero_rate_date(d);
        EXPECT_EQ(curve->reads.date(), Date(1, 6, 2024));
    }
}

// ---- Yield-curve helpers

using IborMaker = std::function<std::shared_ptr<IborIndex>(const std::shared_ptr<Settings>&)>;

IborMaker euribor(Period tenor) {
    return [tenor](const std::shared_ptr<Settings>& s) { return Euribor::make(tenor, {}, s); };
}

TEST(HelperReads, DepositsReadNoFurtherThanTheirMaturity) {
    const std::pair<const char*, IborMaker> indexes[] = {
        {"1W Euribor", euribor(Period(1, Weeks))},
        {"1M Euribor", euribor(Period(1, Months))},
        {"3M Euribor", euribor(Period(3, Months))},
        {"6M Euribor", euribor(Period(6, Months))},
        {"12M Euribor", euribor(Period(12, Months))},
        // Fixed in London, valued and rolled on London and New York.
        {"3M USD Libor", [](const auto& s) { return UsdLibor::make(Period(3, Months), {}, s); }},
        {"1M GBP Libor", [](const auto& s) { return GbpLibor::make(Period(1, Months), {}, s); }},
        {"1M same-day TARGET deposit", [](const auto& s) { return testing::same_day_index(Period(1, Months), s); }},
    };
    std::vector<Date> dates = ibor_dates;
    // Mon 2 Jul 2029: London spot is Wed 4 Jul, a New York holiday.
    dates.push_back(Date(2, 7, 2029));
    for (const Date today : dates) {
        for (const auto& [name, index] : indexes) {
            const auto settings = settings_on(today);
            const auto helper = DepositRateHelper::make(quote_of(0.03), *index(settings));
            expect_yield_reads_within(describe(name, " deposit on ", today), *helper, today);
        }
    }
}

TEST(HelperReads, FrasReadNoFurtherThanTheirLatestRelevantDate) {
    struct Shape {
        int months_to_start;
        int tenor_months;
    };
    const Shape shapes[] = {{0, 3}, {1, 3}, {3, 6}, {6, 6}, {11, 1}, {9, 12}};
    for (const Date today : ibor_dates) {
        for (const Shape& s : shapes) {
            for (const bool indexed : {true, false}) {
                for (const Pillar pillar : {Pillar::LastRelevantDate, Pillar::MaturityDate}) {
                    const auto settings = settings_on(today);
                    const auto index = Euribor::make(Period(s.tenor_months, Months), {}, settings);
                    const auto helper = FraRateHelper::make(quote_of(0.03), Period(s.months_to_start, Months),
                                                            *index, indexed, pillar);
                    expect_yield_reads_within(describe(s.months_to_start, "x", s.months_to_start + s.tenor_months,
                                                       indexed ? " indexed" : " par", " FRA on ", today,
                                                       pillar == Pillar::MaturityDate ? " (maturity pillar)" : ""),
                                              *helper, today);
                }
            }
        }
    }
}

// USD Libor fixes on London and values on London and New York: the start of
// a FRA is a London business day, which may be a New York holiday.
TEST(HelperReads, UsdLiborFrasReadNoFurtherThanTheirLatestRelevantDate) {
    // Spot Mon 4 Jun 2029, one month on Wed 4 Jul.
    const Date today(31, 5, 2029);
    for (const bool indexed : {true, false}) {
        const auto settings = settings_on(today);
        const auto libor = UsdLibor::make(Period(3, Months), {}, settings);
        const auto helper = FraRateHelper::make(quote_of(0.03), Period(1, Months), *libor, indexed);
        expect_yield_reads_within(describe("1x4 USD Libor ", indexed ? "indexed" : "par", " FRA on ", today),
                                  *helper, today);
    }
}

// An indexed window forecasts the fixing of its start, which runs from that
// fixing's value date (the next business day when the start is none) over
// the index tenor.
TEST(HelperReads, FrasOverExplicitDatesReadNoFurtherThanTheirLatestRelevantDate) {
    const Date today(15, 1, 2024);
    struct Window {
        Date start, end;
    };
    const Window windows[] = {
        {Date(17, 4, 2024), Date(17, 7, 2024)},  // business days
        // Sat 1 Jun: the fixing's value date is Mon 3 Jun, its 3M end Tue 3
        // Sep, past the index maturity of the start (Mon 2 Sep).
        {Date(1, 6, 2024), Date(1, 9, 2024)},
        // Good Friday: the fixing (Wed 27 Mar) is valued on Tue 2 Apr.
        {Date(29, 3, 2024), Date(28, 6, 2024)},
        {Date(1, 4, 2024), Date(1, 7, 2024)},    // Easter Monday
        {Date(1, 5, 2024), Date(1, 8, 2024)},    // Labour Day
        {Date(30, 11, 2024), Date(28, 2, 2025)},  // Saturday, a month end
        {Date(1, 1, 2025), Date(1, 4, 2025)},    // New Year's Day
        {Date(25, 12, 2024), Date(25, 3, 2025)},  // Christmas
    };
    for (const Window& w : windows) {
        for (const bool indexed : {true, false}) {
            const auto settings = settings_on(today);
            const auto index = Euribor::three_months({}, settings);
            const auto helper = FraRateHelper::from_dates(quote_of(0.03), w.start, w.end, *index, indexed);
            expect_yield_reads_within(
                describe(indexed ? "indexed" : "par", " FRA from ", w.start, " to ", w.end), *helper, today);
        }
    }
}

TEST(HelperReads, InterestRateFuturesReadNoFurtherThanTheirMaturity) {
    const Date today(15, 1, 2024);
    const auto settings = settings_on(today);
    const auto euribor3m = Euribor::three_months({}, settings);
    const auto euribor1m = Euribor::make(Period(1, Months), {}, settings);
    const Calendar target = calendars::target();
    using enum FuturesType;
    const std::pair<const char*, std::function<std::shared_ptr<FuturesRateHelper>()>> cases[] = {
        {"IMM Mar 2024, 3 months", [&] {
             return FuturesRateHelper::make(quote_of(96.5), Date(20, 3, 2024), 3, target, ModifiedFollowing, false,
                                            act360, {}, Imm);
         }},
        {"IMM Dec 2024 on 3M Euribor",
         [&] { return FuturesRateHelper::from_index(quote_of(96.5), Date(18, 12, 2024), *euribor3m, {}, Imm); }},
        {"IMM Jun 2024 to the third IMM date on",
         [&] { return FuturesRateHelper::from_end_date(quote_of(96.5), Date(19, 6, 2024), Date(), act360, {}, Imm); }},
        {"ASX Mar 2024, 3 months", [&] {
             return FuturesRateHelper::make(quote_of(96.5), Date(8, 3, 2024), 3, target, Following, false, act360,
                                            {}, Asx);
         }},
        {"ASX Mar 2024 to the third ASX date on",
         [&] { return FuturesRateHelper::from_end_date(quote_of(96.5), Date(8, 3, 2024), Date(), act360, {}, Asx); }},
        // 29 Feb rolls to the month end under the end-of-month rule.
        {"custom 29 Feb 2024, 3 months, end of month", [&] {
             return FuturesRateHelper::make(quote_of(96.5), Date(29, 2, 2024), 3, target, ModifiedFollowing, true,
                                            act360, {}, Custom);
         }},
        {"custom Sat 1 Jun 2024 on 1M Euribor",
         [&] { return FuturesRateHelper::from_index(quote_of(96.5), Date(1, 6, 2024), *euribor1m, {}, Custom); }},
        {"custom Good Friday 2024 to Sat 29 Jun", [&] {
             return FuturesRateHelper::from_end_date(quote_of(96.5), Date(29, 3, 2024), Date(29, 6, 2024), act360,
                                                     {}, Custom);
         }},
    };
    for (const auto& [name, make] : cases) expect_yield_reads_within(describe(name, " future"), *make(), today);
}

TEST(HelperReads, SwapsReadNoFurtherThanTheirLatestRelevantDate) {
    struct Shape {
        const char* name;
        Period tenor;
        Frequency fixed_frequency;
        Period index_tenor;
        Period forward_start;
        Calendar calendar;
        Pillar pillar;
        bool exogenous_discount;
    };
    const Calendar target = calendars::target();
    const Shape shapes[] = {
        {"2Y annual vs 6M", Period(2, Years), Frequency::Annual, Period(6, Months), Period(0, Days), target,
         Pillar::LastRelevantDate, false},
        {"1Y annual vs 3M, 6M forward", Period(1, Years), Frequency::Annual, Period(3, Months), Period(6, Months),
         target, Pillar::LastRelevantDate, false},
        {"5Y semiannual vs 6M, maturity pillar", Period(5, Years), Frequency::Semiannual, Period(6, Months),
         Period(0, Days), target, Pillar::MaturityDate, false},
        // A short first period ahead of a 12M coupon.
        {"18M annual vs 12M", Period(18, Months), Frequency::Annual, Period(12, Months), Period(0, Days), target,
         Pillar::LastRelevantDate, false},
        // Schedules on London while the index fixes on TARGET (1 May is a
        // London business day).
        {"6M vs 6M on London", Period(6, Months), Frequency::Annual, Period(6, Months), Period(0, Days),
         calendars::united_kingdom(), Pillar::LastRelevantDate, false},
        {"3Y annual vs 6M, exogenous discount", Period(3, Years), Frequency::Annual, Period(6, Months),
         Period(0, Days), target, Pillar::LastRelevantDate, true},
    };
    for (const bool par : {true, false}) {
        for (const Date today : ibor_dates) {
            for (const Shape& s : shapes) {
                const auto settings = settings_on(today);
                settings->set_using_at_par_coupons(par);
                const auto index = Euribor::make(s.index_tenor, {}, settings);
                Handle<YieldTermStructure> discount;
                if (s.exogenous_discount) discount.link_to(std::make_shared<FlatForward>(today, 0.03, act365));
                const auto helper = SwapRateHelper::make(quote_of(0.03), s.tenor, s.calendar, s.fixed_frequency,
                                                         ModifiedFollowing, bond_basis, *index, discount,
                                                         s.forward_start, {}, s.pillar);
                expect_yield_reads_within(
                    describe(s.name, " swap on ", today, par ? " (par coupons)" : " (indexed coupons)"), *helper,
                    today);
            }
        }
    }
}

// The at-par switch of the settings is read at every valuation: a helper
// set up under one choice and priced under the other forecasts its coupons
// over the other period (at par up to the accrual end, indexed over the
// index tenor).
TEST(HelperReads, SwapsPricedAfterTheAtParSwitchReadNoFurtherThanTheirLatestRelevantDate) {
    struct Case {
        const char* name;
        Date today;
        Period tenor;
        Period index_tenor;
    };
    const Case cases[] = {
        // One 12M coupon over 17 Jan to 17 Jul 2024, indexed to 17 Jan 2025.
        {"6M vs 12M", Date(15, 1, 2024), Period(6, Months), Period(12, Months)},
        // Spot on the month end Tue 30 Apr: the schedule ends on 30 Oct, the
        // index (end of month) on 31 Oct.
        {"6M vs 6M", Date(26, 4, 2024), Period(6, Months), Period(6, Months)},
    };
    for (const Case& c : cases) {
        for (const bool par_at_set_up : {true, false}) {
            const std::string when = par_at_set_up ? "set up at par, priced indexed" : "set up indexed, priced at par";
            const auto settings = settings_on(c.today);
            settings->set_using_at_par_coupons(par_at_set_up);
            const auto index = Euribor::make(c.index_tenor, {}, settings);
            const auto swap = SwapRateHelper::make(quote_of(0.03), c.tenor, calendars::target(), Frequency::Annual,
                                                   ModifiedFollowing, bond_basis, *index);
            // An 18M basis swap ends on a 6M stub of the 12M index.
            const Handle<YieldTermStructure> flat(std::make_shared<FlatForward>(c.today, 0.03, act365));
            const auto basis = IborIborBasisSwapRateHelper::make(
                quote_of(0.001), Period(18, Months), 2, calendars::target(), ModifiedFollowing, false,
                Euribor::make(Period(12, Months), flat, settings), Euribor::make(Period(3, Months), flat, settings),
                flat, true);
            settings->set_using_at_par_coupons(!par_at_set_up);
            expect_yield_reads_within(describe(c.name, " swap on ", c.today, ", ", when), *swap, c.today);
            expect_yield_reads_within(describe("18M 12M vs 3M basis swap on ", c.today, ", ", when), *basis,
                                      c.today);
        }
    }
}

TEST(HelperReads, OvernightIndexedSwapsReadNoFurtherThanTheirLatestRelevantDate) {
    using Maker = std::function<std::shared_ptr<OvernightIndex>(const std::shared_ptr<Settings>&)>;
    const Maker estr = [](const auto& s) { return Estr::make({}, s); };
    const Maker sofr = [](const auto& s) { return Sofr::make({}, s); };
    struct Shape {
        const char* name;
        Maker index;
        std::uint32_t settlement_days;
        Period tenor;
        std::uint32_t payment_lag;
        Frequency frequency;
        Period forward_start;
        RateAveraging averaging;
        Pillar pillar;
    };
    using enum RateAveraging;
    const Shape shapes[] = {
        {"ESTR 2Y annual", estr, 2, Period(2, Years), 0, Frequency::Annual, Period(0, Days), Compound,
         Pillar::LastRelevantDate},
        {"ESTR 1Y averaged", estr, 2, Period(1, Years), 0, Frequency::Annual, Period(0, Days), Simple,
         Pillar::LastRelevantDate},
        {"ESTR 2Y annual, paid 2 days late, maturity pillar", estr, 2, Period(2, Years), 2, Frequency::Annual,
         Period(0, Days), Compound, Pillar::MaturityDate},
        {"ESTR 1Y, 6M forward", estr, 2, Period(1, Years), 0, Frequency::Annual, Period(6, Months), Compound,
         Pillar::LastRelevantDate},
        {"ESTR 1W same day", estr, 0, Period(1, Weeks), 0, Frequency::Annual, Period(0, Days), Compound,
         Pillar::LastRelevantDate},
        {"ESTR 18M semiannual averaged, paid 1 day late", estr, 2, Period(18, Months), 1, Frequency::Semiannual,
         Period(0, Days), Simple, Pillar::LastRelevantDate},
        {"SOFR 1M", sofr, 2, Period(1, Months), 0, Frequency::Annual, Period(0, Days), Compound,
         Pillar::LastRelevantDate},
        {"SOFR 3M averaged, paid 2 days late", sofr, 2, Period(3, Months), 2, Frequency::Annual, Period(0, Days),
         Simple, Pillar::LastRelevantDate},
    };
    std::vector<Date> dates = ibor_dates;
    // Spot over US holidays: 4 Jul, Labor Day, Thanksgiving.
    for (const Date d : {Date(2, 7, 2024), Date(29, 8, 2024), Date(26, 11, 2024)}) dates.push_back(d);
    for (const Date today : dates) {
        for (const Shape& s : shapes) {
            const auto settings = settings_on(today);
            const auto helper = OISRateHelper::make(s.settlement_days, s.tenor, quote_of(0.03), *s.index(settings),
                                                    {}, s.payment_lag, Following, s.frequency, s.forward_start, {},
                                                    s.pillar, Date(), s.averaging, settings);
            expect_yield_reads_within(describe(s.name, " OIS on ", today), *helper, today);
        }
    }
}

TEST(HelperReads, FixedRateBondsReadNoFurtherThanTheirLastPayment) {
    struct Shape {
        const char* name;
        Date effective, maturity;
        Period tenor;
        Calendar calendar;
        BusinessDayConvention payment_convention;
        std::optional<Calendar> payment_calendar;
        std::optional<Period> ex_coupon;
        BondPriceType price_type;
    };
    const Calendar target = calendars::target();
    const Calendar us_bonds = calendars::united_states(calendars::UnitedStatesMarket::GovernmentBond);
    const Shape shapes[] = {
        {"annual to Fri 15 Jan 2027", Date(15, 1, 2023), Date(15, 1, 2027), Period(1, Years), target, Following,
         std::nullopt, std::nullopt, BondPriceType::Clean},
        {"semiannual to Sat 15 Jun 2030, paid Following", Date(15, 6, 2023), Date(15, 6, 2030), Period(6, Months),
         target, Following, std::nullopt, std::nullopt, BondPriceType::Dirty},
        {"semiannual to Sat 31 Aug 2030, paid ModifiedFollowing", Date(31, 8, 2023), Date(31, 8, 2030),
         Period(6, Months), target, ModifiedFollowing, std::nullopt, std::nullopt, BondPriceType::Clean},
        {"annual to Sun 1 Dec 2024, paid Preceding", Date(1, 12, 2022), Date(1, 12, 2024), Period(1, Years), target,
         Preceding, std::nullopt, std::nullopt, BondPriceType::Clean},
        {"semiannual to Tue 4 Jul 2028, paid on US bond days", Date(4, 7, 2023), Date(4, 7, 2028),
         Period(6, Months), target, Following, us_bonds, std::nullopt, BondPriceType::Dirty},
        {"quarterly to Tue 1 Apr 2025, 7 days ex-coupon", Date(1, 1, 2023), Date(1, 4, 2025), Period(3, Months),
         target, Following, std::nullopt, Period(7, Days), BondPriceType::Clean},
    };
    // Mon 15 Jan 2024, Good Friday and the Saturday after it, Thu 31 Oct
    // 2024.
    for (const Date today : {Date(15, 1, 2024), Date(29, 3, 2024), Date(30, 3, 2024), Date(31, 10, 2024)}) {
        for (const Shape& s : shapes) {
            const auto settings = settings_on(today);
            const Schedule schedule(s.effective, s.maturity, s.tenor, s.calendar, Unadjusted, Unadjusted,
                                    DateGeneration::Backward, false);
            const auto helper = FixedRateBondHelper::make(
                quote_of(100.0), 2, 100.0, schedule, {0.03}, act365, s.payment_convention, 100.0, std::nullopt,
                s.payment_calendar, s.ex_coupon, s.calendar, Unadjusted, false, s.price_type, settings);
            expect_yield_reads_within(describe(s.name, " bond on ", today), *helper, today);
        }
    }
    // Settling a few days before the last payment: on Tue 12, Wed 13 and
    // Thu 14 Jan 2027.
    for (const Date today : {Date(8, 1, 2027), Date(9, 1, 2027), Date(12, 1, 2027)}) {
        const auto settings = settings_on(today);
        const auto helper = FixedRateBondHelper::make(
            quote_of(100.0), 2, 100.0,
            Schedule(Date(15, 1, 2023), Date(15, 1, 2027), Period(1, Years), target, Unadjusted, Unadjusted,
                     DateGeneration::Backward, false),
            {0.03}, act365, Following, 100.0, std::nullopt, std::nullopt, std::nullopt, target, Unadjusted, false,
            BondPriceType::Clean, settings);
        expect_yield_reads_within(describe("annual bond to Fri 15 Jan 2027 on ", today), *helper, today);
    }
}

// An averaged period forecasts each day's rate up to the next business day;
// the last day's forecast ends past a maturity that is not a business day.
TEST(HelperReads, OvernightIndexFuturesReadNoFurtherThanTheirLatestRelevantDate) {
    const Date today(15, 1, 2024);
    using enum Month;
    using enum RateAveraging;
    struct Listed {
        Month month;
        int year;
        Frequency frequency;
    };
    const Listed listed[] = {
        {February, 2024, Frequency::Monthly},   // to Fri 1 Mar
        {May, 2024, Frequency::Monthly},        // to Sat 1 Jun: last forecast to Mon 3 Jun
        {June, 2024, Frequency::Monthly},       // to Mon 1 Jul
        {August, 2024, Frequency::Monthly},     // to Sun 1 Sep, then Labor Day: to Tue 3 Sep
        {November, 2024, Frequency::Monthly},   // to Sun 1 Dec
        {December, 2024, Frequency::Monthly},   // to New Year's Day
        {January, 2025, Frequency::Monthly},    // to Sat 1 Feb
        {December, 2025, Frequency::Monthly},   // to New Year's Day, a Thursday
        {March, 2024, Frequency::Quarterly},    // Wed 20 Mar to Wed 19 Jun (Juneteenth)
        {June, 2024, Frequency::Quarterly},
        {December, 2024, Frequency::Quarterly},
        {December, 2025, Frequency::Quarterly},
    };
    for (const Listed& c : listed) {
        for (const Pillar pillar : {Pillar::LastRelevantDate, Pillar::MaturityDate}) {
            const auto settings = settings_on(today);
            const auto helper = SofrFutureRateHelper::make(quote_of(96.5), c.month, c.year, c.frequency, settings,
                                                           {}, pillar);
            expect_yield_reads_within(
                describe("SOFR ", c.frequency == Frequency::Monthly ? "1M " : "3M ", c.month, " ", c.year,
                         pillar == Pillar::MaturityDate ? " (maturity pillar)" : ""),
                *helper, today);
        }
    }

    using Maker = std::function<std::shared_ptr<OvernightIndex>(const std::shared_ptr<Settings>&)>;
    const std::pair<const char*, Maker> indexes[] = {
        {"ESTR", [](const auto& s) { return Estr::make({}, s); }},
        {"SOFR", [](const auto& s) { return Sofr::make({}, s); }},
    };
    struct Window {
        Date value, maturity;
    };
    const Window windows[] = {
        {Date(1, 6, 2024), Date(1, 7, 2024)},    // from a Saturday
        {Date(3, 6, 2024), Date(4, 7, 2024)},    // to Independence Day
        {Date(2, 12, 2024), Date(1, 1, 2025)},   // to New Year's Day
        {Date(2, 4, 2024), Date(1, 5, 2024)},    // to Labour Day
        {Date(15, 3, 2024), Date(29, 3, 2024)},  // to Good Friday
        {Date(4, 3, 2024), Date(2, 4, 2024)},    // to a business day
    };
    for (const auto& [name, index] : indexes) {
        for (const Window& p : windows) {
            for (const RateAveraging averaging : {Simple, Compound}) {
                const auto settings = settings_on(today);
                const auto helper = OvernightIndexFutureRateHelper::make(quote_of(96.5), p.value, p.maturity,
                                                                         *index(settings), {}, averaging);
                expect_yield_reads_within(describe(name, averaging == Simple ? " averaged" : " compounded",
                                                   " future from ", p.value, " to ", p.maturity),
                                          *helper, today);
            }
        }
    }
}

// Inside the period the days up to yesterday are fixed; today is fixed only
// once its fixing is stored.
TEST(HelperReads, OvernightIndexFuturesInsideTheirPeriodReadNoFurtherThanTheirLatestRelevantDate) {
    using enum Month;
    struct Case {
        Date today;
        Month month;
        int year;
        Frequency frequency;
        bool fixed_today;
    };
    const Case cases[] = {
        {Date(15, 5, 2024), May, 2024, Frequency::Monthly, false},
        // The last fixing day of May, its forecast to Mon 3 Jun.
        {Date(31, 5, 2024), May, 2024, Frequency::Monthly, false},
        {Date(31, 5, 2024), May, 2024, Frequency::Monthly, true},
        {Date(30, 8, 2024), August, 2024, Frequency::Monthly, false},
        {Date(14, 6, 2024), March, 2024, Frequency::Quarterly, false},
        {Date(18, 6, 2024), March, 2024, Frequency::Quarterly, true},
    };
    for (const Case& c : cases) {
        const auto settings = settings_on(c.today);
        const auto sofr = Sofr::make({}, settings);
        const Calendar& calendar = sofr->fixing_calendar();
        const Date first = c.frequency == Frequency::Monthly ? Date(1, c.month, c.year)
                                                             : Date::nth_weekday(3, Weekday::Wednesday, c.month, c.year);
        for (Date d = calendar.adjust(first, Preceding); d < c.today; d = calendar.advance(d, 1, Days))
            sofr->add_fixing(d, 0.053);
        if (c.fixed_today) sofr->add_fixing(c.today, 0.053);
        const auto helper = SofrFutureRateHelper::make(quote_of(94.7), c.month, c.year, c.frequency, settings);
        expect_yield_reads_within(describe("SOFR ", c.frequency == Frequency::Monthly ? "1M " : "3M ", c.month, " ",
                                           c.year, " on ", c.today, c.fixed_today ? " (fixed today)" : ""),
                                  *helper, c.today);
    }
}

TEST(HelperReads, BasisSwapsReadNoFurtherThanTheirLatestRelevantDate) {
    struct Shape {
        const char* name;
        Period tenor;
        Period base_tenor;
        Period other_tenor;
        bool bootstrap_base;
        bool end_of_month;
        Calendar calendar;
    };
    const Calendar target = calendars::target();
    const Shape shapes[] = {
        {"1Y 6M vs 3M, fitting 6M", Period(1, Years), Period(6, Months), Period(3, Months), true, false, target},
        {"1Y 6M vs 3M, fitting 3M", Period(1, Years), Period(6, Months), Period(3, Months), false, false, target},
        // A last 12M coupon over a 6M stub.
        {"18M 12M vs 3M, fitting 12M", Period(18, Months), Period(12, Months), Period(3, Months), true, false,
         target},
        {"2Y 3M vs 1M end of month, fitting 1M", Period(2, Years), Period(3, Months), Period(1, Months), false, true,
         target},
        {"6M 6M vs 3M on London, fitting 6M", Period(6, Months), Period(6, Months), Period(3, Months), true, false,
         calendars::united_kingdom()},
    };
    for (const Date today : ibor_dates) {
        for (const Shape& s : shapes) {
            const auto settings = settings_on(today);
            const Handle<YieldTermStructure> flat(std::make_shared<FlatForward>(today, 0.03, act365));
            const auto base = Euribor::make(s.base_tenor, flat, settings);
            const auto other = Euribor::make(s.other_tenor, flat, settings);
            // Spot from a holiday counts from the next business day, and its
            // first fixing may already have happened.
            for (const auto& index : {base, other})
                for (Date d = today - 7; d < today; ++d)
                    if (index->fixing_calendar().is_business_day(d)) index->add_fixing(d, 0.03);
            const auto helper = IborIborBasisSwapRateHelper::make(quote_of(0.001), s.tenor, 2, s.calendar,
                                                                  ModifiedFollowing, s.end_of_month, base, other,
                                                                  flat, s.bootstrap_base);
            expect_yield_reads_within(describe(s.name, " basis swap on ", today), *helper, today);
        }
    }
}

// ---- Inflation helpers

// UK RPI (one month to publication) with every level published up to the
// period due at `today`, 0.2% apart.
struct InflationHistory {
    explicit InflationHistory(Date today) : settings(settings_on(today)) {
        due = inflation_period(today - Period(1, Months), Frequency::Monthly).first;
        double level = 100.0;
        for (Date d(1, 1, 2023); d <= due; d += Period(1, Months), level *= 1.002) {
            rpi->add_fixing(d, level);
            yoy->add_fixing(d, 0.02);
        }
    }

    std::shared_ptr<Settings> settings;
    Date due;
    std::shared_ptr<ZeroInflationIndex> rpi = ZeroInflationIndex::uk_rpi(settings);
    std::shared_ptr<YoYInflationIndex> yoy =
        YoYInflationIndex::make("YOY", Region{"UK", "UK"}, false, Frequency::Monthly, Period(1, Months),
                                Currency::gbp(), settings);
};

// Mon 15 Jan 2024, Sat 31 Aug 2024, Tue 31 Dec 2024.
const Date inflation_dates[] = {Date(15, 1, 2024), Date(31, 8, 2024), Date(31, 12, 2024)};
// Mid-month, a period start, a month end on a Saturday, a leap day, a
// Sunday.
const Date inflation_maturities[] = {Date(15, 6, 2030), Date(1, 7, 2030), Date(31, 8, 2030), Date(29, 2, 2028),
                                     Date(1, 6, 2025)};

TEST(HelperReads, ZeroCouponInflationSwapsReadNoFurtherThanTheirLatestRelevantDate) {
    for (const Date today : inflation_dates) {
        for (const Date maturity : inflation_maturities) {
            for (const CpiInterpolationType interpolation : {CpiInterpolationType::Flat, CpiInterpolationType::Linear}) {
                for (const Period lag : {Period(2, Months), Period(3, Months)}) {
                    for (const Pillar pillar : {Pillar::LastRelevantDate, Pillar::MaturityDate}) {
                        const InflationHistory history(today);
                        const auto helper = ZeroCouponInflationSwapHelper::make(
                            quote_of(0.025), lag, maturity, calendars::target(), Following, act365, history.rpi,
                            interpolation, history.settings, pillar);
                        expect_reads_within(
                            describe("zero-coupon swap to ", maturity, " on ", today, ", lag ", lag,
                                     interpolation == CpiInterpolationType::Flat ? ", flat" : ", linear",
                                     pillar == Pillar::MaturityDate ? ", maturity pillar" : ""),
                            *helper, std::make_shared<RecordingZeroInflationCurve>(today, history.due));
                    }
                }
            }
        }
    }
}

TEST(HelperReads, YearOnYearInflationSwapsReadNoFurtherThanTheirLatestRelevantDate) {
    for (const Date today : inflation_dates) {
        for (const Date maturity : inflation_maturities) {
            for (const CpiInterpolationType interpolation : {CpiInterpolationType::Flat, CpiInterpolationType::Linear}) {
                for (const Period lag : {Period(2, Months), Period(3, Months)}) {
                    const InflationHistory history(today);
                    const Handle<YieldTermStructure> nominal(std::make_shared<FlatForward>(today, 0.03, act365));
                    const auto helper = YearOnYearInflationSwapHelper::make(
                        quote_of(0.025), lag, maturity, calendars::target(), ModifiedFollowing, act365, history.yoy,
                        interpolation, nominal, history.settings);
                    expect_reads_within(
                        describe("year-on-year swap to ", maturity, " on ", today, ", lag ", lag,
                                 interpolation == CpiInterpolationType::Flat ? ", flat" : ", linear"),
                        *helper, std::make_shared<RecordingYoYInflationCurve>(today, history.due));
                }
            }
        }
    }
}

// ---- Credit helpers

// Under both models a contract reads its credit curve up to its last
// accrual end (the maturity), which the payment convention may roll back.
TEST(HelperReads, CdsHelpersReadNoFurtherThanTheirLatestRelevantDate) {
    struct Case {
        const char* name;
        Date today;
        Period tenor;
        DateGeneration rule;
        BusinessDayConvention convention;
        Calendar calendar;
    };
    const Calendar weekends = calendars::weekends_only();
    using enum DateGeneration;
    const Case cases[] = {
        {"CDS2015 1Y", Date(20, 3, 2024), Period(1, Years), CDS2015, Following, weekends},
        {"CDS2015 2Y to Sat 20 Jun 2026", Date(22, 3, 2024), Period(2, Years), CDS2015, Following, weekends},
        {"CDS2015 3Y to Sun 20 Jun 2027", Date(22, 3, 2024), Period(3, Years), CDS2015, Following, weekends},
        {"CDS2015 1Y on a Saturday", Date(22, 6, 2024), Period(1, Years), CDS2015, Following, weekends},
        {"CDS 2Y on TARGET", Date(28, 3, 2024), Period(2, Years), CDS, Following, calendars::target()},
        {"forward 1Y from Wed 20 Mar 2024", Date(20, 3, 2024), Period(1, Years), Forward, Following,
         calendars::target()},
        // Protection from Fri 30 May 2025 to Sun 30 Nov 2025, whose payment
        // rolls back to Fri 28 Nov.
        {"forward 6M to Sun 30 Nov 2025, paid ModifiedFollowing", Date(29, 5, 2025), Period(6, Months), Forward,
         ModifiedFollowing, weekends},
        {"CDS2015 2Y to Sat 20 Jun 2026, paid Preceding", Date(22, 3, 2024), Period(2, Years), CDS2015, Preceding,
         weekends},
        {"CDS2015 3Y to Sun 20 Jun 2027, paid Preceding", Date(22, 3, 2024), Period(3, Years), CDS2015, Preceding,
         weekends},
    };
    for (const Case& c : cases) {
        for (const PricingModel model : {PricingModel::Midpoint, PricingModel::Isda}) {
            const std::string model_name = model == PricingModel::Isda ? ", ISDA" : ", mid-point";
            const auto settings = settings_on(c.today);
            const Handle<YieldTermStructure> discount(std::make_shared<FlatForward>(c.today, 0.03, act365));
            const CdsHelperTerms terms{.model = model};
            const auto spread = SpreadCdsHelper::with_terms(quote_of(0.01), c.tenor, 1, c.calendar,
                                                            Frequency::Quarterly, c.convention, c.rule, act360, 0.4,
                                                            discount, terms, settings);
            expect_reads_within(describe(c.name, " spread CDS on ", c.today, model_name), *spread,
                                std::make_shared<RecordingCreditCurve>(c.today));
            const auto upfront =
                UpfrontCdsHelper::make(quote_of(0.02), 0.05, c.tenor, 1, c.calendar, Frequency::Quarterly,
                                       c.convention, c.rule, act360, 0.4, discount, 3, terms, settings);
            expect_reads_within(describe(c.name, " upfront CDS on ", c.today, model_name), *upfront,
                                std::make_shared<RecordingCreditCurve>(c.today));
        }
    }
}

// ---- Year-on-year optionlet helpers

// The optionlet volatility curve is fitted by the same iterative bootstrap,
// its node on the last optionlet's fixing date.
TEST(HelperReads, YearOnYearOptionletsReadNoFurtherThanTheirLastFixing) {
    // Wed 15 Jan, Sat 15 Feb, Fri 28 Feb and Mon 30 Jun 2025.
    for (const Date today : {Date(15, 1, 2025), Date(15, 2, 2025), Date(28, 2, 2025), Date(30, 6, 2025)}) {
        for (const int length : {1, 3, 5}) {
            for (const std::uint32_t fixing_days : {0u, 2u}) {
                for (const CpiInterpolationType interpolation :
                     {CpiInterpolationType::Flat, CpiInterpolationType::Linear}) {
                    for (const CapFloorType type : {CapFloorType::Cap, CapFloorType::Floor}) {
                        const auto settings = settings_on(today);
                        const auto index = YoYInflationIndex::make("YOY", Region{"EU", "EU"}, false,
                                                                   Frequency::Monthly, Period(1, Months),
                                                                   Currency::eur(), settings);
                        index->with_curve_handle(Handle<YoYInflationTermStructure>(
                            std::make_shared<InterpolatedYoYInflationCurve>(
                                today, std::vector<Date>{Date(1, 10, 2024), Date(1, 10, 2040)},
                                std::vector<double>{0.025, 0.025}, Frequency::Monthly, act365)));
                        const Handle<YieldTermStructure> nominal(std::make_shared<FlatForward>(today, 0.03, act365));
                        YoYOptionletVolatilityHandle volatility;
                        const auto engine = YoYInflationCapFloorEngine::unit_displaced(index, volatility, nominal);
                        const Period lag(3, Months);
                        const auto helper = YoYOptionletHelper::make(
                            quote_of(10.0), 1e4, type, lag, bond_basis, calendars::target(), fixing_days, index,
                            interpolation, 0.02, length, engine, volatility, settings);
                        const Date base = inflation_period(today - lag, Frequency::Monthly).first;
                        expect_reads_within(
                            describe(length, "Y ", type == CapFloorType::Cap ? "cap" : "floor", " on ", today, ", ",
                                     fixing_days, " fixing days",
                                     interpolation == CpiInterpolationType::Flat ? ", flat" : ", linear"),
                            *helper, std::make_shared<RecordingYoYVolatility>(today, base));
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestrone
