import { act, render, screen } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { fakeBackend } from '../../test/fakeBackend';
import { todayView, win } from '../../test/records';
import { renderWith } from '../../test/render';
import type { TodayView } from '../../shell/records';
import { MovementCard } from './MovementCard';
import { Valley, artBase, mistOpacity } from './Valley';
import { WinsList } from './WinsList';

function showWins(view: TodayView, allowReplace = true, onEmptyTask = () => undefined) {
  const backend = fakeBackend();
  renderWith(backend, <WinsList view={view} allowReplace={allowReplace} onEmptyTask={onEmptyTask} />);
  return backend;
}

describe('wins list', () => {
  it('labels each row by its title, else its key, and checks the done ones', () => {
    showWins(todayView({ wins: [
      win({ slot: 'task', actionType: 'task', title: 'Pay the rent', labelKey: null, state: 'done', replaceable: false }),
      win({ slot: 'health', actionType: 'move', labelKey: 'activity.walk.action', params: { minutes: 15 } }),
      win({ slot: 'good', actionType: 'good', labelKey: null }),
    ] }));
    const checks = screen.getAllByRole('checkbox');
    expect(checks.map((check) => [check.getAttribute('aria-label'), check.getAttribute('aria-checked')])).toEqual([
      ['Pay the rent', 'true'],
      ['Take a 15-minute walk.', 'false'],
      ['', 'false'],
    ]);
  });

  it.each([
    ['open', 'complete_win'],
    ['done', 'reopen_win'],
  ] as const)('toggling a %s win calls %s', async (state, command) => {
    const backend = showWins(todayView({ wins: [win({ slot: 'good', actionType: 'good', labelKey: 'good.thank', state })] }));
    await act(async () => screen.getByRole('checkbox').click());
    expect(backend.callsOf(command)).toEqual([{ slot: 'good' }]);
  });

  it('an empty task win is a button that leads to the add field', async () => {
    const onEmptyTask = vi.fn();
    showWins(todayView({ wins: [win({ slot: 'task', actionType: 'empty', labelKey: 'wins.task.empty', replaceable: false })] }), true, onEmptyTask);
    expect(screen.queryByRole('checkbox')).toBeNull();
    screen.getByRole('button', { name: 'Add one thing that matters today' }).click();
    expect(onEmptyTask).toHaveBeenCalledOnce();
  });

  it.each([
    [true, true, ['Suggest another: Drink a glass of water.']],
    [true, false, []],
    [false, true, []],
  ])('replace offered by host %s and win %s', async (allowReplace, replaceable, labels) => {
    const backend = showWins(todayView({ wins: [win({ replaceable })] }), allowReplace);
    const buttons = screen.queryAllByRole('button', { name: /Suggest another/ });
    expect(buttons.map((button) => button.getAttribute('aria-label'))).toEqual(labels);
    if (buttons[0]) {
      await act(async () => buttons[0].click());
      expect(backend.callsOf('replace_win')).toEqual([{ slot: 'health' }]);
    }
  });

  it('a skipped win says "Not today"', () => {
    showWins(todayView({ wins: [win({ state: 'skipped' })] }));
    expect(screen.getByText('Not today')).toBeTruthy();
  });

  it.each([
    [false, false, 'Three wins', null],
    [true, false, "Today's wins", null],
    [false, true, 'Three wins', 'Three good decisions. Well done.'],
    [true, true, "Today's wins", 'Enough for today. Well done.'],
  ])('easy day %s, complete %s', (active, dayComplete, heading, closing) => {
    showWins(todayView({ dayComplete, winsDone: 2, winsTotal: 3, easyDay: { active, offer: null, available: false, movedCount: 0 } }));
    expect(screen.getByRole('heading').textContent).toBe(heading);
    expect(screen.getByText('2 of 3')).toBeTruthy();
    expect(document.querySelector('.wins-complete')?.textContent ?? null).toBe(closing);
  });
});

