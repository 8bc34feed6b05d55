# The journeys' common ground: sourced by every journey test (bash). It gives the program a
# fresh user (home, settings, program folder), a virtual display with a window manager, the
# sample site on a free port, and a recording stand-in for the browser and mail opener first
# on PATH; it starts the real program and reads what its windows show.
#
# A journey acts only as a person does, through real X input (xdotool: pointer, keys, wheel),
# and checks what a person would see: windows and their captions and sizes, the texts of
# controls, what was drawn, colours on screen, files written, addresses handed to the opener.
#
# What the windows show comes from the program's probe: with PELLANDOR_PROBE set, SIGUSR1
# makes it write its shown windows and controls to that file, one tab-separated line each:
#   W  form  x  y  w  h  flags(modal,focus,visible)  caption
#   C  form  control  kind  x  y  w  h  flags(active,focus)  value  text
#   D  form  control  x  y  colour  text            (text drawn on a picture box)
#   P  form  control  x  y  w  file                 (a picture drawn on it)
#   G  form  control  size  rows  cols  top  toprow (a grid), then
#   X  form  control  widths|...  heights|...  leftcol   (columns and rows, in pixels)
#   R  form  control  row  cell|cell|...
#   T  form  control  x  y  w  h  flags(docked)  tooltip (a tray icon's window)
# x and y are on the screen, in pixels. Forms and controls are named as in the program
# ("Form1", "Command1(2)").
#
# Use:
#   source "$(dirname "$0")/journey.sh"
#   journey_begin "$@"          # args: program binary, sample-site binary, screenshot folder
#   app_start                    # waits for the main window
#   step "opens the options dialog" open_options
#   ...
#   journey_end                  # prints the tally; exit code 1 when a step failed

set -uo pipefail

J_PROG=""; J_SITE=""; J_SHOTS=""; J_TMP=""; J_APP=""; J_XVFB=""; J_WM=""; J_SITEPID=""
J_PASSED=0; J_FAILED=0; J_NAME=${J_NAME:-journey}
MAIN_CAPTION="Pellandor 3.3"

