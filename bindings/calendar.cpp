// zelmar.time.Calendar: business-day calendars, one static constructor per
// country or market family.
//
// A market is added by one row in the tables below: its method name, the
// label of its refusal message, its adjective for the docstring, its market
// names in the order of the library's market codes (the first is the
// default) and the library factory.

#include <array>
#include <vector>

#include "hash.hpp"
#include "modules.hpp"
#include "pytime.hpp"
#include "time/calendars/argentina.hpp"
#include "time/calendars/australia.hpp"
#include "time/calendars/austria.hpp"
#include "time/calendars/botswana.hpp"
#include "time/calendars/brazil.hpp"
#include "time/calendars/canada.hpp"
#include "time/calendars/chile.hpp"
#include "time/calendars/china.hpp"
#include "time/calendars/croatia.hpp"
#include "time/calendars/czechrepublic.hpp"
#include "time/calendars/france.hpp"
#include "time/calendars/germany.hpp"
#include "time/calendars/hongkong.hpp"
#include "time/calendars/hungary.hpp"
#include "time/calendars/iceland.hpp"
#include "time/calendars/india.hpp"
#include "time/calendars/indonesia.hpp"
#include "time/calendars/israel.hpp"
#include "time/calendars/italy.hpp"
#include "time/calendars/japan.hpp"
#include "time/calendars/malta.hpp"
#include "time/calendars/mexico.hpp"
#include "time/calendars/montenegro.hpp"
#include "time/calendars/newzealand.hpp"
#include "time/calendars/nordic.hpp"
#include "time/calendars/northmacedonia.hpp"
#include "time/calendars/poland.hpp"
#include "time/calendars/romania.hpp"
#include "time/calendars/russia.hpp"
#include "time/calendars/saudiarabia.hpp"
#include "time/calendars/serbia.hpp"
#include "time/calendars/singapore.hpp"
#include "time/calendars/slovakia.hpp"
#include "time/calendars/slovenia.hpp"
#include "time/calendars/southafrica.hpp"
#include "time/calendars/southkorea.hpp"
#include "time/calendars/switzerland.hpp"
#include "time/calendars/taiwan.hpp"
#include "time/calendars/target.hpp"
#include "time/calendars/thailand.hpp"
#include "time/calendars/turkey.hpp"
#include "time/calendars/ukraine.hpp"
#include "time/calendars/unitedkingdom.hpp"
#include "time/calendars/unitedstates.hpp"
#include "time/calendars/uzbekistan.hpp"
#include "time/calendars/weekendsonly.hpp"

namespace zelmar {

// Unwraps the Python object as a PyCalendar and returns a reference to the Calendar inside its
// value. The reference points into that wrapped value, not into a copy.
const kestrone::Calendar& extract_calendar(Call& call, nb::handle object, const char* parameter) {
    return extract_wrapped<time::PyCalendar>(call, object, parameter).value().calendar;
}

// Python None maps to an empty optional. Any other object goes through extract_calendar, so it is
// read exactly like a required Calendar argument.
std::optional<kestrone::Calendar> extract_optional_calendar(Call& call, nb::handle object, const char* parameter) {
    if (object.is_none()) return std::nullopt;
    return extract_calendar(call, object, parameter);
}

// Every calendar query below calls this first. It refuses a null date for all calendars. For a
// calendar built with a year limit, it also refuses any date after that year.
void calendar_date_guard(const time::CalendarValue& value, kestrone::Date date, std::string_view verb) {
    if (date.is_null()) raise_zelmar_error(kestrone::format("cannot {} the null date", verb));
    // No limit means no year check. A date in the last tabulated year still passes. For Saudi
    // Arabia, with limit 2022, any 2022 date passes and 2023 is the first year refused.
    if (!value.tabulated_through || date.year() <= *value.tabulated_through) return;
    // The verb is inserted into the message. Testing a 2023 date on the Saudi calendar yields
    // "cannot test a date in 2023: the holidays of …, are tabulated only through 2022", with the
    // calendar's own name filled in.
    raise_zelmar_error(kestrone::format("cannot {} a date in {}: the holidays of {} are tabulated only through {}", verb,
                                        date.year(), value.calendar.name(), *value.tabulated_through));
}

}  // namespace zelmar

