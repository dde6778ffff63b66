#!/usr/bin/env bash
# Idle CPU of the window front end on its first screen: percent of one core
# over a measuring time (default 10 s) under a virtual X server.
#   bench/window_idle_cpu.sh [build/zuve12] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/zuve12}"
seconds="${2:-10}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r filesystem "$work/"
xvfb-run -a -s "-screen 0 1024x768x24" "$binary" -C "$work" >/dev/null 2>&1 &
sleep 2
pid=$(pgrep -n -f "$binary -C $work" || true)
[ -n "$pid" ] || { echo "the emulator did not start"; exit 1; }
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep "$seconds"
after=$(cpu)
kill "$pid" 2>/dev/null || true
awk -v a="$before" -v b="$after" -v t="$ticks" -v s="$seconds" \
  'BEGIN { printf "idle CPU: %.2f %% of one core over %d s\n", (b - a) / t / s * 100, s }'
