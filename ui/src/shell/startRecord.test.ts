import { describe, expect, it } from 'vitest';
import { appSettings, todayView } from '../test/records';
import { START_RECORD_ID, takeStartRecord } from './startRecord';

function pageWith(text: string | null): Document {
  const doc = document.implementation.createHTMLDocument('page');
  if (text !== null) {
    const element = doc.createElement('script');
    element.type = 'application/json';
    element.id = START_RECORD_ID;
    element.textContent = text;
    doc.head.append(element);
  }
  return doc;
}

describe('start record', () => {
  const settings = appSettings();
  const today = todayView();
  it.each([
    ['both parts', JSON.stringify({ settings, today }), { settings, today }],
    // The native side writes "<" inside texts as \u003c; JSON reads it back.
    ['escaped texts', '{"today":{"title":"\\u003c/script>"}}', { today: { title: '</script>' } }],
    ['a part that is no object', JSON.stringify({ settings: null, today: [1] }), {}],
    ['no object at all', '[1]', {}],
    ['broken JSON', '{"settings":', {}],
    ['no element', null, {}],
  ])('reads %s', (_, text, expected) => {
    const doc = pageWith(text);
    expect(takeStartRecord(doc)).toEqual(expected);
    // Taken once: a second look (a page that renders again) finds nothing.
    expect(doc.getElementById(START_RECORD_ID)).toBeNull();
    expect(takeStartRecord(doc)).toEqual({});
  });
});
