#!/bin/bash
# Journey: a start on a full disk. The settings kept so far are used, the user is told that
# changes will not be kept, and a change made in that session is indeed gone afterwards. Then
# a disk that fills while the program runs (a small tmpfs, where one can be mounted): a change
# the store cannot save is told, naming the folder, the stored setting stays, and once there
# is room again the next change is kept.
J_NAME=settings_full_disk
source "$(dirname "$0")/journey.sh"
journey_begin "$@"


# The program answers the probe's signal (before that, the signal would end it).
probe_ready() {
  local caught; caught=$(awk '$1 == "SigCgt:" { print $2 }' "/proc/$J_APP/status" 2>/dev/null)
  [ -n "$caught" ] && (((16#$caught >> 9) & 1))
}
# A standard box with this caption is shown (the probe's word).
box_shown() { probe && [ "$(window_caption_of -)" = "$1" ]; }

# Renames set 1 in the sets editor (a double click on its status-bar tab opens it).
rename_set_one() {
  dblclick_control Form1 "Panel1(1)" || return 1
  wait_for 5 form_shown Form2 || return 1
  dblclick_control Form2 lstSet 30 8 || return 1
  wait_for 5 box_shown "New Set Name" || return 1
  sleep 0.6  # until the box has the focus
  keys ctrl+a && type_text "$1" && keys Return
  sleep 0.6
  click_control Form2 cmd_OK
  wait_for 5 form_gone Form2
}
set_one_named() { probe && [ "$(text_of Form1 'Panel1(1)')" = "$1" ]; }

# The program on a disk where no file can grow beyond 28 KiB: the settings file is there,
# but the files the store keeps beside it cannot be made. A write beyond the limit fails as
# on a full disk (the signal the limit also sends is ignored, as a full disk sends none).
start_on_full_disk() {
  (trap '' XFSZ && ulimit -f 28 && exec "$J_PROG") >>"$J_TMP/app.log" 2>&1 &
  J_APP=$!
  wait_for 30 probe_ready && wait_for 30 box_shown "Pellandor Settings" && sleep 0.6
}
told_changes_are_lost() { probe && grep -qF "changes made in this session will be lost" <<<"$PROBE_TEXT"; }
close_the_notice() {
  keys Return
  wait_for 30 window_shown "$MAIN_CAPTION"
}
no_notice() { probe && [ -z "$(window_of -)" ]; }

app_start
step "the first set is renamed \"Tech\" in the sets editor" rename_set_one Tech
step "its status-bar tab reads \"Tech\"" set_one_named Tech
step "the program shuts down from its Start menu" app_quit
step "started on a full disk, it shows a notice about its settings" start_on_full_disk
step "the notice says that changes will be lost" told_changes_are_lost
step "after the notice the main window opens" close_the_notice
step "the set keeps its stored name \"Tech\"" set_one_named Tech
step "a rename in this session shows at once" rename_set_one Lost
step "it is shown as \"Lost\"" set_one_named Lost
step "the program shuts down" app_quit
app_start
step "started again with room, no notice is shown" no_notice
step "the set is \"Tech\" again: the change was not kept" set_one_named Tech
step "the program shuts down" app_quit

# ---- the disk fills while the program runs ----

DISK=$J_TMP/small-disk
mkdir -p "$DISK"
if ! mount -t tmpfs -o size=256k,mode=0700 tmpfs "$DISK" 2>/dev/null; then
  echo "skip: no small disk can be mounted here (the store's tests fill a disk of their own)"
  journey_end
fi
trap 'j_rc=$?; umount "$DISK" 2>/dev/null; (exit $j_rc); journey_cleanup' EXIT  # the journey's own status, not the umount's
mkdir -p "$DISK/pellandor"
cp "$XDG_CONFIG_HOME/pellandor/settings.db" "$DISK/pellandor/"
export XDG_CONFIG_HOME=$DISK
FOLDER=$DISK/pellandor

store_keeps_its_files() { [ -e "$FOLDER/settings.db-wal" ] && [ -e "$FOLDER/settings.db-shm" ]; }
prompt_checked() { probe && value_of Options chkPrompt; }
open_options() { open_setting 2 Options; }
close_options() { click_control Options cmd_cancel && wait_for 5 form_gone Options; }
# Opened once with room, the dialog stores the defaults its load makes sure of.
started_with_room() { app_start && store_keeps_its_files && open_options && close_options; }
fill_the_disk() {
  dd if=/dev/zero of="$DISK/filler" bs=4k >/dev/null 2>&1
  [ "$(df --output=avail "$DISK" | tail -n1 | tr -d ' ')" = 0 ]
}
PROMPT_BEFORE=""
toggle_prompt() {
  open_options || return 1
  PROMPT_BEFORE=$(prompt_checked)
  click_control Options chkPrompt 1 8 8
}
told_cannot_save() {
  wait_for 10 box_shown "Pellandor Settings" || { echo "  nothing told"; return 1; }
  grep -qF "Pellandor cannot save its settings in the folder \"$FOLDER\" (the disk is full)" <<<"$PROBE_TEXT" ||
    { echo "  told: $PROBE_TEXT"; return 1; }
  keys Return
  wait_for 5 eval '! box_shown "Pellandor Settings"'
}
prompt_as_stored() { close_options && open_options && [ "$(prompt_checked)" = "$1" ]; }
make_room() { rm -f "$DISK/filler"; }
toggled_quietly() {
  toggle_prompt || return 1
  sleep 1
  ! box_shown "Pellandor Settings"
}
prompt_kept() {
  local want=$((1 - PROMPT_BEFORE))
  prompt_as_stored "$want" && close_options && app_quit && app_start && open_options && [ "$(prompt_checked)" = "$want" ]
}

step "started with room, the store keeps its log and shared-memory file beside it" started_with_room
step "the disk fills up" fill_the_disk
step "the Options dialog's Prompt box is clicked" toggle_prompt
step "the program tells that it cannot save its settings in its folder, the disk being full" told_cannot_save
step "reopened, the dialog shows the Prompt box as stored before" eval 'prompt_as_stored "$PROMPT_BEFORE"'
step "room is made on the disk" make_room
step "the Prompt box clicked again: nothing to tell" toggled_quietly
step "the change is kept, also after a new start" prompt_kept
close_options
app_quit
umount "$DISK"
journey_end
