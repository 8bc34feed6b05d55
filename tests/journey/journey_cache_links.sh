#!/usr/bin/env bash
# Yesterday's pages and their links, as a person meets them: an update run against sites that
# answer every page short keeps the cached pages the data sheet shows; a link whose address is
# relative to its site's root opens on that site; a report whose folder has gone, or whose
# file has no name, is not handed to the browser, and a box says which file could not be
# written; links the program refuses show as plain text.
J_NAME=cache_links
source "$(dirname "$0")/journey.sh"
journey_begin "$@"

SITE=$PELLANDOR_SITE_ROOT
SHEET_DIR=$PROGRAM_FOLDER/Cache/DataSheet
SURPRISES=$SHEET_DIR/25_surp.Sh

# The body of a page of the sample site (plain HTTP/1.0, no tool but bash).
http_get() {
  exec 3<>"/dev/tcp/127.0.0.1/$SITE_PORT" || return 1
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$1" "$SITE_PORT" >&3
  sed '1,/^\r\{0,1\}$/d' <&3
  exec 3<&-
}

# Yesterday's surprises page, as a run against the sites left it, its company links made
# relative to the site's root ("/newsquote/q?s=..."), as some sites write them.
seed() {
  mkdir -p "$SHEET_DIR"
  http_get "/company/cgi-bin/25_surp" | sed "s#href=\"$SITE/#href=\"/#g" >"$SURPRISES" || return 1
  [ "$(stat -c %s "$SURPRISES")" -ge 1000 ] && grep -q 'href="/newsquote/' "$SURPRISES" &&
    cp "$SURPRISES" "$J_TMP/yesterday.Sh"
}
step "yesterday's surprises page lies in the cache" seed

# Every address the program fetches answers with a page of a few bytes.
export PELLANDOR_SITE_ROOT=$SITE/_fault/short

short_run() {
  app_start || return 1
  local before; before=$(requests_of)
  click_control Form1 "Picture1(0)" || return 1
  sleep 1
  wait_for 90 update_idle || { echo "  the run did not end"; return 1; }
  [ "$(requests_of)" -gt "$before" ] || { echo "  nothing was fetched"; return 1; }
  cmp -s "$SURPRISES" "$J_TMP/yesterday.Sh" || { echo "  the cached page changed or went"; return 1; }
}
update_idle() { probe && [ "$(text_of Form1 'lblDesc(0)')" = Update ]; }
step "an update run whose pages all come back short leaves yesterday's page in place" short_run

