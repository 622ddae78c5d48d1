// What a failed command says to the user. The native side answers in English, in a few fixed
// shapes (the store's "database error: …", "invalid input: …", "not found" and the newer-version
// text; the command layer's argument errors; anything else comes from the desktop around us).
// Each shape is a class with a catalogue text; the native words stay available as small print.
import type { Translate } from '../i18n/lookup';
import { errorText } from './transport';

/** The most characters a task title may have; the store counts them after trimming. */
export const TITLE_LIMIT = 500;

export type ErrorClass = 'database' | 'invalid' | 'notFound' | 'newerVersion' | 'system';

/** The catalogue keys of the classes: contracts with the catalogue, not to be renamed. */
const CLASS_KEYS: Record<ErrorClass, string> = {
  database: 'error.database',
  invalid: 'error.invalid',
  notFound: 'error.notFound',
  newerVersion: 'error.newerVersion',
  system: 'error.system',
};

// Reasons the store gives for input it refuses whose exact wording the user should read; the
// rest of the invalid input cannot come from our own forms and reads as its class.
const TITLE_TOO_LONG = 'invalid input: title is too long';

export function errorClass(native: string): ErrorClass {
  if (native.startsWith('database error: ')) return 'database';
  if (native === 'not found') return 'notFound';
  if (native.startsWith('this data was created by a newer version')) return 'newerVersion';
  if (
    native.startsWith('invalid input: ') ||
    native.startsWith('invalid argument') ||
    native.includes('is missing the argument') ||
    native.startsWith('unknown ')
  ) {
    return 'invalid';
  }
  return 'system';
}

export interface ErrorMessage {
  /** The sentence in the user's language. */
  text: string;
  /** The native side's own words, when the sentence is only the class of the failure. */
  detail: string | null;
}

export function errorMessage(failure: unknown, t: Translate): ErrorMessage {
  const native = errorText(failure);
  if (native === TITLE_TOO_LONG) return titleTooLong(t);
  return { text: t(CLASS_KEYS[errorClass(native)]), detail: native };
}

export function titleTooLong(t: Translate): ErrorMessage {
  return { text: t('task.error.titleTooLong', { max: TITLE_LIMIT }), detail: null };
}

/** Characters as the store counts them: Unicode scalars of the trimmed title. */
export function titleIsTooLong(title: string): boolean {
  return [...title.trim()].length > TITLE_LIMIT;
}
