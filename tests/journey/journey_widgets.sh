#!/usr/bin/env bash
# The standard controls as a person sees them: a single-choice list shows one chosen row; a
# frame is drawn whole at its size; the data sheet's grid shows a cell's lines as lines, its
# rows as tall as the view makes them and every column within reach; its symbol box is a
# whole choice box clear of the menu labels; French numbers show no box for their grouping
# sign; a decimal comma is taken where a number is typed; the help opens from a program
# folder with "#" in its name and says what the windows do.
J_NAME=widgets
source "$(dirname "$0")/journey.sh"
journey_begin "$@"
# A French user (the program's locale only: the tools read numbers as they always do), whose
# program folder has a "#" in its name, with the help in it.
cat >"$J_TMP/bin/pellandor-fr" <<FR
#!/bin/sh
LC_ALL=fr_FR.UTF-8 exec "$J_PROG" "\$@"
FR
chmod +x "$J_TMP/bin/pellandor-fr"
J_PROG=$J_TMP/bin/pellandor-fr
export PELLANDOR_PROGRAM_FOLDER="$J_TMP/C# Projekte"
PROGRAM_FOLDER=$PELLANDOR_PROGRAM_FOLDER
mkdir -p "$PROGRAM_FOLDER" && cp -r "$(dirname "$1")/help" "$PROGRAM_FOLDER/"

# ---- the screener: its industry list and its frames ----

step "the program starts" app_start

open_screener() { click_control Form1 "Picture1(5)" && wait_for 10 form_shown Scr && sleep 0.5; }
step "Screen opens the screener" open_screener

# The rows of a list drawn in the selection colour (bands of pixel rows, its bar left out).
selected_bands() {  # FORM LIST
  probe; read -r x y w h <<<"$(rect_of "$1" "$2")"
  import -window root -crop "$((w - 20))x$((h - 4))+$((x + 2))+$((y + 2))" -depth 8 txt:- 2>/dev/null |
    awk 'NR > 1 { split($1, p, "[,:]"); gsub(/[()]/, "", $2); split($2, c, ","); if (c[3] > 150 && c[1] < 100) hit[p[2]] = 1 }
         END { n = 0; prev = -2; for (y = 0; y < 1000; y++) if (y in hit) { if (y != prev + 1) n++; prev = y } print n }'
}
one_selected() {  # ROW-WANTED: the list's choice is that row, and one row shows chosen
  wait_for 3 eval 'probe && [ "$(value_of Scr lstIndestry)" = "$1" ]'
  local n; n=$(selected_bands Scr lstIndestry)
  [ "$(value_of Scr lstIndestry)" = "$1" ] && [ "$n" = 1 ] ||
    { echo "  row $(value_of Scr lstIndestry) (wanted $1), $n rows shown chosen"; return 1; }
}
industry_steps() {
  one_selected 0 || return 1
  click_control Scr lstIndestry 1 20 20 && sleep 0.3 && one_selected 1 || return 1   # the second row
  keys Down Down && sleep 0.3 && one_selected 3 || return 1
  click_control Scr cmdReset && sleep 0.3 && one_selected 0 || return 1
  click_control Scr lstIndestry 1 20 34 && sleep 0.3 && one_selected 2
}
step "the industry list shows one chosen row: fresh, clicked, by the keys, after Reset" industry_steps
shot screener

# A frame at its size, its four edges drawn: grey lines along its top (below the caption's
# middle), left, right and bottom.
frame_whole() {  # FORM FRAME X Y W H (the size it has, pixels in the window)
  probe
  read -r x y w h <<<"$(rect_of "$1" "$2")"
  read -r wx wy _ <<<"$(window_of "$1")"
  [ "$((x - wx)) $((y - wy)) $w $h" = "$3 $4 $5 $6" ] || { echo "  at $((x - wx)) $((y - wy)) $w x $h"; return 1; }
  grey() { local p; p=$(pixel_at "$1" "$2"); read -r r g b <<<"$p"; [ "$r" -lt 215 ] && [ "$r" = "$g" ] && [ "$g" = "$b" ]; }
  local edge ok
  for edge in bottom left right; do
    ok=0
    for d in 0 1 2; do
      case $edge in
        bottom) grey $((x + w / 2)) $((y + h - 1 - d)) && ok=1 ;;
        left) grey $((x + d)) $((y + h / 2)) && ok=1 ;;
        right) grey $((x + w - 1 - d)) $((y + h / 2)) && ok=1 ;;
      esac
    done
    [ $ok = 1 ] || { echo "  no $edge edge"; return 1; }
  done
}
step "the price-to-earnings frame is drawn whole at its size, its bottom edge too" frame_whole Scr "frm(2)" 232 280 121 97
wm_close_window "Pellandor Screen"
wait_for 5 form_gone Scr

