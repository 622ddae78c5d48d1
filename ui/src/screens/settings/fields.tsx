// The rows the Settings screen is built from; onboarding uses the switch row too.
import type { ComponentChildren } from 'preact';
import { useId, useState } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import { Chip, Chips, ErrorNote } from '../../controls/controls';
import { errorMessage, type ErrorMessage } from '../../shell/errors';
import { minuteOfDayFromText, minuteOfDayText } from '../../shell/format';
import type { Preferences } from '../../shell/records';
import type { PreferencesState } from '../../shell/state';

export function Group(props: { title: string; children: ComponentChildren }) {
  const id = useId();
  return (
    <section class="settings-group" aria-labelledby={id}>
      <h2 id={id} class="eyebrow settings-eyebrow">
        {props.title}
      </h2>
      <div class="settings-rows">{props.children}</div>
    </section>
  );
}

/** A labelled switch; the whole row is its label, so a click anywhere on it toggles. */
export function SwitchRow(props: {
  label: string;
  hint?: string | null;
  checked: boolean;
  disabled?: boolean;
  onChange: (checked: boolean) => void;
}) {
  const labelId = useId();
  const hintId = useId();
  return (
    <label class={`switch-row${props.disabled ? ' is-disabled' : ''}`}>
      <span class="switch-text">
        <span id={labelId} class="switch-label">
          {props.label}
        </span>
        {props.hint && (
          <span id={hintId} class="switch-hint">
            {props.hint}
          </span>
        )}
      </span>
      <input
        type="checkbox"
        role="switch"
        class="switch"
        checked={props.checked}
        disabled={props.disabled}
        // Named by the label alone; the hint, inside the same row, is its description.
        aria-labelledby={labelId}
        aria-describedby={props.hint ? hintId : undefined}
        onChange={(event) => {
          // The box shows what its owner says, not what the click did: an application setting
          // changes only when the native side reports it, and may not change at all.
          const box = event.currentTarget as HTMLInputElement;
          const wanted = box.checked;
          box.checked = props.checked;
          props.onChange(wanted);
        }}
      />
    </label>
  );
}

export function ChoiceField<T extends string | number>(props: {
  label: string;
  value: T;
  choices: readonly { value: T; label: string }[];
  onChoose: (value: T) => void;
}) {
  return (
    <div class="choice-field">
      <p class="field-caption" aria-hidden="true">
        {props.label}
      </p>
      <Chips label={props.label}>
        {props.choices.map((choice) => (
          <Chip key={choice.value} on={choice.value === props.value} onClick={() => props.onChoose(choice.value)}>
            {choice.label}
          </Chip>
        ))}
      </Chips>
    </div>
  );
}

/**
 * A minute of the day as a time input; a cleared or unreadable value changes nothing. `name`
 * names the input where its visible label alone would not tell it from a neighbour.
 */
export function TimeField(props: { label: string; name?: string; minute: number; onChange: (minute: number) => void }) {
  return (
    <label class="time-field">
      <span class="field-caption">{props.label}</span>
      <input
        type="time"
        class="field time-input"
        aria-label={props.name}
        value={minuteOfDayText(props.minute)}
        onChange={(event) => {
          const minute = minuteOfDayFromText((event.currentTarget as HTMLInputElement).value);
          if (minute !== null) props.onChange(minute);
        }}
        onBlur={(event) => {
          // A field left empty shows the stored time again rather than a blank.
          const input = event.currentTarget as HTMLInputElement;
          if (minuteOfDayFromText(input.value) === null) input.value = minuteOfDayText(props.minute);
        }}
      />
    </label>
  );
}

/** What a section of preferences is given: the record as shown, and the way to change it. */
export interface PreferencesSection {
  prefs: Preferences;
  edit: PreferencesState['edit'];
}

/**
 * A section's last failed change, in the user's words, until its next change succeeds:
 * `track` follows a change, `note` is what the section shows below its rows.
 */
export function useSaveFailure() {
  const { t } = useTranslation();
  const [failure, setFailure] = useState<ErrorMessage | null>(null);
  const track = (work: Promise<unknown>) => {
    work.then(
      () => setFailure(null),
      (error: unknown) => setFailure(errorMessage(error, t)),
    );
  };
  return { track, note: failure ? <ErrorNote class="settings-error" message={failure} /> : null };
}
