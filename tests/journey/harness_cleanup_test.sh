#!/usr/bin/env bash
# The journeys' cleanup leaves no process running that a journey started: a sample site
# started from a $(...) is ended as one started in the journey's own shell, and a process
# nobody ended (here a sleep sent off in a subshell) is found, named, ended, and fails the
# journey. No display is needed: only the harness's start and end are used.
# Use: harness_cleanup_test.sh SAMPLE-SITE
set -u
SITE=$1
fails=0
check() { if "${@:2}"; then echo "ok   $1"; else echo "FAIL $1"; fails=$((fails + 1)); fi; }

# journey.sh's cleanup, around a journey that only starts processes ($1: what it does).
run_journey() {
  bash -c '
    source "$1"
    J_SITE=$2
    J_TMP=$(mktemp -d /tmp/journey.XXXXXX); export J_MARK=${J_TMP#/tmp/}
    trap journey_cleanup EXIT
    case $3 in
      site) root=$(site_start_extra slow --fault stall:2); echo "site $root" ;;
      stray) stray=$( (sleep 300 >/dev/null 2>&1 & echo $!) ); echo "stray $stray" ;;
    esac
    echo "mark $J_MARK"
    exit 0
  ' journey "$(dirname "$0")/journey.sh" "$SITE" "$1"
}

marked() { J_MARK= grep -lzx "J_MARK=$1" /proc/[0-9]*/environ 2>/dev/null | grep -q .; }

site_ended() {
  local out rc; out=$(run_journey site); rc=$?
  local mark; mark=$(awk '$1 == "mark" { print $2 }' <<<"$out")
  [[ "$out" == *"site http://127.0.0.1:"* ]] || { echo "  $out"; return 1; }
  [ "$rc" = 0 ] && [ -n "$mark" ] && ! marked "$mark"
}
check "a site started inside \$(...) is ended with the journey, which passes" site_ended

stray_found() {
  local out rc; out=$(run_journey stray); rc=$?
  local mark; mark=$(awk '$1 == "mark" { print $2 }' <<<"$out")
  local pid; pid=$(awk '$1 == "stray" { print $2 }' <<<"$out")
  [ "$rc" = 1 ] || { echo "  exit $rc: $out"; return 1; }
  grep -q "still running" <<<"$out" && grep -q "sleep 300" <<<"$out" || { echo "  $out"; return 1; }
  # (ended, it may stand as a zombie until its new parent reaps it)
  local state; state=$(ps -o stat= -p "$pid" 2>/dev/null)
  [[ -z "$state" || "$state" == Z* ]] && ! marked "$mark" || { echo "  $pid still runs: $state"; return 1; }
}
check "a process left running is named and ended, and the journey fails" stray_found

[ "$fails" = 0 ]
