import type { Language, Translate } from '../../i18n/lookup';
import { addDays, durationText, shortDate, type LocalDate } from '../../shell/format';
import type { RepeatRule, Task } from '../../shell/records';

export function dueText(t: Translate, language: Language, today: LocalDate, due: LocalDate): string {
  if (due === today) return t('task.due.today');
  if (due === addDays(today, 1)) return t('task.due.tomorrow');
  // Local dates compare as text in calendar order.
  return t(due < today ? 'task.due.overdue' : 'task.due.on', { date: shortDate(language, due) });
}

/** "Every week", "Every 3 days". */
export function repeatText(t: Translate, repeat: RepeatRule): string {
  if (repeat.rule === 'days') return t('task.repeat.days', { count: repeat.interval ?? 0 });
  return t(`task.repeat.${repeat.rule}`);
}

/** "Important · Was due 3 Mar · 1 hour · Every week": only the parts that apply. */
export function taskMeta(t: Translate, language: Language, today: LocalDate, task: Task): string {
  const parts: string[] = [];
  if (task.importance === 2) parts.push(t('task.importance.high'));
  if (task.dueDate) parts.push(dueText(t, language, today, task.dueDate));
  if (task.estimateMinutes) parts.push(durationText(t, task.estimateMinutes));
  if (task.repeat) parts.push(repeatText(t, task.repeat));
  return parts.join(' · ');
}
