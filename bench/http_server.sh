#!/usr/bin/env bash
# The embedded HTTP server against nginx (one worker) under wrk, in one run: a 1 KiB static
# file and POST "/buildstatus" at 1, 16 and 128 connections (requests/s, p99 latency, ratio;
# goal: ratio at least 0.7), then the resident memory of one idle connection at 1,000.
#
# Needs wrk and nginx, which CI does not install:
#   apt-get install -y $(grep -v '^#' scripts/bench-packages.txt)
# Usage: bash bench/http_server.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
bench="$build/bench/bench_http_server"
[ -x "$bench" ] || { echo "Build first: $bench is missing" >&2; exit 1; }
for tool in wrk nginx; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: see scripts/bench-packages.txt" >&2; exit 1; }
done
shift || true
"$bench" --benchmark_counters_tabular=true "$@"
