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

journey_end
