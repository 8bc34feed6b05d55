#!/usr/bin/env bash
# A new user's first hours with the main window: the first start, a set typed into the sets
# editor, options changed and kept, an update run watched to its end, both views of the rows
# with their alerts, the news ticker, Stop during a slow run, every entry of the main window's
# menus, and a restart that shows what the last run stored.
J_NAME=main
# Each answer of the site a tenth of a second late, so that a run can be watched on its way.
J_SITE_ARGS="--fault stall:0.1"
source "$(dirname "$0")/journey.sh"
journey_begin "$@"

# The splash: the program's window without a caption, 4515 x 4560 twips.
splash_shown() { local all; all=$(windows_listed); grep -F '("pellandor" "Pellandor")' <<<"$all" | grep "(has no name).* 301x304+" >/dev/null; }
splash_gone() { ! splash_shown; }
main_shown() { window_shown "$MAIN_CAPTION"; }

# ---- first start ----

first_start() {
  "$J_PROG" >>"$J_TMP/app.log" 2>&1 &
  J_APP=$!
  wait_for 10 splash_shown || return 1
  shot splash
  main_shown && return 1                       # not before the splash has stood
  wait_for 30 main_shown || return 1
  sleep 0.3
  probe
  read -r _ _ w h _ <<<"$(window_of Form1)"
  [ "$w" = 639 ] && [ "$h" = 426 ] || { echo "  main window ${w}x$h"; return 1; }
  wait_for 3 splash_gone
}
step "the splash shows, then the main window, 639 x 426" first_start
shot first-start


editor_open() { open_setting 1 Form2 && [ "$(window_caption_of Form2)" = Set1 ] && has_focus Form2 "Datatxt(0)"; }
step "Setting > Stock Symbols opens the sets editor on Set1, the first symbol box focused" editor_open

type_set() {
  type_text ibm; keys Tab; type_text 100; keys Tab; type_text 150; keys Tab
  type_text msft; keys Tab; type_text 5; keys Tab; type_text 500; keys Tab
  type_text aapl; keys Tab
  sleep 0.3; probe
  [ "$(text_of Form2 'Datatxt(0)')" = IBM ] && [ "$(text_of Form2 'Datatxt(1)')" = MSFT ] &&
    [ "$(text_of Form2 'txtLow(0)')" = 100 ] && [ "$(text_of Form2 'txtHigh(1)')" = 500 ] &&
    has_focus Form2 "txtLow(2)"
}
step "typed symbols turn upper case as the focus leaves them; Tab goes row by row" type_set

number_message() {
  type_text abc; keys Tab
  sleep 0.5; probe
  [ "$(window_caption_of -)" = "String is not legal number" ] || return 1
  grep -qF "Type only numbers please." <<<"$PROBE_TEXT" || return 1
  keys Return
  sleep 0.6; probe
  local ok=0
  [ -z "$(window_of -)" ] && [ "$(text_of Form2 'txtLow(2)')" = 0 ] && has_focus Form2 "txtLow(2)" && ok=1
  # (a second message would be a fault: it is put away so that the journey can go on)
  for _ in 1 2 3; do [ -n "$(window_of -)" ] || break; keys Return; sleep 0.5; probe; done
  [ $ok = 1 ]
}
step "letters in a price box: \"Type only numbers please.\", then 0 and the focus back there" number_message

price_centred() {
  # The price boxes show their text centred: the "0" stands in the middle of its box.
  probe
  read -r x y w h <<<"$(rect_of Form2 'txtLow(2)')"
  local left mid
  left=$(pixel_at $((x + 5)) $((y + h / 2)))
  [ "$left" = "255 255 255" ] || { echo "  left of the box: $left"; return 1; }
  # some dark text pixel near the middle
  import -window root -crop "$((w / 3))x$((h - 6))+$((x + w / 3))+$((y + 3))" -depth 8 txt:- 2>/dev/null |
    awk 'NR > 1 { gsub(/[()]/, "", $2); split($2, c, ","); if (c[1] + c[2] + c[3] < 720) n++ } END { exit n > 0 ? 0 : 1 }'
}
step "price boxes show their text centred" price_centred

