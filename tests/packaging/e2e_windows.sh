#!/usr/bin/env bash
# The Windows packages under Wine, on an X display (run by scripts/windows
# --test inside xvfb-run, with a Wine prefix of its own in WINEPREFIX).
#   e2e_windows.sh DIST_FOLDER
# portable:  the .zip unpacked and started: the main window shows; an
#            affiliate added from the keyboard lands in the tree files beside
#            the program, with CRLF line ends; a second start on the folder
#            hands over to the first and ends with success, opening nothing.
# installer: run with /S, it puts the program under Program Files; the
#            installed program keeps its catalogue in %LOCALAPPDATA%\Orvanta;
#            the uninstaller removes the program and leaves the catalogue.
# Prints one line per check, "ok: ..." or "FAIL: ...", and exits non-zero when
# one failed.
set -uo pipefail
dist=$1
failures=0
pids=()
work=$(mktemp -d)
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

check() { # description command...
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}

# The id of the one window titled exactly $1, waiting up to 60 s for it.
window_titled() {
  timeout 60 xdotool search --sync --all --name "^$1\$" 2>/dev/null | head -n 1
}
windows_titled() { xdotool search --name "^$1\$" 2>/dev/null | wc -l; }

# Waits up to $2 seconds for the process $1 to end; rc is its exit code.
await_exit() {
  local i
  for ((i = 0; i < ${2:-60} * 10; i++)); do
    if ! kill -0 "$1" 2>/dev/null; then
      rc=0
      wait "$1" || rc=$?
      return 0
    fi
    sleep 0.1
  done
  rc=timeout
  return 1
}

start() { # program.exe
  wine "$1" </dev/null >>"$work/wine.log" 2>&1 &
  pid=$!
  pids+=("$pid")
}

# Closes the window $1 as its close button does (Alt+F4) and waits for the
# process $2 to end; rc is its exit code. A busy machine may lose the first
# key before the window has the focus: tried again a few times.
close_and_await() {
  local _
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$1" key --clearmodifiers alt+F4 2>/dev/null
    await_exit "$2" 20 && return 0
  done
  return 1
}

# --- portable ---
portable=$work/portable
mkdir -p "$portable"
unzip -q "$dist"/orvanta-*-portable-win64.zip -d "$portable"
folder=$(find "$portable" -mindepth 1 -maxdepth 1 -type d)
start "$folder/orvanta.exe"
first=$pid
main=$(window_titled Orvanta)
check "the portable program shows its window" test -n "$main"

# A click on the tree's root gives it the focus; Shift+F10 opens the tree's
# menu, whose first item adds an affiliate, named from the keyboard; dialog
# is left empty when the dialog did not open. The window may still be
# starting up when it first shows, and the dialog takes the keys only once
# Wine has made it the active window: tried again a few times, until the
# name is in the tree file.
add_affiliate() { # name
  local _ i
  dialog=
  # A dialog closed before keeps its X window a moment, which the search
  # below would take for the one it opens.
  for i in $(seq 100); do
    [[ -z $(xdotool search --name '^Add new affilate$' 2>/dev/null) ]] && break
    sleep 0.1
  done
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$main" mousemove --window "$main" 40 20 click 1
    sleep 0.5
    xdotool key --clearmodifiers shift+F10
    sleep 0.5
    xdotool key --clearmodifiers Down Return
    dialog=$(timeout 10 xdotool search --sync --onlyvisible --all --name '^Add new affilate$' 2>/dev/null | head -n 1)
    if [[ -n $dialog ]]; then
      sleep 0.5
      xdotool windowfocus --sync "$dialog" type --delay 50 "$1"
      xdotool key --clearmodifiers Tab space
      for i in $(seq 100); do
        grep -q "$1" "$folder/myitems.dat" 2>/dev/null && return 0
        sleep 0.1
      done
    fi
    xdotool key --clearmodifiers Escape
  done
  return 1
}
add_affiliate "Keyboard Shop"
check "the keyboard opens the add dialog" test -n "$dialog"
check "the added affiliate is in myitems.dat with CRLF line ends" \
  grep -qP '^\tKeyboard Shop\r$' "$folder/myitems.dat"
check "settings.dat has CRLF line ends" bash -c "[[ \$(grep -c \$'\\r\$' '$folder/settings.dat') -eq \$(wc -l <'$folder/settings.dat') ]]"

# A drag in the tree as a hand makes it: pressed on the first affiliate,
# moved up in small steps and let go on the root, which puts it at the end.
add_affiliate "Second Shop"
xdotool windowfocus --sync "$main" mousemove --window "$main" 60 40 mousedown 1
for y in $(seq 38 -2 20); do
  xdotool mousemove --window "$main" 60 "$y"
  sleep 0.02
done
xdotool mouseup 1
dragged='\tSecond Shop\r\n\tKeyboard Shop\r\n'
for _ in $(seq 100); do
  grep -qzP "$dragged" "$folder/myitems.dat" && break
  sleep 0.1
done
check "a drag in the tree moves the affiliate, in myitems.dat too" \
  grep -qzP "$dragged" "$folder/myitems.dat"

start "$folder/orvanta.exe"
await_exit "$pid" 60
check "a second start hands over and ends with success" test "$rc" = 0
check "the second start opens no window" test "$(windows_titled Orvanta)" -eq 1
check "the first copy runs on" kill -0 "$first"
close_and_await "$main" "$first"
check "the portable program ends with success when closed" test "$rc" = 0

# --- installer ---
local_appdata=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")
program_files=$(winepath -u "$(wine cmd /c echo %ProgramFiles% 2>/dev/null | tr -d '\r')")
installed=$program_files/Orvanta
# wine returns when the installer has ended.
wine "$(ls "$dist"/orvanta-*-setup-win64.exe)" /S >>"$work/wine.log" 2>&1
check "the installer puts the program under Program Files" test -f "$installed/bin/orvanta.exe"
check "the installer puts the fresh data file beside it" test -f "$installed/share/orvanta/affilates.dat"
check "the installer writes an uninstaller" test -f "$installed/Uninstall.exe"

start "$installed/bin/orvanta.exe"
installed_pid=$pid
main=$(window_titled Orvanta)
check "the installed program shows its window" test -n "$main"
check "the installed program keeps its catalogue in %LOCALAPPDATA%\\Orvanta" \
  test -f "$local_appdata/Orvanta/affilates.dat"
check "nothing is written beside the installed program" test ! -e "$installed/bin/affilates.dat"
close_and_await "$main" "$installed_pid"
check "the installed program ends with success when closed" test "$rc" = 0

wine "$installed/Uninstall.exe" /S >>"$work/wine.log" 2>&1
# The uninstaller runs on from a copy of itself, which removes the folder.
for _ in $(seq 300); do
  [[ ! -e $installed/bin/orvanta.exe ]] && break
  sleep 0.1
done
check "the uninstaller removes the program" test ! -e "$installed/bin/orvanta.exe"
check "the uninstaller leaves the catalogue" test -f "$local_appdata/Orvanta/affilates.dat"

if [[ $failures -gt 0 ]]; then
  echo "--- Wine's output" >&2
  tail -n 40 "$work/wine.log" >&2
fi
exit $((failures > 0))
