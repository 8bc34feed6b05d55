#!/usr/bin/env bash
# The tray menu with the notification area along the bottom edge of the screen, as most Linux
# panels sit, in four tray hosts: tint2 and trayer (under openbox), fluxbox's toolbar and
# icewm's task bar. The menu opens wholly on the screen above the icon, stands still while the
# pointer goes over it, a click runs the entry under the pointer; Escape or a click outside
# closes it and runs nothing.
J_NAME=wm_tray_bottom
J_NO_WM=1   # each host brings its own window manager, or runs under openbox
source "$(dirname "$0")/journey.sh"
journey_begin "$@"

SCREEN_W=1280 SCREEN_H=1024
HOST_PIDS=""
conf() { mkdir -p "$J_TMP/conf"; cat >"$J_TMP/conf/$1"; echo "$J_TMP/conf/$1"; }
bg() { "$@" >>"$J_TMP/hosts.log" 2>&1 & HOST_PIDS="$HOST_PIDS $!"; J_EXTRA_PIDS="${J_EXTRA_PIDS:-} $!"; }
hosts_stop() {
  local p
  for p in $HOST_PIDS; do stop_pid "$p"; done
  HOST_PIDS=""
}
wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; }

start_openbox() { bg openbox --sm-disable; wait_for 10 wm_runs; }
host_tint2() {
  start_openbox || return 1
  bg tint2 -c "$(conf tint2rc <<'RC'
panel_items = TS
panel_position = bottom center horizontal
panel_size = 100% 30
panel_layer = top
strut_policy = follow_size
systray_padding = 2 2 2
systray_icon_size = 24
RC
)"
}
host_trayer() {
  start_openbox || return 1
  bg trayer --edge bottom --align right --widthtype request --height 30 --SetDockType true --SetPartialStrut true
}
host_fluxbox() {
  mkdir -p "$HOME/.fluxbox"
  bg fluxbox -rc "$(conf fluxbox-init <<'RC'
session.screen0.toolbar.visible: true
session.screen0.toolbar.placement: BottomCenter
session.screen0.toolbar.widthPercent: 100
session.screen0.toolbar.tools: workspacename, iconbar, systemtray, clock
session.screen0.toolbar.autoHide: false
session.screen0.workspaces: 1
RC
)"
  wait_for 10 wm_runs
}
host_icewm() {
  mkdir -p "$J_TMP/icewm"
  cat >"$J_TMP/icewm/preferences" <<'RC'
TaskBarAtTop=0
TaskBarEnableSystemTray=1
TaskBarShowTray=1
TaskBarShowWorkspaces=0
TaskBarAutoHide=0
ShowTaskBar=1
RC
  ICEWM_PRIVCFG=$J_TMP/icewm bg icewm
  wait_for 10 wm_runs
}

IX=0 IY=0 IW=0 IH=0 IFLAGS=""
read_icon() {
  probe || return 1
  local t; t=$(tray_of Form1 TrayIcon1); [ -n "$t" ] || return 1
  read -r IX IY IW IH IFLAGS _ <<<"$t"
}
icon_docked() { read_icon && [ "$IFLAGS" = d ] && [ "$IW" -gt 0 ]; }
MX=0 MY=0 MW=0 MH=0
read_menu() { probe && read -r MX MY MW MH _ <<<"$(window_of menu)" && [ -n "$MX" ]; }
menu_shown() { read_menu; }
menu_gone() { form_gone menu; }
# The middle of the menu's entry k (from 1) of n.
entry_y() { echo $((MY + 2 + (MH - 5) * (2 * $1 - 1) / (2 * $2))); }

open_menu() {
  sleep 1.2   # apart from the last click: no double click
  click_at $((IX + IW / 2)) $((IY + IH / 2)) 3
  wait_for 5 menu_shown
}
# Wholly on the screen; above the icon (no room below it at the bottom edge), not over it.
menu_on_screen() {
  open_menu || return 1
  echo "  icon $IX,$IY ${IW}x$IH; menu $MX,$MY ${MW}x$MH"
  [ "$MX" -ge 0 ] && [ "$MY" -ge 0 ] && [ $((MX + MW)) -le $SCREEN_W ] && [ $((MY + MH)) -le $SCREEN_H ] &&
    [ $((MY + MH)) -le "$IY" ]
}
# The pointer goes over every entry, then rests on "About": the menu stays where it opened.
menu_still() {
  local at="$MX $MY $MW $MH" k
  for k in 1 2 3 4 5; do pointer_to $((MX + MW / 2)) "$(entry_y $k 5)"; sleep 0.15; done
  pointer_to $((MX + MW / 2)) "$(entry_y 4 5)"; sleep 0.4
  read_menu && [ "$MX $MY $MW $MH" = "$at" ] || { echo "  moved from $at to $MX $MY $MW $MH"; return 1; }
}
# A click runs "About" (the entry under the pointer), and nothing else: the program goes on.
click_runs_about() {
  xdotool click 1
  wait_for 5 form_shown frmSplash && app_running && form_shown Form1 || return 1
  click_control frmSplash Image2 && wait_for 5 form_gone frmSplash
}
nothing_ran() { app_running && probe && [ -z "$(window_of frmSplash)" ] && [ -z "$(window_of Form2)" ] &&
  [ -z "$(window_of Form3)" ] && [ "$(text_of Form1 'lblDesc(0)')" = Update ]; }
escape_closes() { open_menu || return 1; keys Escape; wait_for 5 menu_gone && sleep 0.3 && nothing_ran; }
outside_closes() {
  open_menu || return 1
  click_at 60 $((MY - 200 > 10 ? MY - 200 : 10))
  wait_for 5 menu_gone && sleep 0.3 && nothing_ran
}

for host in tint2 trayer fluxbox icewm; do
  started() { "host_$host" && app_start && wait_for 15 icon_docked; }
  step "$host along the bottom edge takes the icon in" started
  step "$host: the tray menu opens wholly on the screen, above the icon" menu_on_screen
  step "$host: the menu stands still while the pointer goes over it" menu_still
  step "$host: a click runs the entry under the pointer (About), nothing else" click_runs_about
  step "$host: Escape closes the menu and runs nothing" escape_closes
  step "$host: a click outside closes the menu and runs nothing" outside_closes
  shot "tray-$host"
  app_stop
  hosts_stop
done

journey_end
