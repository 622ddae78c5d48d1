// The float, start at log-in, the shortcut, and a way to quit where no tray icon can be shown.
import { useTranslation } from '../../i18n/context';
import type { Translate } from '../../i18n/lookup';
import { Button } from '../../controls/controls';
import { useCommands } from '../../shell/context';
import type { AppSettings, AppSettingsPatch } from '../../shell/records';
import { Group, SwitchRow, useSaveFailure } from './fields';

/** The shortcut hint: why the keys could not be had, and the command to bind by hand. */
function shortcutHint(settings: AppSettings, t: Translate): string | null {
  if (!settings.shortcutEnabled || settings.shortcutAvailable) return null;
  const why =
    settings.shortcutUnavailableReason === 'unsupported'
      ? t('settings.float.shortcut.unsupported')
      : t('settings.float.shortcut.unavailable');
  return `${why} ${t('settings.float.shortcut.command')}`;
}

export function DesktopSection(props: { settings: AppSettings }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const saving = useSaveFailure();
  const { settings } = props;
  const update = (patch: AppSettingsPatch) => saving.track(commands.updateAppSettings(patch));
  return (
    <Group title={t('settings.float')}>
      <SwitchRow
        label={t('settings.float.enabled')}
        checked={settings.floatEnabled}
        onChange={(on) => update({ floatEnabled: on })}
      />
      <SwitchRow
        label={t('settings.float.onTop')}
        hint={t('settings.float.onTop.hint')}
        checked={settings.floatOnTop}
        disabled={!settings.floatEnabled}
        onChange={(on) => update({ floatOnTop: on })}
      />
      <SwitchRow label={t('settings.float.autostart')} checked={settings.autostart} onChange={(on) => update({ autostart: on })} />
      <SwitchRow
        label={t('settings.float.shortcut')}
        hint={shortcutHint(settings, t)}
        checked={settings.shortcutEnabled}
        onChange={(on) => update({ shortcutEnabled: on })}
      />
      {!settings.trayAvailable && (
        <div class="settings-quit">
          <p class="settings-hint">{t('settings.quit.hint')}</p>
          <div>
            <Button variant="outline" onClick={() => saving.track(commands.quitApp())}>
              {t('settings.quit')}
            </Button>
          </div>
        </div>
      )}
      {saving.note}
    </Group>
  );
}