# Every process a journey starts carries J_MARK in its environment, however it was started
# (in a subshell, by the program), so the end of the journey finds any that is left: it is
# named, ended, and the journey fails.
J_MARK=""
journey_leftovers() {  # the ids of the marked processes still running
  [ -n "$J_MARK" ] || return 0
  local f ids=""
  for f in $(J_MARK= grep -lzx "J_MARK=$J_MARK" /proc/[0-9]*/environ 2>/dev/null); do
    f=${f#/proc/}; ids="$ids ${f%/environ}"
  done
  echo $ids
}

journey_cleanup() {
  local rc=$?
  [ -n "$J_APP" ] && kill "$J_APP" 2>/dev/null
  [ -n "$J_SITEPID" ] && kill "$J_SITEPID" 2>/dev/null
  [ -n "$J_WM" ] && kill "$J_WM" 2>/dev/null
  for p in ${J_EXTRA_PIDS:-} $(cat "$J_TMP/pids" 2>/dev/null); do kill "$p" 2>/dev/null; done
  [ -n "$J_XVFB" ] && kill "$J_XVFB" 2>/dev/null
  wait 2>/dev/null
  # Those ended above, but not children of this shell, may take a moment to go.
  local left; for _ in $(seq 1 20); do left=$(journey_leftovers); [ -z "$left" ] && break; sleep 0.1; done
  if [ -n "$left" ]; then
    echo "FAIL processes the journey started are still running:"
    ps -o pid=,args= -p "${left// /,}" 2>/dev/null | sed 's/^/  /'
    kill $left 2>/dev/null; sleep 0.3; kill -9 $left 2>/dev/null
    rc=1
  fi
  [ -n "$J_TMP" ] && [ -z "${JOURNEY_KEEP:-}" ] && rm -rf "$J_TMP"
  exit $rc
}

# Starts the display, the window manager (unless J_NO_WM=1) and the sample site (with
# J_SITE_ARGS), and makes the fresh user. Does not start the program.
journey_begin() {
  J_PROG=$1; J_SITE=$2; J_SHOTS=${3:-screenshots}/$J_NAME
  rm -rf "$J_SHOTS"; mkdir -p "$J_SHOTS"
  J_TMP=$(mktemp -d /tmp/journey.XXXXXX)
  export J_MARK=${J_TMP#/tmp/}
  trap journey_cleanup EXIT
  trap "exit 1" TERM INT HUP
  export HOME=$J_TMP/home XDG_CONFIG_HOME=$J_TMP/config XDG_DATA_HOME=$J_TMP/data
  export XDG_RUNTIME_DIR=$J_TMP/run XDG_CACHE_HOME=$J_TMP/cache
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$XDG_CACHE_HOME"
  chmod 700 "$XDG_RUNTIME_DIR"
  export PELLANDOR_PROGRAM_FOLDER=$J_TMP/program
  mkdir -p "$PELLANDOR_PROGRAM_FOLDER"
  export PELLANDOR_PROBE=$J_TMP/probe.txt
  PROGRAM_FOLDER=$PELLANDOR_PROGRAM_FOLDER

  # The browser and mail opener: records its arguments, one call a line, tab between them.
  OPENED=$J_TMP/opened.log
  : >"$OPENED"
  mkdir -p "$J_TMP/bin"
  cat >"$J_TMP/bin/xdg-open" <<REC
#!/bin/sh
first=1; line=""
for a in "\$@"; do if [ \$first = 1 ]; then line="\$a"; first=0; else line="\$line	\$a"; fi; done
printf '%s\n' "\$line" >>"$OPENED"
REC
  chmod +x "$J_TMP/bin/xdg-open"
  export PATH=$J_TMP/bin:$PATH

  # The display: Xvfb picks a free number itself.
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$J_TMP/display" 2>"$J_TMP/xvfb.log" &
  J_XVFB=$!
  local n=""
  for _ in $(seq 1 100); do n=$(head -n1 "$J_TMP/display" 2>/dev/null); [ -n "$n" ] && break; sleep 0.1; done
  [ -n "$n" ] || { echo "FAIL: Xvfb did not start"; cat "$J_TMP/xvfb.log"; exit 1; }
  export DISPLAY=:$n
  for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  if [ "${J_NO_WM:-0}" != 1 ] && command -v openbox >/dev/null; then
    openbox --sm-disable >"$J_TMP/wm.log" 2>&1 &
    J_WM=$!
    for _ in $(seq 1 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break; sleep 0.1; done
  fi

  # The sample site.
  "$J_SITE" --port 0 --port-file "$J_TMP/site.port" ${J_SITE_ARGS:-} >"$J_TMP/site.log" 2>&1 &
  J_SITEPID=$!
  for _ in $(seq 1 100); do [ -s "$J_TMP/site.port" ] && break; sleep 0.05; done
  SITE_PORT=$(cat "$J_TMP/site.port" 2>/dev/null)
  [ -n "$SITE_PORT" ] || { echo "FAIL: the sample site did not start"; cat "$J_TMP/site.log"; exit 1; }
  export PELLANDOR_SITE_ROOT="http://127.0.0.1:$SITE_PORT"
  SITE_LOG=$J_TMP/site.log
}

# site_start_extra NAME ARGS...: another sample site (say, a slow one); prints its root address.
# Its log (one line a request) is $J_TMP/NAME.log.
site_start_extra() {
  local name=$1; shift
  "$J_SITE" --port 0 --port-file "$J_TMP/$name.port" "$@" >"$J_TMP/$name.log" 2>&1 &
  echo $! >>"$J_TMP/pids"   # a file: this runs in the caller's $(...), whose variables are lost
  for _ in $(seq 1 100); do [ -s "$J_TMP/$name.port" ] && break; sleep 0.05; done
  echo "http://127.0.0.1:$(cat "$J_TMP/$name.port")"
}
# Requests a site has answered (or begun to), by its log.
requests_of() { grep -c . "$J_TMP/${1:-site}.log" 2>/dev/null || echo 0; }

# Starts the program and waits for its main window (the splash stands first).
app_start() {
  "$J_PROG" >>"$J_TMP/app.log" 2>&1 &
  J_APP=$!
  wait_for 30 window_shown "$MAIN_CAPTION" || { echo "FAIL: no main window"; cat "$J_TMP/app.log"; return 1; }
  sleep 0.3
}

# Ends the program through the window manager's close of its main window and waits for it.
app_stop() {
  [ -n "$J_APP" ] || return 0
  if kill -0 "$J_APP" 2>/dev/null; then
    kill "$J_APP" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$J_APP" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$J_APP" 2>/dev/null
  fi
  wait "$J_APP" 2>/dev/null
  J_APP=""
}

# Ends the program as a person does (Start > Shut Down Pellandor) and waits for its end.
app_quit() {
  click_control Form1 "Panel1(0)" && menu_pick 5
  for _ in $(seq 1 50); do app_running || break; sleep 0.1; done
  app_running && return 1
  wait "$J_APP" 2>/dev/null
  J_APP=""
}
# ... and starts it again.
app_restart() { app_quit && app_start; }

app_running() { [ -n "$J_APP" ] && kill -0 "$J_APP" 2>/dev/null; }

# ---- what the windows show ----

PROBE_TEXT=""
# Reads the windows now (into PROBE_TEXT and the file $J_TMP/probe.txt).
probe() {
  rm -f "$PELLANDOR_PROBE"
  app_running || { PROBE_TEXT=""; return 1; }
  kill -USR1 "$J_APP" 2>/dev/null || return 1
  for _ in $(seq 1 100); do
    if [ -s "$PELLANDOR_PROBE" ]; then PROBE_TEXT=$(cat "$PELLANDOR_PROBE"); return 0; fi
    sleep 0.02
  done
  PROBE_TEXT=""
  return 1
}

# probe_line KIND FORM CONTROL: the first such line of the last probe.
probe_line() { awk -F'\t' -v k="$1" -v f="$2" -v c="${3:-}" '$1 == k && $2 == f && (c == "" || $3 == c) { print; exit }' <<<"$PROBE_TEXT"; }
# The window of a form: "x y w h flags caption".
window_of() { awk -F'\t' -v f="$1" '$1 == "W" && $2 == f { print $3, $4, $5, $6, $7, $8; exit }' <<<"$PROBE_TEXT"; }
window_caption_of() { awk -F'\t' -v f="$1" '$1 == "W" && $2 == f { print $8; exit }' <<<"$PROBE_TEXT"; }
# Is a window with this caption shown (probe's or the X server's word)?
# (the window list is read whole first: with pipefail, grep -q ending a pipe early fails it)
windows_listed() { xwininfo -root -tree 2>/dev/null; }
window_shown() { local all; all=$(windows_listed); grep -qF "\"$1\"" <<<"$all"; }
form_shown() { probe && [ -n "$(window_of "$1")" ]; }
form_gone() { probe && [ -z "$(window_of "$1")" ]; }
# The text a control shows (its caption, or the text of a box, or a list's items with |).
text_of() { awk -F'\t' -v f="$1" -v c="$2" '$1 == "C" && $2 == f && $3 == c { print $11; exit }' <<<"$PROBE_TEXT"; }
# The value of a control: a check box's or option's state, a list's chosen row (-1 none).
value_of() { awk -F'\t' -v f="$1" -v c="$2" '$1 == "C" && $2 == f && $3 == c { split($10, v, "@"); print v[1]; exit }' <<<"$PROBE_TEXT"; }
# The first row a list shows (scrolled to), counted from 1.
top_line_of() { awk -F'\t' -v f="$1" -v c="$2" '$1 == "C" && $2 == f && $3 == c { n = split($10, v, "@top="); print (n > 1 ? v[2] : ""); exit }' <<<"$PROBE_TEXT"; }
flags_of() { awk -F'\t' -v f="$1" -v c="$2" '$1 == "C" && $2 == f && $3 == c { print $9; exit }' <<<"$PROBE_TEXT"; }
# "x y w h" of a control on the screen.
rect_of() { awk -F'\t' -v f="$1" -v c="$2" '$1 == "C" && $2 == f && $3 == c { print $5, $6, $7, $8; exit }' <<<"$PROBE_TEXT"; }
has_focus() { [ "$(flags_of "$1" "$2" | cut -c2)" = f ]; }
# The texts drawn on a picture box, one a line.
drawn_on() { awk -F'\t' -v f="$1" -v c="$2" '$1 == "D" && $2 == f && $3 == c { print $7 }' <<<"$PROBE_TEXT"; }
# The pictures drawn on a picture box, one file name a line.
pictures_on() { awk -F'\t' -v f="$1" -v c="$2" '$1 == "P" && $2 == f && $3 == c { print $7 }' <<<"$PROBE_TEXT"; }
# The cells of a grid, one row a line, cells between |.
grid_rows() { awk -F'\t' -v f="$1" -v c="$2" '$1 == "R" && $2 == f && $3 == c { print $5 }' <<<"$PROBE_TEXT"; }
# A tray icon: "x y w h flags tooltip" (flags "d" while a tray host holds it).
tray_of() { awk -F'\t' -v f="$1" -v c="$2" '$1 == "T" && $2 == f && $3 == c { print $4, $5, $6, $7, $8, $9; exit }' <<<"$PROBE_TEXT"; }
# grid_cell_at FORM GRID ROW COL: the screen point in the middle of a cell ("x y"), counting the
# rows and columns scrolled away (top row, left column) as the grid shows them.
grid_cell_at() {
  local r; r=$(rect_of "$1" "$2"); read -r gx gy _ _ <<<"$r"
  awk -F'\t' -v f="$1" -v c="$2" -v row="$3" -v col="$4" -v gx="$gx" -v gy="$gy" '
    $1 == "G" && $2 == f && $3 == c { top = $8 }
    $1 == "X" && $2 == f && $3 == c {
      nw = split($4, w, "|"); nh = split($5, h, "|"); left = $6
      x = gx; for (k = 1; k <= nw; k++) { kk = k - 1; if (kk > 0 && kk < left) continue; if (kk == col) { x += w[k] / 2; break } x += w[k] }
      y = gy; for (k = 1; k <= nh; k++) { kk = k - 1; if (kk > 0 && kk < top) continue; if (kk == row) { y += h[k] / 2; break } y += h[k] }
      printf "%d %d\n", x, y; exit }' <<<"$PROBE_TEXT"
}
# The focused top-level window's form, from the probe.
focused_form() { awk -F'\t' '$1 == "W" && substr($7, 2, 1) == "f" { print $2; exit }' <<<"$PROBE_TEXT"; }

# ---- acting as a person ----

# Moves the pointer to a point on the screen and waits until it is there (xdotool's own wait
# never ends when the pointer stands there already).
pointer_to() {
  local here; here=$(xdotool getmouselocation 2>/dev/null | awk '{ sub("x:", "", $1); sub("y:", "", $2); print $1, $2 }')
  [ "$here" = "$1 $2" ] && return 0
  xdotool mousemove --sync "$1" "$2"
}

# click_control FORM CONTROL [button] [dx dy]: presses a control where a person would, at its
# middle (or dx, dy pixels in from its top-left).
click_control() {
  local r; r=$(rect_of "$1" "$2")
  [ -n "$r" ] || { probe; r=$(rect_of "$1" "$2"); }
  [ -n "$r" ] || { echo "  (no control $1.$2 to click)"; return 1; }
  read -r x y w h <<<"$r"
  local px=$((x + w / 2)) py=$((y + h / 2))
  [ $# -ge 5 ] && px=$((x + $4)) && py=$((y + $5))
  pointer_to "$px" "$py" && xdotool click "${3:-1}"
}
dblclick_control() {
  local r; r=$(rect_of "$1" "$2")
  [ -n "$r" ] || { probe; r=$(rect_of "$1" "$2"); }
  [ -n "$r" ] || return 1
  read -r x y w h <<<"$r"
  local px=$((x + w / 2)) py=$((y + h / 2))
  [ $# -ge 4 ] && px=$((x + $3)) && py=$((y + $4))
  pointer_to "$px" "$py" && xdotool click --repeat 2 --delay 80 1
}
# Pointer to screen coordinates and a click.
click_at() { pointer_to "$1" "$2" && xdotool click "${3:-1}"; }
keys() { xdotool key --delay 40 "$@"; }
type_text() { xdotool type --delay 30 "$1"; }

# Chooses an entry of the popup menu that a click has just opened, with the keys as a person
# would: menu_pick 4 2 is the 4th entry, then the 2nd of its submenu. Only entries that can
# be chosen count (separators and greyed entries are passed over, as the arrows pass them).
menu_pick() {
  local first=1 n i
  wait_for 5 menu_open || sleep 0.4
  for n in "$@"; do
    if [ $first = 1 ]; then
      for ((i = 0; i < n; i++)); do xdotool key Down; sleep 0.05; done
    else
      xdotool key Right; sleep 0.15
      for ((i = 1; i < n; i++)); do xdotool key Down; sleep 0.05; done
    fi
    first=0
  done
  xdotool key Return
  sleep 0.2
}
# A popup menu stands open (FLTK's menu window).
menu_open() { probe && grep -q $'^W\tmenu\t' <<<"$PROBE_TEXT"; }

# ---- waiting and checking ----

# wait_for SECONDS COMMAND...: until the command succeeds.
wait_for() {
  local secs=$1; shift
  local end=$((SECONDS + secs))
  while :; do
    "$@" && return 0
    [ $SECONDS -ge $end ] && return 1
    sleep 0.1
  done
}

shot() { import -window root "$J_SHOTS/$1.png" 2>/dev/null; }

# The colour of a pixel on the screen as "r g b".
pixel_at() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    awk 'NR == 2 { gsub(/[()]/, "", $2); split($2, c, ","); print c[1], c[2], c[3] }'
}

# What the opener was handed, one call a line.
opened() { cat "$OPENED"; }
opened_count() { wc -l <"$OPENED" | tr -d ' '; }

# step "what a person does or sees" COMMAND...: one step of the journey's table.
step() {
  local what=$1; shift
  if "$@"; then
    J_PASSED=$((J_PASSED + 1))
    echo "ok   $what"
  else
    J_FAILED=$((J_FAILED + 1))
    echo "FAIL $what"
    local n; n=$(printf '%s' "$what" | tr -c 'A-Za-z0-9' '-' | cut -c1-40)
    shot "FAIL-$J_FAILED-$n"
    probe >/dev/null 2>&1 && cp "$PELLANDOR_PROBE" "$J_SHOTS/FAIL-$J_FAILED-probe.txt" 2>/dev/null
    [ -n "${JOURNEY_STOP_ON_FAIL:-}" ] && journey_end
  fi
  return 0
}

journey_end() {
  if [ "$J_FAILED" -gt 0 ]; then
    echo "--- program output"; tail -n 40 "$J_TMP/app.log" 2>/dev/null
  fi
  echo "$J_PASSED passed, $J_FAILED failed"
  app_stop
  [ "$J_FAILED" -eq 0 ] && exit 0
  exit 1
}

# ---- common errands ----

# Opens an entry of the main window's Setting button menu (1 Stock Symbols, 2 Options) and
# waits for the form ($2) to show.
open_setting() {
  for _ in 1 2 3; do
    click_control Form1 "Picture1(6)" && menu_pick "$1"
    wait_for 5 form_shown "$2" && return 0
    keys Escape
  done
  return 1
}

# enter_symbols SYMBOL:LOW:HIGH ...: types the rows of the set shown into the sets editor,
# from the first row, and confirms with OK.
enter_symbols() {
  open_setting 1 Form2 || return 1
  click_control Form2 "Datatxt(0)"
  local row sym low high
  for row in "$@"; do
    IFS=: read -r sym low high <<<"$row"
    keys ctrl+a; type_text "$sym"; keys Tab
    keys ctrl+a; type_text "${low:-0}"; keys Tab
    keys ctrl+a; type_text "${high:-0}"; keys Tab
  done
  click_control Form2 cmd_OK
  wait_for 5 form_gone Form2
}

# The settings are the one file settings.db, with nothing the store keeps beside it while it
# is open (its write-ahead log, its shared-memory file): a program that has ended left it so.
store_is_one_file() {
  local store=$XDG_CONFIG_HOME/pellandor/settings.db
  [ -s "$store" ] || { echo "  no settings.db"; return 1; }
  local left; left=$(ls "$store"-* 2>/dev/null)
  [ -z "$left" ] || { echo "  left beside it: $left"; return 1; }
}

# Starts an update run from the Update button and waits until it has ended.
run_update() {
  click_control Form1 "Picture1(0)" || return 1
  sleep 0.5
  wait_for "${1:-60}" update_idle
}
update_idle() { probe && [ "$(text_of Form1 'lblDesc(0)')" = Update ]; }

# Closes a window as a person does through the window manager: it is brought to the front and
# gets Alt+F4 (the window manager asks the program to close it).
wm_close_window() {  # caption
  local wid; wid=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1)
  [ -n "$wid" ] || return 1
  xdotool windowactivate --sync "$wid" 2>/dev/null
  # The keys go to the active window: on a loaded machine the window manager may take a while
  # to make it so.
  local i
  for ((i = 0; i < 50; i++)); do
    [ "$(printf '%d' "$(active_id)" 2>/dev/null)" = "$wid" ] && break
    sleep 0.1
  done
  sleep 0.2
  xdotool key alt+F4
  sleep 0.3
}

# The window manager's active window (its X id) and a window's name.
active_id() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '{ print $NF }'; }
name_of() { xprop -id "$1" WM_NAME 2>/dev/null | sed -n 's/^WM_NAME([^)]*) = "\(.*\)"$/\1/p'; }

# Opens a form as a person does and waits for it (the properties dialog: of the first row, which
# needs a stock in it); closes it again the way its form offers.
open_form() {
  case $1 in
    Sheets) click_control Form1 "Picture1(2)" ;;
    Scr) click_control Form1 "Picture1(5)" ;;
    Form3) click_control Form1 "Panel1(0)" && menu_pick 4 2 ;;
    Properties) dblclick_control Form1 "img(0)" 20 10 ;;
    Form2) open_setting 1 Form2 ;;
    Options) open_setting 2 Options ;;
  esac
  wait_for 10 form_shown "$1"
}
close_form() {
  case $1 in
    Sheets) wm_close_window "$(window_caption_of Sheets)" ;;
    Scr|Form3) keys Escape ;;   # no Cancel button: Escape closes these
    Properties) click_control Properties cmdCancel ;;
    Form2|Options) click_control "$1" cmd_cancel ;;
  esac
  wait_for 5 form_gone "$1"
}

