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

// Day and month names as the Unicode CLDR writes these formats for en-GB and hr-HR (Croatian
// months in the genitive, as after a day number). The page keeps its own copy instead of asking
// Intl: the first Intl call in a web process starts ICU, which was about a quarter of the first
// frame's script time, for the one date on the Today screen.
const NAMES = {
  en: {
    weekdays: ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'],
    weekdaysShort: ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'],
    months: ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'],
    monthsShort: ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sept', 'Oct', 'Nov', 'Dec'],
  },
  hr: {
    weekdays: ['nedjelja', 'ponedjeljak', 'utorak', 'srijeda', 'četvrtak', 'petak', 'subota'],
    weekdaysShort: ['ned', 'pon', 'uto', 'sri', 'čet', 'pet', 'sub'],
    months: ['siječnja', 'veljače', 'ožujka', 'travnja', 'svibnja', 'lipnja', 'srpnja', 'kolovoza', 'rujna', 'listopada', 'studenoga', 'prosinca'],
    monthsShort: ['sij', 'velj', 'ožu', 'tra', 'svi', 'lip', 'srp', 'kol', 'ruj', 'lis', 'stu', 'pro'],
  },
} satisfies Record<Language, Record<string, string[]>>;

// The weekday is the calendar's, from the date alone: no time zone can move it.
function parts(date: LocalDate) {
  const [y, m, d] = date.split('-').map(Number);
  return { day: d, month: m - 1, weekday: new Date(Date.UTC(y, m - 1, d)).getUTCDay() };
}

/** "Tuesday 10 March", "Utorak, 10. ožujka". */
export function longDate(language: Language, date: LocalDate): string {
  const { day, month, weekday } = parts(date);
  const names = NAMES[language];
  const text =
    language === 'hr'
      ? `${names.weekdays[weekday]}, ${day}. ${names.months[month]}`
      : `${names.weekdays[weekday]} ${day} ${names.months[month]}`;
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** "10 Mar", "10. ožu". */
export function shortDate(language: Language, date: LocalDate): string {
  const { day, month } = parts(date);
  const name = NAMES[language].monthsShort[month];
  return language === 'hr' ? `${day}. ${name}` : `${day} ${name}`;
}

/** "Tue 10 Mar", "uto, 10. ožu". */
export function shortWeekdayDate(language: Language, date: LocalDate): string {
  const weekday = NAMES[language].weekdaysShort[parts(date).weekday];
  return language === 'hr' ? `${weekday}, ${shortDate(language, date)}` : `${weekday} ${shortDate(language, date)}`;
}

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
