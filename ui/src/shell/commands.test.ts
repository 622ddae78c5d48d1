// The page's command table and the native one name the same commands: a command the page
// declares but the native side lacks would fail at run time with "unknown command", and one
// the native side adds would have no typed operation here.
import { describe, expect, it } from 'vitest';
import nativeTable from '../../../desktop/commands/command_table.cc?raw';
import { commandNames, createCommands } from './commands';

/** The names of the native table's rows: `{"get_today", kBothWindows, ...}`. */
function nativeNames(source: string): string[] {
  return [...source.matchAll(/^\s*\{"([a-z_]+)",\s*k\w+Window/gm)].map((match) => match[1]);
}

describe('command table', () => {
  it('reads the native rows (the pattern still matches the file)', () => {
    expect(nativeNames(nativeTable).length).toBeGreaterThan(20);
  });

  it('names the same commands on both sides, each once', () => {
    const native = nativeNames(nativeTable);
    expect(new Set(native).size).toBe(native.length);
    expect([...commandNames].sort()).toEqual([...native].sort());
  });

  it('has one typed operation per command, each calling its own command', async () => {
    const called: string[] = [];
    const commands = createCommands(async (command) => {
      called.push(command);
      return 'null';
    });
    const operations = Object.values(commands) as ((...args: unknown[]) => Promise<unknown>)[];
    for (const operation of operations) await operation();
    expect(called.sort()).toEqual([...commandNames].sort());
  });
});
