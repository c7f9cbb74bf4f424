"""A first look at zelmar: dates, calendars, a coupon schedule and year fractions."""

import zelmar
from zelmar.time import BusinessDayConvention, Calendar, Date, DateGeneration, DayCounter, Frequency, Schedule

print(f"zelmar {zelmar.__version__}")

settings = zelmar.Settings()
today = Date(15, 3, 2024)
settings.set_evaluation_date(today)

# A joint TARGET and New York calendar, as a cross-currency swap would roll on.
calendar = Calendar.joint([Calendar.target(), Calendar.united_states("Settlement")])
spot = calendar.advance(today, 2, "Days", BusinessDayConvention.Following, False)
print(f"{calendar.name}: spot of {today} is {spot}")

schedule = Schedule(spot, Date(19, 3, 2026), Frequency.Semiannual, calendar,
                    BusinessDayConvention.ModifiedFollowing, rule=DateGeneration.Backward)
day_counter = DayCounter.actual360()
dates = schedule.dates()
for start, end in zip(dates, dates[1:]):
    print(f"  {start} -> {end}: {day_counter.year_fraction(start, end):.6f}")

try:
    Date(30, 2, 2024)
except zelmar.ZelmarError as error:
    print(f"refused: {error}")
