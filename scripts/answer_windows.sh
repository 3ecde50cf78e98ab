#!/usr/bin/env bash
# Answers the program's windows with xdotool as an operator would, for the scripts that
# drive the program on a virtual display. Sourced; needs xdotool and DISPLAY.

# Answers the window of that title with keys, once it shows; false while it does not.
answer() {  # title, keys...
  local title="$1"
  shift
  local id
  id="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)"
  [ -n "$id" ] || return 1
  xdotool windowfocus --sync "$id" 2>/dev/null || return 1
  xdotool key --delay 30 "$@"
  echo "answered: $title" >&2
}

# Answers whichever start-up window shows now: the install prompts, the operational
# warnings (each acknowledged, then Continue), no sensor test and no gauge zeroing.
answer_startup() {
  local warnings_keys=()
  for _ in $(seq 8); do warnings_keys+=(space Tab); done
  warnings_keys+=(Tab space)  # past "Don't show this warning again!" to Continue
  answer "Adobe Acrobat Install Prompt" Return ||
    answer "MS Excel Install Prompt" Return ||
    answer "Conduvant Operational Warnings" "${warnings_keys[@]}" ||
    answer "Environmental Sensor Communication Test" Escape ||
    answer "Thickness Gauge Zeroing Option" Escape || true  # closed: no zeroing
}

# Starts a test as an operator would on the main window's Test tab: the data folder and
# file typed in, each box left with Tab (the name is checked when the box is left), then
# Start clicked.
start_test_on_test_tab() {  # main window id, data folder, data file
  local id="$1"
  xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
  sleep 0.5
  xdotool key --delay 50 Tab Tab  # from the tab strip past the tab's help button
  xdotool type --delay 40 "$2"
  xdotool key --delay 50 Tab
  xdotool type --delay 40 "$3"
  xdotool key --delay 50 Tab
  sleep 0.5
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$id" | grep -E '^(WIDTH|HEIGHT)=')"
  # Start sits left of Stop at the bottom right, above the status bar.
  xdotool mousemove --window "$id" $((WIDTH - 8 - 120 - 6 - 60)) $((HEIGHT - 26 - 4 - 18)) click 1
}

# Ticks Surface Test on the main window's Test tab as an operator would, with the keyboard:
# from the tab strip past the tab's help button to the data folder, on past the data file,
# the baseline, the sample ID, the test mode and the Baseline Test box.
tick_surface_test_on_test_tab() {  # main window id
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
  sleep 0.5
  xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Tab space
}

# Answers whichever question a test's start asks now; without a baseline the program
# asks first, and the operator goes on.
answer_test_start() {
  answer "No-Baseline Warning" Return || answer "Thickness Input-Error" Return ||
    answer "Insulating Collar Alert" Return || true
}
