import { act, screen, waitFor } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useState } from 'preact/hooks';
import { failWith, fakeBackend, type FakeBackend } from '../../test/fakeBackend';
import { suggestion, todayView } from '../../test/records';
import { renderWith } from '../../test/render';
import type { AvailableMinutes, TodayView } from '../../shell/records';
import { NextCard } from './NextCard';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

// A host that lets the test swap the today view, the way a refetch does.
let setView: (view: TodayView) => void = () => undefined;
function Host(props: { initial: TodayView; onNewDate?: (id: string) => void; onAvailable?: (m: AvailableMinutes) => void }) {
  const [view, set] = useState(props.initial);
  setView = set;
  return (
    <NextCard
      view={view}
      available={null}
      onAvailable={props.onAvailable ?? (() => undefined)}
      onAddTask={() => undefined}
      onNewDate={props.onNewDate}
    />
  );
}

function show(view: TodayView, backend: FakeBackend = fakeBackend(), extra: Partial<Parameters<typeof Host>[0]> = {}) {
  renderWith(backend, <Host initial={view} {...extra} />);
  return backend;
}

const buttonNames = () => screen.queryAllByRole('button').map((button) => button.textContent);
const click = async (name: string) => {
  await act(async () => screen.getByRole('button', { name }).click());
};

describe('next-action card buttons', () => {
  it.each([
    ['task', suggestion(), ['Done', 'Later', 'Not today', 'Something else']],
    ['plan', suggestion({ key: 'plan', kind: 'plan', taskId: null, headlineKey: 'next.plan.headline', answers: ['dismiss'] }), ['Add task', 'Not today']],
    ['rest', suggestion({ key: 'rest', kind: 'rest', taskId: null, headlineKey: 'next.rest.done.headline', answers: [] }), ['Something else']],
    // The answers come from the record, not from the kind.
    ['task taking only not today', suggestion({ answers: ['dismiss'] }), ['Not today', 'Something else']],
    ['task taking no answer', suggestion({ answers: [] }), ['Something else']],
    ['break', suggestion({ key: 'break', kind: 'break', taskId: null, headlineKey: 'next.break.headline' }), ['Done', 'Later', 'Not today', 'Something else']],
    ['overdue task', suggestion({ detailKey: 'next.task.detail.overdue' }), ['Done', 'New date', 'Not today', 'Something else']],
  ])('%s', (_name, primary, expected) => {
    show(todayView({ next: { primary, alternatives: [] } }), fakeBackend(), { onNewDate: () => undefined });
    expect(buttonNames()).toEqual(expected);
  });

  it('offers Later instead of New date when the host cannot edit tasks', () => {
    show(todayView({ next: { primary: suggestion({ detailKey: 'next.task.detail.overdue' }), alternatives: [] } }));
    expect(buttonNames()).toEqual(['Done', 'Later', 'Not today', 'Something else']);
  });

  it('marks the headline of a task that repeats, and only then', () => {
    show(todayView({ next: { primary: suggestion({ repeats: true }), alternatives: [] } }));
    expect(screen.getByRole('heading', { name: 'Write the report Repeats' })).toBeTruthy();
    setView(todayView());
    return waitFor(() => expect(screen.queryByRole('img', { name: 'Repeats' })).toBeNull());
  });

  it('draws the headline, detail and reason with the suggestion parameters', () => {
    show(todayView({ next: { primary: suggestion({ detailKey: 'next.task.detail.timebox', params: { title: 'Tax form', minutes: 25 } }), alternatives: [] } }));
    expect(screen.getByRole('heading').textContent).toBe('Tax form');
    expect(screen.getByText('Spend 25 minutes on it.')).toBeTruthy();
    expect(screen.getByText("It's the best fit for right now.")).toBeTruthy();
  });
});

