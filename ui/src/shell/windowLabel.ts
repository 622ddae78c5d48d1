export type WindowLabel = 'main' | 'float';

/** The window label the program put in the page address; anything unexpected is the main window. */
export function readWindowLabel(search: string): WindowLabel {
  return new URLSearchParams(search).get('window') === 'float' ? 'float' : 'main';
}
