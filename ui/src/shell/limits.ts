// The store's limits as the application settings report them, for the forms below the window's
// root. Every window draws its content only once the settings are in, so a form always has them;
// without a provider (none reported) nothing is judged before the native side answers.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { Limits } from './records';

export const LimitsContext = createContext<Limits | null>(null);

export function useLimits(): Limits | null {
  return useContext(LimitsContext);
}
