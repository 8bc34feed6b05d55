#!/usr/bin/env bash
# Journey: texts are shown whole. A person enters a full set, runs an update and reads the
# current-prices rows, as received and with decimals; every row's text ends inside its row.
# In the options dialog the long task captions stay inside their columns: the two-line one
# does not run under the next column, the last one of the right column does not reach the
# frame.
J_NAME=text_fits
source "$(dirname "$0")/journey.sh"
journey_begin "$@"

SYMBOLS=(AAPL MSFT INTC CSCO ORCL AMZN QCOM AMGN DELL EBAY IBM)

enter_set() {
  open_setting 1 Form2 || return 1
  local k
  for k in "${!SYMBOLS[@]}"; do
    click_control Form2 "Datatxt($k)" || return 1
    type_text "${SYMBOLS[$k]}"
  done
  click_control Form2 cmd_OK && wait_for 5 form_gone Form2
}

# Every row shows its prices, and the run has ended (no task counter).
rows_priced() {
  probe || return 1
  [ -z "$(text_of Form1 "Panel1(7)")" ] || return 1
  local k
  for k in $(seq 0 10); do drawn_on Form1 "img($k)" | grep -q "Volume: " || return 1; done
}
run_update() { click_control Form1 "Picture1(0)" && wait_for 120 rows_priced; }

# No text in a band of pixel columns at a control's right edge: DX columns from that edge
# (negative: inside the control), W columns wide. Text is dark or grey on a light ground.
no_text_at_right() {
  local r; r=$(rect_of "$1" "$2")
  [ -n "$r" ] || { echo "  (no control $1.$2)"; return 1; }
  read -r x y w h <<<"$r"
  local darkest
  darkest=$(import -window root -crop "${4}x$h+$((x + w + $3))+$y" -depth 8 txt:- 2>/dev/null |
    awk 'NR > 1 { gsub(/[()]/, "", $2); split($2, c, ","); v = c[1] + c[2] + c[3]; if (min == "" || v < min) min = v }
         END { print min }')
  [ -n "$darkest" ] && [ "$darkest" -ge 630 ] || { echo "  ($1.$2 shows text at its right edge: $darkest)"; return 1; }
}
all_rows_end_inside() {
  local k ok=0
  for k in $(seq 0 10); do no_text_at_right Form1 "img($k)" -6 6 || ok=1; done
  return $ok
}

decimals_on() {
  open_setting 2 Options || return 1
  click_control Options "ChkNumeric(0)" && click_control Options cmd_OK && wait_for 5 form_gone Options || return 1
  probe && drawn_on Form1 "img(0)" | grep -q "Volume: " && ! drawn_on Form1 "img(0)" | grep -q "/"
}

options_open() { open_setting 2 Options; }
options_cancel() { click_control Options cmd_cancel && wait_for 5 form_gone Options; }

app_start
step "a full set entered by typing in the sets editor" enter_set
step "an update run fills every row with prices" run_update
shot rows-as-received
step "every row's prices end inside the row" all_rows_end_inside
step "decimals chosen in the options dialog redraw the rows" decimals_on
shot rows-decimals
step "with decimals every row's prices end inside the row" all_rows_end_inside
step "the options dialog opens" options_open
shot options
step "the two-line task caption stays in the left column" no_text_at_right Options "chkUpdate(5)" -6 6
step "the right column's longest caption stays inside the frame" no_text_at_right Options "chkUpdate(22)" 0 2
step "the options dialog closes with Cancel" options_cancel
journey_end
