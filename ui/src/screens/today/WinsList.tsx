// Today's three wins. The float shows the same list without replacing.
import { useTranslation } from '../../i18n/context';
import { Check, IconButton } from '../../controls/controls';
import { ignoreFailure } from '../../shell/commands';
import { useCommands } from '../../shell/context';
import type { TodayView, Win } from '../../shell/records';

export function WinsList(props: {
  view: TodayView;
  allowReplace: boolean;
  onEmptyTask: () => void;
}) {
  const { t } = useTranslation();
  const commands = useCommands();
  const { view } = props;
  const easy = view.easyDay.active;
  const label = (win: Win) => win.title ?? (win.labelKey ? t(win.labelKey, win.params) : '');
  return (
    <section class="wins" aria-labelledby="wins-heading">
      <header class="card-head">
        <h2 id="wins-heading" class="eyebrow">
          {t(easy ? 'wins.eyebrow.easy' : 'wins.eyebrow')}
        </h2>
        <span class="card-count">{t('wins.progress', { done: view.winsDone, total: view.winsTotal })}</span>
      </header>
      <ul class="win-list">
        {view.wins.map((win) => {
          const text = label(win);
          if (win.actionType === 'empty') {
            return (
              <li key={win.slot} class="win is-empty">
                <button type="button" class="win-empty" onClick={props.onEmptyTask}>
                  <span class="win-empty-ring" aria-hidden="true" />
                  <span class="win-label">{text}</span>
                </button>
              </li>
            );
          }
          const done = win.state === 'done';
          const toggle = () =>
            (done ? commands.reopenWin(win.slot) : commands.completeWin(win.slot)).catch(ignoreFailure);
          return (
            <li key={win.slot} class={`win is-${win.state}`}>
              <Check checked={done} label={text} onToggle={toggle} />
              <span class="win-label">{text}</span>
              {win.state === 'skipped' && <span class="win-note">{t('action.notToday')}</span>}
              {props.allowReplace && win.replaceable && (
                <IconButton
                  class="win-replace reveal"
                  icon="refresh"
                  label={`${t('wins.replace')}: ${text}`}
                  onClick={() => commands.replaceWin(win.slot).catch(ignoreFailure)}
                />
              )}
            </li>
          );
        })}
      </ul>
      {view.dayComplete && <p class="wins-complete">{t(easy ? 'wins.complete.easy' : 'wins.complete')}</p>}
    </section>
  );
}
