import { describe, expect, it } from 'vitest';
import { createTranslate } from '../i18n/lookup';
import {
  addDays,
  dateFromLocal,
  durationText,
  localFromDate,
  longDate,
  minuteOfDayFromText,
  minuteOfDayText,
  shortDate,
  shortWeekdayDate,
} from './format';

describe('local dates', () => {
  it.each([
    ['2026-03-10', 1, '2026-03-11'],
    ['2026-02-28', 1, '2026-03-01'],
    ['2028-02-28', 1, '2028-02-29'],
    ['2026-12-31', 1, '2027-01-01'],
    ['2026-03-28', 7, '2026-04-04'], // across the spring daylight-saving change
    ['2026-10-24', 7, '2026-10-31'], // across the autumn one
    ['2026-01-01', -1, '2025-12-31'],
  ])('%s plus %i days is %s', (date, days, expected) => {
    expect(addDays(date, days)).toBe(expected);
  });

  it('round-trips through a noon date object', () => {
    const date = dateFromLocal('2026-03-29');
    expect(date.getHours()).toBe(12);
    expect(localFromDate(date)).toBe('2026-03-29');
  });
});

describe('date texts', () => {
  it.each([
    ['en', longDate, 'Tuesday 10 March'],
    ['hr', longDate, 'Utorak, 10. ožujka'],
    ['en', shortDate, '10 Mar'],
    ['hr', shortDate, '10. ožu'],
    ['en', shortWeekdayDate, 'Tue 10 Mar'],
    ['hr', shortWeekdayDate, 'uto, 10. ožu'],
  ] as const)('%s %o', (language, format, expected) => {
    expect(format(language, '2026-03-10')).toBe(expected);
  });

  // The page's own names must say what ICU's copy of the CLDR says, on every day: a common
  // year and a leap year, each weekday with each month.
  it.each([
    ['en', 'en-GB'],
    ['hr', 'hr-HR'],
  ] as const)('%s matches Intl on every day', (language, locale) => {
    const intl = (options: Intl.DateTimeFormatOptions) => new Intl.DateTimeFormat(locale, { ...options, timeZone: 'UTC' });
    const long = intl({ weekday: 'long', day: 'numeric', month: 'long' });
    const short = intl({ day: 'numeric', month: 'short' });
    const shortWeekday = intl({ weekday: 'short', day: 'numeric', month: 'short' });
    const capital = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);
    for (let date = '2027-01-01'; date < '2029-01-01'; date = addDays(date, 1)) {
      const [y, m, d] = date.split('-').map(Number);
      const noon = Date.UTC(y, m - 1, d, 12);
      expect([longDate(language, date), shortDate(language, date), shortWeekdayDate(language, date)]).toEqual([
        capital(long.format(noon)),
        short.format(noon),
        shortWeekday.format(noon),
      ]);
    }
  });

  it('keep the day in any time zone', () => {
    const zone = process.env.TZ;
    try {
      for (const tz of ['Pacific/Kiritimati', 'Pacific/Pago_Pago', 'Europe/Zagreb']) {
        process.env.TZ = tz;
        expect(longDate('en', '2026-03-10')).toBe('Tuesday 10 March');
        expect(shortWeekdayDate('hr', '2026-10-25')).toMatch(/^ned/);
      }
    } finally {
      process.env.TZ = zone;
    }
  });
});

describe('minutes of the day', () => {
  it.each([
    [0, '00:00'],
    [420, '07:00'],
    [1439, '23:59'],
  ])('%i shows as %s and reads back', (minute, text) => {
    expect(minuteOfDayText(minute)).toBe(text);
    expect(minuteOfDayFromText(text)).toBe(minute);
  });

  it.each(['24:00', '7', '12:60', 'ab:cd', ''])('"%s" is not a time', (text) => {
    expect(minuteOfDayFromText(text)).toBeNull();
  });
});

describe('duration text', () => {
  const t = createTranslate('en');
  it.each([
    [60, '1 hour'],
    [120, '2 hours'],
    [30, '30 min'],
    [90, '90 min'],
    [5, '5 min'],
  ])('%i minutes is %s', (minutes, text) => {
    expect(durationText(t, minutes)).toBe(text);
  });
});
