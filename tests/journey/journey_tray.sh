# The tray icon in a real notification area (trayer): it docks, shows its picture and tool tip,
# starts and stops a run with a double click, opens its menu at the pointer with a right click,
# brings the minimized window back with a left click, and leaves the tray with the program. A
# tray host started after the program, or started again, takes the icon in then.
J_NAME=journey_tray
# Downloads stall, so that a run lasts until it is stopped.
export J_SITE_ARGS="--fault stall:60"
source "$(dirname "$0")/journey.sh"
journey_begin "$@"

TRAY_HEIGHT=40
# Presses closer together than a second make a double click: separate clicks stand apart.
APART=1.2
TRAYER=""
tray_start() {
  trayer --edge top --align right --widthtype request --height $TRAY_HEIGHT --SetDockType true \
    --SetPartialStrut false >>"$J_TMP/trayer.log" 2>&1 &
  TRAYER=$!
  J_EXTRA_PIDS="${J_EXTRA_PIDS:-} $TRAYER"
  wait_for 10 tray_host_runs
}
tray_stop() {
  [ -n "$TRAYER" ] && kill "$TRAYER" 2>/dev/null
  wait "$TRAYER" 2>/dev/null
  TRAYER=""
}
tray_host_runs() { xdotool search --pid "$TRAYER" >/dev/null 2>&1; }

# The icon's X window (named after the program) and where the probe says it is.
icon_id() { printf '0x%x' "$(xdotool search --name '^Pellandor$' 2>/dev/null | head -n1)"; }
IX=0 IY=0 IW=0 IH=0 IFLAGS="" ITIP=""
read_icon() {
  probe || return 1
  local t; t=$(tray_of Form1 TrayIcon1)
  [ -n "$t" ] || return 1
  read -r IX IY IW IH IFLAGS ITIP <<<"$t"
}
icon_docked() { read_icon && [ "$IFLAGS" = d ]; }
# The icon's window is inside one of the tray host's windows, and mapped there.
icon_in_tray() {
  local id w; id=$(icon_id)
  [ "$id" != 0x0 ] || return 1
  xwininfo -id "$id" 2>/dev/null | grep "Map State: IsViewable" >/dev/null || return 1
  for w in $(xdotool search --pid "$TRAYER" 2>/dev/null); do
    xwininfo -id "$w" -tree 2>/dev/null | grep "^ *$id " >/dev/null && return 0
  done
  return 1
}
icon_out_of_sight() {
  local id; id=$(icon_id)
  [ "$id" = 0x0 ] || xwininfo -id "$id" 2>/dev/null | grep "Map State: IsUnMapped" >/dev/null
}
icon_gone() { [ "$(icon_id)" = 0x0 ]; }
icon_middle() { echo $((IX + IW / 2)) $((IY + IH / 2)); }
click_icon() { read -r x y <<<"$(icon_middle)"; click_at "$x" "$y" "${1:-1}"; }
dblclick_icon() { read -r x y <<<"$(icon_middle)"; pointer_to "$x" "$y" && xdotool click --repeat 2 --delay 80 1; }

run_caption() { probe && text_of Form1 'lblDesc(0)'; }
run_going() { [ "$(run_caption)" = Stop ]; }
run_idle() { [ "$(run_caption)" = Update ]; }

# ---- the tray host runs before the program ----

tray_start
app_start
MAIN_WIN=$(xdotool search --name "^$MAIN_CAPTION\$" | head -n1)

docks() { wait_for 10 icon_docked && wait_for 5 icon_in_tray; }
step "the icon's window is taken into the tray" docks

# The 16-pixel picture fills the height the tray gives: the window is as wide as it is high,
# and the picture's dark blue frame reaches its left edge.
bluish() { read -r r g b <<<"$(pixel_at "$1" "$2")"; [ "${b:-0}" -gt $((${r:-0} + 40)) ]; }
picture_fills() {
  read_icon && [ "$IW" -eq "$IH" ] && [ "$IH" -ge $((TRAY_HEIGHT - 4)) ] && bluish $((IX + 2)) $((IY + IH / 2)) &&
    bluish $((IX + IW - 3)) $((IY + IH / 2))
}
step "the picture is drawn scaled to the tray's height" picture_fills
shot tray-docked

# (No grep -q after a pipe: under pipefail the writer's broken pipe would fail the test.)
# Resting the pointer on the icon shows the tool tip (its pale yellow box, just below).
tip_box_below() {
  import -window root -crop "240x60+$((IX - 200))+$((IY + IH / 2))" -depth 8 txt:- 2>/dev/null | grep -i '#FFFFE1' >/dev/null
}
tool_tip() {
  [ "$ITIP" = "Double Click To Update" ] || return 1
  pointer_to 600 600
  read -r x y <<<"$(icon_middle)"
  pointer_to "$x" "$y"
  wait_for 5 tip_box_below
}
step "resting on the icon shows \"Double Click To Update\"" tool_tip
shot tray-tooltip

double_click_starts() { dblclick_icon && wait_for 10 run_going; }
step "a double click on the icon starts an update run" double_click_starts
double_click_stops() { sleep $APART; dblclick_icon && wait_for 10 run_idle; }
step "a second double click stops it" double_click_stops

