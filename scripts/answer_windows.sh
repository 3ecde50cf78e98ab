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