# ---- a decimal comma typed as a target price ----

comma_price() {
  enter_symbols ibm:70,5:150 msft:5:500 || return 1
  probe; [ -z "$(window_of -)" ] || { echo "  a message: $(window_caption_of -)"; return 1; }
  open_setting 1 Form2 || return 1
  local low; low=$(text_of Form2 'txtLow(0)')
  click_control Form2 cmd_OK; wait_for 5 form_gone Form2
  [ "$low" = 70.5 ] || { echo "  the target price reads '$low'"; return 1; }
}
step "\"70,5\" typed as a target price is taken, and kept as 70.5" comma_price

# ---- the help, from a program folder with "#" in its name ----

help_top() { probe; awk -F'\t' '$1 == "C" && $4 == "HelpView" { split($10, v, "@top="); print v[2]; exit }' <<<"$PROBE_TEXT"; }
help_contents() {
  click_control Form1 "Panel1(0)"; sleep 0.4
  keys Down Down Down Down Right Return            # Start > Help > Pellandor Help
  wait_for 5 window_shown "Pellandor Help" || { echo "  no help window: $(windows_listed | grep -io '"[^"]*error[^"]*"' | head -n1)"; return 1; }
  sleep 0.5
  [ "$(help_top)" = 0 ] || { echo "  help at line $(help_top)"; return 1; }
  probe; local page; page=$(awk -F'\t' '$1 == "C" && $4 == "HelpView" { print $11; exit }' <<<"$PROBE_TEXT")
  [ "$page" = "Pellandor Help" ] || { echo "  the viewer shows '$page'"; return 1; }
  shot help-contents
  # the first link of the contents (blue), clicked
  probe
  read -r x y w h <<<"$(awk -F'\t' '$1 == "C" && $4 == "HelpView" { print $5, $6, $7, $8; exit }' <<<"$PROBE_TEXT")"
  local link; link=$(import -window root -crop "$((w - 20))x$((h - 20))+$x+$y" -depth 8 txt:- 2>/dev/null |
    awk 'NR > 1 { split($1, p, "[,:]"); gsub(/[()]/, "", $2); split($2, c, ","); if (c[3] > 200 && c[1] < 60 && c[2] < 60) { print p[1], p[2]; exit } }')
  [ -n "$link" ] || { echo "  no link to be seen"; return 1; }
  read -r lx ly <<<"$link"
  click_at $((x + lx + 4)) $((y + ly + 4))
  wait_for 3 eval '[ "$(help_top)" -gt 0 ]' || { echo "  the link led nowhere (line $(help_top))"; return 1; }
  window_shown "Pellandor Help" || { echo "  the help lost its page"; return 1; }
}
step "help opens its contents from \"C# Projekte\", and its links lead to their topics" help_contents
help_id=$(xdotool search --name "^Pellandor Help$" 2>/dev/null | head -n1)
[ -n "$help_id" ] && xdotool windowactivate --sync "$help_id" key alt+F4
sleep 0.4

prepare() { app_restart && run_update 90; }
step "the program started again and updated" prepare

# ---- the data sheet ----

open_sheet() {
  click_control Form1 "Picture1(2)" || return 1
  wait_for 10 form_shown Sheets && sleep 0.5
}
step "Data Sheet opens" open_sheet

