#!/usr/bin/env bash
# The .xls writer against LibreOffice: both turn the same grid (a header row and N rows of 10
# text columns) into an .xls file, each in a process of its own started for it. Ours builds the
# workbook and writes it (bench_xls, one iteration in a fresh process: every page of memory it
# touches is paid for, as LibreOffice pays for its own); LibreOffice converts the same data from
# CSV, headless, with a profile that is already set up. The two take turns, five runs each, so
# that a change in the machine's load falls on both; the figures are the medians of the whole
# processes' wall times. Prints seconds, rows/s, peak memory and the ratio (goal: at least 10).
#
# Usage: bash bench/xls.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
bench="$build/bench/bench_xls"
[ -x "$bench" ] || { echo "Build first: $bench is missing" >&2; exit 1; }
command -v soffice >/dev/null || { echo "LibreOffice (soffice) is missing: bash scripts/deps.sh" >&2; exit 1; }

work="$(mktemp -d /tmp/stelvane-xls-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$bench" "$work" <<'PY'
import csv, json, os, statistics, subprocess, sys, time

bench, work = sys.argv[1], sys.argv[2]
profile = "-env:UserInstallation=file://%s/profile" % work
runs = 5

def make_csv(rows, path):
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["Column %d" % (c + 1) for c in range(10)])
        for r in range(rows):
            w.writerow(["Item %d-%d" % (r, c) for c in range(10)])

def office(path):
    start = time.monotonic()
    subprocess.run(["soffice", profile, "--headless", "--convert-to", "xls", "--outdir", work + "/out", path],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.monotonic() - start

def ours(rows):
    start = time.monotonic()
    done = subprocess.run([bench, "--benchmark_filter=BM_XlsBuildAndWrite/%d$" % rows, "--benchmark_min_time=0",
                           "--benchmark_format=json"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    elapsed = time.monotonic() - start
    result = json.loads(done.stdout)["benchmarks"][0]
    return elapsed, result["peak_rss_MB"]

# Set the profile up once, outside the timings.
make_csv(10, work + "/warmup.csv")
office(work + "/warmup.csv")

print("%-7s %9s %12s %9s %14s %7s" % ("rows", "ours_s", "rows_per_s", "peak_MB", "libreoffice_s", "ratio"))
for rows in (10000, 65535):
    path = "%s/grid%d.csv" % (work, rows)
    make_csv(rows, path)
    mine, theirs, peaks = [], [], []
    for _ in range(runs):
        seconds, peak = ours(rows)
        mine.append(seconds)
        peaks.append(peak)
        theirs.append(office(path))
    if not os.path.getsize("%s/out/grid%d.xls" % (work, rows)):
        sys.exit("LibreOffice wrote no file")
    m, t = statistics.median(mine), statistics.median(theirs)
    print("%-7d %9.3f %12.0f %9.1f %14.3f %7.1f" % (rows, m, rows / m, max(peaks), t, t / m))
print("medians of %d runs each, taking turns; ratio: LibreOffice's time over ours (goal: at least 10)" % runs)
print("load average at the end: %.1f on %d processors" % (os.getloadavg()[0], os.cpu_count()))
PY
