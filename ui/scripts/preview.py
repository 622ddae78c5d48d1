#!/usr/bin/python3
"""Shows the built page in a WebKitGTK view backed by kestro-cli, and saves screenshots.

Needs Debian's python3-gi, python3-gi-cairo and gir1.2-webkit2-4.1. The page talks to the same
message handler the desktop program registers; here each command
runs through `kestro-cli call` on a data folder of its own, and the events it reports are
dispatched back into the page. It lets the page be looked at (and photographed) without the
desktop program:

  xvfb-run -s '-screen 0 1400x1000x24' /usr/bin/python3 ui/scripts/preview.py \
      --cli build/dev/cli/kestro-cli --data-dir /tmp/kestro-preview --url http://127.0.0.1:4173/ \
      --shot /tmp/today.png --size 1120x780 [--theme light] [--language hr] [--click 'Tasks']
"""
import argparse
import json
import subprocess
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("WebKit2", "4.1")
gi.require_version("JavaScriptCore", "4.1")
from gi.repository import GLib, Gtk, JavaScriptCore, WebKit2  # noqa: E402


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli")
    parser.add_argument("--data-dir")
    parser.add_argument("--url", required=True)
    parser.add_argument("--window", default="main")
    parser.add_argument("--size", default="1120x780")
    parser.add_argument("--shot")
    parser.add_argument("--script", action="append", default=[], help="JavaScript run after load, in order")
    parser.add_argument("--wait", type=float, default=1.5)
    parser.add_argument("--replay", help="answer from this JSON object of command -> result instead of kestro-cli")
    parser.add_argument("--clock", help="run the commands at this local time, through faketime")
    args = parser.parse_args()
    width, height = (int(n) for n in args.size.split("x"))

    manager = WebKit2.UserContentManager()
    view = WebKit2.WebView.new_with_user_content_manager(manager)
    settings = view.get_settings()
    settings.set_enable_developer_extras(True)
    settings.set_enable_write_console_messages_to_stdout(True)

    def run(command: str, call_args: str):
        clock = ["faketime", args.clock] if args.clock else []
        proc = subprocess.run(
            clock + [args.cli, "--data-dir", args.data_dir, "call", command, call_args, "--window", args.window, "--events"],
            capture_output=True,
            text=True,
        )
        return proc

    replay = None
    if args.replay:
        with open(args.replay, encoding="utf-8") as file:
            replay = json.load(file)

    def on_message(_manager, message, reply):
        request = json.loads(message.to_json(0))
        if replay is not None:
            result = json.dumps(replay.get(request["command"]))
            reply.return_value(JavaScriptCore.Value.new_string(message.get_context(), result))
            return True
        proc = run(request["command"], json.dumps(request.get("args") or {}))
        lines = proc.stdout.splitlines()
        events = [line[len("event: "):] for line in lines if line.startswith("event: ")]
        result = "\n".join(line for line in lines if not line.startswith("event: ")) or "null"
        context = message.get_context()
        if proc.returncode == 0:
            reply.return_value(JavaScriptCore.Value.new_string(context, result))
        else:
            reply.return_error_message(proc.stderr.strip() or "failed")
        for event in events:
            view.evaluate_javascript(
                f'window.dispatchEvent(new CustomEvent("kestro-event", {{ detail: {json.dumps(event)} }}))',
                -1, None, None, None, None, None,
            )
        return True

    manager.connect("script-message-with-reply-received::kestro", on_message)
    manager.register_script_message_handler_with_reply("kestro", None)

    window = Gtk.Window()
    window.set_default_size(width, height)
    window.add(view)
    window.show_all()

    separator = "&" if "?" in args.url else "?"
    view.load_uri(f"{args.url}{separator}window={args.window}")

    steps = list(args.script)

    def next_step():
        if steps:
            view.evaluate_javascript(steps.pop(0), -1, None, None, None, None, None)
            GLib.timeout_add(int(args.wait * 1000), next_step)
            return False
        if args.shot:
            view.get_snapshot(WebKit2.SnapshotRegion.VISIBLE, WebKit2.SnapshotOptions.NONE, None, on_snapshot)
        return False

    def on_snapshot(source, result):
        surface = source.get_snapshot_finish(result)
        surface.write_to_png(args.shot)
        Gtk.main_quit()

    def on_load(_view, event):
        if event == WebKit2.LoadEvent.FINISHED:
            GLib.timeout_add(int(args.wait * 1000), next_step)

    view.connect("load-changed", on_load)
    if not args.shot:
        window.connect("destroy", Gtk.main_quit)
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
