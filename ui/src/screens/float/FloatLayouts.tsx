// The float's two layouts: micro (one line of action and the week's movement) and daily (a
// small Today screen with the valley, the card, the wins, movement and a quick-add field).
import type { MutableRef } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import { Check, IconButton, Link, Segments } from '../../controls/controls';
import { RepeatMark } from '../../controls/icons';
import { Wordmark } from '../../controls/Wordmark';
import { ignoreFailure } from '../../shell/commands';
import { useCommands } from '../../shell/context';
import type { AppSettings, TodayView } from '../../shell/records';
import type { TodayState } from '../../shell/state';
import { isCompletable, type NextActionState } from '../today/nextAction';
import { MovementCard } from '../today/MovementCard';
import { NextCard, settledTexts } from '../today/NextCard';
import { Valley } from '../today/Valley';
import { WinsList } from '../today/WinsList';
import { QuickAdd } from './QuickAdd';

export function FloatHead(props: { settings: AppSettings }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const pinned = props.settings.floatOnTop;
  const micro = props.settings.floatMode !== 'daily';
  return (
    <header class="float-head">
      <Wordmark height={10} />
      <div class="float-controls">
        <IconButton
          class="float-pin"
          icon="pin"
          label={t(pinned ? 'float.pin.on' : 'float.pin.off')}
          pressed={pinned}
          onClick={() => commands.updateAppSettings({ floatOnTop: !pinned }).catch(ignoreFailure)}
        />
        <IconButton
          icon={micro ? 'chevronUp' : 'chevronDown'}
          label={t(micro ? 'float.mode.daily' : 'float.mode.micro')}
          onClick={() => commands.floatSetMode(micro ? 'daily' : 'micro').catch(ignoreFailure)}
        />
        <IconButton icon="arrowUpRight" label={t('float.open')} onClick={() => commands.openMain().catch(ignoreFailure)} />
        <IconButton icon="minus" label={t('float.hide')} onClick={() => commands.floatHide().catch(ignoreFailure)} />
      </div>
    </header>
  );
}

export function FloatMicro(props: { settings: AppSettings; view: TodayView; card: NextActionState; onPlan: () => void }) {
  const { t } = useTranslation();
  const { view, card } = props;
  const current = card.current as NextActionState['current'] | null;
  const settled = card.justDone ? settledTexts(t, view) : null;
  // In place from the start, like the card's: the settled title is announced when it appears.
  const announcement = (
    <p class="visually-hidden" role="status" aria-live="polite">
      {settled?.headline ?? ''}
    </p>
  );
  if (!current) {
    return (
      <>
        <FloatHead settings={props.settings} />
        {announcement}
      </>
    );
  }

  let body;
  if (settled) {
    body = (
      <div class="float-action is-settled">
        <div class="float-action-text">
          <p class="float-title">{settled.headline}</p>
          {!view.dayComplete && (
            <Link class="float-ask" onClick={card.ask}>
              {t('today.ask')}
            </Link>
          )}
        </div>
      </div>
    );
  } else {
    const headline = t(current.headlineKey, current.params);
    body = (
      <div class="float-action">
        {isCompletable(current) && <Check checked={false} label={t('action.complete')} onToggle={card.done} />}
        <div class="float-action-text">
          {current.kind === 'plan' ? (
            <button type="button" class="float-title float-title-button" onClick={props.onPlan}>
              {headline}
            </button>
          ) : (
            <p class="float-title" title={t(current.reasonKey, current.params)}>
              {headline}
              {current.repeats && (
                <>
                  {' '}
                  <RepeatMark label={t('task.repeat.label')} />
                </>
              )}
            </p>
          )}
          {current.detailKey && <p class="float-detail">{t(current.detailKey, current.params)}</p>}
        </div>
      </div>
    );
  }

  const progress = t('movement.progress', { done: view.movement.done, goal: view.movement.goal });
  return (
    <>
      <FloatHead settings={props.settings} />
      {announcement}
      {body}
      <footer class="float-foot">
        <span class="float-foot-label">{t('movement.eyebrow')}</span>
        <span class="float-foot-count">{progress}</span>
        <div class="float-foot-bar">
          <Segments total={view.movement.goal} done={view.movement.done} label={progress} />
        </div>
      </footer>
    </>
  );
}

export interface QuickAddRequest {
  /** Set by whoever wants the field; cleared by the field when it takes the keyboard. */
  wanted: MutableRef<boolean>;
  /** Changes with every request, so a field already on screen notices one. */
  asked: number;
  ask: () => void;
}

export function FloatDaily(props: {
  settings: AppSettings;
  today: TodayState;
  view: TodayView;
  card: NextActionState;
  dark: boolean;
  quickAdd: QuickAddRequest;
}) {
  const commands = useCommands();
  const { view } = props;
  return (
    <>
      <section class="float-hero">
        <Valley small dark={props.dark} timeOfDay={view.timeOfDay} winsDone={view.winsDone} winsTotal={view.winsTotal} />
        <div class="float-hero-scrim" aria-hidden="true" />
        <div class="float-hero-inner">
          <FloatHead settings={props.settings} />
          <NextCard
            view={view}
            card={props.card}
            available={props.today.available}
            onAvailable={props.today.setAvailable}
            onAddTask={props.quickAdd.ask}
            onOpenEasy={() => commands.openEasyDay().catch(ignoreFailure)}
          />
        </div>
      </section>
      <div class="float-body">
        <WinsList view={view} allowReplace={false} onEmptyTask={props.quickAdd.ask} />
        <hr class="float-rule" />
        <MovementCard movement={view.movement} compact />
        <hr class="float-rule" />
        <QuickAdd request={props.quickAdd} />
      </div>
    </>
  );
}
