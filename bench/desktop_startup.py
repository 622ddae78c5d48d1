#!/usr/bin/python3
"""Start-up, memory and idle figures of the desktop program, measured inside the throw-away
desktop of desktop/tests/e2e/desktop-env.sh (scripts/bench-desktop.sh sets it up).

    desktop_startup.py KESTRO KESTRO_CLI PROBE RUNS IDLE_SECONDS [FIRST_START]

Each run starts the bare WebKitGTK probe and then kestro cold (fresh data, config and runtime
folders, so no web view cache; the store made and onboarded beforehand, as for a returning user,
unless FIRST_START is 1), and takes:
  paint     exec to the first frame of the main window on screen, both programs printing
            "first-paint <µs>" through the same helper (KESTRO_BENCH_PAINT=1 for kestro);
  front     a second launch of kestro to its (minimised) main window being the active window,
            as the window manager announces it in _NET_ACTIVE_WINDOW;
  pss       PSS summed over kestro and every process below it (the web process, the network
            process, their sandbox) with both windows open, from /proc/PID/smaps_rollup; and,
            for scale, the same sum for the bare window, which shows what WebKit and the
            graphics stack hold before kestro adds anything.
After the last run, with both windows still open and the first minute's work behind: CPU
time of every thread of the same processes over IDLE_SECONDS of idling. Prints figures,
never a verdict."""
import json
import os
import re
import select
import statistics
import subprocess
import sys
import tempfile
import time

KESTRO, CLI, PROBE = sys.argv[1:4]
RUNS = int(sys.argv[4])
IDLE_SECONDS = float(sys.argv[5])
TIMEOUT = 30.0
MAIN_TITLE = "^KESTRO\\.$"
FLOAT_TITLE = "^KESTRO\\. FLOAT$"
# FIRST_START "1" times the very first start instead: a new store and onboarding.
FIRST_START = len(sys.argv) > 6 and sys.argv[6] == "1"
ROOT = tempfile.mkdtemp(prefix="bench-", dir=os.environ.get("KESTRO_TEST_HOME"))


def fresh_env(name):
    env = dict(os.environ)
    for var in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"):
        path = os.path.join(ROOT, name, var.lower())
        os.makedirs(path, mode=0o700)
        env[var] = path
    return env


def wait_line(process, pattern, deadline):
    """The first match of `pattern` in a line of the process's standard output."""
    buffer = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([process.stdout], [], [], 0.2)
        if not ready:
            if process.poll() is not None:
                break
            continue
        chunk = os.read(process.stdout.fileno(), 4096)
        if not chunk:
            break
        buffer += chunk
        for line in buffer.decode(errors="replace").splitlines():
            match = re.search(pattern, line)
            if match:
                return match
    raise RuntimeError(f"no line matching {pattern!r} from {process.args[0]}")


def first_paint_ms(argv, env):
    """Starts `argv` and answers (process, ms from exec to its first-paint line)."""
    start = time.time_ns()
    process = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE)
    try:
        match = wait_line(process, r"first-paint (\d+)", time.monotonic() + TIMEOUT)
    except RuntimeError:
        end(process)
        raise
    return process, (int(match.group(1)) * 1000 - start) / 1e6


def end(process):
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def windows(title, pid):
    found = subprocess.run(
        ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", title],
        capture_output=True, text=True)
    return [int(line) for line in found.stdout.split()]


def shown(window):
    """Mapped and not held fully transparent (a window that is still being prepared)."""
    opacity = subprocess.run(["xprop", "-id", str(window), "_NET_WM_WINDOW_OPACITY"],
                             capture_output=True, text=True).stdout.strip()
    return not opacity.endswith("= 0")


def wait_for(check, what):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.05)
    raise RuntimeError(f"timed out waiting for {what}")


