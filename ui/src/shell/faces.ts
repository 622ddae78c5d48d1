// The first frame is drawn in the page's own faces. Laid out while they still load, the page
// would be laid out twice, the first time looking up every fallback family in a cold web
// process (tens of milliseconds), and the window would show the faces swapping.

/** The faces the first screen sets its text in. */
const FIRST_FACES = ['400 15px "Inter Variable"', '350 38px "Newsreader Variable"'];

/** The longest the page holds its first frame for the faces; then it draws in the fallbacks. */
const FACES_WAIT_MS = 300;

/** The page's style sheets still loading: their faces are unknown until they are in. */
function styleSheetsLoaded(doc: Document): Promise<unknown> {
  const pending = [...doc.querySelectorAll<HTMLLinkElement>('link[rel="stylesheet"]')].filter((link) => !link.sheet);
  return Promise.all(
    pending.map(
      (link) =>
        new Promise((resolve) => {
          link.addEventListener('load', resolve, { once: true });
          link.addEventListener('error', resolve, { once: true });
        }),
    ),
  );
}

/**
 * Resolves once the first screen's faces are loaded for `text` (the ranges of each face it
 * needs), or after `wait` ms; never fails.
 */
export function firstFacesLoaded(doc: Document, text: string, wait = FACES_WAIT_MS): Promise<void> {
  const fonts = doc.fonts;
  if (!fonts) return Promise.resolve();
  const loaded = styleSheetsLoaded(doc).then(() => Promise.all(FIRST_FACES.map((face) => fonts.load(face, text))));
  const capped = new Promise((resolve) => setTimeout(resolve, wait));
  return Promise.race([loaded, capped]).then(
    () => undefined,
    () => undefined,
  );
}
