// The easy-day sheet: a preview of what would move, which the user can adjust task by task
// before anything changes.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import { Button, Dialog, Eyebrow, Link } from '../../controls/controls';
import { useCommands } from '../../shell/context';
import { addDays, shortWeekdayDate, type LocalDate } from '../../shell/format';
import type { EasyPlan } from '../../shell/records';
import { useLatestOnly } from '../../shell/state';

const NOTE_KEYS = { anchor: 'easy.keep.anchor', important: 'easy.keep.important', yours: 'easy.keep.yours' } as const;

export function EasySheet(props: { date: LocalDate; onClose: () => void }) {
  const { t, language } = useTranslation();
  const commands = useCommands();
  const openedFor = useRef(props.date).current;
  const [keep, setKeep] = useState<string[]>([]);
  const [plan, setPlan] = useState<EasyPlan | null>(null);
  const [applying, setApplying] = useState(false);

  const fetchPlan = useLatestOnly(() => commands.getEasyPlan(keep), setPlan);
  useEffect(fetchPlan, [keep]);
  useEffect(() => {
    if (props.date !== openedFor) props.onClose();
  }, [props.date]);

  const apply = () => {
    if (applying) return;
    setApplying(true);
    commands.applyEasyDay(keep).then(props.onClose, () => setApplying(false));
  };

  const landing = (toDate: LocalDate) =>
    toDate === addDays(openedFor, 1) ? t('task.due.tomorrow') : shortWeekdayDate(language, toDate);

  return (
    <Dialog title={t('easy.sheet.title')} onClose={props.onClose} class="easy-sheet">
      <p class="dialog-intro">{t('easy.sheet.intro')}</p>
      {plan && (
        <>
          <section class="easy-section">
            <Eyebrow>{t('easy.keep.eyebrow')}</Eyebrow>
            {plan.keep.length === 0 ? (
              <p class="easy-empty">{t('easy.keep.empty')}</p>
            ) : (
              <ul class="easy-list">
                {plan.keep.map((item) => (
                  <li key={item.id} class="easy-row">
                    <span class="easy-title">{item.title}</span>
                    <span class="easy-note">{t(NOTE_KEYS[item.note])}</span>
                    {item.note === 'yours' && (
                      <Link onClick={() => setKeep(keep.filter((id) => id !== item.id))}>{t('easy.keep.undo')}</Link>
                    )}
                  </li>
                ))}
              </ul>
            )}
          </section>
          {plan.moves.length > 0 && (
            <section class="easy-section">
              <Eyebrow>{t('easy.move.eyebrow')}</Eyebrow>
              <p class="easy-hint">{t('easy.move.hint')}</p>
              <ul class="easy-list">
                {plan.moves.map((move) => (
                  <li key={move.id} class="easy-row">
                    <span class="easy-title">{move.title}</span>
                    <span class="easy-note">{landing(move.toDate)}</span>
                    <Link
                      aria-label={`${t('easy.move.keep')}: ${move.title}`}
                      onClick={() => setKeep(keep.includes(move.id) ? keep : [...keep, move.id])}
                    >
                      {t('easy.move.keep')}
                    </Link>
                  </li>
                ))}
              </ul>
            </section>
          )}
          <section class="easy-section">
            <Eyebrow>{t('easy.also.eyebrow')}</Eyebrow>
            <ul class="easy-also">
              {plan.movement && (
                <li>
                  {t('easy.also.movement', {
                    activity: t(`activity.${plan.movement.activity}.name`),
                    from: plan.movement.fromMinutes,
                    to: plan.movement.toMinutes,
                  })}
                </li>
              )}
              {plan.setAsideGood && <li>{t('easy.also.good')}</li>}
              <li>{t('easy.also.rest')}</li>
            </ul>
          </section>
          <div class="dialog-actions">
            <Button variant="primary" onClick={apply} disabled={applying}>
              {t('easy.confirm')}
            </Button>
            <Button variant="plain" onClick={props.onClose}>
              {t('easy.cancel')}
            </Button>
          </div>
        </>
      )}
    </Dialog>
  );
}
