#!/usr/bin/env bash
# What the Xvfb scripts share: a virtual display of our own, a fresh data root, the
# program started by the README's run command, and windows answered with xdotool.
# Sourced with src and build set; exits 77 (skipped) without Xvfb or xdotool.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; echo "--- program output"; cat "$work"/out* 2>/dev/null; exit 1; }

# A display of our own.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export ORVALIS_DATA_ROOT="$work/data" ORVALIS_BUILD_DIR="$build" ORVALIS_NO_BUILD=1
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

start() {  # output file, then the program's arguments
  local out="$1"
  shift
  bash "$src/scripts/run.sh" "$@" >"$out" 2>&1 &
  program_pid=$!
}

# Answers the window of that title with keys, once it shows.
answer() {  # title, keys...
  local title="$1"
  shift
  local id
  id="$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)"
  [ -n "$id" ] || return 1
  xdotool windowfocus --sync "$id" 2>/dev/null || return 1
  xdotool key --delay 30 "$@"
  echo "answered: $title"
}

# Answers the start-up windows until the main window is up (or the deadline passes).
answer_startup() {  # seconds
  local warnings_keys=()
  for _ in $(seq 8); do warnings_keys+=(space Tab); done
  warnings_keys+=(Tab space)  # past "Don't show this warning again!" to Continue
  answer "Adobe Acrobat Install Prompt" Return ||
    answer "MS Excel Install Prompt" Return ||
    answer "Conduvant Operational Warnings" "${warnings_keys[@]}" ||
    answer "Environmental Sensor Communication Test" Escape ||
    answer "Thickness Gauge Zeroing Option" Escape || true  # closed: no zeroing
}
