#!/usr/bin/env bash
# The system's conventions on the real window.
# A German user: the current prices show with the German thousands separator and decimal
# sign, while the quote stored in the settings in its own fixed form ("1,234,500", "45 3/8")
# is read as it is. The settings are set with the sqlite3 program as the README tells, the
# default connection entry with the README's own command.
# A machine without a network (a network namespace of its own: loopback only): "Update"
# asks to connect; "Yes" brings the default entry up through NetworkManager (a recording
# nmcli), Hang Up brings down that one and only once; without NetworkManager the user is told.
J_NAME=system_conventions
source "$(dirname "$0")/journey.sh"
journey_begin "$@"

DB=$XDG_CONFIG_HOME/pellandor/settings.db
PRODUCT='Software\Tirvak\Pellandory'

# The id of a key of the settings store, made when missing: key_id 'A\B\C'.
key_id() {
  local parent=0 part
  local IFS='\'
  for part in $1; do
    [ -n "$part" ] || continue
    sqlite3 "$DB" "INSERT OR IGNORE INTO keys(parent, name) VALUES($parent, '$part');" || return 1
    parent=$(sqlite3 "$DB" "SELECT id FROM keys WHERE parent = $parent AND name = '$part';")
  done
  echo "$parent"
}
# set_text 'KEY\PATH' NAME VALUE
set_text() {
  local id; id=$(key_id "$1") || return 1
  sqlite3 "$DB" "INSERT OR REPLACE INTO vals(key, name, kind, data) VALUES($id, '$2', 1, '$3');"
}

ACME='Acme Corp;45 3/8;-1 1/4;-2.7%;1,234,500;46;44 1/2;45 1/4;45 1/2;100;45;46 5/8;60;30;2.10;21.6;0.40;NYSE;Machinery;Dec 21 4:00PM;'

seed() {
  set_text "$PRODUCT\\Set1\\Stock0" Symbol IBM &&
    set_text "$PRODUCT\\Set1\\Stock0" Name "Acme Corp" &&
    set_text "$PRODUCT\\Set1\\Stock0" Data "$ACME" &&
    set_text "$PRODUCT" Fractions 1 &&
    set_text "$PRODUCT" Volume 1 &&
    set_text "$PRODUCT" Switch 1 &&
    sqlite3 "$DB" "INSERT OR IGNORE INTO keys(parent, name) VALUES(0, 'RemoteAccess'); INSERT OR REPLACE INTO vals(key, name, kind, data) SELECT id, 'Default', 1, 'My ISP' FROM keys WHERE parent = 0 AND name = 'RemoteAccess';"
}

# The first start makes the settings file; the settings are then put in with the program closed.
app_start
app_stop
step "the settings are set with sqlite3" seed
step "the entry reads back as stored" \
  test "$(sqlite3 "$DB" "SELECT v.data FROM vals v JOIN keys k ON k.id = v.key WHERE k.parent = 0 AND k.name = 'RemoteAccess' AND v.name = 'Default';")" = "My ISP"

export LC_ALL=de_DE.UTF-8
app_start

row_text() { probe && drawn_on Form1 'img(0)' | grep -F "Price:"; }
german_row() {
  local t; t=$(row_text) || return 1
  [[ "$t" == *"Price: 45,38"*"Change: -1,25"*"% Change: -2.7%"*"Volume: 12.345"* ]]
}
step "a click on Set1 shows its current prices" click_control Form1 'Panel1(1)'
step "the price row shows German signs" wait_for 10 german_row
shot german-prices
app_stop

# ---- the connection ----
# (A network namespace of its own needs root, as CI runs; elsewhere this part is left out.)
if ! unshare -n true 2>/dev/null; then
  echo "skip the connection: unshare -n needs root"
  journey_end
fi

set_text "$PRODUCT" Prompt 1
NMCLI_LOG=$J_TMP/nmcli.log
: >"$NMCLI_LOG"
cat >"$J_TMP/bin/nmcli" <<REC
#!/bin/sh
line=""
for a in "\$@"; do line="\$line\$a|"; done
printf '%s\n' "\$line" >>"$NMCLI_LOG"
REC
chmod +x "$J_TMP/bin/nmcli"
REAL_PROG=$J_PROG
cat >"$J_TMP/bin/offline" <<RUN
#!/bin/sh
exec unshare -n "$REAL_PROG" "\$@"
RUN
chmod +x "$J_TMP/bin/offline"
J_PROG=$J_TMP/bin/offline
app_start

# A standard box's button, by its caption (without its "&"), clicked where a person would.
box_shown() { probe && [ -n "$(awk -F'\t' -v t="$1" '$1 == "W" && $2 == "-" && $8 == t' <<<"$PROBE_TEXT")" ]; }
click_box_button() {
  local r
  r=$(awk -F'\t' -v t="$1" '$1 == "C" && $2 == "-" { c = $11; gsub(/&/, "", c) } $1 == "C" && $2 == "-" && c == t { print $5, $6, $7, $8; exit }' <<<"$PROBE_TEXT")
  [ -n "$r" ] || return 1
  read -r x y w h <<<"$r"
  click_at $((x + w / 2)) $((y + h / 2))
}
box_text_has() { probe && grep -qF "$1" <<<"$PROBE_TEXT"; }
start_menu() { click_control Form1 'Panel1(0)' && menu_pick "$@"; }
nmcli_calls() { grep -c . "$NMCLI_LOG"; }
nmcli_called() { grep -qxF "$1" "$NMCLI_LOG"; }

step "Update Set from the Start menu" start_menu 1 1
step "asks \"Not Connected\"" wait_for 10 box_shown "Not Connected"
step "the question is the program's" box_text_has "Do you wish to connect now?"
step "Yes" click_box_button Yes
step "brings the default entry up, its name one argument" wait_for 10 nmcli_called "connection|up|id|My ISP|"
step "Hang Up from the Start menu" start_menu 1 3
step "brings that connection down" wait_for 10 nmcli_called "connection|down|id|My ISP|"
start_menu 1 3
sleep 1
step "a second Hang Up brings nothing down" test "$(nmcli_calls)" = 2

rm -f "$J_TMP/bin/nmcli"
if ! command -v nmcli >/dev/null && ! command -v nm-connection-editor >/dev/null; then
  step "Update Set again" start_menu 1 1
  step "asks again" wait_for 10 box_shown "Not Connected"
  step "Yes" click_box_button Yes
  step "tells that no connection could be started" wait_for 10 box_text_has "No connection to the Internet could be started"
  shot no-connection
  step "OK closes it" click_box_button OK
  box_gone() { probe && ! grep -qF "No connection to the Internet" <<<"$PROBE_TEXT"; }
  step "and the box is gone" wait_for 5 box_gone
fi

journey_end
