#!/usr/bin/env bash
# A German user: the current prices show with the German thousands separator and decimal
# sign, while the quote stored in the settings in its own fixed form ("1,234,500", "45 3/8")
# is read as it is. The settings are set with the sqlite3 program as the README tells, the
# default connection entry with the README's own command.
J_NAME=user_locale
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

journey_end