# The rows of a cell with ink, as bands ("a-b a-b ..."), from the top of the cell.
ink_bands() {  # X Y W H
  import -window root -crop "$3x$4+$1+$2" -depth 8 txt:- 2>/dev/null |
    awk 'NR > 1 { split($1, p, "[,:]"); gsub(/[()]/, "", $2); split($2, c, ","); if (c[1] + c[2] + c[3] < 300) hit[p[2]] = 1 }
         END { prev = -2; for (y = 0; y < 400; y++) if (y in hit) { if (y != prev + 1) { if (prev >= 0) printf "%d ", prev; printf "%d-", y } prev = y } if (prev >= 0) print prev }'
}
# The screen rectangle of a grid cell: "x y w h".
cell_rect() {  # FORM GRID ROW COL
  local xy; xy=$(grid_cell_at "$1" "$2" "$3" "$4"); read -r cx cy <<<"$xy"
  awk -F'\t' -v f="$1" -v c="$2" -v row="$3" -v col="$4" -v cx="$cx" -v cy="$cy" '
    $1 == "X" && $2 == f && $3 == c { split($4, w, "|"); split($5, h, "|"); printf "%d %d %d %d\n", cx - w[col + 1] / 2, cy - h[row + 1] / 2, w[col + 1], h[row + 1]; exit }' <<<"$PROBE_TEXT"
}

choose_view() {  # LABEL ENTRY CAPTION-PATTERN
  click_control Sheets "Panel1($1)" || return 1
  menu_pick "$2"
  VIEW_WANTED=$3
  wait_for 8 eval 'probe && [[ "$(window_caption_of Sheets)" =~ $VIEW_WANTED ]]'
}

