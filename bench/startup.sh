#!/usr/bin/env bash
# Start-up time of the application against its floor, bench_startup_floor: a program that
# starts pango and cairo and writes one PNG of text the size of the first screen.
#   first screen   exec until the first screen is drawn into its PNG and the process has ended,
#                  against the floor writing its PNG (goal: at most 1.5 times the floor);
#   --version      the application loaded and ended at once, against the floor started with
#                  --empty (what loading each program and its libraries costs).
# The headless start runs the whole launch sequence (its 1.0 s launch-screen hold at time
# scale 0), lays out the first screen, draws it into a PNG and ends. The help-video request
# goes to a closed local port, so no name lookup or outside network enters the figure. One
# warm-up run of each sets the home up; then 20 rounds, each running the four one after another,
# so that a change in the machine's load falls on all of them. Wall times, with the processor
# time (user + system) beside them: on a busy machine the wall time mostly measures the wait
# for a processor.
#
# Usage: bash bench/startup.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
app="$build/app/stelvane"
floor="$build/bench/bench_startup_floor"
[ -x "$app" ] || { echo "Build first: $app is missing" >&2; exit 1; }
[ -x "$floor" ] || { echo "Build first: $floor is missing" >&2; exit 1; }

work="$(mktemp -d /tmp/stelvane-startup-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$app" "$floor" "$work" <<'PY'
import os, resource, socket, statistics, subprocess, sys, time

app, floor, work = sys.argv[1], sys.argv[2], sys.argv[3]
# A port nothing listens on: bind, read the number, close.
s = socket.socket(); s.bind(("127.0.0.1", 0)); port = s.getsockname()[1]; s.close()
env = dict(os.environ, STELVANE_TIME_SCALE="0", STELVANE_SITE="http://127.0.0.1:%d" % port)
env.pop("DISPLAY", None); env.pop("WAYLAND_DISPLAY", None)
home = os.path.join(work, "home")
floor_png = os.path.join(work, "floor.png")

runs = {"first": ([app, "--headless", "--home", home], []), "floor": ([floor, floor_png], []),
        "version": ([app, "--version"], []), "empty": ([floor, "--empty"], [])}
cpu = {name: [] for name in runs}

def timed(name):
    args, wall = runs[name]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
    wall.append(elapsed * 1000)
    cpu[name].append(((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)) * 1000)

def libraries(program):
    # The libraries the loader maps before main(), as it lists them when asked to trace.
    listed = subprocess.run([program], env=dict(env, LD_TRACE_LOADED_OBJECTS="1"), stdout=subprocess.PIPE)
    return len([line for line in listed.stdout.decode().splitlines() if line.strip()])

for name in runs:  # warm-up: makes the home and the user defaults file, fills the page cache
    timed(name)
for values in list(cpu.values()) + [wall for _, wall in runs.values()]:
    values.clear()
rounds = 20
for _ in range(rounds):
    for name in ("empty", "version", "floor", "first"):
        timed(name)
if not os.path.exists(os.path.join(home, "tmp", "first-screen.png")):
    sys.exit("no first screen was drawn")

def row(label, values):
    values = sorted(values)
    p90 = values[int(len(values) * 0.9) - 1]
    print("%-26s %9.1f %9.1f %9.1f" % (label, statistics.median(values), values[0], p90))

print("%-26s %9s %9s %9s   (%d rounds)" % ("ms", "median", "min", "p90", rounds))
row("first screen drawn", runs["first"][1])
row("floor: PNG of text", runs["floor"][1])
row("--version", runs["version"][1])
row("floor: --empty", runs["empty"][1])
row("  processor, first screen", cpu["first"])
row("  processor, floor PNG", cpu["floor"])
row("  processor, --version", cpu["version"])
row("  processor, floor empty", cpu["empty"])
print("libraries loaded at start: application %d, floor %d" % (libraries(app), libraries(floor)))
print("load average at the end: %.1f on %d processors" % (os.getloadavg()[0], os.cpu_count()))

def ratio(a, b):
    return statistics.median(runs[a][1]) / statistics.median(runs[b][1])

def cpu_ratio(a, b):
    return statistics.median(cpu[a]) / statistics.median(cpu[b])

first = ratio("first", "floor")
print("first screen: %.2fx the floor (processor %.2fx); goal: at most 1.5x: %s"
      % (first, cpu_ratio("first", "floor"), "met" if first <= 1.5 else "NOT met"))
print("--version: %.2fx the floor's empty start (processor %.2fx)" % (ratio("version", "empty"), cpu_ratio("version", "empty")))
PY
