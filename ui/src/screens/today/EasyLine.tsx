import { useTranslation } from '../../i18n/context';
import { Link } from '../../controls/controls';
import { ignoreFailure } from '../../shell/commands';
import { useCommands } from '../../shell/context';
import type { TodayView } from '../../shell/records';

/** The easy day's line under the card: applied (with "Put it back"), offered, or nothing. */
export function EasyLine(props: {
  view: TodayView;
  onOpenEasy?: () => void;
  onUndoEasy?: () => void;
}) {
  const { t } = useTranslation();
  const commands = useCommands();
  const { easyDay } = props.view;
  if (easyDay.active) {
    return (
      <p class="easy-line">
        <span>
          {t('easy.active')}
          {easyDay.movedCount > 0 && ` ${t('easy.active.moved', { count: easyDay.movedCount })}`}
        </span>
        {props.onUndoEasy && <Link onClick={props.onUndoEasy}>{t('easy.undo')}</Link>}
      </p>
    );
  }
  if (!easyDay.offer) return null;
  const offer = easyDay.offer;
  return (
    <p class="easy-line">
      <span>{t(offer.reasonKey, offer.params)}</span>
      {props.onOpenEasy && <Link onClick={props.onOpenEasy}>{t('easy.action')}</Link>}
      <Link quiet onClick={() => commands.respond(offer.key, 'dismiss').catch(ignoreFailure)}>
        {t('action.notToday')}
      </Link>
    </p>
  );
}
