#!/usr/bin/env bash
# A stock's properties and the analyst list as a person uses them: the dialog opened for a
# row, its targets changed and kept, its targets read again each time it comes to the front;
# the analyst list scrolled by the wheel and by its bar; the help of each window that offers it.
J_NAME=properties
source "$(dirname "$0")/journey.sh"
journey_begin "$@"

prepare() {
  app_start || return 1
  enter_symbols ibm:100:150 msft:5:500 || return 1
  run_update 90
}
step "a set of two stocks, updated" prepare

props_open() {  # $1 row; waits for a new dialog
  dblclick_control Form1 "img($1)" || return 1
  wait_for 5 form_shown Properties
}

opened_for_row() {
  props_open 0 || return 1
  probe
  [ "$(text_of Properties 'txtTarget(0)')" = 100 ] && [ "$(text_of Properties 'txtTarget(1)')" = 150 ] ||
    { echo "  targets $(text_of Properties 'txtTarget(0)') $(text_of Properties 'txtTarget(1)')"; return 1; }
  local last; last=$(text_of Properties 'lblData(0)')
  [ -n "$last" ] && [ "$last" != "-" ] || { echo "  last sale: $last"; return 1; }
  [ "$(window_caption_of Properties)" = "$(text_of Properties lblName)" ]
}
step "a double click on a row opens its properties: quote, caption and targets" opened_for_row
shot properties

targets_saved() {
  click_control Properties "txtTarget(0)"; keys ctrl+a; type_text 60
  click_control Properties cmdOK
  wait_for 5 form_gone Properties || return 1
  props_open 0 || return 1
  probe
  local low; low=$(text_of Properties 'txtTarget(0)')
  click_control Properties cmdCancel; wait_for 5 form_gone Properties
  [ "$low" = 60 ] || { echo "  low target read back: $low"; return 1; }
  # the current prices compare the price with the new target: no low alert any more
  click_control Form1 "Picture1(1)" && menu_pick 2; sleep 0.8; probe
  ! pictures_on Form1 "img(0)" | grep -q "Low.kep"
}
step "OK keeps a changed target; the current prices compare with it" targets_saved

refreshed_on_activation() {
  props_open 0 || return 1
  # the stock's targets changed meanwhile in the sets editor (the dialog, which opens over the
  # main window, moved off its Setting button first)
  drag_window_to Properties 20 560 || return 1
  open_setting 1 Form2 || return 1
  click_control Form2 "txtLow(0)"; keys ctrl+a; type_text 90; keys Tab
  click_control Form2 cmd_OK; wait_for 5 form_gone Form2 || return 1
  click_control Properties lblNameTitle || return 1   # the dialog comes to the front again
  sleep 0.6; probe
  [ "$(focused_form)" = Properties ] || { echo "  the dialog is not in front"; return 1; }
  local low; low=$(text_of Properties 'txtTarget(0)')
  click_control Properties cmdCancel; wait_for 5 form_gone Properties
  [ "$low" = 90 ] || { echo "  low target after activation: $low"; return 1; }
}
step "brought to the front again, the dialog reads the stock's targets anew" refreshed_on_activation

# ---- the analyst list ----

analysts_open() {
  click_control Form1 "Panel1(0)" && menu_pick 4 2
  wait_for 5 form_shown Form3 || return 1
  [ "$(top_line_of Form3 Text1)" = 1 ] || { echo "  opens at line $(top_line_of Form3 Text1)"; return 1; }
  [[ "$(text_of Form3 Text1)" == "A. G. EDWARDS & SONS, INC."* ]]
}
step "the analyst list opens at its top" analysts_open
shot analysts

wheel_scrolls() {
  probe
  local r; r=$(rect_of Form3 Text1); read -r x y w h <<<"$r"
  pointer_to $((x + w / 3)) $((y + h / 2))
  xdotool click --repeat 3 --delay 60 5
  sleep 0.4; probe
  local top; top=$(top_line_of Form3 Text1)
  [ "$top" -gt 1 ] || { echo "  top line $top after the wheel"; return 1; }
  xdotool click --repeat 6 --delay 60 4
  sleep 0.4; probe
  [ "$(top_line_of Form3 Text1)" = 1 ]
}
step "the mouse wheel scrolls the analyst list down and back up" wheel_scrolls

bar_scrolls() {
  probe
  local r; r=$(rect_of Form3 Text1); read -r x y w h <<<"$r"
  # the scroll bar stands at the right edge; its lower arrow at the bottom
  pointer_to $((x + w - 8)) $((y + h - 8))
  xdotool click --repeat 4 --delay 80 1
  sleep 0.4; probe
  local top; top=$(top_line_of Form3 Text1)
  [ "$top" -gt 1 ] || { echo "  top line $top after the bar's arrow"; return 1; }
}
step "the scroll bar's arrow scrolls the analyst list" bar_scrolls
wm_close_window Analyst; wait_for 5 form_gone Form3

# ---- help, from each place that offers it ----

help_top() { probe; awk -F'\t' '$1 == "C" && $4 == "HelpView" { split($10, v, "@top="); print v[2]; exit }' <<<"$PROBE_TEXT"; }
help_page() { probe; awk -F'\t' '$1 == "C" && $4 == "HelpView" { print $11; exit }' <<<"$PROBE_TEXT"; }
help_shown() { [ -n "$(help_page)" ]; }
close_help() {
  local wid; wid=$(xdotool search --name "Pellandor Help" 2>/dev/null | head -n1)
  [ -n "$wid" ] && xdotool windowactivate --sync "$wid" key alt+F4 2>/dev/null
  wait_for 5 sh -c '! xdotool search --name "Pellandor Help" >/dev/null 2>&1'
}

# help_from WHAT: opens the help from one place; prints its top line.
help_from() {
  case $1 in
    start)   click_control Form1 "Panel1(0)" && menu_pick 4 1 ;;
    editor)  open_setting 1 Form2 && click_control Form2 cmdHelp ;;
    options) open_setting 2 Options && click_control Options cmdHelp ;;
    props)   props_open 0 && click_control Properties cmdHelp ;;
  esac
  wait_for 5 help_shown || return 1
  sleep 0.4
  help_top >"$J_TMP/help-$1"
  shot "help-$1"
  close_help
  case $1 in
    editor)  click_control Form2 cmd_cancel; wait_for 5 form_gone Form2 ;;
    options) click_control Options cmd_cancel; wait_for 5 form_gone Options ;;
    props)   click_control Properties cmdCancel; wait_for 5 form_gone Properties ;;
  esac
  return 0
}
for place in start editor options props; do
  step "Help from the $place opens the help window" help_from "$place"
done

topics_differ() {
  # The contents at the top; each dialog's own topic further down, each in its own place.
  local s e o p
  s=$(cat "$J_TMP/help-start"); e=$(cat "$J_TMP/help-editor"); o=$(cat "$J_TMP/help-options"); p=$(cat "$J_TMP/help-props")
  echo "  top lines: contents $s, sets editor $e, options $o, properties $p"
  [ "$s" = 0 ] && [ "$e" -gt 0 ] && [ "$o" -gt 0 ] && [ "$p" -gt 0 ] &&
    [ "$e" != "$o" ] && [ "$o" != "$p" ] && [ "$e" != "$p" ]
}
step "each dialog's help opens at its own topic" topics_differ

journey_end
