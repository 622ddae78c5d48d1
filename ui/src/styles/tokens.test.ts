// The native side paints a new window, and the background that shows while a page repaints, in
// the page's own background colour; a difference flashes at every opening and resize.
import { describe, expect, it } from 'vitest';
import themeHeader from '../../../desktop/theme/theme.h?raw';
import tokens from './tokens.css?raw';

function nativeColour(name: string): string {
  const match = new RegExp(`\\b${name}\\s*=\\s*0x([0-9a-fA-F]{6})\\b`).exec(themeHeader);
  if (!match) throw new Error(`${name} not found in theme.h`);
  return `#${match[1].toLowerCase()}`;
}

/** --color-bg of the first rule whose selector is exactly `selector`. */
function pageBackground(selector: string): string {
  const start = tokens.indexOf(`${selector} {`);
  if (start < 0) throw new Error(`${selector} not found in tokens.css`);
  const rule = tokens.slice(start, tokens.indexOf('}', start));
  const match = /--color-bg:\s*(#[0-9a-fA-F]{6})\s*;/.exec(rule);
  if (!match) throw new Error(`no --color-bg in ${selector}`);
  return match[1].toLowerCase();
}

describe('window background', () => {
  it.each([
    ['dark', 'kDarkBackground', ':root'],
    ['light', 'kLightBackground', ":root[data-theme='light']"],
  ])('%s: the native colour is the page background', (_theme, constant, selector) => {
    expect(nativeColour(constant)).toBe(pageBackground(selector));
  });
});
