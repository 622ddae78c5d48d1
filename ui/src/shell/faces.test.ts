import { afterEach, describe, expect, it, vi } from 'vitest';
import { firstFacesLoaded } from './faces';

/** A document whose faces load when `finish` is called, with one style sheet still loading. */
function loadingDocument() {
  const link = document.createElement('link');
  link.rel = 'stylesheet';
  const asked: [string, string][] = [];
  let finish = () => {};
  const loaded = new Promise<void>((resolve) => {
    finish = resolve;
  });
  const doc = {
    fonts: {
      load: (face: string, text: string) => {
        asked.push([face, text]);
        return loaded.then(() => []);
      },
    },
    querySelectorAll: () => [link],
  } as unknown as Document;
  return { doc, link, asked, finish: () => finish() };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('the first faces', () => {
  it('are asked for once the style sheet is in, and the page waits for them', async () => {
    const { doc, link, asked, finish } = loadingDocument();
    let done = false;
    void firstFacesLoaded(doc, 'Aač', 10_000).then(() => {
      done = true;
    });
    await Promise.resolve();
    expect(asked).toEqual([]); // the sheet that names the faces is not in yet
    link.dispatchEvent(new Event('load'));
    await vi.waitFor(() => expect(asked.map(([face]) => face)).toEqual(['400 15px "Inter Variable"', '350 38px "Newsreader Variable"']));
    expect(asked.every(([, text]) => text === 'Aač')).toBe(true);
    expect(done).toBe(false);
    finish();
    await vi.waitFor(() => expect(done).toBe(true));
  });

  it('never hold the page longer than the wait, nor fail it', async () => {
    vi.useFakeTimers();
    const { doc, link } = loadingDocument();
    link.dispatchEvent(new Event('error'));
    const waited = firstFacesLoaded(doc, 'A', 300);
    await vi.advanceTimersByTimeAsync(300);
    await expect(waited).resolves.toBeUndefined();

    const failing = { fonts: { load: () => Promise.reject(new Error('no face')) }, querySelectorAll: () => [] };
    await expect(firstFacesLoaded(failing as unknown as Document, 'A')).resolves.toBeUndefined();
  });
});
