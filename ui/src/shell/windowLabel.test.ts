import { describe, expect, it } from 'vitest';
import { readWindowLabel } from './windowLabel';

describe('readWindowLabel', () => {
  it.each([
    ['?window=float', 'float'],
    ['?window=main', 'main'],
    ['', 'main'],
    ['?window=FLOAT', 'main'],
    ['?other=1&window=float', 'float'],
    ['?window=', 'main'],
  ])('%s gives %s', (search, label) => {
    expect(readWindowLabel(search)).toBe(label);
  });
});
