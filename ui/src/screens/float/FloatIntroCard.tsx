// Placeholder until the float's introduction card lands in the rail's foot.
import type { AppSettings } from '../../shell/records';

export function FloatIntroCard(_props: { settings: AppSettings }) {
  return null;
}
