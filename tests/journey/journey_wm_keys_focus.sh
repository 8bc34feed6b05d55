#!/usr/bin/env bash
# The windows under a window manager (openbox) as a Linux desktop user expects: a window that a
# command shows comes to the front with the keyboard, its first control focused, over the window
# it belongs to; access keys act with Alt only, a letter in a list goes to the next item with
# it; Escape closes only the window that has the keyboard; help from a modal dialog scrolls,
# closes and gives the keyboard back.
J_NAME=wm_keys_focus
source "$(dirname "$0")/journey.sh"
journey_begin "$@"

# The form's window is the active one, with a control of its own focused (the keyboard's).
active_with_keys() {  # form caption
  probe && [ "$(focused_form)" = "$1" ] &&
    awk -F'\t' -v f="$1" '$1 == "C" && $2 == f && substr($9, 2, 1) == "f" { found = 1 } END { exit !found }' <<<"$PROBE_TEXT" &&
    [ "$(name_of "$(active_id)")" = "$2" ]
}
help_id() { xdotool search --name "^Pellandor Help" 2>/dev/null | head -n1; }
help_active() { local id; id=$(help_id); [ -n "$id" ] && [ $((id)) = $(($(active_id))) ]; }

app_start
prepare() { enter_symbols ibm:10:20 msft:5:500; }
step "a set of two stocks" prepare
MAIN=$(xdotool search --name "^$MAIN_CAPTION\$" | head -n1)
xdotool windowmove --sync "$MAIN" 560 480; sleep 0.5; probe

# ---- shown by a command: in front, with the keyboard in it ----

for form in Sheets Properties Form3 Scr Form2 Options; do
  shown_in_front() {
    open_form "$form" || return 1
    sleep 0.4
    wait_for 5 active_with_keys "$form" "$(window_caption_of "$form")" ||
      { echo "  active: $(name_of "$(active_id)"), focused form: $(focused_form)"; return 1; }
  }
  step "$form comes to the front with the keyboard in its first control" shown_in_front
  step "$form closes" close_form "$form"
done

# The properties dialog opens over the main window (wherever that is), not at a fixed place.
over_main() {
  open_form Properties || return 1
  probe
  read -r mx my mw mh _ <<<"$(window_of Form1)"; read -r px py pw ph _ <<<"$(window_of Properties)"
  local dx=$(((px + pw / 2) - (mx + mw / 2))) dy=$(((py + ph / 2) - (my + mh / 2)))
  echo "  main $mx,$my ${mw}x$mh; properties $px,$py ${pw}x$ph"
  [ ${dx#-} -le 20 ] && [ ${dy#-} -le 40 ]
}
step "the properties dialog opens over the main window moved elsewhere" over_main

# ---- Escape: only the window that has the keyboard ----

escape_closes_help_only() {
  click_control Properties cmdHelp && wait_for 5 help_shown || return 1
  wait_for 5 help_active || { echo "  help is not the active window"; return 1; }
  # the pointer over the properties dialog behind, the keyboard in the help
  probe; read -r px py _ _ <<<"$(window_of Properties)"; pointer_to $((px + 10)) $((py + 10))
  keys Escape
  wait_for 5 help_gone && sleep 0.3 && form_shown Properties
}
step "Escape in help opened from the properties dialog closes the help, not the dialog" escape_closes_help_only
step "Escape then closes the properties dialog (its Cancel)" eval 'click_control Properties lblNameTitle; keys Escape; wait_for 5 form_gone Properties'

# ---- access keys need Alt; a letter in a list; Enter and Escape ----

plain_letter_in_list() {
  open_form Form2 || return 1
  click_control Form2 lstSet 1 30 8; sleep 0.3; probe
  local before; before=$(value_of Form2 lstSet)
  keys c; sleep 0.4
  form_shown Form2 || { echo "  \"c\" closed the sets editor"; return 1; }
  [ "$(value_of Form2 lstSet)" = "$before" ] || { echo "  \"c\" moved the list"; return 1; }
  # every set's name begins with "S": "s" goes on to the next one
  keys s; sleep 0.4; probe
  [ "$(value_of Form2 lstSet)" = $((before + 1)) ] || { echo "  list at $(value_of Form2 lstSet), was $before"; return 1; }
}
step "in the sets editor's list, \"c\" does not press Cancel; \"s\" goes to the next set" plain_letter_in_list
alt_letter() { keys alt+c; wait_for 5 form_gone Form2; }
step "Alt+C presses the sets editor's Cancel" alt_letter
enter_is_ok() { open_form Form2 && click_control Form2 lstSet 1 30 8 && keys Return && wait_for 5 form_gone Form2; }
step "Enter presses the sets editor's OK" enter_is_ok

checks_of() { probe; for i in $(seq 0 23); do printf '%s' "$(value_of Options "chkUpdate($i)")"; done; }
windows_count() { probe; grep -c $'^W\t' <<<"$PROBE_TEXT"; }
plain_letters_in_options() {
  open_form Options || return 1
  keys Tab; sleep 0.2
  local before n; before=$(checks_of); n=$(windows_count)
  keys c e; sleep 0.6
  [ "$(checks_of)" = "$before" ] || { echo "  \"c\" changed the check boxes"; return 1; }
  [ "$(windows_count)" = "$n" ] || { echo "  a window opened after \"e\""; return 1; }
  case $before in *1*) ;; *) echo "  no option checked to begin with"; return 1 ;; esac
  keys alt+c; sleep 0.4
  [ "$(checks_of)" = "$(printf '0%.0s' $(seq 0 23))" ] || { echo "  Alt+C did not clear: $(checks_of)"; return 1; }
}
step "in Options plain \"c\" and \"e\" do nothing; Alt+C presses Clear All" plain_letters_in_options
step "Escape presses Options' Cancel" eval 'keys Escape; wait_for 5 form_gone Options'

# ---- help from the sets editor (modal) ----

modal_help() {
  open_form Form2 && click_control Form2 cmdHelp && wait_for 5 help_shown || return 1
  wait_for 5 help_active || { echo "  help is not the active window"; return 1; }
}
step "help from the sets editor comes to the front with the keyboard" modal_help
step "the wheel scrolls that help" help_wheel_scrolls
modal_help_close() {
  keys alt+F4
  wait_for 5 help_gone || return 1
  sleep 0.4
  wait_for 5 active_with_keys Form2 "$(window_caption_of Form2)" ||
    { echo "  active: $(name_of "$(active_id)"), focused form: $(focused_form)"; return 1; }
}
step "its close closes it; the sets editor has the keyboard again" modal_help_close
step "the sets editor closes with Cancel" close_form Form2

journey_end