open_surprises() {
  click_control Form1 "Picture1(2)" || return 1
  wait_for 10 form_shown Sheets || return 1
  click_control Sheets "Panel1(1)" || return 1
  menu_pick 1
  sleep 0.8
  probe
  [[ "$(window_caption_of Sheets)" =~ ^Top\ 25\ Earnings\ Surprises ]] ||
    { echo "  caption: $(window_caption_of Sheets)"; return 1; }
  # the first company of yesterday's page, with its address in the hidden column
  local row; row=$(grid_rows Sheets FG | sed -n 3p)
  [ "$(cut -d'|' -f1 <<<"$row")" != "" ] && [[ "$(cut -d'|' -f6 <<<"$row")" == /newsquote/* ]] ||
    { echo "  row 2: $row"; return 1; }
}
step "the data sheet shows yesterday's surprises" open_surprises
shot surprises

# The topmost point of the grid drawn in the links' blue: the first link a person sees.
first_link_at() {
  read -r gx gy gw gh <<<"$(rect_of Sheets FG)"
  import -window root -crop "${gw}x${gh}+${gx}+${gy}" -depth 8 txt:- 2>/dev/null |
    awk -F'[,: ()]+' -v gx="$gx" -v gy="$gy" 'NR > 1 && $3 == 0 && $4 == 0 && $5 == 255 { print gx + $1, gy + $2; exit }'
}

open_link() {
  probe
  local address; address=$(grid_rows Sheets FG | sed -n 3p | cut -d'|' -f6)
  local before; before=$(opened_count)
  local xy; xy=$(first_link_at); [ -n "$xy" ] || { echo "  no link drawn"; return 1; }
  read -r x y <<<"$xy"
  click_at "$x" "$y"
  wait_for 5 sh -c "[ \$(wc -l <'$OPENED') -gt $before ]" || { echo "  nothing opened"; return 1; }
  local got; got=$(tail -n1 "$OPENED")
  [ "$got" = "$PELLANDOR_SITE_ROOT/company$address" ] || { echo "  opened: $got"; return 1; }
}
step "a company link relative to its site's root opens on the company-report site" open_link

box_shown() { probe && [ "$(window_caption_of -)" = "File Not Written" ]; }

report_not_written() {
  rm -rf "$PROGRAM_FOLDER/Cache/Reports"
  local before; before=$(opened_count)
  click_control Sheets "Panel1(6)" && menu_pick 1
  wait_for 15 box_shown || { echo "  no box"; return 1; }
  shot not-written
  grep -qF "$PROGRAM_FOLDER/Cache/Reports/Top 25 Earnings Surprises.htm" <<<"$PROBE_TEXT" ||
    { echo "  the box does not name the file"; return 1; }
  keys Return
  wait_for 5 eval '! box_shown' || { echo "  the box stays"; return 1; }
  sleep 0.5
  [ "$(opened_count)" = "$before" ] || { echo "  opened: $(tail -n1 "$OPENED")"; return 1; }
  [ ! -e "$PROGRAM_FOLDER/Cache/Reports" ]
}
step "a report whose folder has gone is not opened, and a box names the file" report_not_written

# No stock is chosen (the sets are empty): a stock's report has no name for its file, and a
# box says so, naming the file it would have been.
report_without_name() {
  click_control Sheets "Panel1(2)" && menu_pick 6      # Stock Data > the insider trades
  sleep 0.8
  local before; before=$(opened_count)
  click_control Sheets "Panel1(6)" && menu_pick 1
  wait_for 15 box_shown || { echo "  no box"; return 1; }
  shot no-name
  grep -qF "$PROGRAM_FOLDER/Cache/Reports/Insiders Traders/.htm" <<<"$PROBE_TEXT" ||
    { echo "  the box does not name the file"; return 1; }
  grep -qF "No stock symbol is chosen to name the file." <<<"$PROBE_TEXT" || { echo "  the box does not say why"; return 1; }
  keys Return
  wait_for 5 eval '! box_shown' || { echo "  the box stays"; return 1; }
  sleep 0.5
  [ "$(opened_count)" = "$before" ] || { echo "  opened: $(tail -n1 "$OPENED")"; return 1; }
  [ ! -e "$PROGRAM_FOLDER/Cache/Reports" ]
}
step "a stock's report without a stock chosen is not written, and a box says why" report_without_name

# A page whose company links are "javascript:" addresses: the program refuses them, so the
# companies show as plain text (nothing of the links' blue below the titles) and a click on
# one opens nothing.
refused_links_plain() {
  sed 's#href="/#href="javascript:/#g' "$J_TMP/yesterday.Sh" >"$SURPRISES" || return 1
  click_control Sheets "Panel1(1)" && menu_pick 1
  sleep 0.8
  probe
  local row; row=$(grid_rows Sheets FG | sed -n 3p)
  [[ "$(cut -d'|' -f6 <<<"$row")" == javascript:* ]] || { echo "  row 2: $row"; return 1; }
  local xy; xy=$(grid_cell_at Sheets FG 2 0); read -r x y <<<"$xy"
  read -r gx gy gw gh <<<"$(rect_of Sheets FG)"
  local top=$((y - 6))
  local blue
  blue=$(import -window root -crop "${gw}x$((gy + gh - top))+${gx}+${top}" -depth 8 txt:- 2>/dev/null |
    awk -F'[,: ()]+' 'NR > 1 && $3 == 0 && $4 == 0 && $5 == 255 { n++ } END { print n + 0 }')
  [ "$blue" = 0 ] || { echo "  $blue points of the links' blue"; return 1; }
  local before; before=$(opened_count)
  click_at "$x" "$y"
  sleep 1
  [ "$(opened_count)" = "$before" ] || { echo "  opened: $(tail -n1 "$OPENED")"; return 1; }
}
step "companies whose links are refused show as plain text, and a click opens nothing" refused_links_plain
shot refused-links

journey_end
