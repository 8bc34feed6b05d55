#!/usr/bin/env bash
# The windows' mends as a person meets them: dialogs without a close box stay on the window
# manager's close, centred price boxes and the focus after the number message, help at its
# topic from every place, the analyst list scrolled by wheel and bar, the properties dialog
# refreshed when it comes to the front, and the data sheet keeping its sort when reopened.
J_NAME=journey_mends
source "$(dirname "$0")/journey.sh"
journey_begin "$@"
app_start

# ---- helpers of this journey ----

# The leftmost and rightmost column of dark ink inside a control (its frame left out): "l r".
ink_span() {
  local r; r=$(rect_of "$1" "$2"); read -r x y w h <<<"$r"
  import -window root -crop "$((w - 8))x$((h - 6))+$((x + 4))+$((y + 3))" -depth 8 txt:- 2>/dev/null |
    awk -F'[,: ()]+' 'NR > 1 && ($4 + $5 + $6) < 300 { if (min == "" || $1 < min) min = $1; if ($1 > max) max = $1 }
                      END { if (min != "") print min + 4, max + 4 }'
}
# Text centred in its box: as much room on its left as on its right (within 3 pixels).
centred_in() {
  probe; local span; span=$(ink_span "$1" "$2"); [ -n "$span" ] || return 1
  local w; w=$(rect_of "$1" "$2" | awk '{ print $3 }')
  read -r l r <<<"$span"
  local left=$l right=$((w - 1 - r))
  echo "  ($2: ink from $l to $r of $w)"
  [ $((left - right)) -le 3 ] && [ $((right - left)) -le 3 ] && [ "$left" -gt 8 ]
}
open_sets_editor() { click_control Form1 "Picture1(6)"; menu_pick 1; wait_for 5 form_shown Form2; }
open_options() { click_control Form1 "Picture1(6)"; menu_pick 2; wait_for 5 form_shown Options; }
close_with_wm() { keys alt+F4; sleep 0.6; }
# The help window and the line it shows first.
help_top() { awk -F'\t' '$1 == "C" && $4 == "HelpView" && $10 ~ /^@top=/ { sub("@top=", "", $10); print $10; exit }' <<<"$PROBE_TEXT"; }
help_shown_at() {  # help_shown_at VAR: the help window is shown; VAR gets its first line
  wait_for 5 window_shown "Pellandor Help" || return 1
  sleep 0.3; probe
  local top; top=$(help_top); [ -n "$top" ] || return 1
  printf -v "$1" '%s' "$top"
  echo "  (help at line $top)"
}
close_help() {
  local id; id=$(xdotool search --name "^Pellandor Help$" 2>/dev/null | head -n1)
  [ -n "$id" ] && xdotool windowactivate --sync "$id" key alt+F4
  sleep 0.4
}
# The first line a multi-line box shows (the probe's "@top=" of its value field).
text_top() {
  awk -F'\t' -v f="$1" -v c="$2" '$1 == "C" && $2 == f && $3 == c { print $10; exit }' <<<"$PROBE_TEXT" |
    sed -n 's/.*@top=\([0-9]*\).*/\1/p'
}

# ---- the sets editor ----

step "the sets editor opens from the Setting button" open_sets_editor
# The sets editor has no close button: a close from the window manager anyway is its Cancel.
wm_close_cancels_editor() {
  click_control Form2 "Datatxt(0)"; type_text ZZZ; close_with_wm
  wait_for 5 form_gone Form2 && open_sets_editor && probe && [ -z "$(text_of Form2 "Datatxt(0)")" ]
}
step "Alt+F4 on the sets editor is its Cancel: it closes, what was typed is not kept" wm_close_cancels_editor
type_set() {
  local i=0 s
  for s in MSFT AAPL IBM; do
    click_control Form2 "Datatxt($i)"; type_text "$s"; i=$((i + 1))
  done
  click_control Form2 "txtLow(0)"; keys ctrl+a; type_text "10"; keys Tab; type_text "20"
  sleep 0.3; probe; [ "$(text_of Form2 "txtLow(0)")" = 10 ] && [ "$(text_of Form2 "txtHigh(0)")" = 20 ]
}
step "three symbols and the first row's prices typed" type_set
step "the low price stands centred in its box" centred_in Form2 "txtLow(0)"
number_message() {
  click_control Form2 "txtHigh(1)"; keys ctrl+a; type_text "abc"; keys Tab
  wait_for 5 window_shown "String is not legal number" || return 1
  sleep 0.5; keys Return
  sleep 0.6; probe
  echo "  (txtHigh(1) shows '$(text_of Form2 "txtHigh(1)")', flags $(flags_of Form2 "txtHigh(1)"))"
  [ "$(text_of Form2 "txtHigh(1)")" = 0 ] && has_focus Form2 "txtHigh(1)"
}
step "after 'Type only numbers please.' the focus is back in the price box" number_message
typing_goes_there() { type_text "5"; sleep 0.3; probe; [ "$(text_of Form2 "txtHigh(1)")" = 05 ]; }
step "and what is typed next goes into it" typing_goes_there
sets_help() { click_control Form2 cmdHelp; help_shown_at TOP36; }
step "Help of the sets editor opens the help at its topic" sets_help
close_help
save_sets() { click_control Form2 cmd_OK; wait_for 5 form_gone Form2; }
step "OK closes the sets editor" save_sets

