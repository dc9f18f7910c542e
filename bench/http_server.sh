#!/usr/bin/env bash
# The embedded HTTP server under wrk, next to its peers in the same run: a 1 KiB static file
# against nginx with one worker, POST "/buildstatus" against Node's http server, at 1, 16 and
# 128 connections (requests/s and p99 latency, the median of five runs each; goals: static at
# least 0.7 of nginx at 16 and 128 connections, POST at least 1 of Node); then the system calls
# of one static GET (strace -c over 1,000 GETs; goal: at most 12) and the resident memory of
# one idle connection at 1,000.
#
# Needs wrk, nginx and strace, which CI does not install, and node (scripts/packages.d):
#   apt-get install -y $(grep -v '^#' scripts/bench-packages.txt)
# Usage: bash bench/http_server.sh [build-dir] [benchmark flags]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
bench="$build/bench/bench_http_server"
[ -x "$bench" ] || { echo "Build first: $bench is missing" >&2; exit 1; }
for tool in wrk nginx strace node; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: see scripts/bench-packages.txt" >&2; exit 1; }
done
shift || true
"$bench" --benchmark_counters_tabular=true "$@"