rename_set() {
  probe
  dblclick_control Form2 lstSet 30 8 || return 1
  sleep 0.6; probe
  [ "$(window_caption_of -)" = "New Set Name" ] || return 1
  keys ctrl+a; type_text "Tech"; keys Return
  sleep 0.6; probe
  [[ "$(text_of Form2 lstSet)" == Tech\|Set2* ]] && [ "$(window_caption_of Form2)" = Tech ]
}
step "a double click on the set list renames Set1 to Tech" rename_set

editor_ok() {
  click_control Form2 cmd_OK
  wait_for 5 form_gone Form2 || return 1
  probe
  [ "$(text_of Form1 'Panel1(1)')" = Tech ] && [[ "$(text_of Form1 'lbl(0)')" == IBM* ]] &&
    [[ "$(text_of Form1 'lbl(1)')" == MSFT* ]] && [[ "$(text_of Form1 'lbl(2)')" == AAPL* ]]
}
step "OK closes the editor; the tab reads Tech and the rows IBM, MSFT, AAPL" editor_ok

options_change() {
  open_setting 2 Options || return 1
  probe
  [ "$(value_of Options 'chkUpdate(2)')" = 1 ] || return 1
  click_control Options "chkUpdate(2)" 1 8 8   # Update News off
  click_control Options "optShow(0)" 1 8 8     # Show Analysts Graph
  # The splash delay: typed over.
  click_control Options Text1; keys ctrl+a; type_text 0; keys Tab
  sleep 0.3; probe
  [ "$(value_of Options 'chkUpdate(2)')" = 0 ] || return 1
  click_control Options cmd_OK
  wait_for 5 form_gone Options || return 1
  open_setting 2 Options || return 1
  probe
  local ok=0
  [ "$(value_of Options 'chkUpdate(2)')" = 0 ] && [ "$(value_of Options 'optShow(0)')" = 1 ] &&
    [ "$(text_of Options Text1)" = 0 ] && ok=1
  click_control Options "chkUpdate(2)" 1 8 8   # News on again for the ticker
  click_control Options cmd_OK
  wait_for 5 form_gone Options && [ $ok = 1 ]
}
step "options changed with OK are there when the dialog opens again" options_change

# Symbols typed into a set take part in the per-stock downloads from the next start on.
restart_with_set() {
  app_restart || return 1
  probe
  [ "$(text_of Form1 'Panel1(1)')" = Tech ] || return 1
  click_control Form1 "Panel1(1)"; sleep 0.5; probe   # the set's tab draws its rows
  [[ "$(text_of Form1 'lbl(0)')" == IBM* ]]
}
step "started again, the program shows the set Tech" restart_with_set

# ---- an update run ----

run_watched() {
  : >"$J_TMP/seen"
  # The middle of the first row, on the screen: the row is drawn anew once its stock's page
  # has come, while the run goes on.
  probe || return 1
  local rx ry rw rh; read -r rx ry rw rh <<<"$(rect_of Form1 'img(0)')"
  local row_x=$((rx + rw / 2)) row_y=$((ry + rh / 2))
  local row_before; row_before=$(pixel_at "$row_x" "$row_y")
  click_control Form1 "Picture1(0)" || return 1
  local end=$((SECONDS + 60))
  while [ $SECONDS -lt $end ]; do
    probe || return 1
    printf '%s\t%s\t%s\t%s\t%s\n' "$(window_caption_of Form1)" "$(text_of Form1 'Panel1(6)')" \
      "$(text_of Form1 'Panel1(7)')" "$(text_of Form1 'lblDesc(0)')" "$(pixel_at "$row_x" "$row_y")" >>"$J_TMP/seen"
    [ "$(text_of Form1 'lblDesc(0)')" = Update ] && [ "$(wc -l <"$J_TMP/seen")" -gt 1 ] && break
    sleep 0.1
  done
  sort -u "$J_TMP/seen" >"$J_SHOTS/run-seen.txt"
  grep -q $'^Pellandor 3.3   Updating .*\tStop\t' "$J_TMP/seen" || { echo "  no progress caption"; return 1; }
  grep -qP '\t\d+/\d+\t' "$J_TMP/seen" || { echo "  no counter"; return 1; }
  awk -F'\t' -v before="$row_before" '$4 == "Stop" && $5 != before { found = 1 } END { exit !found }' "$J_TMP/seen" ||
    { echo "  the first row was not drawn anew while the run went on (its middle stayed $row_before)"; return 1; }
  local last; last=$(tail -n1 "$J_TMP/seen" | cut -f1-4)
  [ "$last" = $'Pellandor 3.3\tThe request has completed and all data has been received.\t\tUpdate' ] ||
    { echo "  at the end: $last"; return 1; }
}
step "Update runs to its end: progress caption, status texts, counter, the first row drawn as its page comes, then idle" run_watched
shot after-run

