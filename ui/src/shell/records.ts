// Records exactly as the command layer sends them (camelCase members, null for absent values).
import type { LocalDate } from './format';

export type SuggestionKind = 'task' | 'plan' | 'move' | 'health' | 'good' | 'break' | 'rest';
/** The answers to a suggestion, as `respond` takes them. */
export type ResponseType = 'complete' | 'postpone' | 'dismiss' | 'replace';
export type Params = Record<string, string | number>;

export interface Suggestion {
  key: string;
  kind: SuggestionKind;
  taskId: string | null;
  headlineKey: string;
  detailKey: string | null;
  reasonKey: string;
  params: Params;
  minutes: number | null;
  /** The task comes back when done. */
  repeats: boolean;
  /** The answers it takes, in the card's order; none for a rest suggestion. */
  answers: ResponseType[];
}

export interface NextAction {
  primary: Suggestion;
  alternatives: Suggestion[];
}

export type WinSlot = 'task' | 'health' | 'good';
export type WinState = 'open' | 'done' | 'skipped';

export interface Win {
  slot: WinSlot;
  state: WinState;
  actionType: 'task' | 'empty' | 'move' | 'health' | 'good';
  taskId: string | null;
  title: string | null;
  labelKey: string | null;
  params: Params;
  minutes: number | null;
  replaceable: boolean;
}

export interface MovementSummary {
  goal: number;
  done: number;
  remaining: number;
  daysLeft: number;
  isMovementDay: boolean;
  must: boolean;
}

export interface EasyDayState {
  active: boolean;
  /** `key` is what "not today" passes to `respond`. */
  offer: { key: string; reasonKey: string; params: Params } | null;
  available: boolean;
  movedCount: number;
}

export type TimeOfDay = 'dawn' | 'day' | 'dusk' | 'night';

export interface TodayView {
  date: LocalDate;
  greetingKey: string;
  timeOfDay: TimeOfDay;
  next: NextAction;
  wins: Win[];
  winsDone: number;
  winsTotal: number;
  dayComplete: boolean;
  movement: MovementSummary;
  openTaskCount: number;
  easyDay: EasyDayState;
}

export type RepeatKind = 'daily' | 'weekdays' | 'weekly' | 'monthly' | 'days';

export interface RepeatRule {
  rule: RepeatKind;
  /** Days between occurrences for "days" (2–365); null otherwise. */
  interval: number | null;
}

export interface Task {
  id: string;
  title: string;
  importance: number;
  dueDate: LocalDate | null;
  estimateMinutes: number | null;
  status: 'open' | 'done';
  completedAtMs: number | null;
  createdAtMs: number;
  postponedCount: number;
  repeat: RepeatRule | null;
}

export interface TaskLists {
  open: Task[];
  done: Task[];
}

export interface NewTask {
  title: string;
  dueDate: LocalDate | null;
  importance: number;
  estimateMinutes: number | null;
  repeat: RepeatRule | null;
}

export interface EasyPlan {
  keep: { id: string; title: string; note: 'anchor' | 'important' | 'yours' }[];
  moves: { id: string; title: string; fromDate: LocalDate; toDate: LocalDate }[];
  movement: { activity: string; fromMinutes: number; toMinutes: number } | null;
  setAsideGood: boolean;
}

export interface Preferences {
  weeklyGoal: number;
  activity: string;
  activityMinutes: number;
  quietStartMinute: number;
  quietEndMinute: number;
  weekStartsOn: number;
  disabledKinds: string[];
  reminderMorning: boolean;
  reminderMorningMinute: number;
  reminderEvening: boolean;
  reminderEveningMinute: number;
}

export type ThemeSetting = 'system' | 'light' | 'dark';
export type LanguageSetting = 'system' | 'en' | 'hr';
export type FloatMode = 'micro' | 'daily';

/** What the store refuses, so that a form can say so while the user types. */
export interface Limits {
  /** Characters of a title after trimming, counted as Unicode scalars. */
  titleChars: number;
  /** The range of "every N days". */
  repeatDaysMin: number;
  repeatDaysMax: number;
}

export interface AppSettings {
  theme: ThemeSetting;
  language: LanguageSetting;
  floatEnabled: boolean;
  floatVisible: boolean;
  floatOnTop: boolean;
  floatMode: FloatMode;
  floatGlass: boolean;
  floatIntroDismissed: boolean;
  autostart: boolean;
  shortcutEnabled: boolean;
  shortcutAvailable: boolean;
  /** Why the shortcut is unavailable: another app holds the keys, or the desktop lets no app grab keys. */
  shortcutUnavailableReason: 'taken' | 'unsupported' | null;
  version: string;
  onboarded: boolean;
  notificationsBlocked: boolean;
  /** Why notifications are blocked: no notification service runs, or the one that runs refuses ours. */
  notificationsBlockedReason: 'noService' | 'refused' | null;
  /** False when no tray host shows the tray icon: the program then offers its own way to quit. */
  trayAvailable: boolean;
  /** Absolute folders, shown so that the user can find and copy them. */
  dataFolder: string;
  backupsFolder: string;
  limits: Limits;
}

export interface AppSettingsPatch {
  theme?: ThemeSetting;
  language?: LanguageSetting;
  floatEnabled?: boolean;
  floatOnTop?: boolean;
  floatIntroDismissed?: boolean;
  autostart?: boolean;
  shortcutEnabled?: boolean;
  onboarded?: boolean;
}

export type AvailableMinutes = null | 10 | 30 | 60;
