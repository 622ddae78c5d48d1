import { render } from 'preact';
import './styles/index.css';
import { readWindowLabel } from './shell/windowLabel';
import { createCommands } from './shell/commands';
import { CommandsContext } from './shell/context';
import { absentTransport, webkitTransport } from './shell/transport';
import { installPageGuards } from './shell/guards';
import { takeStartRecord } from './shell/startRecord';
import { firstFacesLoaded } from './shell/faces';
import { holdEvents } from './shell/events';
import { lettersOf } from './i18n/lookup';
import { pageLanguage } from './shell/state';
import { MainApp } from './shell/MainApp';
import { FloatApp } from './screens/float/FloatApp';

performance.mark?.('kestro-script-start');
const label = readWindowLabel(location.search);
document.documentElement.dataset.window = label;
installPageGuards(document);
const start = takeStartRecord(document);
if (start.settings && start.today) performance.mark?.('kestro-start-record');
const commands = createCommands(webkitTransport() ?? absentTransport);
const root = document.getElementById('root');
if (root) {
  // The views subscribe as they are first drawn, which waits for the faces.
  const releaseEvents = holdEvents();
  void firstFacesLoaded(document, lettersOf(pageLanguage(start.settings))).then(() => {
    render(
      <CommandsContext.Provider value={commands}>{label === 'float' ? <FloatApp start={start} /> : <MainApp start={start} />}</CommandsContext.Provider>,
      root,
    );
    releaseEvents();
  });
}
