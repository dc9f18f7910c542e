#!/usr/bin/env bash
# The export road on 65,535 rows x 10 columns from a bridge answer, against its floor and
# peers, all in one run:
#   XLS   ours (report read whole, workbook built, written, read back) against LibreOffice
#         turning the same CSV into .xls (goal: at least 10 times faster), and against the bare
#         spreadsheet writer of bench/xls.cpp on the same cells (goal: at most 1.5 times it);
#   CSV   ours (report read whole, text written) against Python's csv.writer on the same rows
#         (goal: at least 2 times faster).
# Ours are medians of three repetitions; LibreOffice and Python the best of three.
#
# Usage: bash bench/export.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
bench="$build/bench/bench_export"
[ -x "$bench" ] || { echo "Build first: $bench is missing" >&2; exit 1; }
command -v soffice >/dev/null || { echo "LibreOffice (soffice) is missing: bash scripts/deps.sh" >&2; exit 1; }

rows=65535
work="$(mktemp -d /tmp/stelvane-export-bench-XXXXXX)"
trap 'rm -rf "$work"' EXIT

json="$("$bench" --benchmark_filter="(BM_ExportXls|BM_XlsBareWriter|BM_ExportCsv|BM_PythonCsvWriter|BM_ReportSnapshot)/$rows" \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null)"
read -r snapshot xls bare csv python < <(/usr/bin/python3 -c '
import json, sys
doc = json.loads(sys.stdin.read())
def seconds(name):
    runs = [b for b in doc["benchmarks"] if b["name"].startswith(name + "/")]
    median = [b for b in runs if b.get("aggregate_name") == "median"]
    return (median or runs)[0]["real_time"] / 1000.0
print(*(seconds(n) for n in ["BM_ReportSnapshot", "BM_ExportXls", "BM_XlsBareWriter", "BM_ExportCsv", "BM_PythonCsvWriter"]))' <<<"$json")

# The same header and cells as bench/export.cpp, as CSV for LibreOffice.
/usr/bin/python3 - "$rows" "$work/grid.csv" <<'PY'
import csv, sys
rows, path = int(sys.argv[1]), sys.argv[2]
with open(path, "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(["Column %d" % (c + 1) for c in range(10)])
    for r in range(rows):
        w.writerow(["Item %d-%d" % (r, c) for c in range(10)])
PY
office="$(/usr/bin/python3 - "$work" <<'PY'
import subprocess, sys, time
work = sys.argv[1]
command = ["soffice", "-env:UserInstallation=file://%s/profile" % work, "--headless", "--convert-to", "xls",
           "--outdir", work + "/out", work + "/grid.csv"]
subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)  # sets the profile up
times = []
for _ in range(3):
    start = time.monotonic()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    times.append(time.monotonic() - start)
print(min(times))
PY
)"
[ -s "$work/out/grid.xls" ] || { echo "LibreOffice wrote no file" >&2; exit 1; }

/usr/bin/python3 - "$rows" "$snapshot" "$xls" "$bare" "$office" "$csv" "$python" <<'PY'
import sys
rows = int(sys.argv[1])
snapshot, xls, bare, office, csv, python = map(float, sys.argv[2:])
def verdict(ok): return "ok" if ok else "MISSED"
print("%d rows x 10 columns from a ResponseTable (seconds)" % rows)
print("  report read whole (main queue)  %8.3f" % snapshot)
print("  XLS  ours %8.3f  LibreOffice %8.3f  ratio %6.1f (goal >= 10)   %s" % (xls, office, office / xls, verdict(office / xls >= 10)))
print("  XLS  ours %8.3f  bare writer %8.3f  ratio %6.2f (goal <= 1.5)  %s" % (xls, bare, xls / bare, verdict(xls / bare <= 1.5)))
print("  CSV  ours %8.3f  Python csv  %8.3f  ratio %6.1f (goal >= 2)    %s" % (csv, python, python / csv, verdict(python / csv >= 2)))
PY
