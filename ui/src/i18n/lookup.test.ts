import { describe, expect, it } from 'vitest';
import { createTranslate, lettersOf, pluralForm, resolveLanguage } from './lookup';

describe('Croatian plural forms', () => {
  it.each([
    [1, 'one'], [21, 'one'], [101, 'one'],
    [2, 'few'], [3, 'few'], [4, 'few'], [22, 'few'], [24, 'few'],
    [5, 'other'], [11, 'other'], [12, 'other'], [13, 'other'], [14, 'other'], [111, 'other'], [0, 'other'],
  ])('%i is %s', (n, form) => {
    expect(pluralForm('hr', n)).toBe(form);
  });
});

describe('English plural forms', () => {
  it.each([
    [1, 'one'], [0, 'other'], [2, 'other'], [21, 'other'],
  ])('%i is %s', (n, form) => {
    expect(pluralForm('en', n)).toBe(form);
  });
});

describe('lookup', () => {
  const en = createTranslate('en');
  const hr = createTranslate('hr');
  it.each([
    ['a text with parameters', en('wins.progress', { done: 2, total: 3 }), '2 of 3'],
    ['a key the catalogue lacks gives the key', en('no.such.key'), 'no.such.key'],
    ['a missing parameter stays in place', en('task.due.on'), 'Due {date}'],
    ['a plural without count takes the form of 0', en('easy.active.moved'), '{count} things moved to lighter days.'],
    ['English one', en('easy.active.moved', { count: 1 }), 'One thing moved to a lighter day.'],
    ['Croatian few', hr('easy.active.moved', { count: 3 }), '3 stvari su preseljene na lakše dane.'],
    ['Croatian other', hr('easy.active.moved', { count: 12 }), '12 stvari je preseljeno na lakše dane.'],
    ['a count given as text counts as 0', en('easy.active.moved', { count: '1' }), '1 things moved to lighter days.'],
  ])('%s', (_name, actual, expected) => {
    expect(actual).toBe(expected);
  });

  it('falls back to "other" when the chosen form is missing', () => {
    const t = createTranslate('hr', { k: { one: 'jedan', other: '{count} ostalih' } });
    expect(t('k', { count: 3 })).toBe('3 ostalih');
  });

  it('leaves text around a malformed placeholder alone', () => {
    const t = createTranslate('en', { k: 'a {b-c} {d}' });
    expect(t('k', { d: 1, 'b-c': 2 })).toBe('a {b-c} 1');
  });
});

describe('language resolution', () => {
  it.each([
    ['system', 'hr-HR', 'hr'],
    ['system', 'HR', 'hr'],
    ['system', 'hr', 'hr'],
    ['system', 'en-US', 'en'],
    ['system', 'de-DE', 'en'],
    ['system', 'sr-RS', 'en'],
    ['system', '', 'en'],
    ['en', 'hr-HR', 'en'],
    ['hr', 'en-US', 'hr'],
    [undefined, 'hr-HR', 'hr'],
    // A list of preferred languages: the first one the catalogue carries wins.
    ['system', ['de', 'hr-HR', 'en'], 'hr'],
    ['system', ['en-GB', 'hr'], 'en'],
    ['system', ['de-DE', 'sr'], 'en'],
    ['system', [], 'en'],
    ['hr', ['en'], 'hr'],
  ])('setting %s with system language "%s" gives %s', (setting, system, language) => {
    expect(resolveLanguage(setting, system)).toBe(language);
  });
});

describe('the letters of a language', () => {
  it('hold every letter of its texts once, the Croatian ones too', () => {
    const hr = lettersOf('hr');
    for (const letter of 'čćđšžČŠ') expect(hr).toContain(letter);
    expect(new Set(hr).size).toBe([...hr].length);
    expect(lettersOf('en')).not.toContain('č');
  });
});
