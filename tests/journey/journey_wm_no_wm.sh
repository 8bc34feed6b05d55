#!/usr/bin/env bash
# The windows with no window manager at all: a window that a command shows gets the keyboard
# (the program gives it the focus itself), its first control focused; help, the analyst list
# and the screener, which have no Cancel button, close with Escape, and so does help opened
# from the modal sets editor, which scrolls with the wheel and gives the keyboard back.
J_NAME=wm_no_wm
J_NO_WM=1
source "$(dirname "$0")/journey.sh"
journey_begin "$@"

focus_id() { xdotool getwindowfocus 2>/dev/null; }
id_named() { xdotool search --name "^$1\$" 2>/dev/null | head -n1; }
# The X focus is in the form's window and one of its controls has FLTK's focus.
has_keys() {  # form caption
  local id; id=$(id_named "$2")
  probe && [ -n "$id" ] && [ "$(focus_id)" = "$id" ] && [ "$(focused_form)" = "$1" ] &&
    awk -F'\t' -v f="$1" '$1 == "C" && $2 == f && substr($9, 2, 1) == "f" { found = 1 } END { exit !found }' <<<"$PROBE_TEXT"
}
help_has_keys() { local id; id=$(xdotool search --name "^Pellandor Help" 2>/dev/null | head -n1); [ -n "$id" ] && [ "$(focus_id)" = "$id" ]; }

app_start
step "a set of two stocks" enter_symbols ibm:10:20 msft:5:500

# form  caption  how it opens
while IFS='|' read -r form caption how; do
  with_keys() {
    eval "$how" && wait_for 10 form_shown "$form" || return 1
    wait_for 5 has_keys "$form" "$caption" || { echo "  focus in $(focus_id), focused form $(focused_form)"; return 1; }
  }
  step "$form opens with the keyboard in it" with_keys
  escape_closes() { keys Escape; wait_for 5 form_gone "$form"; }
  step "Escape closes $form" escape_closes
done <<'FORMS'
Form3|Analyst|click_control Form1 "Panel1(0)" && menu_pick 4 2
Scr|Pellandor Screen|click_control Form1 "Picture1(5)"
Properties|IBM|dblclick_control Form1 "img(0)" 20 10
FORMS

contents_help() {
  click_control Form1 "Panel1(0)" && menu_pick 4 1 && wait_for 5 help_shown || return 1
  wait_for 5 help_has_keys || { echo "  focus in $(focus_id)"; return 1; }
  keys Escape
  wait_for 5 help_gone
}
step "the help contents open with the keyboard; Escape closes them" contents_help

editor_help() {
  open_setting 1 Form2 && click_control Form2 cmdHelp && wait_for 5 help_shown || return 1
  wait_for 5 help_has_keys || { echo "  focus in $(focus_id)"; return 1; }
  help_wheel_scrolls || return 1
  keys Escape
  wait_for 5 help_gone && sleep 0.3 && form_shown Form2 || return 1
  wait_for 5 has_keys Form2 "$(window_caption_of Form2)" || { echo "  focus in $(focus_id), focused form $(focused_form)"; return 1; }
}
step "help from the sets editor: the keyboard, the wheel, Escape; the editor has the keyboard again" editor_help
step "the sets editor closes with Escape (its Cancel)" eval 'keys Escape; wait_for 5 form_gone Form2'

journey_end