french_grouping() {
  choose_view 1 3 "^Percentage Winners" || return 1
  sleep 0.5; probe
  # the first cell grouped by the French sign
  local at; at=$(grid_rows Sheets FG | awk -F'|' '{ for (k = 1; k <= NF; k++) if (index($k, "\xe2\x80\xaf")) { print NR - 1, k - 1, $k; exit } }')
  [ -n "$at" ] || { echo "  no number grouped with U+202F"; return 1; }
  read -r row col text <<<"$at"
  read -r x y w h <<<"$(cell_rect Sheets FG "$row" "$col")"
  # Each grouping sign is a blank: columns without ink between the digit groups. A box drawn
  # for a sign the face lacks fills that place.
  local signs; signs=$(grep -o $'\xe2\x80\xaf' <<<"$text" | wc -l)
  local gaps; gaps=$(import -window root -crop "$((w - 4))x$((h - 4))+$((x + 2))+$((y + 2))" -depth 8 txt:- 2>/dev/null |
    awk 'NR > 1 { split($1, p, "[,:]"); gsub(/[()]/, "", $2); split($2, c, ","); if (c[1] + c[2] + c[3] < 560) { ink[p[1]] = 1; if (min == "" || p[1] < min) min = p[1]; if (p[1] > max) max = p[1] } }
         END { n = 0; run = 0; for (x = min; x <= max; x++) { if (x in ink) { if (run >= 2) n++; run = 0 } else run++ } print n + 0 }')
  echo "  ($text at row $row, column $col: $gaps blank gaps for $signs grouping signs)"
  [ "$gaps" -ge "$signs" ] && [ "$signs" -gt 0 ] || { echo "  the grouping signs are not drawn as blanks"; return 1; }
  shot french-grouping
}
step "a French volume shows its grouping as blanks, no box" french_grouping

recommendations() {
  choose_view 2 5 Recommendations || return 1
  sleep 0.5; probe
  local heights; heights=$(awk -F'\t' '$1 == "X" && $2 == "Sheets" { print $5; exit }' <<<"$PROBE_TEXT")
  [ "$(cut -d'|' -f3 <<<"$heights")" = 33 ] && [ "$(cut -d'|' -f4 <<<"$heights")" = 100 ] ||
    { echo "  row heights $heights"; return 1; }
  read -r x y w h <<<"$(cell_rect Sheets FG 3 1)"
  local bands; bands=$(ink_bands $((x + 2)) "$y" $((w - 4)) "$h")
  [ "$(wc -w <<<"$bands")" -ge 2 ] || { echo "  the cell's ink: $bands"; return 1; }
  shot recommendations
}
step "Recommendations: row 3 is 1500 twips tall and its cells show their lines as lines" recommendations

# Every column within reach: the grid's bar scrolls until its last column ends inside the window.
columns_reached() {
  local wid; wid=$(xdotool search --name "^$(window_caption_of Sheets)\$" | head -n1)
  xdotool windowsize --sync "$wid" 420 420; sleep 0.8; probe
  read -r gx gy gw gh <<<"$(rect_of Sheets FG)"
  read -r wx wy ww wh _ <<<"$(window_of Sheets)"
  read -r sx sy _ _ <<<"$(rect_of Sheets Status1)"
  local cols; cols=$(awk -F'\t' '$1 == "G" && $2 == "Sheets" { print $6; exit }' <<<"$PROBE_TEXT")
  local i
  for i in $(seq 1 12); do
    # a press on the bar's track right of its thumb: a page to the right
    local bottom=$((gy + gh)); [ "$sy" -lt "$bottom" ] && bottom=$sy
    click_at $((wx + ww - 24)) $((bottom - 10)); sleep 0.3; probe
    # the columns from the first shown to the last, and where they end
    local right; right=$(awk -F'\t' -v gx="$gx" '$1 == "X" && $2 == "Sheets" { n = split($4, w, "|"); left = $6; x = gx + 2; for (k = left + 1; k <= n; k++) x += w[k]; print left, x; exit }' <<<"$PROBE_TEXT")
    read -r left end <<<"$right"
    [ "$left" -gt 0 ] && [ "$end" -le $((wx + ww - 2)) ] && { shot last-column; return 0; }
  done
  echo "  the last column never came within the window (from column $left, ending at $end; window $wx+$ww)"
  return 1
}
step "in a narrow window the grid's bar above the status bar brings the last column into sight" columns_reached

overlaps() {  # "x y w h" "x y w h"
  read -r ax ay aw ah <<<"$1"; read -r bx by bw bh <<<"$2"
  [ "$ax" -lt $((bx + bw)) ] && [ "$bx" -lt $((ax + aw)) ] && [ "$ay" -lt $((by + bh)) ] && [ "$by" -lt $((ay + ah)) ]
}
box_clear_of_labels() {
  probe
  local box k; box=$(rect_of Sheets Cob_Stock)
  for k in 0 1 2 3 4 5 6; do
    overlaps "$box" "$(rect_of Sheets "Panel1($k)")" && { echo "  the symbol box ($box) covers label $k: $(text_of Sheets "Panel1($k)")"; return 1; }
  done
  return 0
}
step "in a narrow window the symbol box covers no menu label" box_clear_of_labels
shot narrow

symbol_box_whole() {
  local wid; wid=$(xdotool search --name "^$(window_caption_of Sheets)\$" | head -n1)
  xdotool windowsize --sync "$wid" 900 500; sleep 0.8
  box_clear_of_labels || return 1
  read -r x y w h <<<"$(rect_of Sheets Cob_Stock)"
  read -r _ sy _ sh <<<"$(rect_of Sheets Status1)"
  read -r wx wy ww wh _ <<<"$(window_of Sheets)"
  [ $((y + h)) -le $((sy + sh)) ] && [ $((sy + sh)) -le $((wy + wh)) ] && [ $((x + w)) -le $((wx + ww)) ] ||
    { echo "  box $x $y $w $h in a bar at $sy+$sh, window $wx $wy $ww $wh"; return 1; }
  # FLTK's own box: a light field and button, the arrow dark on the button, and its bottom
  # edge (the last rows of the box) drawn.
  local button; button=$(import -window root -crop "16x$((h - 4))+$((x + w - 18))+$((y + 2))" -depth 8 txt:- 2>/dev/null |
    awk 'NR > 1 { gsub(/[()]/, "", $2); split($2, c, ","); s = c[1] + c[2] + c[3]; if (s < 200) d++; else if (s > 450) l++ } END { print d + 0, l + 0 }')
  read -r dark light <<<"$button"
  [ "$dark" -ge 3 ] && [ "$light" -ge 40 ] || { echo "  the button has $dark dark and $light light pixels"; return 1; }
  local edge; edge=$(pixel_at $((x + w / 2)) $((y + h - 1))); read -r r g b <<<"$edge"
  [ $((r + g + b)) -gt 300 ] || { echo "  the box's bottom edge is $edge"; return 1; }
  shot symbol-box
  # and it drops its list open
  click_control Sheets Cob_Stock && wait_for 3 menu_open || { echo "  no list"; return 1; }
  shot symbol-list
  keys Escape; sleep 0.3
}
step "the symbol box is FLTK's own choice box, whole, its arrow seen, and drops its list" symbol_box_whole

journey_end
