#!/usr/bin/env bash
# The program under a virtual display: on an empty store it shows the splash, then the main
# window; a second copy ends at once without a window, also where it reaches the settings by
# another path. Screenshots of both go to the given
# folder.
set -euo pipefail
prog=$1
shots=${2:-screenshots}
mkdir -p "$shots"

tmp=$(mktemp -d)
cleanup() {
  [ -n "${app:-}" ] && kill "$app" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# A fresh user: nothing stored, nothing cached.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export PELLANDOR_PROGRAM_FOLDER=$tmp/program
mkdir -p "$PELLANDOR_PROGRAM_FOLDER"

display=""
for d in $(seq 91 160); do
  if [ ! -e "/tmp/.X$d-lock" ] && [ ! -e "/tmp/.X11-unix/X$d" ]; then display=":$d"; break; fi
done
[ -n "$display" ] || { echo "no free display"; exit 1; }
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start"; cat "$tmp/xvfb.log"; exit 1; }

window_named() { xwininfo -root -tree 2>/dev/null | grep -c "\"$1\"" || true; }
# The splash has no caption: it is known by its size (4515 x 4560 twips).
splash_shown() { xwininfo -root -tree 2>/dev/null | grep -c " 301x304+" || true; }

"$prog" >"$tmp/app.log" 2>&1 &
app=$!

# The splash shows during the start pause (5 seconds on an empty store).
for _ in $(seq 1 40); do [ "$(splash_shown)" -gt 0 ] && break; sleep 0.1; done
sleep 0.5
import -window root "$shots/splash.png"
[ "$(splash_shown)" -gt 0 ] || { echo "FAIL: no splash window"; cat "$tmp/app.log"; exit 1; }
[ "$(window_named "Pellandor 3.3")" -eq 0 ] || { echo "FAIL: main window before the splash ended"; exit 1; }

# Then the main window.
for _ in $(seq 1 120); do [ "$(window_named "Pellandor 3.3")" -gt 0 ] && break; sleep 0.1; done
[ "$(window_named "Pellandor 3.3")" -gt 0 ] || { echo "FAIL: no main window"; cat "$tmp/app.log"; exit 1; }
sleep 0.5
[ "$(splash_shown)" -eq 0 ] || { echo "FAIL: the splash stayed"; exit 1; }
import -window root "$shots/form1.png"

# The dialogs behind the "Setting" picture button: the options dialog and the sets editor.
if command -v xdotool >/dev/null 2>&1; then
  read -r wx wy < <(xdotool search --name "Pellandor 3.3" getwindowgeometry 2>/dev/null |
    awk '/Position/ { split($2, p, ","); print p[1], p[2]; exit }')
  # Button 6 at 5640, 5520 twips, 810 x 375; its menu opens below the mouse.
  bx=$((wx + 5640 / 15 + 27)); by=$((wy + 5520 / 15 + 12))
  # Waits up to 10 seconds for a command to succeed (a loaded machine is slow to draw).
  wait_for() { for _ in $(seq 1 100); do "$@" && return 0; sleep 0.1; done; return 1; }
  options_shown() { xwininfo -root -tree | grep -q " 590x431+"; }
  editor_shown() { [ "$(window_named Set1)" -gt 0 ]; }
  open_setting_entry() {  # $1: 1 = "Stock Symbols", 2 = "Options"; $2: what shows then
    for _ in 1 2 3; do
      xdotool mousemove "$bx" "$by" click 1; sleep 1
      xdotool mousemove "$((bx + 30))" "$((by + 9 + 18 * ($1 - 1)))" click 1
      wait_for "$2" && return 0
      xdotool key Escape
    done
    return 1
  }
  open_setting_entry 2 options_shown || { echo "FAIL: no options dialog"; exit 1; }
  sleep 0.5
  import -window root "$shots/options.png"
  read -r ox oy < <(xwininfo -root -tree | awk '/ 590x431\+/ { split($NF, a, "+"); print a[2], a[3]; exit }')
  xdotool mousemove "$((ox + 5880 / 15 + 40))" "$((oy + 5850 / 15 + 12))" click 1  # Cancel
  wait_for sh -c '! xwininfo -root -tree | grep -q " 590x431+"' || { echo "FAIL: the options dialog stayed open"; exit 1; }
  open_setting_entry 1 editor_shown || { echo "FAIL: no sets editor"; exit 1; }
  sleep 0.5
  import -window root "$shots/sets-editor.png"
  xdotool search --name "^Set1$" windowactivate --sync key Escape 2>/dev/null || true
  sleep 0.6
fi

# A second copy ends at once, silently, without a window.
start=$(date +%s)
"$prog" >"$tmp/second.log" 2>&1 || { echo "FAIL: the second copy failed"; exit 1; }
[ $(( $(date +%s) - start )) -lt 5 ] || { echo "FAIL: the second copy did not end at once"; exit 1; }
[ "$(window_named "Pellandor 3.3")" -eq 1 ] || { echo "FAIL: a second main window"; exit 1; }
# So does one that reaches the same settings by another path: a linked config folder, a linked
# settings file.
ln -s "$XDG_CONFIG_HOME" "$tmp/config-link"
mkdir -p "$tmp/other-config/pellandor"
ln -s "$XDG_CONFIG_HOME/pellandor/settings.db" "$tmp/other-config/pellandor/settings.db"
for other in "$tmp/config-link" "$tmp/other-config"; do
  start=$(date +%s)
  XDG_CONFIG_HOME=$other timeout 10 "$prog" >"$tmp/second.log" 2>&1 || { echo "FAIL: the copy through $other did not end at once"; exit 1; }
  [ $(( $(date +%s) - start )) -lt 5 ] || { echo "FAIL: the copy through $other did not end at once"; exit 1; }
  [ "$(window_named "Pellandor 3.3")" -eq 1 ] || { echo "FAIL: a second main window through $other"; exit 1; }
done

# The main window made its folders in the program folder.
for f in Cache Cache/Chart Cache/News Cache/DataSheet "Cache/Reports/Annual Balance Shit"; do
  [ -d "$PELLANDOR_PROGRAM_FOLDER/$f" ] || { echo "FAIL: no folder $f"; exit 1; }
done
kill -0 "$app" || { echo "FAIL: the program ended"; cat "$tmp/app.log"; exit 1; }
echo "1 passed, 0 failed"
