// The next-action card: one suggestion with its reason and one-tap answers, or the settled
// state right after Done. Drawn in the colours for text on art; the float reuses it.
import { useTranslation } from '../../i18n/context';
import type { Translate } from '../../i18n/lookup';
import { Button, Chip, Chips, Eyebrow } from '../../controls/controls';
import { RepeatMark, Sparkle } from '../../controls/icons';
import { useCommands } from '../../shell/context';
import type { AvailableMinutes, Suggestion, TodayView } from '../../shell/records';
import { isCompletable, takes, useNextAction, type NextActionState } from './nextAction';
import { EasyLine } from './EasyLine';

const MINUTE_CHOICES: AvailableMinutes[] = [10, 30, 60];
const OVERDUE_DETAIL = 'next.task.detail.overdue';

export interface NextCardProps {
  view: TodayView;
  available: AvailableMinutes;
  onAvailable: (minutes: AvailableMinutes) => void;
  onAddTask: () => void;
  /** Offered by hosts that can open the edit dialog; absent, "Later" shows instead. */
  onNewDate?: (taskId: string) => void;
  onOpenEasy?: () => void;
  onUndoEasy?: () => void;
  /** A host that shows the same suggestion in more than one layout keeps the card's state itself. */
  card?: NextActionState;
}

export function NextCard(props: NextCardProps) {
  const { t } = useTranslation();
  const { view } = props;
  const commands = useCommands();
  const own = useNextAction(view, commands);
  const card = props.card ?? own;
  const current = card.current;
  const settled = card.justDone ? settledTexts(t, view) : null;
  // In place from the start, and kept through every change below it: a live region added
  // together with its content is not announced by every screen reader.
  return (
    <>
      <p class="visually-hidden" role="status" aria-live="polite">
        {settled ? [settled.headline, settled.detail].filter(Boolean).join(' ') : ''}
      </p>
      {current && settled && <SettledCard settled={settled} card={card} />}
      {current && !settled && <SuggestionCard {...props} card={card} current={current} />}
    </>
  );
}

/** What the card says right after Done; the float's small layout says the same. */
export function settledTexts(t: Translate, view: TodayView): { headline: string; detail: string | null } {
  const headline = view.dayComplete
    ? t(view.easyDay.active ? 'wins.complete.easy' : 'wins.complete')
    : t('today.done.headline');
  return { headline, detail: view.dayComplete ? null : t('today.done.detail') };
}

function SettledCard(props: { settled: { headline: string; detail: string | null }; card: NextActionState }) {
  const { t } = useTranslation();
  const { card, settled } = props;
  return (
    <section class="next-card is-settled">
      <h2 class="next-headline">{settled.headline}</h2>
      {settled.detail && <p class="next-detail">{settled.detail}</p>}
      <div class="next-actions">
        <Button variant="primary" onClick={card.ask}>
          {t('today.ask')}
        </Button>
        {card.justDone?.kind !== 'break' && (
          <Button variant="quiet" onClick={card.undo}>
            {t('action.undo')}
          </Button>
        )}
      </div>
    </section>
  );
}

function SuggestionCard(props: NextCardProps & { card: NextActionState; current: Suggestion }) {
  const { t } = useTranslation();
  const { view, card, current } = props;
  const isPlan = current.kind === 'plan';
  const showNewDate = Boolean(props.onNewDate && current.taskId && current.detailKey === OVERDUE_DETAIL);
  const alternatives = view.next.alternatives.filter((alternative) => alternative.key !== current.key);

  return (
    <section class="next-card" aria-labelledby="next-headline">
      <p class="next-eyebrow">
        <Sparkle />
        <span>{t('today.ask')}</span>
      </p>
      <h2 id="next-headline" class="next-headline">
        {t(current.headlineKey, current.params)}
        {current.repeats && (
          <>
            {' '}
            <RepeatMark label={t('task.repeat.label')} />
          </>
        )}
      </h2>
      {current.detailKey && <p class="next-detail">{t(current.detailKey, current.params)}</p>}
      <p class="next-reason">{t(current.reasonKey, current.params)}</p>
      <div class="next-actions">
        {isCompletable(current) && (
          <Button variant="primary" icon="check" onClick={card.done}>
            {t('action.done')}
          </Button>
        )}
        {isPlan && (
          <Button variant="primary" onClick={props.onAddTask}>
            {t('task.add.submit')}
          </Button>
        )}
        {showNewDate && (
          <Button variant="quiet" onClick={() => props.onNewDate?.(current.taskId as string)}>
            {t('action.newDate')}
          </Button>
        )}
        {takes(current, 'postpone') && !showNewDate && (
          <Button variant="quiet" onClick={card.later}>
            {t('action.later')}
          </Button>
        )}
        {takes(current, 'dismiss') && (
          <Button variant="quiet" onClick={card.notToday}>
            {t('action.notToday')}
          </Button>
        )}
        {!isPlan && (
          <Button
            variant="quiet"
            aria-expanded={card.alternativesOpen ? 'true' : 'false'}
            onClick={card.toggleAlternatives}
          >
            {t('action.somethingElse')}
          </Button>
        )}
      </div>
      {card.alternativesOpen && (
        <div class="next-alternatives">
          {alternatives.length > 0 && (
            <>
              <Eyebrow>{t('today.alternatives.eyebrow')}</Eyebrow>
              <ul class="alternative-list">
                {alternatives.map((alternative) => (
                  <li key={alternative.key}>
                    <button type="button" class="alternative" onClick={() => card.choose(alternative)}>
                      <span class="alternative-headline">{t(alternative.headlineKey, alternative.params)}</span>
                      <span class="alternative-reason">{t(alternative.reasonKey, alternative.params)}</span>
                    </button>
                  </li>
                ))}
              </ul>
            </>
          )}
          <Eyebrow>{t('today.available.eyebrow')}</Eyebrow>
          <Chips label={t('today.available.eyebrow')}>
            <Chip on={props.available === null} onClick={() => props.onAvailable(null)}>
              {t('today.available.any')}
            </Chip>
            {MINUTE_CHOICES.map((minutes) => (
              <Chip key={minutes} on={props.available === minutes} onClick={() => props.onAvailable(minutes)}>
                {t('today.available.minutes', { minutes: minutes as number })}
              </Chip>
            ))}
          </Chips>
        </div>
      )}
      <EasyLine view={view} onOpenEasy={props.onOpenEasy} onUndoEasy={props.onUndoEasy} />
    </section>
  );
}