describe('answering the card', () => {
  it.each([
    ['Later', 'postpone'],
    ['Not today', 'dismiss'],
  ])('%s records %s for the shown suggestion', async (button, eventType) => {
    const backend = show(todayView());
    await click(button);
    expect(backend.callsOf('respond')).toEqual([{ key: 'task:t1', eventType }]);
  });

  it.each([
    ['task', { kind: 'task', key: 'task:t1', taskId: 't1' }, 'reopen_task', { id: 't1' }],
    ['move', { kind: 'move', key: 'move', taskId: null }, 'reopen_win', { slot: 'health' }],
    ['health', { kind: 'health', key: 'health:water', taskId: null }, 'reopen_win', { slot: 'health' }],
    ['good', { kind: 'good', key: 'good:thank', taskId: null }, 'reopen_win', { slot: 'good' }],
  ] as const)('Done then Undo on a %s suggestion calls %s', async (_name, overrides, command, args) => {
    const backend = show(todayView({ next: { primary: suggestion(overrides), alternatives: [] } }));
    await click('Done');
    expect(backend.callsOf('respond')).toEqual([{ key: overrides.key, eventType: 'complete' }]);
    await waitFor(() => expect(screen.getByText('Done.')).toBeTruthy());
    expect(screen.getByText('One less thing to carry.')).toBeTruthy();
    await click('Undo');
    expect(backend.callsOf(command)).toEqual([args]);
    await waitFor(() => expect(screen.queryByText('Done.')).toBeNull());
  });

  it('a finished break has no Undo', async () => {
    show(todayView({ next: { primary: suggestion({ kind: 'break', key: 'break', taskId: null }), alternatives: [] } }));
    await click('Done');
    await waitFor(() => expect(screen.getByText('Done.')).toBeTruthy());
    expect(buttonNames()).toEqual(['What should I do now?']);
  });

  it.each([
    [{ dayComplete: true }, 'Three good decisions. Well done.', false],
    [{ dayComplete: true, easyDay: { active: true, offer: null, available: false, movedCount: 0 } }, 'Enough for today. Well done.', false],
    [{ dayComplete: false }, 'Done.', true],
  ])('the settled headline follows the day (%o)', async (overrides, headline, hasDetail) => {
    show(todayView(overrides));
    await click('Done');
    await waitFor(() => expect(screen.getByRole('heading').textContent).toBe(headline));
    expect(screen.queryByText('One less thing to carry.') !== null).toBe(hasDetail);
  });

  it('announces the settled state through a polite live region that was there from the start', async () => {
    show(todayView());
    const region = screen.getByRole('status');
    expect([region.getAttribute('aria-live'), region.textContent]).toEqual(['polite', '']);
    await click('Done');
    await waitFor(() => expect(region.textContent).toBe('Done. One less thing to carry.'));
    expect(screen.getByRole('status')).toBe(region);
    await click('What should I do now?');
    expect(region.textContent).toBe('');
  });

  it('asking again shows the suggestion the refreshed view holds', async () => {
    show(todayView());
    await click('Done');
    await act(async () => setView(todayView({ next: { primary: suggestion({ key: 'task:t2', taskId: 't2', params: { title: 'Call the bank' } }), alternatives: [] } })));
    expect(screen.getByText('Done.')).toBeTruthy();
    await click('What should I do now?');
    expect(screen.getByRole('heading').textContent).toBe('Call the bank');
  });

  it('a failed answer leaves the card as it was', async () => {
    const backend = show(todayView(), fakeBackend({ respond: failWith('database error: locked') }));
    await click('Done');
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(backend.callsOf('respond')).toHaveLength(1);
    expect(screen.getByRole('heading').textContent).toBe('Write the report');
    expect(console.error).toHaveBeenCalledWith('respond failed: database error: locked');
  });
});

