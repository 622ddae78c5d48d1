import { render } from 'preact';
import './styles/index.css';
import { readWindowLabel } from './shell/windowLabel';
import { createCommands } from './shell/commands';
import { CommandsContext } from './shell/context';
import { absentTransport, webkitTransport } from './shell/transport';
import { installPageGuards } from './shell/guards';
import { takeStartRecord } from './shell/startRecord';
import { MainApp } from './shell/MainApp';
import { FloatApp } from './screens/float/FloatApp';

performance.mark?.('kestro-script-start');
const label = readWindowLabel(location.search);
document.documentElement.dataset.window = label;
installPageGuards(document);
// Start fetching both faces now rather than when the first text is laid out, which only
// happens once settings and today's view have arrived.
document.fonts?.load('400 15px "Inter Variable"', 'Aa').catch(() => undefined);
document.fonts?.load('350 38px "Newsreader Variable"', 'Aa').catch(() => undefined);

const start = takeStartRecord(document);
if (start.settings && start.today) performance.mark?.('kestro-start-record');
const commands = createCommands(webkitTransport() ?? absentTransport);
const root = document.getElementById('root');
if (root) {
  render(
    <CommandsContext.Provider value={commands}>{label === 'float' ? <FloatApp start={start} /> : <MainApp start={start} />}</CommandsContext.Provider>,
    root,
  );
}
