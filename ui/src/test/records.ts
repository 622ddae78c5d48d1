// Small, valid records to build test cases from; each test overrides what it is about.
import type { AppSettings, Preferences, Suggestion, Task, TodayView, Win } from '../shell/records';

export function suggestion(overrides: Partial<Suggestion> = {}): Suggestion {
  return {
    key: 'task:t1',
    kind: 'task',
    taskId: 't1',
    headlineKey: 'next.task.headline',
    detailKey: 'next.task.detail.none',
    reasonKey: 'next.reason.best',
    params: { title: 'Write the report' },
    minutes: null,
    repeats: false,
    answers: ['complete', 'postpone', 'dismiss', 'replace'],
    ...overrides,
  };
}

export function win(overrides: Partial<Win> = {}): Win {
  return {
    slot: 'health',
    state: 'open',
    actionType: 'health',
    taskId: null,
    title: null,
    labelKey: 'health.water',
    params: {},
    minutes: null,
    replaceable: true,
    ...overrides,
  };
}

export function todayView(overrides: Partial<TodayView> = {}): TodayView {
  return {
    date: '2026-03-10',
    greetingKey: 'greeting.morning',
    timeOfDay: 'dawn',
    next: { primary: suggestion(), alternatives: [] },
    wins: [
      win({ slot: 'task', actionType: 'task', taskId: 't1', title: 'Write the report', labelKey: null, replaceable: false }),
      win({ slot: 'health' }),
      win({ slot: 'good', actionType: 'good', labelKey: 'good.thank' }),
    ],
    winsDone: 0,
    winsTotal: 3,
    dayComplete: false,
    movement: { goal: 3, done: 1, remaining: 2, daysLeft: 5, isMovementDay: false, must: false },
    openTaskCount: 1,
    easyDay: { active: false, offer: null, available: false, movedCount: 0 },
    ...overrides,
  };
}

export function task(overrides: Partial<Task> = {}): Task {
  return {
    id: 't1',
    title: 'Write the report',
    importance: 1,
    dueDate: null,
    estimateMinutes: null,
    status: 'open',
    completedAtMs: null,
    createdAtMs: 1_700_000_000_000,
    postponedCount: 0,
    repeat: null,
    ...overrides,
  };
}

export function appSettings(overrides: Partial<AppSettings> = {}): AppSettings {
  return {
    theme: 'dark',
    language: 'en',
    floatEnabled: false,
    floatVisible: false,
    floatOnTop: false,
    floatMode: 'micro',
    floatGlass: false,
    floatIntroDismissed: false,
    autostart: false,
    shortcutEnabled: false,
    shortcutAvailable: true,
    shortcutUnavailableReason: null,
    version: '0.3.0',
    onboarded: true,
    notificationsBlocked: false,
    notificationsBlockedReason: null,
    trayAvailable: true,
    dataFolder: '/home/ana/.local/share/app.kestro.desktop',
    backupsFolder: '/home/ana/.local/share/app.kestro.desktop/backups',
    limits: { titleChars: 500, repeatDaysMin: 2, repeatDaysMax: 365 },
    ...overrides,
  };
}

export function preferences(overrides: Partial<Preferences> = {}): Preferences {
  return {
    weeklyGoal: 3,
    activity: 'walk',
    activityMinutes: 20,
    quietStartMinute: 22 * 60,
    quietEndMinute: 7 * 60,
    weekStartsOn: 1,
    disabledKinds: [],
    reminderMorning: false,
    reminderMorningMinute: 540,
    reminderEvening: false,
    reminderEveningMinute: 1140,
    ...overrides,
  };
}
