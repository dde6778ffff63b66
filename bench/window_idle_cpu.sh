#!/usr/bin/env bash
# Idle CPU of the window front end on its first screen, under a virtual X
# server, against its floor measured at the same time: a process that only
# wakes every 5 ms (build/bench/idle_floor). Percent of one core over a
# measuring time (default 10 s); goal: at most 1.2 times the floor.
#   bench/window_idle_cpu.sh [build/zuve12] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
binary="${1:-build/zuve12}"
seconds="${2:-10}"
floor_binary="$(dirname "$binary")/bench/idle_floor"
work=$(mktemp -d)
floor_pid=
trap 'kill "$floor_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp -r filesystem "$work/"
xvfb-run -a -s "-screen 0 1024x768x24" "$binary" -C "$work" >/dev/null 2>&1 &
"$floor_binary" &
floor_pid=$!
sleep 2
pid=$(pgrep -n -f "$binary -C $work" || true)
[ -n "$pid" ] || { echo "the emulator did not start"; exit 1; }
# Nanoseconds on a CPU of a process's threads (clock ticks would be too
# coarse for the floor's fraction of a percent).
cpu() { cat /proc/"$1"/task/*/schedstat | awk '{ns += $1} END {printf "%.0f", ns}'; }
before=$(cpu "$pid")
floor_before=$(cpu "$floor_pid")
sleep "$seconds"
after=$(cpu "$pid")
floor_after=$(cpu "$floor_pid")
kill "$pid" 2>/dev/null || true
awk -v a="$before" -v b="$after" -v fa="$floor_before" -v fb="$floor_after" -v s="$seconds" \
    'BEGIN {
        window = (b - a) / 1e9 / s * 100; floor = (fb - fa) / 1e9 / s * 100
        printf "idle CPU: %.2f %% of one core over %d s; floor %.2f %%", window, s, floor
        if (floor > 0) printf " (%.2f x the floor, goal 1.2)", window / floor
        printf "\n" }'
