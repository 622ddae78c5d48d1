// Translation lookup over the shared catalogues. The native side compiles the same two files
// in and resolves plurals with the same rules, so a text looks the same in the tray, a
// notification and the page.
import en from '../../i18n/en.json';
import hr from '../../i18n/hr.json';

export type Language = 'en' | 'hr';
export type PluralForm = 'one' | 'few' | 'other';
export type Params = Record<string, string | number>;
export type Translate = (key: string, params?: Params) => string;

type Entry = string | Partial<Record<PluralForm, string>>;
export type Catalogue = Record<string, Entry>;

const catalogues: Record<Language, Catalogue> = { en, hr };

export function pluralForm(language: Language, n: number): PluralForm {
  if (language === 'en') return n === 1 ? 'one' : 'other';
  const a = Math.abs(n) % 10;
  const b = Math.abs(n) % 100;
  if (a === 1 && b !== 11) return 'one';
  if (a >= 2 && a <= 4 && (b < 12 || b > 14)) return 'few';
  return 'other';
}

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

export function createTranslate(language: Language, catalogue: Catalogue = catalogues[language]): Translate {
  return (key, params = {}) => {
    const entry = catalogue[key];
    if (entry === undefined) return key;
    let text: string;
    if (typeof entry === 'string') {
      text = entry;
    } else {
      const count = typeof params.count === 'number' ? params.count : 0;
      text = entry[pluralForm(language, count)] ?? entry.other ?? key;
    }
    return text.replace(PLACEHOLDER, (whole, name: string) =>
      Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole,
    );
  };
}

/** Every character the language's texts use, once each: what the page's faces must cover. */
export function lettersOf(language: Language): string {
  const letters = new Set<string>();
  for (const entry of Object.values(catalogues[language])) {
    for (const text of typeof entry === 'string' ? [entry] : Object.values(entry)) {
      for (const letter of text ?? '') letters.add(letter);
    }
  }
  return [...letters].join('');
}

/**
 * The page's language: the setting when it names one, else the first of the system's preferred
 * languages (most wanted first, as navigator.languages lists them) that the catalogue carries.
 * "system" follows the web view's language; the native side resolves the setting the same way.
 */
export function resolveLanguage(setting: string | undefined, systemLanguages: string | readonly string[]): Language {
  if (setting === 'en' || setting === 'hr') return setting;
  const wanted = typeof systemLanguages === 'string' ? [systemLanguages] : systemLanguages;
  const carried = wanted.find((tag) => /^(en|hr)([-_.@]|$)/i.test(tag));
  return (carried ?? wanted[0] ?? '').toLowerCase().startsWith('hr') ? 'hr' : 'en';
}
