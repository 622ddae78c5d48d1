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
 * Keeps the native events that come before the page listens (while it waits to draw its first
 * frame); the returned function stops keeping them and hands them on, in order, to the
 * listeners there are by then.
 */
export function holdEvents(): () => void {
  const held: unknown[] = [];
  const keep = (event: Event) => held.push((event as CustomEvent<unknown>).detail);
  window.addEventListener('kestro-event', keep);
  return () => {
    window.removeEventListener('kestro-event', keep);
    for (const detail of held) window.dispatchEvent(new CustomEvent('kestro-event', { detail }));
  };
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
