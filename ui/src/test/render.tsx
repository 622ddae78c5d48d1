import { render } from '@testing-library/preact';
import type { ComponentChildren } from 'preact';
import { TranslationContext } from '../i18n/context';
import { createTranslate, type Language } from '../i18n/lookup';
import { createCommands } from '../shell/commands';
import { CommandsContext } from '../shell/context';
import { LimitsContext } from '../shell/limits';
import type { Limits } from '../shell/records';
import type { FakeBackend } from './fakeBackend';
import { appSettings } from './records';

/**
 * Renders with the real command wrapper over a fake native side, in the given language, with the
 * limits the settings report (a window's root provides them).
 */
export function renderWith(backend: FakeBackend, ui: ComponentChildren, language: Language = 'en', limits: Limits = appSettings().limits) {
  const commands = createCommands(backend.transport);
  return {
    commands,
    ...render(
      <CommandsContext.Provider value={commands}>
        <LimitsContext.Provider value={limits}>
          <TranslationContext.Provider value={{ language, t: createTranslate(language) }}>{ui}</TranslationContext.Provider>
        </LimitsContext.Provider>
      </CommandsContext.Provider>,
    ),
  };
}
