import { render } from '@testing-library/preact';
import type { ComponentChildren } from 'preact';
import { TranslationContext } from '../i18n/context';
import { createTranslate, type Language } from '../i18n/lookup';
import { createCommands } from '../shell/commands';
import { CommandsContext } from '../shell/context';
import type { FakeBackend } from './fakeBackend';

/** Renders with the real command wrapper over a fake native side, in the given language. */
export function renderWith(backend: FakeBackend, ui: ComponentChildren, language: Language = 'en') {
  const commands = createCommands(backend.transport);
  return {
    commands,
    ...render(
      <CommandsContext.Provider value={commands}>
        <TranslationContext.Provider value={{ language, t: createTranslate(language) }}>{ui}</TranslationContext.Provider>
      </CommandsContext.Provider>,
    ),
  };
}