def second_launch_ms(env, pid):
    main = wait_for(lambda: [w for w in windows(MAIN_TITLE, pid) if shown(w)], "the main window")[0]
    subprocess.run(["xdotool", "windowminimize", "--sync", str(main)], check=True)
    spy = subprocess.Popen(["xprop", "-root", "-spy", "_NET_ACTIVE_WINDOW"], stdout=subprocess.PIPE)
    try:
        wait_line(spy, r"window id", time.monotonic() + TIMEOUT)  # its first, current value
        start = time.monotonic_ns()
        launch = subprocess.Popen([KESTRO], env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        wait_line(spy, r"window id # (0x%x)\b" % main, time.monotonic() + TIMEOUT)
        elapsed = (time.monotonic_ns() - start) / 1e6
        launch.wait(TIMEOUT)
        return elapsed
    finally:
        end(spy)


def descendants(pid):
    """`pid` and every process below it."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    out, todo = [], [pid]
    while todo:
        current = todo.pop()
        out.append(current)
        todo.extend(children.get(current, []))
    return out


def pss_mb(pid):
    total_kb = 0
    for process in descendants(pid):
        try:
            with open(f"/proc/{process}/smaps_rollup") as rollup:
                for line in rollup:
                    if line.startswith("Pss:"):
                        total_kb += int(line.split()[1])
        except OSError:
            pass
    return total_kb / 1024


def cpu_ns_by_thread(pids):
    """CPU time of every thread of `pids`, in nanoseconds, keyed by (pid, tid) with the
    process's and the thread's name. schedstat counts exactly; the ticks in /proc/PID/stat
    charge whole 10 ms ticks to whoever runs when one falls, which over an idle minute of a
    few dozen milliseconds moves the figure by a fifth per tick."""
    out = {}
    for process in pids:
        try:
            with open(f"/proc/{process}/comm") as comm:
                name = comm.read().strip()
            threads = os.listdir(f"/proc/{process}/task")
        except OSError:
            continue
        for thread in threads:
            try:
                with open(f"/proc/{process}/task/{thread}/schedstat") as stat:
                    ns = int(stat.read().split()[0])
                with open(f"/proc/{process}/task/{thread}/comm") as comm:
                    out[(process, thread)] = (f"{name}/{comm.read().strip()}", ns)
            except OSError:
                pass
    return out


def idle_cpu(pids):
    """CPU over IDLE_SECONDS in which nothing changes: the count starts after the worker's
    first minute pass, which writes the day's backup once a day, is behind. Returns the share
    of one core in per cent and the threads that used most, with their milliseconds."""
    time.sleep(60 - time.time() % 60 + 3)
    before = cpu_ns_by_thread(pids)
    time.sleep(IDLE_SECONDS)
    after = cpu_ns_by_thread(pids)
    used = {}
    for key, (name, ns) in after.items():
        if key in before:
            used[name] = used.get(name, 0) + (ns - before[key][1]) / 1e6
    total = sum(used.values())
    top = sorted(used.items(), key=lambda item: -item[1])[:4]
    return total / 1000 / IDLE_SECONDS * 100, [(name, ms) for name, ms in top if ms >= 0.1]


def update_app_settings(env, patch):
    subprocess.run([CLI, "call", "update_app_settings", json.dumps({"patch": patch})],
                   env=env, check=True, stdout=subprocess.DEVNULL)


def returning_user(env):
    """A store that has been through onboarding, as on every start but the first: kestro then
    opens an existing file and draws the Today screen."""
    update_app_settings(env, {"onboarded": True})


def open_float(env, pid):
    update_app_settings(env, {"floatEnabled": True})
    wait_for(lambda: [w for w in windows(FLOAT_TITLE, pid) if shown(w)], "the float")


def quit_kestro(env, process):
    subprocess.run([KESTRO, "--quit"], env=env, timeout=TIMEOUT)
    try:
        process.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        end(process)


def summary(name, values, unit):
    values = sorted(values)
    return (f"{name:<34} median {statistics.median(values):8.1f} {unit}   "
            f"min {values[0]:8.1f}   max {values[-1]:8.1f}   (n={len(values)})")


def warm_up():
    """One untimed start of each window first: the first start in a new test desktop (right
    after a build, too) has been seen to end without a frame, which says nothing about the
    starts that are timed."""
    for name, argv, extra in (("probe", [PROBE], {}), ("kestro", [KESTRO], {"KESTRO_BENCH_PAINT": "1"})):
        try:
            process, _ = first_paint_ms(argv, dict(fresh_env(f"warm-{name}"), **extra))
            end(process)
        except RuntimeError as error:
            print(f"warm-up start of the {name} gave no frame ({error}); timing anyway", flush=True)


def main():
    probe_ms, paint_ms, front_ms, pss, probe_pss = [], [], [], [], []
    idle, idle_top = None, []
    warm_up()
    for run in range(RUNS):
        probe, elapsed = first_paint_ms([PROBE], fresh_env(f"probe{run}"))
        probe_ms.append(elapsed)
        time.sleep(3)  # as long as kestro's windows settle below
        probe_pss.append(pss_mb(probe.pid))
        end(probe)

        env = fresh_env(f"kestro{run}")
        if not FIRST_START:
            returning_user(env)
        kestro, elapsed = first_paint_ms([KESTRO], dict(env, KESTRO_BENCH_PAINT="1"))
        paint_ms.append(elapsed)
        try:
            front_ms.append(second_launch_ms(env, kestro.pid))
            open_float(env, kestro.pid)
            time.sleep(3)  # let the windows settle before counting memory
            pss.append(pss_mb(kestro.pid))
            if run == RUNS - 1:
                idle, idle_top = idle_cpu(descendants(kestro.pid))
        finally:
            quit_kestro(env, kestro)
        print(f"run {run + 1}: probe {probe_ms[-1]:.0f} ms, kestro {paint_ms[-1]:.0f} ms, "
              f"second launch {front_ms[-1]:.0f} ms, PSS {pss[-1]:.0f} MB (probe {probe_pss[-1]:.0f} MB)",
              flush=True)

    print()
    print("kestro's starts: " + ("the first (a new store, onboarding)" if FIRST_START
                                 else "a returning user's (an onboarded store, the Today screen)"))
    print(summary("(a) probe: exec to first paint", probe_ms, "ms"))
    print(summary("(a) kestro: exec to first paint", paint_ms, "ms"))
    ratio = statistics.median(paint_ms) / statistics.median(probe_ms)
    print(f"(a) ratio kestro / probe (medians)  {ratio:.2f}x   (goal <= 1.10x)")
    print(summary("(b) second launch to main in front", front_ms, "ms"))
    print(summary("(c) PSS, both windows open", pss, "MB") + "   (goal <= 170 MB)")
    print(summary("(c) PSS, the probe's one window", probe_pss, "MB") + "   (for scale)")
    print(f"(d) CPU idle over {IDLE_SECONDS:.0f} s, both windows open  {idle:.3f} %   (goal < 0.1 %)")
    print("(d) most of it: " + ", ".join(f"{name} {ms:.1f} ms" for name, ms in idle_top))


if __name__ == "__main__":
    main()
