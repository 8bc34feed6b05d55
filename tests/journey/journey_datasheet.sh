#!/usr/bin/env bash
# The data sheet as a person uses it after an update run: every view of every status-bar
# menu, the symbol list, sorting by double click, a column dragged to another place, the
# window resized, closed and opened again, and the HTML report handed to the browser.
J_NAME=datasheet
source "$(dirname "$0")/journey.sh"
journey_begin "$@"

# Symbols typed into a set take part in the per-stock downloads from the next start on.
prepare() {
  app_start || return 1
  enter_symbols ibm:100:150 msft:5:500 || return 1
  app_restart || return 1
  run_update 90
}
step "a set of two stocks, the program started again and updated" prepare

open_sheet() {
  click_control Form1 "Picture1(2)" || return 1
  wait_for 10 form_shown Sheets || return 1
  [ "$(window_caption_of Sheets)" = "Current Prices" ] &&
    [ "$(text_of Sheets Cob_Stock)" = "IBM|MSFT" ]
}
step "Data Sheet opens on the current prices, its symbol list holding the set" open_sheet
shot opened

grid_filled() {  # at least $1 rows with text below the title row
  local n; n=$(grid_rows Sheets FG | tail -n +2 | grep -cv '^|*$')
  [ "$n" -ge "$1" ] || { echo "  $n rows with text"; return 1; }
}

choose_view() {  # $1 label index, $2 entry, then: the caption wanted (a pattern), rows wanted
  click_control Sheets "Panel1($1)" || return 1
  menu_pick "$2"
  wait_for 8 view_shows "$3" "$4" && return 0
  echo "  caption: $(window_caption_of Sheets)"
  grid_filled "$4"
  return 1
}
view_shows() { probe && [[ "$(window_caption_of Sheets)" =~ $1 ]] && grid_filled "$2" >/dev/null; }

# Consultation: every entry that can be chosen (the last two are greyed).
while IFS='|' read -r entry caption rows; do
  step "Consultation > entry $entry shows \"$caption\"" choose_view 1 "$entry" "$caption" "$rows"
done <<'EOF'
1|^Top 25 Earnings Surprises|5
2|^Current Prices$|2
3|^Percentage Winners|5
4|^Percentage Losers|5
5|^Largest % Gain In Price|5
6|^Largest % Loss In Price|5
7|^Largest % Gain In Volume|5
8|^Largest % Loss In Volume|5
9|52.Week.*High|5
10|52.Week.*Low|5
11|Most Active|5
12|Upgrades|2
13|Downgrades|2
14|Coverage|2
EOF
shot consultation

choose_symbol() {
  click_control Sheets Cob_Stock || return 1
  sleep 0.4; keys Down Return; sleep 0.8; probe
  local i; i=$(value_of Sheets Cob_Stock)
  [ "$i" = 0 ] || [ "$i" = 1 ] || return 1
  SYMBOL=$(text_of Sheets Cob_Stock | cut -d'|' -f$((i + 1)))
}
step "the symbol list chooses a stock of the set" choose_symbol

while IFS='|' read -r label entry caption rows; do
  step "$([ "$label" = 2 ] && echo "Stock Data" || echo Options) > entry $entry shows \"$caption\"" \
    choose_view "$label" "$entry" "$caption" "$rows"
done <<'EOF'
2|1|Balance Sheet|5
2|2|Income Statement|5
2|3|Growth|2
2|4|History|2
2|5|Recommendations|2
2|6|Insider|2
2|7|Quarterly|2
3|1|Option|5
3|2|Put|5
EOF
shot stock-data

