import { act, fireEvent as domEvent, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { failWith, fakeBackend, fireEvent } from '../../test/fakeBackend';
import { appSettings, suggestion, todayView, win } from '../../test/records';
import { renderWith } from '../../test/render';
import { createTranslate } from '../../i18n/lookup';
import type { AppSettings, TodayView } from '../../shell/records';
import { FloatApp } from './FloatApp';
import { FloatIntroCard } from './FloatIntroCard';

// A ResizeObserver that reports like the real one (once on observe, then on every change),
// with heights the test decides: the loading box by its inline style, layouts by their mode.
const heights = { micro: 96, daily: 452 };
const observers = new Set<FakeResizeObserver>();
class FakeResizeObserver {
  private readonly targets = new Set<Element>();
  constructor(private readonly callback: ResizeObserverCallback) {
    observers.add(this);
  }
  observe(target: Element) {
    this.targets.add(target);
    this.report(target);
  }
  unobserve(target: Element) {
    this.targets.delete(target);
  }
  disconnect() {
    this.targets.clear();
    observers.delete(this);
  }
  resizeAll() {
    this.targets.forEach((target) => this.report(target));
  }
  private report(target: Element) {
    const element = target as HTMLElement;
    const height = element.style.height
      ? parseFloat(element.style.height)
      : element.classList.contains('float-daily')
        ? heights.daily
        : heights.micro;
    this.callback([{ target, borderBoxSize: [{ blockSize: height, inlineSize: 280 }] } as unknown as ResizeObserverEntry], this as unknown as ResizeObserver);
  }
}

beforeEach(() => {
  heights.micro = 96;
  heights.daily = 452;
  vi.stubGlobal('ResizeObserver', FakeResizeObserver);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete document.documentElement.dataset.glass;
});

function floatBackend(settings: Partial<AppSettings> = {}, today: Partial<TodayView> = {}) {
  const backend = Object.assign(fakeBackend(), { settings: appSettings({ floatEnabled: true, ...settings }), today: todayView(today) });
  backend.on('get_app_settings', () => backend.settings);
  backend.on('get_today', () => backend.today);
  backend.on('add_task', () => 'new-id');
  return backend;
}

const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

async function openFloat(settings: Partial<AppSettings> = {}, today: Partial<TodayView> = {}) {
  const backend = floatBackend(settings, today);
  const startDrag = vi.fn();
  const rendered = renderWith(backend, <FloatApp startDrag={startDrag} />);
  await waitFor(() => expect(rendered.container.querySelector('.float')).not.toBeNull());
  await settle();
  return { backend, startDrag, ...rendered };
}

const fits = (backend: ReturnType<typeof fakeBackend>) => backend.callsOf('float_fit').map((args) => args.height);

describe('float frame', () => {
  it('draws a 120px box while loading and reports it, then the layout reports its own height', async () => {
    const backend = floatBackend();
    let answer: (view: TodayView) => void = () => undefined;
    backend.on('get_today', () => new Promise<TodayView>((resolve) => (answer = resolve)));
    const { container } = renderWith(backend, <FloatApp startDrag={() => undefined} />);
    await settle();
    expect((container.firstElementChild as HTMLElement).style.height).toBe('120px');
    expect(fits(backend)).toEqual([120]);
    expect(backend.callsOf('window_ready')).toEqual([]);

    await act(async () => answer(todayView()));
    await settle();
    expect(container.querySelector('.float-micro')).not.toBeNull();
    expect(fits(backend)).toEqual([120, 96]);
  });

  it('is reported ready only once the native side has taken the height of its layout', async () => {
    const backend = floatBackend();
    const answers: (() => void)[] = [];
    backend.on('float_fit', () => new Promise<null>((resolve) => answers.push(() => resolve(null))));
    renderWith(backend, <FloatApp startDrag={() => undefined} />);
    await waitFor(() => expect(fits(backend)).toEqual([120, 96]));
    answers[0]();
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(backend.callsOf('window_ready')).toEqual([]); // the loading box's answer does not count
    answers[1]();
    await waitFor(() => expect(backend.callsOf('window_ready')).toHaveLength(1));
  });

  it('rounds a fractional height up and reports every change', async () => {
    heights.micro = 90.2;
    const { backend } = await openFloat();
    heights.micro = 118.6;
    observers.forEach((observer) => observer.resizeAll());
    await settle();
    expect(fits(backend)).toEqual([120, 91, 119]);
  });

  it("reports again once the desktop's text scale changes, which the native side sizes by", async () => {
    // WebKitGTK zooms the page by the text scale: 280 window pixels hold 224 of the page's.
    vi.stubGlobal('outerWidth', 280);
    vi.stubGlobal('innerWidth', 224);
    heights.micro = 96.5;
    const { backend } = await openFloat();
    expect(fits(backend)).toEqual([120, 97]);

    vi.stubGlobal('innerWidth', 225); // within 2 % of the zoom before: the same scale
    window.dispatchEvent(new Event('resize'));
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(fits(backend)).toEqual([120, 97]);

    vi.stubGlobal('innerWidth', 280); // Large Text switched off while the float is open
    window.dispatchEvent(new Event('resize'));
    await waitFor(() => expect(fits(backend)).toEqual([120, 97, 97]));
  });

  it('switches to the daily layout when the mode changes, and reports the taller height', async () => {
    const { backend, container } = await openFloat();
    backend.settings = appSettings({ floatEnabled: true, floatMode: 'daily' });
    await act(async () => fireEvent('kestro://settings-changed'));
    await settle();
    expect(container.querySelector('.float-daily')).not.toBeNull();
    expect(fits(backend).at(-1)).toBe(452);
  });

  it.each([
    [true, 'true'],
    [false, 'false'],
  ])('glass %s sets data-glass to %s', async (glass, attribute) => {
    await openFloat({ floatGlass: glass });
    await waitFor(() => expect(document.documentElement.dataset.glass).toBe(attribute));
  });
});

describe('float head', () => {
  it.each([
    ['micro', { floatOnTop: false }, 'Keep on top: off', 'update_app_settings', { patch: { floatOnTop: true } }],
    ['micro', { floatOnTop: true }, 'Keep on top: on', 'update_app_settings', { patch: { floatOnTop: false } }],
    ['micro', {}, 'Daily view', 'float_set_mode', { mode: 'daily' }],
    ['daily', {}, 'Small view', 'float_set_mode', { mode: 'micro' }],
    ['daily', {}, 'Open KESTRO.', 'open_main', {}],
    ['micro', {}, 'Hide to tray', 'float_hide', {}],
  ] as const)('in %s with %j, "%s" calls %s %j', async (mode, settings, label, command, args) => {
    const { backend, startDrag } = await openFloat({ floatMode: mode, ...settings });
    const button = screen.getByRole('button', { name: label });
    domEvent.mouseDown(button, { button: 0 });
    button.click();
    await settle();
    expect(backend.callsOf(command)).toEqual([args]);
    expect(startDrag).not.toHaveBeenCalled();
    expect(backend.callsOf('float_request_input_focus')).toEqual([]);
  });

  it('shows the pin pressed while the float is kept on top', async () => {
    await openFloat({ floatOnTop: true });
    expect(screen.getByRole('button', { name: 'Keep on top: on' }).getAttribute('aria-pressed')).toBe('true');
  });
});

describe('dragging', () => {
  const edge = (side: string) => () => document.querySelector(`[data-edge="${side}"]`) as Element;
  it.each([
    ['the title', () => screen.getByText('Write the report'), 0, [[]]],
    ['the movement line', () => screen.getByText('Movement this week'), 0, [[]]],
    ['the title with the secondary button', () => screen.getByText('Write the report'), 2, []],
    ['the check', () => screen.getByRole('checkbox', { name: 'Mark as done' }), 0, []],
    ['the check ring inside it', () => screen.getByRole('checkbox', { name: 'Mark as done' }).querySelector('circle') as Element, 0, []],
    ['a head button', () => screen.getByRole('button', { name: 'Hide to tray' }), 0, []],
    ['the left edge', edge('left'), 0, [['left']]],
    ['the right edge', edge('right'), 0, [['right']]],
    ['the right edge with the secondary button', edge('right'), 2, []],
  ])('a press on %s starts the drags %j', async (_case, target, button, drags) => {
    const { startDrag, backend } = await openFloat();
    domEvent.mouseDown(target(), { button });
    expect(startDrag.mock.calls).toEqual(drags);
    expect(backend.callsOf('float_request_input_focus')).toEqual([]);
  });
});

describe('micro layout', () => {
  it.each([
    ['task', suggestion(), { check: true, detail: true, titleButton: false }],
    ['rest', suggestion({ key: 'rest', kind: 'rest', taskId: null, headlineKey: 'next.rest.headline', detailKey: 'next.rest.detail', answers: [] }), { check: false, detail: true, titleButton: false }],
    ['plan', suggestion({ key: 'plan', kind: 'plan', taskId: null, headlineKey: 'next.plan.headline', detailKey: null, answers: ['dismiss'] }), { check: false, detail: false, titleButton: true }],
  ])('a %s suggestion shows %j', async (_kind, primary, shown) => {
    const { container } = await openFloat({}, { next: { primary, alternatives: [] } });
    expect(screen.queryByRole('checkbox', { name: 'Mark as done' }) !== null).toBe(shown.check);
    expect(container.querySelector('.float-detail') !== null).toBe(shown.detail);
    expect(container.querySelector('button.float-title') !== null).toBe(shown.titleButton);
  });

  it.each([
    ['micro', 'en', 'Repeats'],
    ['daily', 'hr', 'Ponavlja se'],
  ] as const)('%s layout marks a suggestion that repeats (%s)', async (floatMode, language, mark) => {
    const { container } = await openFloat({ floatMode, language }, { next: { primary: suggestion({ repeats: true }), alternatives: [] } });
    const title = container.querySelector(floatMode === 'micro' ? '.float-title' : '.next-headline');
    expect(title?.querySelector(`[role="img"][aria-label="${mark}"]`)).not.toBeNull();
  });

  it('marks nothing for a task that does not repeat', async () => {
    const { container } = await openFloat();
    expect(container.querySelector('.repeat-mark')).toBeNull();
  });

  it('gives the reason as the title tooltip', async () => {
    const { container } = await openFloat();
    expect(container.querySelector('.float-title')?.getAttribute('title')).toBe(createTranslate('en')('next.reason.best'));
  });

  it('draws only the head when there is no suggestion', async () => {
    const { container } = await openFloat({}, { next: { primary: null, alternatives: [] } as unknown as TodayView['next'] });
    expect(container.querySelector('.float-head')).not.toBeNull();
    expect(container.querySelector('.float-action')).toBeNull();
    expect(container.querySelector('.float-foot')).toBeNull();
  });

  it.each([
    [false, false, 'Done.', true],
    [true, false, 'Three good decisions. Well done.', false],
    [true, true, 'Enough for today. Well done.', false],
  ])('after done (day complete %s, easy %s) it settles on "%s", asking again: %s', async (dayComplete, easy, title, asks) => {
    const { backend } = await openFloat();
    backend.today = todayView({ dayComplete, easyDay: { active: easy, offer: null, available: false, movedCount: 0 } });
    screen.getByRole('checkbox', { name: 'Mark as done' }).click();
    await settle();
    await act(async () => fireEvent('kestro://data-changed'));
    await settle();
    expect(backend.callsOf('respond')).toEqual([{ key: 'task:t1', eventType: 'complete' }]);
    expect(screen.getByText(title, { selector: '.float-title' })).toBeTruthy();
    // Announced through the live region that the layout held from the start.
    expect(screen.getByRole('status').textContent).toBe(title);
    expect(screen.queryByRole('button', { name: 'Undo' })).toBeNull();
    const ask = screen.queryByRole('button', { name: 'What should I do now?' });
    expect(ask !== null).toBe(asks);
    if (ask) {
      ask.click();
      await settle();
      expect(screen.getByRole('checkbox', { name: 'Mark as done' })).toBeTruthy();
    }
  });

  it("a plan's title opens the daily layout with the keyboard in the quick-add field", async () => {
    const primary = suggestion({ key: 'plan', kind: 'plan', taskId: null, headlineKey: 'next.plan.headline', detailKey: null, answers: ['dismiss'] });
    const { backend } = await openFloat({}, { next: { primary, alternatives: [] } });
    (document.querySelector('button.float-title') as HTMLElement).click();
    await settle();
    expect(backend.callsOf('float_set_mode')).toEqual([{ mode: 'daily' }]);
    backend.settings = appSettings({ floatEnabled: true, floatMode: 'daily' });
    await act(async () => fireEvent('kestro://settings-changed'));
    await waitFor(() => expect(backend.callsOf('float_request_input_focus')).toHaveLength(1));
    await settle();
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Add a task…' }));
  });
});

describe('daily layout', () => {
  it('offers "Later" for an overdue task, no replacing and no "Put it back"', async () => {
    const overdue = suggestion({ detailKey: 'next.task.detail.overdue' });
    await openFloat(
      { floatMode: 'daily' },
      { next: { primary: overdue, alternatives: [] }, easyDay: { active: true, offer: null, available: false, movedCount: 1 } },
    );
    expect(screen.getByRole('button', { name: 'Later' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'New date' })).toBeNull();
    expect(screen.queryByRole('button', { name: /^Replace/ })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Put it back' })).toBeNull();
  });

  it('"Make today easier" opens the easy day in the main window', async () => {
    const { backend } = await openFloat(
      { floatMode: 'daily' },
      { easyDay: { active: false, offer: { key: 'easy:2026-03-10', reasonKey: 'next.easy.offer.pile', params: { count: 5 } }, available: true, movedCount: 0 } },
    );
    screen.getByRole('button', { name: 'Make today easier' }).click();
    await settle();
    expect(backend.callsOf('open_easy_day')).toEqual([{}]);
  });

  it('the empty task win takes the keyboard into the quick-add field', async () => {
    const { backend } = await openFloat(
      { floatMode: 'daily' },
      { wins: [win({ slot: 'task', actionType: 'empty', labelKey: 'wins.task.empty', replaceable: false }), win()] },
    );
    await act(async () => (document.querySelector('.win-empty') as HTMLElement).click());
    await waitFor(() => expect(backend.callsOf('float_request_input_focus')).toHaveLength(1));
    await settle();
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Add a task…' }));
  });
});

describe('quick-add field', () => {
  async function openField() {
    const opened = await openFloat({ floatMode: 'daily' });
    const field = screen.getByRole('textbox', { name: 'Add a task…' }) as HTMLInputElement;
    domEvent.mouseDown(field, { button: 0 });
    field.focus();
    await settle();
    return { ...opened, field };
  }
  const typeInto = (field: HTMLInputElement, value: string) => domEvent.input(field, { target: { value } });
  const focusCalls = (backend: ReturnType<typeof fakeBackend>) =>
    backend.calls
      .filter((call) => call.command.startsWith('float_') && call.command.includes('input_focus') || call.command === 'add_task')
      .map((call) => [call.command, call.args]);

  it('asks for the keyboard once when pressed and focused, without dragging', async () => {
    const { backend, startDrag, field } = await openField();
    expect(backend.callsOf('float_request_input_focus')).toHaveLength(1);
    expect(startDrag).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(field);
  });

  it.each([
    ['Enter with a title', ' Buy stamps ', 'Enter', [['add_task', { task: { title: 'Buy stamps' } }], ['float_release_input_focus', { returnFocus: true }]], ''],
    ['Enter with only spaces', '   ', 'Enter', [['float_release_input_focus', { returnFocus: true }]], '   '],
    ['Escape', 'Buy stamps', 'Escape', [['float_release_input_focus', { returnFocus: true }]], ''],
  ])('%s sends %j and leaves "%s"', async (_case, text, key, calls, left) => {
    const { backend, field } = await openField();
    typeInto(field, text);
    domEvent.keyDown(field, { key });
    await settle();
    expect(focusCalls(backend).slice(1)).toEqual(calls);
    expect(field.value).toBe(left);
    expect(document.activeElement).not.toBe(field);
  });

  it('Enter straight after the last keystroke, before any render, adds the whole text', async () => {
    const { backend, field } = await openField();
    field.value = 'Buy stamps';
    field.dispatchEvent(new Event('input', { bubbles: true }));
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    await settle();
    expect(backend.callsOf('add_task')).toEqual([{ task: { title: 'Buy stamps' } }]);
  });

  it('clicking elsewhere gives the keyboard back without returning it', async () => {
    const { backend, field } = await openField();
    field.blur();
    await settle();
    expect(backend.callsOf('float_release_input_focus')).toEqual([{ returnFocus: false }]);
  });

  it('keeps the text and the keyboard when adding fails, says why, until Escape', async () => {
    const { backend, field } = await openField();
    backend.on('add_task', failWith('database error: disk I/O error'));
    typeInto(field, 'Buy stamps');
    domEvent.keyDown(field, { key: 'Enter' });
    await settle();
    expect(field.value).toBe('Buy stamps');
    expect(screen.getByRole('alert').textContent).toBe('Your change could not be saved.database error: disk I/O error');
    expect(backend.callsOf('float_release_input_focus')).toEqual([]);
    domEvent.keyDown(field, { key: 'Escape' });
    await settle();
    expect(backend.callsOf('float_release_input_focus')).toEqual([{ returnFocus: true }]);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('takes a pasted title longer than the limit whole and names the limit', async () => {
    const { field } = await openField();
    typeInto(field, 'x'.repeat(2000));
    await settle();
    expect(field.value).toHaveLength(2000);
    expect(screen.getByRole('alert').textContent).toBe('The title is too long: at most 500 characters.');
  });
});

describe('float intro card', () => {
  it.each([
    [{ floatEnabled: false, floatIntroDismissed: false }, true],
    [{ floatEnabled: true, floatIntroDismissed: false }, false],
    [{ floatEnabled: false, floatIntroDismissed: true }, false],
  ])('with %j it shows: %s', (settings, shown) => {
    renderWith(fakeBackend(), <FloatIntroCard settings={appSettings(settings)} />);
    expect(screen.queryByText('KESTRO. FLOAT') !== null).toBe(shown);
  });

  it.each([
    ['Turn on FLOAT', { floatEnabled: true }],
    ['Not now', { floatIntroDismissed: true }],
  ])('"%s" sends %j', async (label, patch) => {
    const backend = fakeBackend();
    renderWith(backend, <FloatIntroCard settings={appSettings()} />);
    screen.getByRole('button', { name: label }).click();
    await settle();
    expect(backend.callsOf('update_app_settings')).toEqual([{ patch }]);
  });
});
