// The float's quick-add field. The float window never takes the keyboard by itself: the field
// asks the native side for it when the user starts typing and gives it back when done, to the
// window the user came from, or to wherever the user clicked instead.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import { ErrorNote } from '../../controls/controls';
import { Icon } from '../../controls/icons';
import { ignoreFailure } from '../../shell/commands';
import { useCommands } from '../../shell/context';
import { errorMessage, titleLimitError, type ErrorMessage } from '../../shell/errors';
import { useLimits } from '../../shell/limits';
import type { QuickAddRequest } from './FloatLayouts';

export function QuickAdd(props: { request: QuickAddRequest }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const limits = useLimits();
  const [text, setText] = useState('');
  const [failure, setFailure] = useState<ErrorMessage | null>(null);
  // Kept whole, however long: the limit is the store's, and it says so instead of cutting.
  const error = titleLimitError(text, t, limits) ?? failure;
  const field = useRef<HTMLInputElement>(null);
  // Whether the keyboard was asked for and not yet given back.
  const holding = useRef(false);

  const takeKeyboard = () => {
    if (holding.current) return;
    holding.current = true;
    commands.floatRequestInputFocus().then(
      () => {
        if (holding.current) field.current?.focus();
      },
      () => {
        holding.current = false;
      },
    );
  };

  const giveBack = (returnFocus: boolean) => {
    if (!holding.current) return;
    holding.current = false;
    field.current?.blur();
    commands.floatReleaseInputFocus(returnFocus).catch(ignoreFailure);
  };

  // Someone asked for the field (the card's "Add task", the empty task win, or the micro
  // layout's plan title before switching here): take the keyboard on the next frame.
  useEffect(() => {
    if (!props.request.wanted.current) return undefined;
    // Claimed only when the frame comes: a newer request cancels this frame and asks again.
    const frame = requestAnimationFrame(() => {
      if (!props.request.wanted.current) return;
      props.request.wanted.current = false;
      takeKeyboard();
      field.current?.focus();
    });
    return () => cancelAnimationFrame(frame);
  }, [props.request.asked]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.isComposing) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      const title = (event.currentTarget as HTMLInputElement).value.trim();
      if (title === '') {
        giveBack(true);
        return;
      }
      commands.addTask({ title }).then(
        () => {
          setText('');
          setFailure(null);
          giveBack(true);
        },
        (reason: unknown) => setFailure(errorMessage(reason, t, limits)),
      );
    } else if (event.key === 'Escape') {
      event.preventDefault();
      setText('');
      setFailure(null);
      giveBack(true);
    }
  };

  const label = t('task.add.placeholder');
  return (
    <div class="float-add-box">
      <div class="float-add">
        <Icon name="plus" />
        <input
          ref={field}
          class="float-add-field"
          type="text"
          value={text}
          placeholder={label}
          aria-label={label}
          onMouseDown={takeKeyboard}
          onFocus={takeKeyboard}
          onBlur={() => giveBack(false)}
          onInput={(event) => {
            setText((event.currentTarget as HTMLInputElement).value);
            setFailure(null);
          }}
          onKeyDown={onKeyDown}
        />
      </div>
      {error && <ErrorNote class="float-add-error" message={error} />}
    </div>
  );
}