# report NAME: Reports > HTML for the view shown; the page is written, handed to the browser,
# holds the view's table and no script, and (where Chromium is installed) renders.
report() {
  local before; before=$(opened_count)
  click_control Sheets "Panel1(6)" && menu_pick 1
  wait_for 10 sh -c "[ \$(wc -l <'$OPENED') -gt $before ]" || return 1
  local f; f=$(tail -n1 "$OPENED"); f=${f#file://}
  [ -f "$f" ] || { echo "  no file: $f"; return 1; }
  grep -qi "<table" "$f" || { echo "  no table in $f"; return 1; }
  ! grep -qi "<script" "$f" || { echo "  a script in the report"; return 1; }
  cp "$f" "$J_SHOTS/report-$1.html"
  if command -v chromium >/dev/null; then
    rm -f "$J_SHOTS/report-$1.png"
    timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-javascript \
      --user-data-dir="$J_TMP/chromium" --screenshot="$J_SHOTS/report-$1.png" --window-size=1000,800 \
      "file://$f" >/dev/null 2>&1
    [ -s "$J_SHOTS/report-$1.png" ] || { echo "  chromium did not render it"; return 1; }
  fi
}

# One report of each kind: the view is chosen, then its report written.
report_of() { choose_view "$1" "$2" "$3" 1 && report "$4"; }
while IFS='|' read -r label entry caption name; do
  step "Reports > HTML of the $name view is written and opened" report_of "$label" "$entry" "$caption" "$name"
done <<'EOF'
3|2|Put|options
2|1|Balance Sheet|statement
2|6|Insider|insiders
2|7|Quarterly|quarterly
1|1|^Top 25 Earnings Surprises|surprises
1|2|^Current Prices$|prices
1|3|^Percentage Winners|winners
1|5|^Largest % Gain In Price|bigmovers
1|12|Upgrades|upgrades
EOF

# ---- sorting, dragging, resizing, closing and opening again ----

prices_order() { grid_rows Sheets FG | tail -n +3 | cut -d'|' -f1 | grep . | tr '\n' ,; }

sort_prices() {
  choose_view 1 2 '^Current Prices$' 2 || return 1
  local xy; xy=$(grid_cell_at Sheets FG 2 1); read -r x y <<<"$xy"
  pointer_to "$x" "$y" && xdotool click --repeat 2 --delay 80 1
  sleep 0.6; probe
  local first; first=$(grid_rows Sheets FG | sed -n 3p | cut -d'|' -f2)
  local second; second=$(grid_rows Sheets FG | sed -n 4p | cut -d'|' -f2)
  awk -v a="$first" -v b="$second" 'BEGIN { exit (a + 0 <= b + 0) ? 0 : 1 }' ||
    { echo "  not ascending: $first, $second"; return 1; }
  echo "$(prices_order)" >"$J_TMP/order1"
}
step "a double click sorts the rows by the column, ascending first" sort_prices

drag_column() {
  probe
  local before; before=$(grid_rows Sheets FG | head -n1 | cut -d'|' -f2)
  local a b; a=$(grid_cell_at Sheets FG 0 1); b=$(grid_cell_at Sheets FG 0 4)
  read -r x1 y1 <<<"$a"; read -r x2 y2 <<<"$b"
  pointer_to "$x1" "$y1" && xdotool mousedown 1
  for dx in 5 15 30 60; do pointer_to $((x1 + dx)) "$y1"; sleep 0.05; done
  pointer_to "$x2" "$y2"; sleep 0.1
  xdotool mouseup 1
  sleep 0.6; probe
  local title; title=$(grid_rows Sheets FG | head -n1)
  [ "$(cut -d'|' -f2 <<<"$title")" != "$before" ] && [ "$(cut -d'|' -f5 <<<"$title")" = "$before" ] ||
    { echo "  titles: $title"; return 1; }
}
step "a column title dragged onto another column moves the column there" drag_column

resize() {
  choose_view 1 3 '^Percentage Winners' 5 || return 1   # a view whose columns fit the width
  local wid; wid=$(xdotool search --name "^$(window_caption_of Sheets)\$" | head -n1)
  [ -n "$wid" ] || return 1
  read -r _ _ w0 _ <<<"$(rect_of Sheets FG)"
  xdotool windowsize --sync "$wid" 900 500; sleep 0.8; probe
  read -r _ _ w1 _ <<<"$(rect_of Sheets FG)"
  read -r _ _ ww _ _ <<<"$(window_of Sheets)"
  [ "$w1" -lt "$w0" ] && [ "$w1" -le "$ww" ] || { echo "  grid $w0 -> $w1 in a window of $ww"; return 1; }
  # the columns are fitted again to the new width
  local sum; sum=$(awk -F'\t' '$1 == "X" && $2 == "Sheets" { n = split($4, w, "|"); s = 0; for (k = 1; k <= n; k++) s += w[k]; print s; exit }' <<<"$PROBE_TEXT")
  [ "$sum" -le $((w1 + 40)) ] || { echo "  columns $sum wide in a grid of $w1"; return 1; }
}
step "resizing the window fits the grid and its columns again" resize
shot resized

close_reopen() {
  click_control Sheets "Panel1(0)" && menu_pick 1      # Start > Close DataSheet
  wait_for 5 form_gone Sheets || return 1
  click_control Form1 "Picture1(2)" || return 1
  wait_for 10 form_shown Sheets || return 1
  sleep 0.5
  choose_view 1 2 '^Current Prices$' 2 || return 1
  # the sort direction was kept: the next double click sorts descending
  local xy; xy=$(grid_cell_at Sheets FG 2 1); read -r x y <<<"$xy"
  pointer_to "$x" "$y" && xdotool click --repeat 2 --delay 80 1
  sleep 0.6; probe
  local first second
  first=$(grid_rows Sheets FG | sed -n 3p | cut -d'|' -f2)
  second=$(grid_rows Sheets FG | sed -n 4p | cut -d'|' -f2)
  [ -n "$first" ] && [ -n "$second" ] || { echo "  a stock's row out of sight: '$first', '$second'"; return 1; }
  awk -v a="$first" -v b="$second" 'BEGIN { exit (a + 0 >= b + 0) ? 0 : 1 }' ||
    { echo "  not descending after reopening: $first, $second"; return 1; }
}
step "closed and opened again, the data sheet keeps its sort direction" close_reopen

# Opened again, the data sheet shows the prices as its load asks and runs no other view: the
# statement shown when it was closed is not read again, so its spoilt page shows no warning.
bad_box() { probe && [ "$(window_caption_of -)" = "Bad Downloaded Data" ]; }
reopen_after_statement() {
  choose_view 2 2 'Income Statement' 5 || return 1
  local f
  for f in "$PROGRAM_FOLDER"/Cache/DataSheet/AIS*.Sh; do printf '\001\002 no page\000 at all' >"$f"; done
  click_control Sheets "Panel1(0)" && menu_pick 1      # Start > Close DataSheet
  wait_for 5 form_gone Sheets || return 1
  click_control Form1 "Picture1(2)" || return 1
  wait_for 10 form_shown Sheets || return 1
  sleep 1.5
  if bad_box; then keys Return; sleep 0.5; echo "  a \"Bad Downloaded Data\" box for the statement"; return 1; fi
  probe
  [ "$(window_caption_of Sheets)" = "Current Prices" ] || { echo "  caption: $(window_caption_of Sheets)"; return 1; }
}
step "closed after a statement and opened again, it shows the prices and nothing else" reopen_after_statement

wm_close() {
  wm_close_window "$(window_caption_of Sheets)"
  wait_for 5 form_gone Sheets && app_running && probe && [ -n "$(window_of Form1)" ]
}
step "the window manager's close puts the data sheet away; the program runs on" wm_close

journey_end