namespace zelmar::time {

namespace {

namespace cal = kestrone::calendars;
using kestrone::Calendar;
using kestrone::Date;

// One row per calendar that takes no market argument. register_constructors turns each row into a
// zero-argument static method. Calendars built from these rows never get a year limit.
struct PlainConstructor {
    const char* method;
    const char* summary;  // may span lines
    const char* returns;
    // Called afresh on every Python call of the method.
    Calendar (*build)();
};

// One row per calendar whose static constructor takes a market name. markets[0] is both the
// default argument and the first name listed in the docstring.
struct MarketConstructor {
    const char* method;
    const char* label;
    const char* adjective;
    std::vector<const char*> markets;  // in the order of the library's market codes
    // Receives the index of the chosen name in markets, not the name itself.
    Calendar (*build)(std::size_t market);
    // Only the Saudi Arabia and Indonesia rows set this. It is copied into each calendar those
    // constructors build, and calendar_date_guard later reads it.
    std::optional<std::int32_t> tabulated_through = std::nullopt;
    // When non-null, market_doc places it as its own paragraph between the summary and the Args
    // section.
    const char* note = nullptr;  // a paragraph after the summary
};

// The summary becomes the docstring's first paragraph. The returns text becomes the description
// under its Returns section.
const PlainConstructor plain_constructors[] = {
    {"target", "The TARGET calendar.", "The TARGET business-day calendar.", cal::target},
    {"null_calendar", "The calendar holding no holidays at all.",
     "The null calendar, on which every day is a business day.", Calendar::null_calendar},
    {"weekends_only",
     "The weekends-only calendar: Saturdays and Sundays are holidays and no\n"
     "other day is. The calendar the ISDA CDS conventions roll on.\n\n"
     "It is not substitutable by the null calendar, which holds no holidays at\n"
     "all, nor by a national calendar, which adds public holidays.",
     "The weekends-only calendar.", cal::weekends_only},
    {"denmark", "The Danish calendar.", "The Danish calendar.", cal::denmark},
    {"finland", "The Finnish calendar.", "The Finnish calendar.", cal::finland},
    {"japan", "The Japanese calendar.", "The Japanese calendar.", cal::japan},
    {"norway", "The Norwegian calendar.", "The Norwegian calendar.", cal::norway},
    {"sweden", "The Swedish calendar.", "The Swedish calendar.", cal::sweden},
    {"switzerland", "The Swiss calendar.", "The Swiss calendar.", cal::switzerland},
    {"botswana", "The Botswanan calendar.", "The Botswanan calendar.", cal::botswana},
    {"hungary", "The Hungarian calendar.", "The Hungarian calendar.", cal::hungary},
    {"south_africa", "The South African calendar.", "The South African calendar.", cal::south_africa},
    {"thailand", "The Thai calendar.", "The Thai calendar.", cal::thailand},
    {"turkey", "The Turkish calendar.", "The Turkish calendar.", cal::turkey},
};

// Adapts a library factory that takes a market enum to the index-based signature of
// MarketConstructor::build. The index is cast straight to the enum. For Germany, index 2 ("Xetra")
// becomes the GermanyMarket value whose underlying number is 2, so the names must line up with
// those numbers.
template <class Market, Calendar (*Factory)(Market)>
Calendar by_code(std::size_t market) {
    // No range check is made here. The index comes from resolve_choice over the same row's markets
    // list.
    return Factory(static_cast<Market>(market));
}

// A single rule set under every market name.
template <Calendar (*Factory)()>
Calendar single(std::size_t) {
    // The index is ignored, so every accepted name gives the same calendar. For Indonesia, "BEJ",
    // "JSX" and "IDX" all build one identical calendar.
    return Factory();
}


// Each row becomes a static method named by its first field. Rows using single list extra names
// only so that those names are accepted; they do not change the result.
const MarketConstructor market_constructors[] = {
    {"austria", "Austria market", "Austrian", {"Settlement", "Exchange"},
     by_code<cal::AustriaMarket, cal::austria>},
    {"france", "France market", "French", {"Settlement", "Exchange"}, by_code<cal::FranceMarket, cal::france>},
    {"germany", "Germany market", "German", {"Settlement", "FrankfurtStockExchange", "Xetra", "Eurex", "Euwax"},
     by_code<cal::GermanyMarket, cal::germany>},
    {"italy", "Italy market", "Italian", {"Settlement", "Exchange"}, by_code<cal::ItalyMarket, cal::italy>},
    {"malta", "Malta market", "Maltese", {"MSE"}, single<cal::malta>},
    {"united_kingdom", "UnitedKingdom market", "UK", {"Settlement", "Exchange", "Metals"},
     by_code<cal::UnitedKingdomMarket, cal::united_kingdom>},
    {"united_states", "UnitedStates market", "US",
     {"Settlement", "NYSE", "GovernmentBond", "NERC", "LiborImpact", "FederalReserve", "SOFR"},
     by_code<cal::UnitedStatesMarket, cal::united_states>},
    {"argentina", "Argentina market", "Argentine", {"Merval"}, single<cal::argentina>},
    {"australia", "Australia market", "Australian", {"Settlement", "ASX"},
     by_code<cal::AustraliaMarket, cal::australia>},
    {"china", "China market", "Chinese", {"SSE", "IB"}, by_code<cal::ChinaMarket, cal::china>},
    {"croatia", "Croatia market", "Croatian", {"ZSE"}, single<cal::croatia>},
    {"czech_republic", "CzechRepublic market", "Czech", {"PSE"}, single<cal::czech_republic>},
    {"israel", "Israel market", "Israeli", {"Settlement", "TASE", "SHIR", "Telbor"},
     by_code<cal::IsraelMarket, cal::israel>},
    {"poland", "Poland market", "Polish", {"Settlement", "WSE"}, by_code<cal::PolandMarket, cal::poland>},
    {"russia", "Russia market", "Russian", {"Settlement", "MOEX"}, by_code<cal::RussiaMarket, cal::russia>},
    {"saudi_arabia", "SaudiArabia market", "Saudi Arabian", {"Tadawul"}, single<cal::saudi_arabia>, 2022,
     "Its Eid holidays are tabulated through 2022 only, as in Kestrone;\n"
     "every query on this calendar raises ZelmarError for a later date\n"
     "rather than silently omitting holidays."},
    {"slovakia", "Slovakia market", "Slovak", {"BSSE"}, single<cal::slovakia>},
    {"south_korea", "SouthKorea market", "South Korean", {"Settlement", "KRX"},
     by_code<cal::SouthKoreaMarket, cal::south_korea>},
    {"brazil", "Brazil market", "Brazilian", {"Settlement", "Exchange"}, by_code<cal::BrazilMarket, cal::brazil>},
    {"canada", "Canada market", "Canadian", {"Settlement", "TSX"}, by_code<cal::CanadaMarket, cal::canada>},
    {"chile", "Chile market", "Chilean", {"SSE"}, single<cal::chile>},
    {"hong_kong", "HongKong market", "Hong Kong", {"HKEx"}, single<cal::hong_kong>},
    {"iceland", "Iceland market", "Icelandic", {"ICEX"}, single<cal::iceland>},
    {"india", "India market", "Indian", {"NSE"}, single<cal::india>},
    {"indonesia", "Indonesia market", "Indonesian", {"BEJ", "JSX", "IDX"}, single<cal::indonesia>, 2014,
     "Its public holidays are tabulated through 2014 only, as in Kestrone;\n"
     "every query on this calendar raises ZelmarError for a later date\n"
     "rather than silently omitting holidays."},
    {"mexico", "Mexico market", "Mexican", {"BMV"}, single<cal::mexico>},
    {"montenegro", "Montenegro market", "Montenegrin", {"MNSE"}, single<cal::montenegro>},
    {"new_zealand", "NewZealand market", "New Zealand", {"Wellington", "Auckland"},
     by_code<cal::NewZealandMarket, cal::new_zealand>},
    {"north_macedonia", "NorthMacedonia market", "North Macedonian", {"MSE"}, single<cal::north_macedonia>},
    {"romania", "Romania market", "Romanian", {"Public", "BVB"}, by_code<cal::RomaniaMarket, cal::romania>},
    {"serbia", "Serbia market", "Serbian", {"BSE"}, single<cal::serbia>},
    {"singapore", "Singapore market", "Singapore", {"SGX"}, single<cal::singapore>},
    {"slovenia", "Slovenia market", "Slovenian", {"LSE"}, single<cal::slovenia>},
    {"taiwan", "Taiwan market", "Taiwanese", {"TSEC"}, single<cal::taiwan>},
    {"ukraine", "Ukraine market", "Ukrainian", {"USE"}, single<cal::ukraine>},
    {"uzbekistan", "Uzbekistan market", "Uzbek", {"UZSE"}, single<cal::uzbekistan>},
};

// Quotes each name and places the separator only between names. Two names therefore give one
// separator, and a single name gives none.
std::string quoted_list(const std::vector<const char*>& names, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += separator;
        out += kestrone::quoted(names[i]);
    }
    return out;
}

// Builds the docstring in this order: summary, optional note, Args, Returns, Raises. The Args
// wording depends on how many markets the row accepts.
std::string market_doc(const MarketConstructor& row) {
    std::string doc = kestrone::format("The {} calendar.\n\n", row.adjective);
    if (row.note) doc += kestrone::format("{}\n\n", row.note);
    doc += "Args:\n";
    // A one-name row, such as Malta's "MSE", is documented as the only market rather than as a
    // one-item choice.
    if (row.markets.size() == 1)
        doc += kestrone::format("    market (str): {}, the only market; matched ignoring case.\n\n",
                                kestrone::quoted(row.markets[0]));
    else
        doc += kestrone::format("    market (str): One of {}; matched ignoring case.\n\n",
                                quoted_list(row.markets, ", "));
    doc += kestrone::format("Returns:\n    Calendar: The {} calendar for that market.\n\n", row.adjective);
    doc += "Raises:\n    ZelmarError: If market is not one of the accepted names.";
    return doc;
}

// Every Calendar object exposed to Python is built here. The optional year limit travels with the
// calendar inside its CalendarValue.
PyCalendar new_calendar(Calendar calendar, std::optional<std::int32_t> tabulated_through = std::nullopt) {
    return PyCalendar(CalendarValue{std::move(calendar), tabulated_through});
}

// Compares text exactly against four names. "Months" is accepted, but "months" or "M" falls
// through to the error.
kestrone::TimeUnit parse_advance_unit(const std::string& text) {
    static constexpr std::pair<const char*, kestrone::TimeUnit> units[] = {{"Days", kestrone::TimeUnit::Days},
                                                                          {"Weeks", kestrone::TimeUnit::Weeks},
                                                                          {"Months", kestrone::TimeUnit::Months},
                                                                          {"Years", kestrone::TimeUnit::Years}};
    // The table is static and constexpr, so the loop scans fixed entries on each call. The first
    // exact match wins.
    for (const auto& [name, unit] : units)
        if (text == name) return unit;
    // Reached only when no name matched. The message lists all four accepted spellings.
    raise_zelmar_error(kestrone::format("unknown time unit {}, expected one of Days, Weeks, Months, Years",
                                        quoted_text(text)));
}

// Used only in the holiday_list order error. It writes the day first, then the month index, then
// the year.
std::string date_repr(Date d) {
    return kestrone::format("Date({}, {}, {})", d.day_of_month(), kestrone::month_index(d.month()), d.year());
}

// Called last in register_calendar, after the class and its methods exist. It adds one static
// method per row of both tables.
void register_constructors(Class<PyCalendar>& cls) {
    for (const PlainConstructor& row : plain_constructors) {
        // The plain docstring has no Args or Raises sections, because these constructors take no
        // arguments.
        const std::string doc = kestrone::format("{}\n\nReturns:\n    Calendar: {}", row.summary, row.returns);
        cls.static_method(
            row.method, "() -> Calendar", [build = row.build](Call&) { return new_calendar(build()); }, doc.c_str());
    }
    // The lambda captures row by reference. The row is an element of a namespace-scope table, so
    // the reference stays valid long after this loop ends.
    for (const MarketConstructor& row : market_constructors) {
        // The default shown in the signature is markets[0], the same value passed to arg("market")
        // below, so the two agree.
        const std::string signature = kestrone::format("(market: str = {}) -> Calendar", kestrone::quoted(row.markets[0]));
        const std::string doc = market_doc(row);
        cls.static_method(
            row.method, signature.c_str(),
            [&row](Call&, nb::handle market) {
                // The string is extracted before it is resolved, so a non-string argument fails on
                // extraction.
                const std::string text = extract_str(market, "market");
                // Returns the index of the matched name in row.markets; row.build receives that
                // index. row.label is passed along for use in a refusal message.
                const std::size_t chosen = resolve_choice(row.label, row.markets, text);
                // Only here does a row's year limit enter a calendar. Plain constructors and joint
                // calendars get none.
                return new_calendar(row.build(chosen), row.tabulated_through);
            },
            arg("market") = row.markets[0], doc.c_str());
    }
}

}  // namespace

}  // namespace zelmar::time

