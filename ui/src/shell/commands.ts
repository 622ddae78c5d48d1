// The command wrapper: one typed operation per native command. Each command's arguments and
// result are declared once, in CommandTable; a failure is logged here and rejects with a
// CommandError carrying the native side's text unchanged (shell/errors.ts words it for the user).
import type {
  AppSettings,
  AppSettingsPatch,
  AvailableMinutes,
  EasyPlan,
  FloatMode,
  NewTask,
  Preferences,
  ResponseType,
  TaskLists,
  TodayView,
  WinSlot,
} from './records';
import { errorText, type Transport } from './transport';

/** A new task; members left out take the native side's defaults. */
export type TaskToAdd = Pick<NewTask, 'title'> & Partial<NewTask>;

interface CommandTable {
  get_today: [{ available: AvailableMinutes }, TodayView];
  get_tasks: [Record<string, never>, TaskLists];
  add_task: [{ task: TaskToAdd }, string];
  update_task: [{ id: string; task: NewTask }, null];
  complete_task: [{ id: string }, null];
  reopen_task: [{ id: string }, null];
  delete_task: [{ id: string }, null];
  restore_task: [{ id: string }, null];
  complete_win: [{ slot: WinSlot }, null];
  reopen_win: [{ slot: WinSlot }, null];
  replace_win: [{ slot: WinSlot }, null];
  respond: [{ key: string; eventType: ResponseType }, null];
  get_easy_plan: [{ keep: string[] }, EasyPlan];
  apply_easy_day: [{ keep: string[] }, null];
  undo_easy_day: [Record<string, never>, null];
  open_easy_day: [Record<string, never>, null];
  take_pending_view: [Record<string, never>, string | null];
  send_test_reminder: [Record<string, never>, null];
  get_preferences: [Record<string, never>, Preferences];
  set_preferences: [{ preferences: Preferences }, null];
  get_app_settings: [Record<string, never>, AppSettings];
  update_app_settings: [{ patch: AppSettingsPatch }, null];
  window_ready: [Record<string, never>, null];
  apply_window_theme: [{ dark: boolean }, null];
  open_main: [Record<string, never>, null];
  float_set_mode: [{ mode: FloatMode }, null];
  float_fit: [{ height: number }, null];
  float_hide: [Record<string, never>, null];
  float_request_input_focus: [Record<string, never>, null];
  float_release_input_focus: [{ returnFocus: boolean }, null];
  quit_app: [Record<string, never>, null];
}

export type CommandName = keyof CommandTable;

// Every command once, at run time: the type makes a name missing from this list, or one that
// is not a command, a compile error, so it is exactly CommandTable's keys.
const EVERY_COMMAND: Record<CommandName, true> = {
  get_today: true,
  get_tasks: true,
  add_task: true,
  update_task: true,
  complete_task: true,
  reopen_task: true,
  delete_task: true,
  restore_task: true,
  complete_win: true,
  reopen_win: true,
  replace_win: true,
  respond: true,
  get_easy_plan: true,
  apply_easy_day: true,
  undo_easy_day: true,
  open_easy_day: true,
  take_pending_view: true,
  send_test_reminder: true,
  get_preferences: true,
  set_preferences: true,
  get_app_settings: true,
  update_app_settings: true,
  window_ready: true,
  apply_window_theme: true,
  open_main: true,
  float_set_mode: true,
  float_fit: true,
  float_hide: true,
  float_request_input_focus: true,
  float_release_input_focus: true,
  quit_app: true,
};

export const commandNames = Object.keys(EVERY_COMMAND) as CommandName[];
export type CommandArgs<K extends CommandName> = CommandTable[K][0];
export type CommandResult<K extends CommandName> = CommandTable[K][1];

export class CommandError extends Error {
  constructor(
    readonly command: string,
    text: string,
  ) {
    super(text);
    this.name = 'CommandError';
  }
}

export function createCommands(transport: Transport) {
  async function call<K extends CommandName>(command: K, args: CommandArgs<K>): Promise<CommandResult<K>> {
    let reply: string;
    try {
      reply = await transport(command, args);
    } catch (error) {
      const text = errorText(error);
      console.error(`${command} failed: ${text}`);
      throw new CommandError(command, text);
    }
    return JSON.parse(reply) as CommandResult<K>;
  }
  const none = {} as Record<string, never>;

  return {
    getToday: (available: AvailableMinutes) => call('get_today', { available }),
    getTasks: () => call('get_tasks', none),
    addTask: (task: TaskToAdd) => call('add_task', { task }),
    updateTask: (id: string, task: NewTask) => call('update_task', { id, task }),
    completeTask: (id: string) => call('complete_task', { id }),
    reopenTask: (id: string) => call('reopen_task', { id }),
    deleteTask: (id: string) => call('delete_task', { id }),
    restoreTask: (id: string) => call('restore_task', { id }),
    completeWin: (slot: WinSlot) => call('complete_win', { slot }),
    reopenWin: (slot: WinSlot) => call('reopen_win', { slot }),
    replaceWin: (slot: WinSlot) => call('replace_win', { slot }),
    respond: (key: string, eventType: ResponseType) => call('respond', { key, eventType }),
    getEasyPlan: (keep: string[]) => call('get_easy_plan', { keep }),
    applyEasyDay: (keep: string[]) => call('apply_easy_day', { keep }),
    undoEasyDay: () => call('undo_easy_day', none),
    openEasyDay: () => call('open_easy_day', none),
    takePendingView: () => call('take_pending_view', none),
    sendTestReminder: () => call('send_test_reminder', none),
    getPreferences: () => call('get_preferences', none),
    setPreferences: (preferences: Preferences) => call('set_preferences', { preferences }),
    getAppSettings: () => call('get_app_settings', none),
    updateAppSettings: (patch: AppSettingsPatch) => call('update_app_settings', { patch }),
    windowReady: () => call('window_ready', none),
    applyWindowTheme: (dark: boolean) => call('apply_window_theme', { dark }),
    openMain: () => call('open_main', none),
    floatSetMode: (mode: FloatMode) => call('float_set_mode', { mode }),
    floatFit: (height: number) => call('float_fit', { height }),
    floatHide: () => call('float_hide', none),
    floatRequestInputFocus: () => call('float_request_input_focus', none),
    floatReleaseInputFocus: (returnFocus: boolean) => call('float_release_input_focus', { returnFocus }),
    quitApp: () => call('quit_app', none),
  };
}

export type Commands = ReturnType<typeof createCommands>;

/** For fire-and-forget calls: the wrapper has already written the failure to the console. */
export const ignoreFailure = (): void => undefined;
