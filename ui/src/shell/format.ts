// Dates travel as floating local dates ("YYYY-MM-DD"). They become Date objects at local noon,
// so a daylight-saving shift can never carry one into the neighbouring day.
import type { Language, Translate } from '../i18n/lookup';

export type LocalDate = string;

export function dateFromLocal(date: LocalDate): Date {
  const [y, m, d] = date.split('-').map(Number);
  return new Date(y, m - 1, d, 12, 0, 0, 0);
}

export function localFromDate(value: Date): LocalDate {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${String(value.getFullYear()).padStart(4, '0')}-${pad(value.getMonth() + 1)}-${pad(value.getDate())}`;
}

export function addDays(date: LocalDate, days: number): LocalDate {
  const value = dateFromLocal(date);
  value.setDate(value.getDate() + days);
  return localFromDate(value);
}

const locale = (language: Language) => (language === 'hr' ? 'hr-HR' : 'en-GB');

const DATE_STYLES = {
  long: { weekday: 'long', day: 'numeric', month: 'long' },
  short: { day: 'numeric', month: 'short' },
  shortWeekday: { weekday: 'short', day: 'numeric', month: 'short' },
} satisfies Record<string, Intl.DateTimeFormatOptions>;

// Making a formatter costs far more than using one (one per row made the task list with 300
// dated tasks take twice as long; the first in a web process starts ICU, about 10 ms), so each
// is made once. They format in UTC, the date at noon there, so that no time zone, neither the
// one a formatter was made in nor a later one, can move the day.
const formatters = new Map<string, Intl.DateTimeFormat>();

function format(language: Language, date: LocalDate, style: keyof typeof DATE_STYLES): string {
  const key = `${language} ${style}`;
  let formatter = formatters.get(key);
  if (!formatter) {
    formatter = new Intl.DateTimeFormat(locale(language), { ...DATE_STYLES[style], timeZone: 'UTC' });
    formatters.set(key, formatter);
  }
  const [y, m, d] = date.split('-').map(Number);
  return formatter.format(Date.UTC(y, m - 1, d, 12));
}

export function longDate(language: Language, date: LocalDate): string {
  const text = format(language, date, 'long');
  return text.charAt(0).toLocaleUpperCase(locale(language)) + text.slice(1);
}

export const shortDate = (language: Language, date: LocalDate) => format(language, date, 'short');

export const shortWeekdayDate = (language: Language, date: LocalDate) => format(language, date, 'shortWeekday');

export function minuteOfDayText(minute: number): string {
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${pad(Math.floor(minute / 60))}:${pad(minute % 60)}`;
}

export function minuteOfDayFromText(text: string): number | null {
  const match = /^(\d{1,2}):(\d{2})$/.exec(text.trim());
  if (!match) return null;
  const hours = Number(match[1]);
  const minutes = Number(match[2]);
  if (hours > 23 || minutes > 59) return null;
  return hours * 60 + minutes;
}

export function durationText(t: Translate, minutes: number): string {
  if (minutes === 60) return t('task.estimate.hours1');
  if (minutes === 120) return t('task.estimate.hours2');
  return t('task.estimate.minutes', { minutes });
}
