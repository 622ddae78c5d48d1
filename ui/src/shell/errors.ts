// What a failed command says to the user. The native side answers in English, in a few fixed
// shapes (the store's "database error: …", "invalid input: …", "not found" and the newer-version
// text; the command layer's argument errors; anything else comes from the desktop around us).
// Each shape is a class with a catalogue text; the native words stay available as small print.
import type { Translate } from '../i18n/lookup';
import type { Limits } from './records';
import { errorText } from './transport';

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

/** `limits` as the native side reported them; without them a too-long title reads as its class. */
export function errorMessage(failure: unknown, t: Translate, limits: Limits | null = null): ErrorMessage {
  const native = errorText(failure);
  if (native === TITLE_TOO_LONG && limits) return titleTooLong(t, limits);
  return { text: t(CLASS_KEYS[errorClass(native)]), detail: native };
}

function titleTooLong(t: Translate, limits: Limits): ErrorMessage {
  return { text: t('task.error.titleTooLong', { max: limits.titleChars }), detail: null };
}

/** What a title over the limit says while it is typed; none within it or before the limits are known. */
export function titleLimitError(title: string, t: Translate, limits: Limits | null): ErrorMessage | null {
  // Characters as the store counts them: Unicode scalars of the trimmed title.
  return limits && [...title.trim()].length > limits.titleChars ? titleTooLong(t, limits) : null;
}