status_whole() {
  # The last status text stands whole on one line of the status bar.
  probe
  read -r x y w h <<<"$(rect_of Form1 'Panel1(6)')"
  read -r _ sy _ sh <<<"$(rect_of Form1 StatusBar1)"
  [ $((y + h)) -le $((sy + sh)) ] || { echo "  status label runs below the bar"; return 1; }
  local tw
  tw=$(text_of Form1 'Panel1(6)' | wc -c)
  [ "$h" -le 22 ] && [ "$w" -gt 0 ] && [ "$tw" -gt 10 ]
}
step "the last status text is whole" status_whole

graph_rows() {
  click_control Form1 "Picture1(1)" && menu_pick 1
  sleep 0.8; probe
  pictures_on Form1 "img(0)" | grep -q . || { echo "  no bar drawn for IBM"; return 1; }
  probe_line C Form1 "Line1(0)" | grep -q .
}
step "the analysts' graph shows a bar in each row and its scale" graph_rows

details_view() {
  click_control Form1 "Picture1(1)" && menu_pick 2
  sleep 0.8; probe
  drawn_on Form1 "img(0)" | grep -q "Price: " || return 1
  drawn_on Form1 "img(0)" | grep -q "Volume: " || return 1
  # IBM at 100..150 and MSFT at 5..500: at the sample site's prices IBM is below its low.
  pictures_on Form1 "img(0)" | grep -q "Low.kep" || { echo "  no alert on IBM: $(pictures_on Form1 'img(0)')"; return 1; }
  [ -z "$(probe_line C Form1 'Line1(0)')" ]
}
step "Show > Current Prices draws prices, changes, volumes and the low alert" details_view
shot details-view

ticker() {
  click_control Form1 "img(0)" || return 1
  sleep 0.5; probe
  local items='*Latest*;*;*'   # the item naming the stock, then its news
  # shellcheck disable=SC2053
  [[ "$(text_of Form1 NewsTicker1)" == $items ]] || { echo "  ticker: $(text_of Form1 NewsTicker1 | cut -c1-80)"; return 1; }
  local before; before=$(opened_count)
  read -r x y w h <<<"$(rect_of Form1 NewsTicker1)"
  # With the pointer off it, the strip moves (between its stands on each item): what it shows
  # changes within a few seconds.
  pointer_to $((x + w / 2)) $((y + h + 60)); sleep 0.5
  strip() { import -window root -crop "${w}x${h}+${x}+${y}" "$J_TMP/strip-$1.png" 2>/dev/null; }
  strip 0
  local moved=""
  for i in $(seq 1 8); do
    sleep 0.5; strip "$i"
    [ "$(compare -metric AE "$J_TMP/strip-0.png" "$J_TMP/strip-$i.png" null: 2>&1)" != 0 ] && { moved=1; break; }
  done
  shot ticker
  [ -n "$moved" ] || { echo "  the strip stands still"; return 1; }
  for _ in $(seq 1 20); do
    pointer_to $((x + w / 2)) $((y + h / 2)); sleep 0.2
    xdotool click 1; sleep 0.4
    [ "$(opened_count)" -gt "$before" ] && break
    pointer_to $((x + w / 2)) $((y + h + 60)); sleep 1.2
  done
  [ "$(opened_count)" -gt "$before" ] || return 1
  tail -n1 "$OPENED" | grep -q "^http://127.0.0.1:$SITE_PORT/.*story" || { echo "  opened: $(tail -n1 "$OPENED")"; return 1; }
}
step "a row click fills the ticker; a ticker item hands its story to the browser" ticker

