// A fake native side for component tests: answers commands from handlers, records every call,
// and fires native events the way the program does.
import type { CommandName } from '../shell/commands';
import type { EventName } from '../shell/events';
import type { Transport } from '../shell/transport';

type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeBackend {
  transport: Transport;
  calls: { command: string; args: Record<string, unknown> }[];
  callsOf(command: CommandName): Record<string, unknown>[];
  on(command: CommandName, handler: Handler): void;
}

export function fakeBackend(handlers: Partial<Record<CommandName, Handler>> = {}): FakeBackend {
  const table: Partial<Record<string, Handler>> = { ...handlers };
  const calls: FakeBackend['calls'] = [];
  return {
    calls,
    callsOf: (command) => calls.filter((call) => call.command === command).map((call) => call.args),
    on: (command, handler) => {
      table[command] = handler;
    },
    transport: async (command, args) => {
      calls.push({ command, args });
      const handler = table[command];
      if (!handler) return 'null';
      const result = await handler(args);
      return JSON.stringify(result ?? null);
    },
  };
}

/** A handler that fails the way the native side does: the promise rejects with a text. */
export const failWith = (text: string): Handler => () => Promise.reject(text);

export function fireEvent(name: EventName): void {
  window.dispatchEvent(new CustomEvent('kestro-event', { detail: name }));
}
