import { useTranslation } from '../../i18n/context';
import { Segments } from '../../controls/controls';
import type { MovementSummary } from '../../shell/records';

export function MovementCard(props: { movement: MovementSummary; compact?: boolean }) {
  const { t } = useTranslation();
  const { goal, done, remaining, isMovementDay } = props.movement;
  const progress = t('movement.progress', { done, goal });
  const note = remaining === 0 ? 'movement.goalMet' : isMovementDay ? 'movement.today' : 'movement.rest';
  return (
    <section class="movement" aria-labelledby="movement-heading">
      <header class="card-head">
        <h2 id="movement-heading" class="eyebrow">
          {t('movement.eyebrow')}
        </h2>
        <span class="card-count">{progress}</span>
      </header>
      <Segments total={goal} done={done} label={progress} />
      {!props.compact && <p class="movement-note">{t(note)}</p>}
    </section>
  );
}
