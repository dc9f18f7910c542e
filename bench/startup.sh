#!/usr/bin/env bash
# Start-up time of the application: from exec until the first screen is drawn, next to the same
# binary started with --version (the process floor: loading the program and ending it).
# The headless start runs the whole launch sequence (its 1.0 s launch-screen hold at time
# scale 0), lays out the first screen, draws it into a PNG and ends. The help-video request
# goes to a closed local port, so no name lookup or outside network enters the figure. One
# warm-up run sets the home up; then 20 runs of each. Goal: a median start under 150 ms.
#
# Usage: bash bench/startup.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
app="$build/app/stelvane"
[ -x "$app" ] || { echo "Build first: $app is missing" >&2; exit 1; }

work="$(mktemp -d /tmp/stelvane-startup-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$app" "$work" <<'PY'
import os, resource, socket, statistics, subprocess, sys, time

app, work = sys.argv[1], sys.argv[2]
# A port nothing listens on: bind, read the number, close.
s = socket.socket(); s.bind(("127.0.0.1", 0)); port = s.getsockname()[1]; s.close()
env = dict(os.environ, STELVANE_TIME_SCALE="0", STELVANE_SITE="http://127.0.0.1:%d" % port)
env.pop("DISPLAY", None); env.pop("WAYLAND_DISPLAY", None)
home = os.path.join(work, "home")

# Processor time (user + system) of each run as well: on a busy machine the wall time mostly
# measures the wait for a processor.
cpu = {}

def timed(args):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run([app] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit("stelvane %s failed: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
    used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    cpu.setdefault(args[0], []).append(used * 1000)
    return elapsed * 1000

start_args = ["--headless", "--home", home]
timed(start_args)  # warm-up: makes the home and the user defaults file
cpu.clear()
runs = 20
floor = [timed(["--version"]) for _ in range(runs)]
first = [timed(start_args) for _ in range(runs)]
png = os.path.join(home, "tmp", "first-screen.png")
if not os.path.exists(png):
    sys.exit("no first screen was drawn")

def row(name, values):
    values = sorted(values)
    p90 = values[int(len(values) * 0.9) - 1]
    print("%-22s %9.1f %9.1f %9.1f" % (name, statistics.median(values), values[0], p90))

print("%-22s %9s %9s %9s   (%d runs each)" % ("ms", "median", "min", "p90", runs))
row("first screen drawn", first)
row("--version (floor)", floor)
row("  processor, start", cpu["--headless"])
row("  processor, floor", cpu["--version"])
print("load average at the end: %.1f on %d processors" % (os.getloadavg()[0], os.cpu_count()))
start_ms = statistics.median(first)
print("start-up above the floor: %.1f ms; goal: median under 150 ms: %s"
      % (start_ms - statistics.median(floor), "met" if start_ms < 150 else "NOT met"))
PY
