#!/usr/bin/env bash
# The stock screener as a person uses it: a screen described by clicks on its options and a
# choice in the industry list, handed to the browser exactly; Reset; closed and opened again.
J_NAME=screener
source "$(dirname "$0")/journey.sh"
journey_begin "$@"
step "the program starts" app_start

open_screener() {
  click_control Form1 "Picture1(5)" || return 1
  wait_for 10 form_shown Scr || return 1
  [ "$(window_caption_of Scr)" = "Pellandor Screen" ] &&
    [ "$(value_of Scr lstIndestry)" = 0 ] &&
    [[ "$(text_of Scr lstIndestry)" == "All Industries|"* ]]
}
step "Screen opens the screener, \"All Industries\" chosen" open_screener
shot opened

choose() { click_control Scr "$1" 1 8 8; }   # an option, pressed on its round button

# shows_query QUERY: Show hands exactly this screen's address to the browser.
shows_query() {
  local before; before=$(opened_count)
  click_control Scr cmdShow || return 1
  wait_for 5 sh -c "[ \$(wc -l <'$OPENED') -gt $before ]" || return 1
  local got; got=$(tail -n1 "$OPENED")
  [ "$got" = "$PELLANDOR_SITE_ROOT/screen/basicscreen.asp?noofrecs=25$1&name=Select" ] ||
    { echo "  opened: $got"; return 1; }
}

step "a fresh screen sends the industry only" shows_query "&industry=0"

# The industry list's row of a name, counted from 0.
industry_row() { text_of Scr lstIndestry | tr '|' '\n' | grep -nxF "$1" | cut -d: -f1 | awk '{ print $1 - 1 }'; }

choose_industry() {  # by the keys, from the first row
  probe
  local row; row=$(industry_row "$1")
  [ -n "$row" ] || { echo "  no industry $1"; return 1; }
  click_control Scr lstIndestry 1 20 6        # the first row
  keys Home 2>/dev/null
  local i; for ((i = 0; i < row; i++)); do xdotool key Down; done
  sleep 0.4; probe
  [ "$(value_of Scr lstIndestry)" = "$row" ] || { echo "  row $(value_of Scr lstIndestry), wanted $row"; return 1; }
}

worked_example() {
  choose "opt_SP(2)"; choose "opt_PBV(3)"; choose "opt_PER(2)"; choose "opt_FYEEG(4)"
  choose "opt_Analysts(1)"; choose "opt_PEG(1)"; choose "opt_HEEG(1)"; choose "opt_CDY(1)"
  choose_industry "COMP-SOFTWARE" || return 1
  sleep 0.3; probe
  [ "$(value_of Scr 'opt_SP(2)')" = 1 ] && [ "$(value_of Scr 'opt_CDY(1)')" = 1 ] || return 1
  shows_query "&sandp=2&industry=44&book=3&pe=2&est=4&analyst=1&peg=1&hist=1&yield=1"
}
step "the screen of the worked example reaches the browser exactly" worked_example
shot worked-example

chosen_blue() {
  # the chosen option's caption is blue, the one beside it grey
  probe
  read -r x y w h <<<"$(rect_of Scr 'opt_PBV(3)')"
  import -window root -crop "${w}x${h}+$x+$y" -depth 8 txt:- 2>/dev/null |
    awk 'NR > 1 { gsub(/[()]/, "", $2); split($2, c, ","); if (c[3] > 200 && c[1] < 60 && c[2] < 60) n++ } END { exit n > 3 ? 0 : 1 }'
}
step "the chosen option's caption is blue" chosen_blue

step "Show again opens the same address, nothing doubled" \
  shows_query "&sandp=2&industry=44&book=3&pe=2&est=4&analyst=1&peg=1&hist=1&yield=1"

reset() { click_control Scr cmdReset && sleep 0.3 && shows_query "&sandp=1&industry=0"; }
step "Reset: S&P \"Yes\", every other group \"None\", all industries" reset

reopen() {
  choose "opt_PEG(6)"
  wm_close_window "Pellandor Screen"
  wait_for 5 form_gone Scr || return 1
  open_screener || return 1
  [ "$(value_of Scr 'opt_PEG(0)')" = 1 ] && shows_query "&industry=0"
}
step "closed and opened again, the screener shows a fresh screen" reopen

journey_end