// Registers the Python Calendar class in the time module. In order, it sets up the equality
// operator, the name getter, the query methods, the joint constructor, hash and repr, and finally
// the table-driven constructors.
void zelmar::register_calendar(Modules& modules) {
    using namespace time;
    // The other operand is taken like a Calendar argument; anything else
    // leaves the answer to the interpreter.
    Operators<PyCalendar> operators;
    // Equality compares calendar names only. Year limits are not compared, so two calendars with
    // the same name compare equal.
    operators.equal = [](PyCalendar& self, Call& call, nb::handle other) -> nb::object {
        // Returning NotImplemented for a non-Calendar lets Python try the other operand's
        // comparison, as the comment above says.
        if (!is_instance<PyCalendar>(other)) return not_implemented();
        // The other side is known to be a PyCalendar at this point, so extract_calendar unwraps it
        // under the parameter name "other".
        return nb::bool_(self.value().calendar.name() == extract_calendar(call, other, "other").name());
    };
    // The operators struct is passed at construction, so equal must be set before this line.
    Class<PyCalendar> cls(modules.time, "Calendar", "zelmar.time", "A business-day calendar.", operators);
    cls.getter("name", "The calendar's name, as the core reports it.",
               [](PyCalendar& self, Call&) { return std::string(self.value().calendar.name()); });
    // Builds one binding from a const Calendar predicate. is_business_day, is_holiday and
    // is_weekend therefore share the same extraction and guard steps.
    const auto test = [](bool (Calendar::*query)(Date) const) {
        // query is captured by value, so each returned lambda keeps its own member pointer.
        return [query](PyCalendar& self, Call& call, nb::handle date) {
            const Date d = extract_date(call, date, "date");
            // The guard runs before the predicate, so an out-of-table date raises rather than
            // giving an answer built on missing holidays.
            calendar_date_guard(self.value(), d, "test");
            return (self.value().calendar.*query)(d);
        };
    };
    cls.method("is_business_day", Access::Shared, "(self, date: Date) -> bool", test(&Calendar::is_business_day),
               arg("date"),
               "Whether date is a business day on this calendar.\n\nArgs:\n    date (Date): the date to test.\n\n"
               "Returns:\n    bool\n\nRaises:\n    ZelmarError: for a date outside the calendar's tables.")
        .method("is_holiday", Access::Shared, "(self, date: Date) -> bool", test(&Calendar::is_holiday),
                arg("date"),
                "Whether date is a holiday on this calendar, weekends included.\n\nArgs:\n    date (Date): the date "
                "to test.\n\nReturns:\n    bool\n\nRaises:\n    ZelmarError: for a date outside the calendar's tables.")
        .method("is_weekend", Access::Shared, "(self, date: Date) -> bool", test(&Calendar::is_weekend),
                arg("date"),
                "Whether date falls on this calendar's weekend; for a market whose weekend moved over time this "
                "depends on the date, not only on its weekday.\n\nArgs:\n    date (Date): the date to test.\n\n"
                "Returns:\n    bool\n\nRaises:\n    ZelmarError: for a date outside the calendar's tables.")
        .method(
            "holiday_list", Access::Shared,
            "(self, from_date: Date, to_date: Date, include_weekends: bool = False) -> list[Date]",
            [](PyCalendar& self, Call& call, nb::handle from_date, nb::handle to_date, nb::handle include_weekends) {
                // Both dates and the flag are extracted before any check. A malformed argument is
                // therefore reported before any range or order problem.
                const Date from = extract_date(call, from_date, "from_date");
                const Date to = extract_date(call, to_date, "to_date");
                const bool weekends = extract_bool(include_weekends, "include_weekends");
                // Both ends are guarded before the order check. A reversed range that also runs
                // past the tables reports the tables, not the order.
                calendar_date_guard(self.value(), from, "list holidays from");
                calendar_date_guard(self.value(), to, "list holidays to");
                // Equal dates pass, so a one-day range is allowed.
                if (to < from)
                    raise_zelmar_error(kestrone::format("'from' date ({}) must be equal to or earlier than 'to' date ({})",
                                                        date_repr(from), date_repr(to)));
                // Each core Date is wrapped as a PyDate in the order the core returns them.
                nb::list result;
                for (Date d : self.value().calendar.holiday_list(from, to, weekends)) result.append(PyDate(d));
                return result;
            },
            arg("from_date"), arg("to_date"), arg("include_weekends") = false,
            "The holidays between two dates, both inclusive.\n\nArgs:\n    from_date (Date): first date.\n"
            "    to_date (Date): last date.\n    include_weekends (bool): list weekend days too.\n\n"
            "Returns:\n    list[Date]: the holidays in ascending order.\n\nRaises:\n    ZelmarError: if to_date is "
            "before from_date, or for a date outside the calendar's tables.")
        .method(
            "business_days_between", Access::Shared,
            "(self, from_date: Date, to_date: Date, include_first: bool = True, include_last: bool = False) -> int",
            [](PyCalendar& self, Call& call, nb::handle from_date, nb::handle to_date, nb::handle include_first,
               nb::handle include_last) {
                // All four arguments are extracted before the guards run.
                const Date from = extract_date(call, from_date, "from_date");
                const Date to = extract_date(call, to_date, "to_date");
                const bool first = extract_bool(include_first, "include_first");
                const bool last = extract_bool(include_last, "include_last");
                // Unlike holiday_list, this binding checks no order. Reversed dates go straight to
                // the core count.
                calendar_date_guard(self.value(), from, "count business days from");
                calendar_date_guard(self.value(), to, "count business days to");
                return self.value().calendar.business_days_between(from, to, first, last);
            },
            arg("from_date"), arg("to_date"), arg("include_first") = true, arg("include_last") = false,
            "The number of business days between two dates.\n\nArgs:\n    from_date (Date): start.\n"
            "    to_date (Date): end.\n    include_first (bool): count from_date.\n    include_last (bool): count "
            "to_date.\n\nReturns:\n    int: the count, negative when from_date is after to_date.\n\nRaises:\n"
            "    ZelmarError: for a date outside the calendar's tables.")
        .method(
            "adjust", Access::Shared, "(self, date: Date, convention: BusinessDayConvention) -> Date",
            [](PyCalendar& self, Call& call, nb::handle date, nb::handle convention) {
                // The convention is read as an int and converted by convention_from_python only at
                // the call, after the guard.
                const Date d = extract_date(call, date, "date");
                const int c = extract_business_day_convention(convention, "convention");
                calendar_date_guard(self.value(), d, "adjust");
                // The adjusted date is returned without being guarded, so an adjustment may land
                // past the last tabulated year.
                return PyDate(self.value().calendar.adjust(d, convention_from_python(c)));
            },
            arg("date"), arg("convention"),
            "Roll a date to the nearest business day.\n\nArgs:\n    date (Date): the date to roll.\n"
            "    convention (BusinessDayConvention): the rolling rule.\n\nReturns:\n    Date: the adjusted date.\n\n"
            "Raises:\n    ZelmarError: for a date outside the calendar's tables.")
        .method(
            "advance", Access::Shared,
            "(self, date: Date, n: int, unit: str, convention: BusinessDayConvention, end_of_month: bool) -> Date",
            [](PyCalendar& self, Call& call, nb::handle date, nb::handle n, nb::handle unit, nb::handle convention,
               nb::handle end_of_month) {
                // All five arguments are extracted first, and the unit name is checked next. An
                // unknown unit is therefore reported even when the date would also fail the guard.
                const Date d = extract_date(call, date, "date");
                // n is read as a 32-bit integer and passed unchanged as the count of units.
                const std::int32_t count = extract_int32(n, "n");
                const std::string unit_text = extract_str(unit, "unit");
                const int c = extract_business_day_convention(convention, "convention");
                const bool eom = extract_bool(end_of_month, "end_of_month");
                const kestrone::TimeUnit time_unit = parse_advance_unit(unit_text);
                // Only the start date is guarded. The advanced result may lie past the last
                // tabulated year.
                calendar_date_guard(self.value(), d, "advance");
                return PyDate(self.value().calendar.advance(d, count, time_unit, convention_from_python(c), eom));
            },
            arg("date"), arg("n"), arg("unit"), arg("convention"), arg("end_of_month"),
            "Advance a date by n units and adjust the result.\n\nArgs:\n    date (Date): the start.\n"
            "    n (int): the number of units.\n    unit (str): Days, Weeks, Months or Years.\n"
            "    convention (BusinessDayConvention): the rolling rule.\n    end_of_month (bool): keep month ends.\n\n"
            "Returns:\n    Date: the advanced date.\n\nRaises:\n    ZelmarError: for an unknown unit, or a date outside "
            "the calendar's tables.")
        .static_method(
            "joint", "(calendars: Sequence[Calendar], rule: str = \"JoinHolidays\") -> Calendar",
            [](Call& call, nb::handle calendars, nb::handle rule) {
                // Every item of the sequence is unwrapped as a Calendar. Errors for a bad item are
                // reported under the name "calendars".
                std::vector<Calendar> members;
                for_each_item(calendars, "calendars", [&](nb::handle item) {
                    members.push_back(extract_calendar(call, item, "calendars"));
                });
                // The rule index decides the join below: index 0 maps to JoinHolidays and any
                // other index maps to JoinBusinessDays.
                static constexpr std::array<const char*, 2> rules = {"JoinHolidays", "JoinBusinessDays"};
                // The rule is resolved after the members are read, so a bad member is reported
                // before a bad rule.
                const std::size_t chosen =
                    resolve_choice("joint-calendar rule", rules, extract_str(rule, "rule"));
                // This check comes after the rule is resolved, so an empty list with an unknown
                // rule reports the rule.
                if (members.empty()) raise_zelmar_error("a joint calendar needs at least one calendar");
                // The joint calendar is built with no year limit, whatever limits its members
                // carry.
                return new_calendar(Calendar::joint(std::move(members), chosen == 0
                                                                            ? kestrone::JointCalendarRule::JoinHolidays
                                                                            : kestrone::JointCalendarRule::JoinBusinessDays));
            },
            arg("calendars"), arg("rule") = "JoinHolidays",
            "A calendar combining several others.\n\nArgs:\n    calendars (Sequence[Calendar]): the members.\n"
            "    rule (str): JoinHolidays (a holiday on any member) or JoinBusinessDays (a business day on any "
            "member); matched ignoring case.\n\nReturns:\n    Calendar: the joint calendar.\n\nRaises:\n"
            "    ZelmarError: for an unknown rule or an empty list.")
        .method("__hash__", Access::Shared, "(self) -> int",
                [](PyCalendar& self, Call&) { return name_hash(self.value().calendar.name()); })
        .method("__repr__", Access::Shared, "(self) -> str",
                [](PyCalendar& self, Call&) { return kestrone::format("Calendar({})", self.value().calendar.name()); });
    // Runs after every method above is registered.
    register_constructors(cls);
}
