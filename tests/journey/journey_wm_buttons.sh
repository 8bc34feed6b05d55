#!/usr/bin/env bash
# The window manager's buttons follow each form's own (its border, control box, minimize and
# maximize buttons): what the manager allows each window (_NET_WM_ALLOWED_ACTIONS) under two
# managers that take the forms' word for it, icewm and fluxbox. A close that the manager sends
# anyway to a window without a close button (fluxbox's Alt+F4) is that window's Cancel.
# (openbox keeps minimize and close for every window whatever the program asks, and fluxbox
# maximize for every window of a free size; the close of a window without a close button is
# its Cancel under openbox too: journey_mends.)
J_NAME=wm_buttons
J_NO_WM=1
source "$(dirname "$0")/journey.sh"
journey_begin "$@"

WM_PID=""
wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window; }
wm_start() {
  case $1 in
    icewm) mkdir -p "$J_TMP/icewm"; ICEWM_PRIVCFG=$J_TMP/icewm icewm >>"$J_TMP/wm.log" 2>&1 & ;;
    fluxbox) mkdir -p "$HOME/.fluxbox"; fluxbox >>"$J_TMP/wm.log" 2>&1 & ;;
  esac
  WM_PID=$!
  J_EXTRA_PIDS="${J_EXTRA_PIDS:-} $WM_PID"
  wait_for 10 wm_runs
}
wm_stop() { stop_pid "$WM_PID"; }

actions_of() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS 2>/dev/null | sed 's/^[^=]*= //; s/_NET_WM_ACTION_//g; s/,//g'; }
# buttons_follow ID MINIMIZE MAXIMIZE CLOSE (yes or no each; "any" where the manager decides)
buttons_follow() {
  local got ok=0 action want; got=" $(actions_of "$1") "
  for pair in "MINIMIZE $2" "MAXIMIZE_HORZ $3" "CLOSE $4"; do
    read -r action want <<<"$pair"
    [ "$want" = any ] && continue
    if [[ "$got" == *" $action "* ]]; then [ "$want" = yes ] || ok=1; else [ "$want" = no ] || ok=1; fi
  done
  [ $ok = 0 ] || echo "  allowed:$got"
  return $ok
}
active_is() { probe && [ "$(focused_form)" = "$1" ] && [ "$(name_of "$(active_id)")" = "$(window_caption_of "$1")" ]; }

for wm in icewm fluxbox; do
  wm_start $wm
  app_start
  [ $wm = icewm ] && step "$wm: a set of two stocks" enter_symbols ibm:10:20 msft:5:500
  step "$wm: the main window: minimize and close, no maximize" \
    buttons_follow "$(xdotool search --name "^$MAIN_CAPTION\$" | head -n1)" yes no yes
  # form  minimize  maximize  close (fluxbox lets every window of a free size be maximized)
  sheets_max=no; [ $wm = fluxbox ] && sheets_max=any
  while read -r form min max close; do
    [ "$form" = Sheets ] && max=$sheets_max
    follows() { open_form "$form" && wait_for 5 active_is "$form" && buttons_follow "$(active_id)" "$min" "$max" "$close"; }
    step "$wm: $form allows minimize $min, maximize $max, close $close" follows
    close_form "$form"
  done <<'FORMS'
Sheets yes no yes
Properties no no yes
Form3 no no yes
Scr no no yes
Form2 no no no
Options no no no
FORMS
  if [ $wm = fluxbox ]; then
    wm_close_cancels() {
      open_form Form2 && click_control Form2 "Datatxt(2)" && type_text ZZZ && keys alt+F4 || return 1
      wait_for 5 form_gone Form2 && open_form Form2 && probe && [ -z "$(text_of Form2 "Datatxt(2)")" ]
    }
    step "$wm: Alt+F4 on the sets editor is its Cancel: it closes, what was typed is not kept" wm_close_cancels
    close_form Form2
  fi
  app_stop
  wm_stop
done

journey_end
