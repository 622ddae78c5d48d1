// The two translation catalogues are a contract shared by the interface, the
// native side (tray, notifications) and the mobile client: they must hold the
// same keys, the same placeholders per key, and plural objects only where the
// lookup picks a form by `count`. Run with `node --test ui/i18n/`.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

const KEY_COUNT = 305;
const LANGUAGES = ['en', 'hr'];
// The only plural entries of the catalogue; every other value is a text.
const PLURAL_KEYS = [
  'next.task.detail.smallest',
  'next.break.detail',
  'next.easy.offer.pile',
  'next.reminder.tomorrow.many',
  'easy.active.moved',
  'task.repeat.days',
];
// Plural forms each language carries: Croatian needs all three; English has no "few" of its
// own, and carries one (equal to "other") only where the mobile client expects it.
const FORMS = {
  en: (key) => (key === 'next.break.detail' ? ['few', 'one', 'other'] : ['one', 'other']),
  hr: () => ['few', 'one', 'other'],
};
// Same shape as the lookup's placeholder: a name of letters, digits or underscores in braces.
const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

const raw = Object.fromEntries(
  LANGUAGES.map((lang) => [lang, readFileSync(new URL(`./${lang}.json`, import.meta.url), 'utf8')]),
);
const catalogues = Object.fromEntries(LANGUAGES.map((lang) => [lang, JSON.parse(raw[lang])]));

const isPlural = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
const textsOf = (value) => (isPlural(value) ? Object.values(value) : [value]);
const placeholdersOf = (value) =>
  [...new Set(textsOf(value).flatMap((text) => [...text.matchAll(PLACEHOLDER)].map((m) => m[1])))].sort();

describe('each catalogue', () => {
  for (const lang of LANGUAGES) {
    const catalogue = catalogues[lang];

    it(`${lang}: canonical JSON, so no key is silently duplicated`, () => {
      assert.equal(raw[lang], `${JSON.stringify(catalogue, null, 2)}\n`);
      assert.equal(Object.keys(catalogue).length, KEY_COUNT);
    });

    it(`${lang}: every value is a non-empty text or a plural with its language's forms`, () => {
      for (const [key, value] of Object.entries(catalogue)) {
        if (isPlural(value)) {
          assert.deepEqual(Object.keys(value).sort(), FORMS[lang](key), key);
          assert.match(value.other, /\{count\}/, `${key}: "other" must show the count`);
        }
        for (const text of textsOf(value)) {
          assert.equal(typeof text, 'string', key);
          assert.ok(text.trim().length > 0, `${key} is empty`);
          assert.doesNotMatch(text.replace(PLACEHOLDER, ''), /[{}]/, `${key}: malformed placeholder`);
        }
      }
    });

    it(`${lang}: plural objects sit exactly at the plural keys`, () => {
      const plurals = Object.keys(catalogue).filter((key) => isPlural(catalogue[key]));
      assert.deepEqual(plurals.sort(), [...PLURAL_KEYS].sort());
    });
  }
});

describe('languages agree', () => {
  const [base, ...others] = LANGUAGES;

  for (const lang of others) {
    it(`${lang} has the same keys as ${base}, in the same order`, () => {
      assert.deepEqual(Object.keys(catalogues[lang]), Object.keys(catalogues[base]));
    });

    it(`${lang} uses the same placeholder names as ${base} for every key`, () => {
      for (const [key, value] of Object.entries(catalogues[base])) {
        assert.deepEqual(placeholdersOf(catalogues[lang][key]), placeholdersOf(value), key);
      }
    });
  }
});