describe('movement card', () => {
  it.each([
    [{ goal: 3, done: 3, remaining: 0, isMovementDay: true }, 'This week\'s goal is met.'],
    [{ goal: 3, done: 1, remaining: 2, isMovementDay: true }, 'Today suits a session.'],
    [{ goal: 3, done: 1, remaining: 2, isMovementDay: false }, 'Today is a rest day.'],
  ])('%o says %s', (movement, note) => {
    renderWith(fakeBackend(), <MovementCard movement={{ daysLeft: 3, must: false, ...movement }} />);
    expect(screen.getByText(note)).toBeTruthy();
    const bar = screen.getByRole('img', { name: `${movement.done} of ${movement.goal}` });
    expect([...bar.children].map((segment) => segment.classList.contains('is-on'))).toEqual(
      Array.from({ length: movement.goal }, (_, index) => index < movement.done),
    );
  });

  it('compact leaves the note out', () => {
    renderWith(fakeBackend(), <MovementCard compact movement={{ goal: 2, done: 0, remaining: 2, daysLeft: 3, isMovementDay: true, must: false }} />);
    expect(screen.queryByText('Today suits a session.')).toBeNull();
  });
});

describe('valley art', () => {
  it.each([
    [0, 3, 1],
    [3, 3, 0],
    [1, 2, 0.5],
    [0, 0, 1],
    [1, 0, 0],
  ])('%i of %i wins done leaves mist at %f', (done, total, opacity) => {
    expect(mistOpacity(done, total)).toBeCloseTo(opacity);
  });

  it.each([
    [true, 'dusk', 'dark-dusk'],
    [true, 'night', 'dark-night'],
    [false, 'night', 'light-day'],
  ] as const)('dark %s at %s uses %s', (dark, timeOfDay, base) => {
    expect(artBase(dark, timeOfDay)).toBe(base);
  });

  // The test window is 1024 wide; the middle picture serves up to 960 device pixels.
  it.each([
    [184, 1, 1024, '-m'],
    [0, 1, 1024, ''],
    [184, 2, 1024, ''], // a dense screen
    [184, 1, 1280, ''], // a text scale of 1.25: the window is wider than the page
  ])('beside %i pixels at a pixel ratio of %i in a window %i wide shows the "%s" picture', (inset, ratio, outer, size) => {
    vi.stubGlobal('devicePixelRatio', ratio);
    vi.stubGlobal('outerWidth', outer);
    try {
      const { container } = render(<Valley dark timeOfDay="dusk" winsDone={0} winsTotal={3} inset={inset} />);
      expect([...container.querySelectorAll('img')].map((img) => img.getAttribute('src'))).toEqual([
        expect.stringMatching(new RegExp(`dark-dusk-clear${size}\\.webp$`)),
        expect.stringMatching(new RegExp(`dark-dusk-mist${size}\\.webp$`)),
      ]);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('takes the full picture once the window grows wide enough', () => {
    const { container } = render(<Valley dark timeOfDay="dusk" winsDone={0} winsTotal={3} inset={184} />);
    const shown = () => container.querySelector('img')?.getAttribute('src');
    expect(shown()).toMatch(/clear-m\.webp$/);
    vi.stubGlobal('innerWidth', 1400);
    vi.stubGlobal('outerWidth', 1400);
    try {
      act(() => {
        window.dispatchEvent(new Event('resize'));
      });
      expect(shown()).toMatch(/clear\.webp$/);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('gives the float its small picture alone', () => {
    const { container } = render(<Valley small dark timeOfDay="dusk" winsDone={0} winsTotal={3} />);
    expect([...container.querySelectorAll('img')].map((img) => img.getAttribute('src'))).toEqual([
      expect.stringMatching(/dark-dusk-clear-s\.webp$/),
      expect.stringMatching(/dark-dusk-mist-s\.webp$/),
    ]);
  });
});
