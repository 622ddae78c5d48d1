import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import { createTranslate, type Language, type Translate } from './lookup';

export interface TranslationContextValue {
  language: Language;
  t: Translate;
}

const english: TranslationContextValue = { language: 'en', t: createTranslate('en') };

export const TranslationContext = createContext<TranslationContextValue>(english);

export function useTranslation(): TranslationContextValue {
  return useContext(TranslationContext);
}