# ---- the menus ----

start_menu() { click_control Form1 "Panel1(0)" && menu_pick "$@"; }

menu_entry() {  # what, then the check
  local kind=$1; shift
  case $kind in
    form) local form=$1 closer=$2; shift 2
          start_menu "$@"; wait_for 5 form_shown "$form" || return 1
          if [ "$closer" = wm ]; then wm_close_window "$(window_caption_of "$form")"
          else click_control "$form" "$closer"; fi
          wait_for 5 form_gone "$form" ;;
    open) local pattern=$1; shift
          local before; before=$(opened_count)
          start_menu "$@"; wait_for 5 sh -c "[ \$(wc -l <'$OPENED') -gt $before ]" || return 1
          tail -n1 "$OPENED" | grep -qE "$pattern" || { echo "  opened: $(tail -n1 "$OPENED")"; return 1; } ;;
  esac
}

load_from_disk() {
  start_menu 1 2; sleep 0.6; probe   # Action > Load From Disk (Stop is greyed while idle)
  pictures_on Form1 "img(0)" | grep -q .
}
step "Start > Action > Load From Disk draws the rows" load_from_disk

hang_up() { start_menu 1 3; sleep 0.5; app_running && probe && [ -n "$(window_of Form1)" ]; }
step "Start > Action > Hang Up, with nothing brought up, changes nothing" hang_up

sets_entries() {
  local n
  for n in 2 3 4 5 1; do
    start_menu 2 "$n"; sleep 0.5; probe
    [ "$(text_of Form1 "Panel1($n)" )" != "" ] || return 1
    local want=$([ "$n" = 1 ] && echo "IBM*" || echo "")
    # shellcheck disable=SC2053
    [[ "$(text_of Form1 'lbl(0)')" == $want ]] || { echo "  set $n row 0: $(text_of Form1 'lbl(0)')"; return 1; }
  done
}
step "Start > Sets chooses each of the five sets" sets_entries

step "Start > Setting > Stock Symbols opens the sets editor" menu_entry form Form2 cmd_cancel 3 1
step "Start > Setting > Option opens the options dialog" menu_entry form Options cmd_cancel 3 2

help_listed() { local all; all=$(windows_listed); grep -qi '"[^"]*help[^"]*"' <<<"$all"; }
help_contents() {
  start_menu 4 1
  wait_for 5 help_listed
}
step "Start > Help > Pellandor Help opens the help" help_contents
xdotool search --name "[Hh]elp" 2>/dev/null | head -n1 | while read -r w; do xdotool windowactivate --sync "$w" key alt+F4; done; sleep 0.3

step "Start > Help > Analysts List opens the analyst list" menu_entry form Form3 wm 4 2
step "Start > Help > Report On Bugs starts a mail" menu_entry open '^mailto:.*Bug' 4 3

tell_friend() {
  local before; before=$(opened_count)
  start_menu 4 4; sleep 0.6; probe
  [ "$(window_caption_of -)" = "Enter Email" ] || return 1
  keys ctrl+a; type_text "ann@example.org"; keys Return
  wait_for 5 sh -c "[ \$(wc -l <'$OPENED') -gt $before ]" || return 1
  tail -n1 "$OPENED" | grep -q '^mailto:ann@example.org?'
}
step "Start > Help > Tell It To Your Friends asks the address and starts a mail to it" tell_friend
step "Start > Help > Check For Upgrade opens the maker's page" menu_entry open '^https?://' 4 5
step "Start > Help > Contact Us starts a mail" menu_entry open '^mailto:' 4 6

about() {
  start_menu 4 7; sleep 1; probe
  grep -q $'^W\tfrmSplash' <<<"$PROBE_TEXT"
}
step "Start > Help > About Pellandor shows the About window" about
shot about
keys Escape; sleep 0.3; probe; [ -n "$(window_of frmSplash)" ] && click_control frmSplash "$(awk -F'\t' '$1=="C" && $2=="frmSplash" {print $3; exit}' <<<"$PROBE_TEXT")"; sleep 0.5

