#!/bin/bash
# Journey: every way out of the program leaves its settings in the one file settings.db, with
# no write-ahead log or shared-memory file beside it; and closing the main window during an
# update run against a site that stalls ends the program at once, with no request after it.
# (The tray menu's Close is in journey_tray.)
J_NAME=ways_out
source "$(dirname "$0")/journey.sh"
journey_begin "$@"

store_keeps_a_log() { [ -e "$XDG_CONFIG_HOME/pellandor/settings.db-wal" ]; }
# The program has ended within so many tenths of a second.
ended_within() {
  local i
  for ((i = 0; i < $1; i++)); do
    app_running || { wait "$J_APP" 2>/dev/null; J_APP=""; return 0; }
    sleep 0.1
  done
  echo "  still running after $(($1 / 10)).$(($1 % 10)) s"
  return 1
}

close_main_window() { wm_close_window "$MAIN_CAPTION"; }
send_signal() { kill -s "$1" "$J_APP"; }
shut_down_from_data_sheet() {
  click_control Form1 "Picture1(2)" && wait_for 10 form_shown Sheets || return 1
  click_control Sheets "Panel1(0)" && menu_pick 2
}

# A job started in the background ignores SIGINT, and the program leaves it so: the copy that
# gets it is started with the signal's default handling, as from a terminal.
cat >"$J_TMP/bin/from-terminal" <<EOF
#!/bin/sh
exec env --default-signal=INT "$J_PROG"
EOF
chmod +x "$J_TMP/bin/from-terminal"

# way_out HOW...: the program started, its store in use, then ended so; nothing is left.
way_out() {
  J_PROG=$J_TMP/bin/from-terminal app_start || return 1
  wait_for 10 store_keeps_a_log || { echo "  no log beside the store while it runs"; return 1; }
  "$@" || return 1
  ended_within 50 && store_is_one_file
}
step "Start > Shut Down Pellandor leaves settings.db alone" way_out app_quit
step "the main window's close (Alt+F4) leaves settings.db alone" way_out close_main_window
step "the data sheet's Shut Down Pellandor leaves settings.db alone" way_out shut_down_from_data_sheet
for signal in TERM INT HUP; do
  step "SIG$signal leaves settings.db alone" way_out send_signal "$signal"
done

# ---- the main window closed during a run against a stalling site ----

close_during_run() {
  local slow; slow=$(site_start_extra slow --fault stall:3)
  PELLANDOR_SITE_ROOT=$slow app_start || return 1
  click_control Form1 "Picture1(0)" || return 1
  wait_for 10 sh -c "[ \$(grep -c . '$J_TMP/slow.log') -ge 1 ]" || { echo "  no request"; return 1; }
  probe
  [ "$(text_of Form1 'lblDesc(0)')" = Stop ] || { echo "  no run going"; return 1; }
  local wid; wid=$(xdotool search --name "^$MAIN_CAPTION\$" 2>/dev/null | head -n1)
  xdotool windowactivate --sync "$wid" 2>/dev/null
  sleep 0.2
  local n0; n0=$(requests_of slow)
  local at; at=$(date +%s%N)
  xdotool key alt+F4
  ended_within 20 || return 1
  echo "  ended $((($(date +%s%N) - at) / 1000000)) ms after the close"
  # A request under way at the close is logged when the site answers it, three seconds on.
  sleep 3.5; local n1; n1=$(requests_of slow); sleep 3.5; local n2; n2=$(requests_of slow)
  [ "$n1" -le $((n0 + 1)) ] && [ "$n1" = "$n2" ] || { echo "  requests after the close: $n0 -> $n1 -> $n2"; return 1; }
  store_is_one_file
}
step "the main window closed during a run: ended within two seconds, no request after it" close_during_run

journey_end
