// The web view's own shortcuts (reload, print, find, view source, downloads, caret browsing,
// developer tools) and its context menu are nothing this program offers.
const CTRL_KEYS = new Set(['r', 'p', 'f', 'g', 'u', 'j']);
const PLAIN_KEYS = new Set(['F3', 'F5', 'F7', 'F12']);

export function isSuppressedKey(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'>): boolean {
  if (event.ctrlKey && CTRL_KEYS.has(event.key.toLowerCase())) return true;
  return PLAIN_KEYS.has(event.key) && !event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey;
}

function isTextField(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return true;
  if (!(target instanceof HTMLInputElement)) return false;
  return !['checkbox', 'radio', 'button', 'submit', 'reset', 'range', 'color', 'file', 'image', 'date'].includes(target.type);
}

export function installPageGuards(doc: Document): void {
  doc.addEventListener('contextmenu', (event) => {
    if (!isTextField(event.target)) event.preventDefault();
  });
  doc.addEventListener(
    'keydown',
    (event) => {
      if (isSuppressedKey(event)) event.preventDefault();
    },
    true,
  );
}
