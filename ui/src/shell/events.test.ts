import { describe, expect, it } from 'vitest';
import { holdEvents, subscribe } from './events';

const send = (name: string) => window.dispatchEvent(new CustomEvent('kestro-event', { detail: name }));

describe('events held until the page listens', () => {
  it('reach the listeners there are at release, in order and once', () => {
    const release = holdEvents();
    send('kestro://settings-changed');
    send('kestro://data-changed');
    const seen: string[] = [];
    const stop = [
      subscribe('kestro://settings-changed', () => seen.push('settings')),
      subscribe('kestro://data-changed', () => seen.push('data')),
    ];
    release();
    expect(seen).toEqual(['settings', 'data']);
    send('kestro://data-changed');
    expect(seen).toEqual(['settings', 'data', 'data']);
    stop.forEach((unsubscribe) => unsubscribe());
  });
});