# ---- the options dialog ----

step "the options dialog opens from the Setting button" open_options
step "Alt+F4 on the options dialog is its Cancel: it closes" eval 'close_with_wm; wait_for 5 form_gone Options && open_options'
step "the first delay stands centred" centred_in Options Text1
step "the second delay stands centred" centred_in Options Text2
options_help() { click_control Options cmdHelp; help_shown_at TOP37 && [ "$TOP37" != "$TOP36" ]; }
step "Help of the options dialog opens the help at its own topic" options_help
close_help
step "Cancel closes the options dialog" eval 'click_control Options cmd_cancel; wait_for 5 form_gone Options'

# ---- the Start menu's help entries ----

start_help() {
  local n=$1 r; probe
  click_control Form1 "Panel1(0)"; sleep 0.4
  keys Down Down Down Down Right
  for ((r = 1; r < n; r++)); do keys Down; done
  keys Return
}
contents_help() { start_help 1; help_shown_at TOP0 && [ "$TOP0" -lt "$TOP36" ]; }
step "Start, Help, Pellandor Help opens the help at its contents" contents_help
close_help
analysts_open() { start_help 2; wait_for 5 form_shown Form3 && wait_for 5 eval 'probe && [ "$(text_top Form3 Text1)" = 1 ]'; }
# The first line shown is below the first (the list was scrolled).
scrolled() { probe || return 1; local t; t=$(text_top Form3 Text1); [ "${t:-1}" -gt 1 ] && echo "  (first line shown: $t)"; }
step "Start, Help, Analysts List opens the list at its first line" analysts_open
first_line_whole() {
  # The first name's ink starts below the box's top edge: no line is cut.
  local r; r=$(rect_of Form3 Text1); read -r x y w h <<<"$r"
  local top; top=$(import -window root -crop "$((w - 24))x12+$((x + 3))+$((y + 2))" -depth 8 txt:- 2>/dev/null |
    awk -F'[,: ()]+' 'NR > 1 && ($4 + $5 + $6) < 300 { if (min == "" || $2 < min) min = $2 } END { print min }')
  echo "  (first ink row $top)"
  [ -n "$top" ] && [ "$top" -ge 1 ]
}
step "its first line is whole" first_line_whole
wheel_scrolls() {
  local r; r=$(rect_of Form3 Text1); read -r x y w h <<<"$r"
  xdotool mousemove --sync $((x + w / 3)) $((y + h / 2)) click 5 click 5 click 5
  wait_for 5 scrolled
}
step "the wheel scrolls the analyst list" wheel_scrolls
bar_scrolls() {
  local r; r=$(rect_of Form3 Text1); read -r x y w h <<<"$r"
  xdotool mousemove --sync $((x + w / 3)) $((y + h / 2)) click 4 click 4 click 4 click 4 click 4 click 4
  wait_for 5 eval 'probe && [ "$(text_top Form3 Text1)" = 1 ]' || return 1
  # The bar's lower arrow, at the box's right edge.
  xdotool mousemove --sync $((x + w - 9)) $((y + h - 9)) click 1 click 1 click 1
  wait_for 5 scrolled
}
step "its scroll bar scrolls it" bar_scrolls
close_analysts() { click_control Form3 Label1; sleep 0.4; close_with_wm; wait_for 5 form_gone Form3; }
step "Alt+F4 closes the analyst list" close_analysts

# ---- the properties dialog ----