# The help window's text: the line it shows first (nothing while no help is shown).
help_view_top() { probe; awk -F'\t' '$1 == "C" && $4 == "HelpView" { split($10, v, "@top="); print v[2]; exit }' <<<"$PROBE_TEXT"; }
help_shown() { [ -n "$(help_view_top)" ]; }
help_gone() { ! help_shown; }
# The wheel turned up over the help's text scrolls it (the topics asked for stand far down).
help_wheel_scrolls() {
  local top; top=$(help_view_top)
  probe
  local r; r=$(awk -F'\t' '$1 == "C" && $4 == "HelpView" { print $5, $6, $7, $8; exit }' <<<"$PROBE_TEXT")
  [ -n "$r" ] || return 1
  read -r x y w h <<<"$r"
  pointer_to $((x + w / 2)) $((y + h / 2))
  xdotool click --repeat 4 --delay 60 4; sleep 0.4
  local now; now=$(help_view_top)
  [ "$now" -lt "$top" ] || { echo "  top line $top, after the wheel $now"; return 1; }
}

# drag_window_to FORM X Y: a person drags the form's window by its title bar until its top-left
# corner stands at X, Y (a dialog that opened over the main window, moved off its buttons).
drag_window_to() {
  probe && read -r x y w _ <<<"$(window_of "$1")" && [ -n "$x" ] || return 1
  local fx=$((x + w / 2)) fy=$((y - 8)) tx=$(($2 + w / 2)) ty=$(($3 - 8)) k
  pointer_to "$fx" "$fy"
  xdotool mousedown 1; sleep 0.15
  for k in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $((fx + (tx - fx) * k / 8)) $((fy + (ty - fy) * k / 8)); sleep 0.05
  done
  sleep 0.1; xdotool mouseup 1; sleep 0.3
  probe && read -r x y _ <<<"$(window_of "$1")" || return 1
  local dx=$((x - $2)) dy=$((y - $3))
  [ "${dx#-}" -le 4 ] && [ "${dy#-}" -le 4 ]
}

# stop_pid PID: ends a process the journey started: asked first, forced after five seconds (a
# window manager or tray host may not end when asked), and reaped.
pid_alive() { [ -e "/proc/$1" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null; }
stop_pid() {
  kill "$1" 2>/dev/null
  wait_for 5 eval "! pid_alive $1" || kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
