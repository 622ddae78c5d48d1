import { render } from 'preact';
import { readWindowLabel } from './shell/windowLabel';


const label = readWindowLabel(location.search);
document.documentElement.dataset.window = label;
const root = document.getElementById('root');
if (root) render(<main>KESTRO.</main>, root);

requestAnimationFrame(() => {
  window.webkit?.messageHandlers.kestro
    .postMessage({ command: 'window_ready', args: {} })
    .catch((error: unknown) => console.error('window_ready', error));
});

declare global {
  interface Window {
    webkit?: { messageHandlers: Record<string, { postMessage(message: unknown): Promise<unknown> }> };
  }
}
