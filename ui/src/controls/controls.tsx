// Small shared controls. Each carries its role and accessible label itself, so a screen
// cannot forget them.
import type { ComponentChildren, JSX, Ref } from 'preact';
import { useEffect, useId, useRef } from 'preact/hooks';
import { Icon, type IconName } from './icons';

export function Check(props: { checked: boolean; label: string; onToggle: () => void; disabled?: boolean }) {
  return (
    <button
      type="button"
      role="checkbox"
      class={`check${props.checked ? ' is-checked' : ''}`}
      aria-checked={props.checked ? 'true' : 'false'}
      aria-label={props.label}
      title={props.label}
      disabled={props.disabled}
      onClick={props.onToggle}
    >
      <svg width="22" height="22" viewBox="0 0 22 22" aria-hidden="true" focusable="false">
        <circle class="check-ring" cx="11" cy="11" r="9.75" />
        <path class="check-mark" d="M7 11.4l2.8 2.8L15.2 8.3" pathLength="1" />
      </svg>
    </button>
  );
}

export function Segments(props: { total: number; done: number; label: string }) {
  const total = Math.max(0, props.total);
  return (
    <div class="segments" role="img" aria-label={props.label}>
      {Array.from({ length: total }, (_, index) => (
        <span key={index} class={index < props.done ? 'segment is-on' : 'segment'} />
      ))}
    </div>
  );
}

export function IconButton(props: {
  icon: IconName;
  label: string;
  onClick: () => void;
  pressed?: boolean;
  class?: string;
}) {
  return (
    <button
      type="button"
      class={`icon-button${props.class ? ` ${props.class}` : ''}`}
      aria-label={props.label}
      title={props.label}
      aria-pressed={props.pressed === undefined ? undefined : props.pressed ? 'true' : 'false'}
      onClick={props.onClick}
    >
      <Icon name={props.icon} />
    </button>
  );
}

export type ButtonVariant = 'primary' | 'outline' | 'quiet' | 'plain' | 'dismiss';

export function Button(
  props: {
    variant: ButtonVariant;
    children: ComponentChildren;
    icon?: IconName;
  } & Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'icon'>,
) {
  const { variant, children, icon, class: extra, type, ...rest } = props;
  return (
    <button type={(type as 'button' | 'submit' | undefined) ?? 'button'} class={`button button-${variant}${extra ? ` ${extra}` : ''}`} {...rest}>
      {icon && <Icon name={icon} />}
      <span>{children}</span>
    </button>
  );
}

export function Chips(props: { label: string; children: ComponentChildren }) {
  return (
    <div class="chips" role="group" aria-label={props.label}>
      {props.children}
    </div>
  );
}

export function Chip(props: { on: boolean; onClick: () => void; children: ComponentChildren; label?: string }) {
  return (
    <button
      type="button"
      class={`chip${props.on ? ' is-on' : ''}`}
      aria-pressed={props.on ? 'true' : 'false'}
      aria-label={props.label}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}

export function Link(
  props: { children: ComponentChildren; onClick: () => void; quiet?: boolean } & Omit<
    JSX.ButtonHTMLAttributes<HTMLButtonElement>,
    'onClick'
  >,
) {
  const { children, onClick, quiet, class: extra, ...rest } = props;
  return (
    <button type="button" class={`link${quiet ? ' is-quiet' : ''}${extra ? ` ${extra}` : ''}`} onClick={onClick} {...rest}>
      {children}
    </button>
  );
}

/**
 * A modal dialog on the native <dialog> element, which traps focus and handles Escape itself;
 * a click on the backdrop (outside the box) closes it too, but only a click that also began
 * there: a text selection dragged out of a field ends over the backdrop and must keep the edits.
 */
export function Dialog(props: { title: string; onClose: () => void; children: ComponentChildren; class?: string }) {
  const ref = useRef<HTMLDialogElement>(null);
  const titleId = useId();
  useEffect(() => {
    const dialog = ref.current;
    if (!dialog) return undefined;
    const previous = document.activeElement as HTMLElement | null;
    if (typeof dialog.showModal === 'function' && !dialog.open) dialog.showModal();
    else dialog.setAttribute('open', '');
    return () => {
      if (dialog.open && typeof dialog.close === 'function') dialog.close();
      previous?.focus?.();
    };
  }, []);
  const onCancel = (event: Event) => {
    event.preventDefault();
    props.onClose();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      props.onClose();
    }
  };
  const pressedOnBackdrop = useRef(false);
  const onPointerDown = (event: PointerEvent) => {
    pressedOnBackdrop.current = event.target === ref.current;
  };
  const onClick = (event: MouseEvent) => {
    const fromBackdrop = pressedOnBackdrop.current;
    pressedOnBackdrop.current = false;
    if (fromBackdrop && event.target === ref.current) props.onClose();
  };
  return (
    <dialog
      ref={ref as Ref<HTMLDialogElement>}
      class={`dialog${props.class ? ` ${props.class}` : ''}`}
      aria-labelledby={titleId}
      aria-modal="true"
      onCancel={onCancel}
      onKeyDown={onKeyDown}
      onPointerDown={onPointerDown}
      onClick={onClick}
    >
      <div class="dialog-box">
        <h2 id={titleId} class="dialog-title">
          {props.title}
        </h2>
        {props.children}
      </div>
    </dialog>
  );
}

export function Eyebrow(props: { children: ComponentChildren; class?: string }) {
  return <p class={`eyebrow${props.class ? ` ${props.class}` : ''}`}>{props.children}</p>;
}

/** A failure under a form or a group, announced as an alert; the native words in small print. */
export function ErrorNote(props: { message: { text: string; detail: string | null }; class?: string }) {
  return (
    <div class={`form-error${props.class ? ` ${props.class}` : ''}`} role="alert">
      <p>{props.message.text}</p>
      {props.message.detail && <p class="form-error-detail">{props.message.detail}</p>}
    </div>
  );
}
