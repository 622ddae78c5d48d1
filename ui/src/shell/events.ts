// Native events arrive as one DOM event, "kestro-event", whose detail is the event's name.
import { useLayoutEffect, useRef } from 'preact/hooks';

export type EventName = 'kestro://data-changed' | 'kestro://settings-changed' | 'kestro://open-view';

export function subscribe(name: EventName, handler: () => void): () => void {
  const listener = (event: Event) => {
    if ((event as CustomEvent<unknown>).detail === name) handler();
  };
  window.addEventListener('kestro-event', listener);
  return () => window.removeEventListener('kestro-event', listener);
}

/**
 * Subscribes for the lifetime of the calling component; the latest handler is always used.
 * Subscribed at commit, with the first fetches, not after the first paint: an event that came
 * in between would otherwise be lost and leave the view on stale data.
 */
export function useEvent(name: EventName, handler: () => void): void {
  const latest = useRef(handler);
  latest.current = handler;
  useLayoutEffect(() => subscribe(name, () => latest.current()), [name]);
}
