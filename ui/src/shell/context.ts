import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import { absentTransport } from './transport';
import { createCommands, type Commands } from './commands';

export const CommandsContext = createContext<Commands>(createCommands(absentTransport));

export function useCommands(): Commands {
  return useContext(CommandsContext);
}
