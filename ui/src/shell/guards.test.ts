import { beforeAll, describe, expect, it } from 'vitest';
import { installPageGuards, isSuppressedKey } from './guards';

const key = (k: string, mods: Partial<Record<'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey', boolean>> = {}) => ({
  key: k,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});

describe('web view shortcuts', () => {
  it.each([
    [key('r', { ctrlKey: true }), true],
    [key('R', { ctrlKey: true, shiftKey: true }), true],
    [key('p', { ctrlKey: true }), true],
    [key('f', { ctrlKey: true }), true],
    [key('g', { ctrlKey: true }), true],
    [key('u', { ctrlKey: true }), true],
    [key('J', { ctrlKey: true }), true],
    [key('F3'), true],
    [key('F5'), true],
    [key('F7'), true],
    [key('F12'), true],
    [key('F5', { shiftKey: true }), false],
    [key('r'), false],
    [key('a', { ctrlKey: true }), false],
    [key('c', { ctrlKey: true }), false],
    [key('F1'), false],
    [key('Escape'), false],
  ])('%o suppressed: %s', (event, suppressed) => {
    expect(isSuppressedKey(event)).toBe(suppressed);
  });
});

describe('context menu', () => {
  beforeAll(() => installPageGuards(document));
  it.each([
    ['<input type="text">', false],
    ['<textarea></textarea>', false],
    ['<button>b</button>', true],
    ['<input type="checkbox">', true],
    ['<p>text</p>', true],
  ])('on %s it is suppressed: %s', (html, suppressed) => {
    document.body.innerHTML = html;
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.body.firstElementChild!.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(suppressed);
  });
});
