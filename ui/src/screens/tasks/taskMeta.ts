import type { Language, Translate } from '../../i18n/lookup';
import { addDays, durationText, shortDate, type LocalDate } from '../../shell/format';
import type { Task } from '../../shell/records';

export function dueText(t: Translate, language: Language, today: LocalDate, due: LocalDate): string {
  if (due === today) return t('task.due.today');
  if (due === addDays(today, 1)) return t('task.due.tomorrow');
  // Local dates compare as text in calendar order.
  return t(due < today ? 'task.due.overdue' : 'task.due.on', { date: shortDate(language, due) });
}

/** "Important · Was due 3 Mar · 1 hour": only the parts that apply. */
export function taskMeta(t: Translate, language: Language, today: LocalDate, task: Task): string {
  const parts: string[] = [];
  if (task.importance === 2) parts.push(t('task.importance.high'));
  if (task.dueDate) parts.push(dueText(t, language, today, task.dueDate));
  if (task.estimateMinutes) parts.push(durationText(t, task.estimateMinutes));
  return parts.join(' · ');
}
