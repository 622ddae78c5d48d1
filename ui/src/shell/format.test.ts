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
    ['en', shortWeekdayDate, 'Tue 10 Mar'],
  ] as const)('%s %o', (language, format, expected) => {
    expect(format(language, '2026-03-10')).toBe(expected);
  });

  it('keep the day when the time zone changes after their formatter was made', () => {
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
