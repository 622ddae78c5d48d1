// The start record the native side may deliver inside the page: the answers of get_app_settings
// and get_today as they stood while the page loaded, so that the very first frame draws real
// content instead of waiting for two replies. Taken once; from then on the page follows the
// native side's events as always (the native side sends again what a page may have missed
// before it listened).
import type { AppSettings, TodayView } from './records';

export interface StartRecord {
  settings?: AppSettings;
  today?: TodayView;
}

/** The element's id is a contract with the native side. */
export const START_RECORD_ID = 'kestro-start';

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Reads and removes the record; a missing or unreadable one leaves the page to ask for everything. */
export function takeStartRecord(doc: Document): StartRecord {
  const element = doc.getElementById(START_RECORD_ID);
  if (!element) return {};
  element.remove();
  let value: unknown;
  try {
    value = JSON.parse(element.textContent ?? '');
  } catch {
    return {};
  }
  if (!isRecord(value)) return {};
  const record: StartRecord = {};
  if (isRecord(value.settings)) record.settings = value.settings as unknown as AppSettings;
  if (isRecord(value.today)) record.today = value.today as unknown as TodayView;
  return record;
}
