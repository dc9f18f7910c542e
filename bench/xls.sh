#!/usr/bin/env bash
# The .xls writer against LibreOffice: both turn the same grid (a header row and N rows of 10
# text columns) into an .xls file. Ours builds the workbook and writes it (bench_xls, one process
# per size so its peak memory is that size's); LibreOffice converts the same data from CSV,
# headless, with a profile that is already set up. Prints seconds (warm median and a cold first
# run), rows/s, peak memory and the ratios (goal: at least 10).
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
office() {
  soffice -env:UserInstallation="file://$work/profile" --headless --convert-to xls --outdir "$work/out" "$1" >/dev/null 2>&1
}

make_csv() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import csv, sys
rows, path = int(sys.argv[1]), sys.argv[2]
with open(path, "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(["Column %d" % (c + 1) for c in range(10)])
    for r in range(rows):
        w.writerow(["Item %d-%d" % (r, c) for c in range(10)])
PY
}

# Set the profile up once, outside the timings.
make_csv 10 "$work/warmup.csv"
office "$work/warmup.csv"

printf "%-7s %8s %8s %12s %9s %14s %7s %7s\n" rows warm_s cold_s rows_per_s peak_MB libreoffice_s ratio cold_ratio
for rows in 10000 65535; do
  # Warm: the median of three repetitions. Cold: one iteration in a fresh process, paying for
  # every page of memory it touches first.
  json="$("$bench" --benchmark_filter="BM_XlsBuildAndWrite/$rows\$" --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null)"
  read -r ours rate peak < <(/usr/bin/python3 -c '
import json, sys
doc = json.loads(sys.stdin.read())
median = next(b for b in doc["benchmarks"] if b.get("aggregate_name") == "median")
print(median["real_time"] / 1000.0, median["rows/s"], median["peak_rss_MB"])' <<<"$json")
  cold="$("$bench" --benchmark_filter="BM_XlsBuildAndWrite/$rows\$" --benchmark_min_time=0 --benchmark_format=json \
    2>/dev/null | /usr/bin/python3 -c 'import json, sys; print(json.load(sys.stdin)["benchmarks"][0]["real_time"] / 1000.0)')"

  make_csv "$rows" "$work/grid$rows.csv"
  # Best of three LibreOffice conversions.
  best="$(/usr/bin/python3 - "$work" "$rows" <<'PY'
import subprocess, sys, time
work, rows = sys.argv[1], sys.argv[2]
command = ["soffice", "-env:UserInstallation=file://%s/profile" % work, "--headless", "--convert-to", "xls",
           "--outdir", work + "/out", "%s/grid%s.csv" % (work, rows)]
times = []
for _ in range(3):
    start = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    times.append(time.monotonic() - start)
print(min(times))
PY
)"
  [ -s "$work/out/grid$rows.xls" ] || { echo "LibreOffice wrote no file" >&2; exit 1; }
  /usr/bin/python3 -c 'import sys; rows, ours, cold, rate, peak, office = sys.argv[1:]
ours, cold, office = float(ours), float(cold), float(office)
print("%-7s %8.3f %8.3f %12.0f %9.1f %14.3f %7.1f %7.1f" % (rows, ours, cold, float(rate), float(peak), office, office / ours, office / cold))' \
    "$rows" "$ours" "$cold" "$rate" "$peak" "$best"
done