describe('alternatives', () => {
  const alternative = suggestion({ key: 'good:thank', kind: 'good', taskId: null, headlineKey: 'good.thank', detailKey: 'next.good.detail', reasonKey: 'next.reason.good', params: {} });
  const withAlternative = () => todayView({ next: { primary: suggestion(), alternatives: [alternative] } });

  it('choosing one records "replace" for the shown suggestion, then shows it without listing it', async () => {
    const backend = show(withAlternative());
    await click('Something else');
    expect(screen.getByRole('button', { name: 'Something else' }).getAttribute('aria-expanded')).toBe('true');
    await click(/Thank someone sincerely/ as unknown as string);
    expect(backend.callsOf('respond')).toEqual([{ key: 'task:t1', eventType: 'replace' }]);
    await waitFor(() => expect(screen.getByRole('heading').textContent).toBe('Thank someone sincerely.'));
    await click('Something else');
    expect(screen.queryByText('Or instead')).toBeNull();
  });

  it('choosing away from a suggestion that takes no "replace" records nothing', async () => {
    const primary = suggestion({ key: 'rest:clear', kind: 'rest', taskId: null, answers: [] });
    const backend = show(todayView({ next: { primary, alternatives: [alternative] } }));
    await click('Something else');
    await click(/Thank someone sincerely/ as unknown as string);
    await waitFor(() => expect(screen.getByRole('heading').textContent).toBe('Thank someone sincerely.'));
    expect(backend.callsOf('respond')).toEqual([]);
  });

  it('a chosen alternative survives a refresh and is dropped on a new day', async () => {
    show(withAlternative());
    await click('Something else');
    await click(/Thank someone sincerely/ as unknown as string);
    await waitFor(() => expect(screen.getByRole('heading').textContent).toBe('Thank someone sincerely.'));
    await act(async () => setView({ ...withAlternative(), winsDone: 1 }));
    expect(screen.getByRole('heading').textContent).toBe('Thank someone sincerely.');
    await act(async () => setView({ ...withAlternative(), date: '2026-03-11' }));
    expect(screen.getByRole('heading').textContent).toBe('Write the report');
  });

  it('a settled card is dropped on a new day', async () => {
    show(todayView());
    await click('Done');
    await waitFor(() => expect(screen.getByText('Done.')).toBeTruthy());
    await act(async () => setView(todayView({ date: '2026-03-11' })));
    expect(screen.getByRole('heading').textContent).toBe('Write the report');
  });

  it('without alternatives the panel holds only the minute chips', async () => {
    show(todayView());
    await click('Something else');
    expect(screen.queryByText('Or instead')).toBeNull();
    const chips = screen.getByRole('group', { name: 'I have' });
    expect([...chips.querySelectorAll('button')].map((chip) => chip.textContent)).toEqual(['Any time', '10 min', '30 min', '60 min']);
    expect(screen.getByRole('button', { name: 'Any time' }).getAttribute('aria-pressed')).toBe('true');
  });

  it.each([
    ['30 min', 30],
    ['Any time', null],
  ])('the chip %s asks for %s minutes', async (chip, minutes) => {
    const onAvailable = vi.fn();
    show(todayView(), fakeBackend(), { onAvailable });
    await click('Something else');
    await click(chip);
    expect(onAvailable).toHaveBeenCalledWith(minutes);
  });
});

describe('easy-day line', () => {
  it.each([
    ['active, nothing moved', { active: true, offer: null, available: false, movedCount: 0 }, 'Today is an easy day.'],
    ['active, two moved', { active: true, offer: null, available: false, movedCount: 2 }, 'Today is an easy day. 2 things moved to lighter days.'],
    ['offered', { active: false, offer: { key: 'easy:2026-03-10', reasonKey: 'next.easy.offer.pile', params: { count: 6 } }, available: true, movedCount: 0 }, "6 things are due today. That's a lot for one day."],
  ])('%s', (_name, easyDay, text) => {
    show(todayView({ easyDay }));
    expect(document.querySelector('.easy-line span')?.textContent).toBe(text);
  });

  it('"Not today" on the offer answers it by the key the offer carries', async () => {
    const offer = { key: 'easy:as-sent', reasonKey: 'next.easy.offer.pile', params: { count: 6 } };
    const backend = show(todayView({ easyDay: { active: false, offer, available: true, movedCount: 0 } }));
    const notToday = screen.getAllByRole('button', { name: 'Not today' }).at(-1) as HTMLElement;
    await act(async () => notToday.click());
    expect(backend.callsOf('respond')).toEqual([{ key: 'easy:as-sent', eventType: 'dismiss' }]);
  });
});
