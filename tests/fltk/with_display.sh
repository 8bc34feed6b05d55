#!/usr/bin/env bash
# Runs a test program under a virtual display of its own.
set -uo pipefail
tmp=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
n=""
for _ in $(seq 1 100); do n=$(head -n1 "$tmp/display" 2>/dev/null); [ -n "$n" ] && break; sleep 0.1; done
[ -n "$n" ] || { echo "Xvfb did not start"; cat "$tmp/xvfb.log"; exit 1; }
export DISPLAY=:$n
"$@"