# The tray menu, opened with the right button; its top edge is at the pointer, its left edge
# too, or (no room on the right) its right edge at the icon's left, wholly on the screen.
MENU_AT=""
open_menu() {
  sleep $APART
  read -r px py <<<"$(icon_middle)"
  click_at "$px" "$py" 3
  wait_for 5 form_shown menu || return 1
  read -r mx my mw mh _ <<<"$(window_of menu)"
  MENU_AT="$mx $my $mw $mh"
  { { [ "$mx" -le "$px" ] && [ "$px" -lt $((mx + mw)) ]; } || [ $((mx + mw)) -le "$IX" ]; } &&
    [ "$mx" -ge 0 ] && [ $((mx + mw)) -le 1280 ] && [ "$my" -ge $((py - 2)) ] && [ "$my" -le $((py + 2)) ]
}
step "a right click opens the tray menu at the pointer, beside the icon" open_menu
shot tray-menu
menu_closed() { form_gone menu; }
close_menu() { keys Escape; wait_for 5 menu_closed; }
close_menu

# Entries that can be chosen while idle: Update, Setting, Analysts, About, Close; during a run
# Update is greyed: Stop, Setting, Analysts, About, Close.
menu_update() { open_menu && menu_pick 1 && wait_for 10 run_going; }
step "the menu's Update starts a run" menu_update
menu_stop() { open_menu && menu_pick 1 && wait_for 10 run_idle; }
step "the menu's Stop stops it" menu_stop

modal_shown() { probe && [ "$(window_of "$1" | awk '{print substr($5, 1, 1)}')" = m ]; }
menu_setting() {
  open_menu && menu_pick 2 && wait_for 10 modal_shown Form2 || return 1
  keys Escape
  wait_for 10 form_gone Form2
}
step "the menu's Setting opens the sets editor, modal" menu_setting
# A window closed as a person does: a click on its title bar, then the window manager's Alt+F4.
close_window() {
  probe && read -r x y w _ <<<"$(window_of "$1")" && [ -n "$x" ] || return 1
  click_at $((x + w / 2)) $((y - 8))
  sleep 0.3
  keys alt+F4
  wait_for 10 form_gone "$1"
}
menu_analysts() { open_menu && menu_pick 3 && wait_for 10 form_shown Form3 && close_window Form3; }
step "the menu's Analysts opens the analyst firms list" menu_analysts
# The About window has no frame; a click on its picture closes it.
menu_about() {
  open_menu && menu_pick 4 && wait_for 10 form_shown frmSplash && click_control frmSplash Image2 &&
    wait_for 10 form_gone frmSplash
}
step "the menu's About opens the About window" menu_about

# The left button: a minimized main window comes back; a normal one stays as it is.
wm_state() { xprop -id "$MAIN_WIN" WM_STATE 2>/dev/null | awk '/window state/ { print $3 }'; }
minimized() { [ "$(wm_state)" = Iconic ]; }
normal() { [ "$(wm_state)" = Normal ] && probe && [ "$(window_of Form1 | awk '{print substr($5, 3, 1)}')" = v ]; }
left_click_restores() {
  sleep $APART
  xdotool windowminimize --sync "$MAIN_WIN"
  wait_for 5 minimized || return 1
  click_icon 1
  wait_for 10 normal
}
step "a left click on the icon brings the minimized window back" left_click_restores
left_click_on_normal() {
  sleep $APART
  local before; probe && before=$(window_of Form1)
  click_icon 1
  sleep 0.5
  normal && probe && [ "$(window_of Form1)" = "$before" ] && run_idle
}
step "a left click while the window is not minimized changes nothing" left_click_on_normal

menu_close() {
  dblclick_icon && wait_for 10 run_going || return 1
  open_menu && menu_pick 5 || return 1
  wait_for 10 eval '! app_running' && wait_for 5 icon_gone && store_is_one_file
}
step "the menu's Close, during a run, ends the program, the icon leaves the tray, settings.db is left alone" menu_close
app_stop

# ---- no tray host at first; one starts later, then starts again ----

tray_stop
app_start
no_host_no_icon() {
  read_icon && [ "$IFLAGS" = - ] && icon_out_of_sight && ! grep -qi "error\|warning" "$J_TMP/app.log"
}
step "without a tray host the program runs, the icon waits out of sight, nothing is reported" no_host_no_icon
run_without_tray() {
  click_control Form1 'Picture1(0)' && wait_for 10 run_going && sleep $APART && click_control Form1 'Picture1(0)' &&
    wait_for 10 run_idle
}
step "without a tray host the Update button still starts and stops a run" run_without_tray

tray_start
step "a tray host started after the program takes the icon in" docks
shot tray-late

host_gone() { tray_stop; wait_for 10 eval 'read_icon && [ "$IFLAGS" = - ] && icon_out_of_sight'; }
step "when the tray host ends, the icon goes out of sight" host_gone
tray_start
step "a tray host started again takes the icon in again" docks
dblclick_in_new_host() { read_icon && double_click_starts && double_click_stops; }
step "the icon in the new host starts and stops a run" dblclick_in_new_host

journey_end