open_properties() {
  dblclick_control Form1 "img(0)" 20 10
  wait_for 5 form_shown Properties && sleep 0.3 && probe && [ "$(text_of Properties "txtTarget(0)")" = 10 ]
}
step "a row's double click opens its properties with the stored low price" open_properties
props_help() { click_control Properties cmdHelp; help_shown_at TOP86 && [ "$TOP86" != "$TOP37" ]; }
step "Help of the properties dialog opens the help at its topic" props_help
close_help
change_low() {
  drag_window_to Properties 20 560 || return 1   # off the main window's Setting button
  open_sets_editor || return 1
  click_control Form2 "txtLow(0)"; keys ctrl+a; type_text "12"; keys Tab
  click_control Form2 cmd_OK; wait_for 5 form_gone Form2
}
step "the low price changed in the sets editor" change_low
refreshed() {
  probe; click_control Form1 "lbl(10)"; sleep 0.3
  probe; click_control Properties lblTimeTitle; sleep 0.5
  probe; echo "  (low price shown: $(text_of Properties "txtTarget(0)"))"
  [ "$(text_of Properties "txtTarget(0)")" = 12 ]
}
step "brought to the front again, the properties show the new low price" refreshed
step "Cancel closes the properties" eval 'click_control Properties cmdCancel; wait_for 5 form_gone Properties'

# ---- the data sheet ----

update_run() {
  probe; click_control Form1 "Picture1(0)"
  # A short run may be over before its "Stop" is seen.
  wait_for 10 eval 'probe && [ "$(text_of Form1 "lblDesc(0)")" = Stop ]'
  wait_for 120 eval 'probe && [ "$(text_of Form1 "lblDesc(0)")" = Update ]'
}
step "an update run fetches the set's quotes" update_run
# The first cells of the rows (the hidden spacer row 1 included: a sort may move a row there).
first_column() { grid_rows Sheets FG | tail -n +2 | cut -d'|' -f1 | grep .; }
open_sheet() { click_control Form1 "Picture1(2)"; wait_for 10 form_shown Sheets && sleep 0.5; }
step "the data sheet opens from its button" open_sheet
sort_title() {
  probe; local r; r=$(rect_of Sheets FG); read -r x y w h <<<"$r"
  xdotool mousemove --sync $((x + 20)) $((y + 8)) click --repeat 2 --delay 80 1
  sleep 0.5; probe; echo "  (first column: $(first_column | tr '\n' ';'))"
}
ascending() { sort_title; [ "$(first_column | wc -l)" -ge 3 ] && [ "$(first_column)" = "$(first_column | LC_ALL=C sort)" ]; }
descending() { sort_title; [ "$(first_column | wc -l)" -ge 3 ] && [ "$(first_column)" = "$(first_column | LC_ALL=C sort -r)" ]; }
step "a double click on a title sorts the rows ascending" ascending
close_sheet() { click_control Sheets "Panel1(0)"; menu_pick 1; wait_for 5 form_gone Sheets; }
step "Start, Close DataSheet closes it" close_sheet
step "the data sheet opens again" open_sheet
step "the next double click sorts descending: the sort was kept" descending
step "the data sheet closes again" close_sheet

# ---- a symbol the symbol box does not know: the ratio links drop its list open ----

restart() { app_stop; app_start && probe; }
step "the program started again knows the set's three symbols" restart
new_symbol() {
  open_sets_editor || return 1
  click_control Form2 "Datatxt(3)"; type_text ORCL
  click_control Form2 cmd_OK; wait_for 5 form_gone Form2 || return 1
  sleep 0.5; probe; click_control Form1 "img(3)" 1 20 10; sleep 0.5
}
step "a fourth symbol added and its row clicked" new_symbol
symbol_list_drops() {
  open_sheet || return 1
  probe; click_control Sheets "Panel1(5)"; sleep 0.4
  probe; click_control Sheets "lbl_QC(0)"
  wait_for 5 window_shown "No stock symbol selected" || return 1
  sleep 0.5; keys Return
  # The symbol list opens as a menu window of its own under the box.
  wait_for 5 eval 'probe && [ -n "$(window_of menu)" ]' || return 1
  echo "  (list at $(window_of menu | cut -d' ' -f1-4))"
  keys Escape
}
step "a ratio link with no symbol chosen tells so and drops the symbol list open" symbol_list_drops
step "nothing was handed to the browser for it" eval '! grep -q wchart "$OPENED"'

journey_end