view_menu() {
  click_control Form1 "Picture1(1)" && menu_pick 1; sleep 0.6; probe
  [ -n "$(probe_line C Form1 'Line1(0)')" ] || return 1
  click_control Form1 "Picture1(1)" && menu_pick 2; sleep 0.6; probe
  [ -z "$(probe_line C Form1 'Line1(0)')" ] && drawn_on Form1 "img(0)" | grep -q "Price: "
}
step "Show: the graph and the current prices, each drawn when chosen" view_menu

web_menu() {  # web menu: Charts (its entries), News (its entries), Reports, Profile
  click_control Form1 "img(0)"; sleep 0.3
  local path before
  for path in "1 1" "1 2" "1 3" "2 1" "2 2" "2 3" "3" "4"; do
    before=$(opened_count)
    # shellcheck disable=SC2086
    click_control Form1 "Picture1(3)" && menu_pick $path
    wait_for 5 sh -c "[ \$(wc -l <'$OPENED') -gt $before ]" || { echo "  web entry $path opened nothing"; return 1; }
    tail -n1 "$OPENED" | grep -q "IBM" || { echo "  web entry $path: $(tail -n1 "$OPENED")"; return 1; }
  done
}
step "every entry of the Web menu opens a page of the selected stock" web_menu

stock_popup() {
  click_control Form1 "img(1)" 3 || return 1
  sleep 0.5
  menu_pick 1    # Update Selected (the two entries above it are greyed)
  sleep 0.5
  wait_for 60 update_idle || return 1
  click_control Form1 "img(1)" 3 && menu_pick 2   # Stock Properties
  wait_for 5 form_shown Properties
}
step "the stock popup: Update Selected fetches the stock, Stock Properties opens" stock_popup
probe; [ -n "$(window_of Properties)" ] && { xdotool key Escape; sleep 0.3; probe; [ -n "$(window_of Properties)" ] && click_control Properties cmd_cancel; }
sleep 0.3

# ---- Stop during a slow run ----

slow_stop() {
  local slow; slow=$(site_start_extra slow --fault stall:2)
  app_stop
  PELLANDOR_SITE_ROOT=$slow app_start || return 1
  click_control Form1 "Picture1(0)" || return 1
  wait_for 10 sh -c "[ \$(grep -c . '$J_TMP/slow.log') -ge 1 ]" || true
  sleep 1.5; probe
  [ "$(text_of Form1 'lblDesc(0)')" = Stop ] || { echo "  no run going"; return 1; }
  click_control Form1 "Picture1(0)"
  local by=$(($(date +%s%N) + 1000000000))
  until update_idle; do
    [ "$(date +%s%N)" -lt "$by" ] || { echo "  still running a second after Stop"; return 1; }
    sleep 0.05
  done
  # A request under way when Stop came is logged when the site answers it, two seconds on.
  local n0; n0=$(requests_of slow)
  sleep 2.5; local n1; n1=$(requests_of slow); sleep 2.5; local n2; n2=$(requests_of slow)
  [ "$n1" -le $((n0 + 1)) ] || { echo "  requests after Stop: $n0 -> $n1"; return 1; }
  [ "$n1" = "$n2" ] || { echo "  requests after Stop: $n1 -> $n2"; return 1; }
}
step "Stop during a slow run: idle within a second, no request after it" slow_stop

# ---- restart ----

step "Start > Shut Down Pellandor ends the program" app_quit

restart() {
  app_start || return 1
  probe
  [ "$(text_of Form1 'Panel1(1)')" = Tech ] || return 1
  click_control Form1 "Panel1(1)"; sleep 0.5; probe
  [[ "$(text_of Form1 'lbl(0)')" == IBM* ]] &&
    pictures_on Form1 "img(0)" | grep -q .
}
step "a restart shows the sets, the view and the rows the last run stored" restart
shot restart

journey_end
