// How a command reaches the native side. The page never talks to window.webkit directly
// except here, so tests and `vite dev` hand the command wrapper a transport of their own.

/** Resolves with the JSON text of the result, rejects with the command's error. */
export type Transport = (command: string, args: Record<string, unknown>) => Promise<string>;

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers: Record<string, MessageHandler | undefined> };
  }
}

export function webkitTransport(): Transport | null {
  const handler = window.webkit?.messageHandlers.kestro;
  if (!handler) return null;
  return async (command, args) => {
    const reply = await handler.postMessage({ command, args });
    return typeof reply === 'string' ? reply : 'null';
  };
}

/** Outside the program nothing answers: every command fails, so the page stays visibly empty. */
export const absentTransport: Transport = (command) =>
  Promise.reject(new Error(`no native side to run ${command}`));

/** A side of the float by which the user widens or narrows it. */
export type WindowEdge = 'left' | 'right';

/**
 * The float page asks the native side to start moving its window from the pointer, or, given an
 * edge, to start resizing it by that edge (the window manager keeps the window's size limits).
 */
export function startWindowDrag(edge?: WindowEdge): void {
  window.webkit?.messageHandlers.kestroDrag?.postMessage(edge ?? null)?.catch?.(() => undefined);
}

/** The error text a failed command carries, whatever shape the transport rejected with. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}
