#!/usr/bin/env bash
# The Windows packages under Wine, on an X display (run by scripts/windows
# --test inside xvfb-run, with a Wine prefix of its own in WINEPREFIX).
#   e2e_windows.sh DIST_FOLDER WINDOW_CONTROL OLDER_SETUP SCREEN
# WINDOW_CONTROL is tests/packaging/window_control.cpp built for Windows,
# OLDER_SETUP an installer of the same program with an older version, SCREEN
# the X server's screen as a file (Xvfb's -fbdir, an XWD picture).
# portable:  the .zip unpacked and started: the main window shows; an
#            affiliate added from the keyboard lands in the tree files beside
#            the program, with CRLF line ends; a second start on the folder
#            hands over to the first and ends with success, opening nothing.
#            The folder's copy without the hand-over plugin: the program
#            shows its window and no box; a second start on it opens no
#            window, says in the error box that the first is running and
#            ends with a failure.
# dark mode: with Windows' "apps" set to dark the window is drawn dark, and
#            light again when Windows says the setting changed; light with
#            the setting light.
# installer: its pages, clicked through: the licence, the branding, the
#            finish page's "Run Orvanta" (ticked, and it does) and "Desktop
#            shortcut" (unticked; ticked, it makes one); the uninstaller
#            removes it. Then with /S: the older version, then this one over
#            it, which replaces it and keeps the catalogue and its key; the
#            Apps & features entry; no desktop shortcut; the program under
#            Program Files; the installed program keeps its catalogue in
#            %LOCALAPPDATA%\Orvanta; the uninstaller removes the program
#            and leaves the catalogue.
# Prints one line per check, "ok: ..." or "FAIL: ...", and exits non-zero when
# one failed.
set -uo pipefail
dist=$1
window_control=$2
older_setup=$3
screen=$4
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
# A window that goes while xdotool looks ends its search empty-handed: the
# search goes on until one is found that stays.
window_titled() {
  local id _
  for _ in $(seq 120); do
    id=$(xdotool search --all --name "^$1\$" 2>/dev/null | head -n 1)
    if [[ -n $id ]] && xdotool getwindowname "$id" >/dev/null 2>&1; then
      echo "$id"
      return 0
    fi
    sleep 0.5
  done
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
# Its window is gone too before this returns, so that the next start's
# window is not taken for it.
close_and_await() {
  local _
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$1" key --clearmodifiers alt+F4 2>/dev/null
    if await_exit "$2" 20; then
      for _ in $(seq 100); do
        xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
      done
      return 0
    fi
  done
  return 1
}

# Closes the window $1 of the program the installer's last page started, as
# close_and_await does: its process is not ours to wait for, so the end is
# its window gone and no process left running its executable (which the
# uninstaller could not remove). A busy machine may lose the key: tried
# again a few times.
close_started_by_installer() {
  local _ i
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$1" key --clearmodifiers alt+F4 2>/dev/null
    for ((i = 0; i < 200; i++)); do
      if ! xdotool getwindowname "$1" >/dev/null 2>&1 &&
        ! pgrep -f -i 'bin.orvanta\.exe' >/dev/null; then
        return 0
      fi
      sleep 0.1
    done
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

alone=$work/alone
cp -r "$folder" "$alone"
rm "$alone/orvanta_handover.dll"
start "$alone/orvanta.exe"
first=$pid
main=$(window_titled Orvanta)
check "without its plugin the program shows its window" test -n "$main"
# The second start waits for the first a few seconds before its box shows:
# the first has long made its socket, or failed to, by then.
start "$alone/orvanta.exe"
second=$pid
box=$(window_titled Error)
check "a second start without the plugin says so in the error box" test -n "$box"
check "the second start opens no window, the first shows no box" \
  test "$(windows_titled Orvanta)" -eq 1
[[ -n $box ]] && xdotool windowfocus --sync "$box" key --clearmodifiers Return 2>/dev/null
await_exit "$second" 30
check "the second start without the plugin ends with a failure" \
  test "$rc" != 0 -a "$rc" != timeout
close_and_await "$main" "$first"
check "without its plugin the program ends with success when closed" test "$rc" = 0

# The command line needs no window: its messages reach the standard error it
# was given, and its exit status says how it went.
wine "$folder/orvanta.exe" --export "$work/export.csv" </dev/null >"$work/cli.out" 2>"$work/cli.err"
rc=$?
check "--export ends with success" test "$rc" = 0
check "--export writes the CSV file, starting with its byte-order mark" \
  test "$(head -c 3 "$work/export.csv" | od -An -tx1 | tr -d ' ')" = efbbbf
check "--export says what it wrote on standard error" grep -q '^Exported ' "$work/cli.err"
wine "$folder/orvanta.exe" --bogus </dev/null >/dev/null 2>"$work/cli.err"
rc=$?
check "an unknown option ends with status 1" test "$rc" = 1
check "an unknown option is named on standard error" grep -qF "Unknown option 'bogus'" "$work/cli.err"

# --- Windows' dark mode ---
personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
light_apps() { # 1 or 0, as Windows' Settings write it
  wine reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
# The brightest channel of the screen's pixel at x y, read off the screen
# file: an XWD header of big-endian 32-bit fields (its own size, ..., the
# bits per pixel at 11, the bytes per row at 12, the colour map's entries
# at 19), the colour map of 12 bytes an entry, then the rows.
brightness_at() {
  local field
  field() { od -An -tu4 --endian=big -j $(($1 * 4)) -N 4 "$screen" | tr -d ' '; }
  local offset=$(($(field 0) + $(field 19) * 12 + $2 * $(field 12) + $1 * $(field 11) / 8))
  od -An -tu1 -j "$offset" -N 3 "$screen" | tr ' ' '\n' | sort -n | tail -n 1
}
# The tree's empty part of the window $1, below its rows: dark (a dark grey,
# not the black of a window not yet drawn) or light, waiting up to 20 s for
# the one asked for.
tree_drawn() { # window dark|light
  local X Y WIDTH HEIGHT SCREEN WINDOW value _
  eval "$(xdotool getwindowgeometry --shell "$1")"
  for _ in $(seq 200); do
    value=$(brightness_at $((X + 100)) $((Y + 200)))
    if [[ $2 == dark ]]; then
      ((value >= 0x10 && value <= 0x60)) && return 0
    else
      ((value >= 0xd0)) && return 0
    fi
    sleep 0.1
  done
  echo "the tree's brightness: $value" >&2
  return 1
}
light_apps 0
start "$folder/orvanta.exe"
dark_pid=$pid
main=$(window_titled Orvanta)
check "with Windows' apps dark the window is drawn dark" tree_drawn "$main" dark
light_apps 1
wine "$window_control" Orvanta changed ImmersiveColorSet >>"$work/wine.log" 2>&1
check "told that the setting changed to light, the window is drawn light" tree_drawn "$main" light
close_and_await "$main" "$dark_pid"
start "$folder/orvanta.exe"
light_pid=$pid
main=$(window_titled Orvanta)
check "with Windows' apps light the window is drawn light" tree_drawn "$main" light
close_and_await "$main" "$light_pid"
wine reg delete "$personalize" /v AppsUseLightTheme /f >/dev/null 2>&1

# --- installer ---
local_appdata=$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")
program_files=$(winepath -u "$(wine cmd /c echo %ProgramFiles% 2>/dev/null | tr -d '\r')")
installed=$program_files/Orvanta
setup=$(ls "$dist"/orvanta-*-setup-win64.exe)
version=${setup##*/orvanta-}
version=${version%-setup-win64.exe}
public=$(winepath -u "$(wine cmd /c echo %PUBLIC% 2>/dev/null | tr -d '\r')")
user_profile=$(winepath -u "$(wine cmd /c echo %USERPROFILE% 2>/dev/null | tr -d '\r')")
# On the desktop of all users (where an administrator's installer puts it)
# or on the user's own.
desktop_shortcut() { [[ -e $public/Desktop/Orvanta.lnk || -e $user_profile/Desktop/Orvanta.lnk ]]; }
no_desktop_shortcut() { ! desktop_shortcut; }
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvanta'
registry_value() { # key name
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 \+REG_[A-Z_]\+ \+//p"
}
# The installer's window and its page: what it shows, what a click does.
# pressed and page_showing try again until the page has come, up to 60 s.
page() { wine "$window_control" "Orvanta Setup" 2>/dev/null | tr -d '\r'; }
pressed() {
  local _
  for _ in $(seq 120); do
    wine "$window_control" "Orvanta Setup" press "$1" >/dev/null 2>&1 && return 0
    sleep 0.5
  done
  return 1
}
page_showing() {
  local _
  for _ in $(seq 120); do
    page | grep -qF -- "$1" && return 0
    sleep 0.5
  done
  return 1
}
# The uninstaller runs on from a copy of itself, which removes the folder.
uninstalled() {
  local _
  wine "$installed/Uninstall.exe" /S >>"$work/wine.log" 2>&1
  for _ in $(seq 300); do
    [[ ! -e $installed/bin/orvanta.exe ]] && return 0
    sleep 0.1
  done
  return 1
}

# Its pages, clicked through.
wine "$setup" >>"$work/wine.log" 2>&1 &
pids+=("$!")
check "the installer's first page welcomes to Orvanta" page_showing "Welcome to Orvanta Setup"
pressed "Next >"
page_showing "License Agreement"
licence_page=$(page)
licence=$(tr '\n\t' '  ' <"$(dirname "$0")/../../LICENSE" | sed 's/ *$//')
check "the licence page shows LICENSE" grep -qxF -- "-	$licence" <<<"$(sed 's/ *$//' <<<"$licence_page")"
check "the pages' branding names Orvanta $version" grep -qxF -- "-	Orvanta $version" <<<"$licence_page"
check "the pages name no Nullsoft" test -z "$(grep -i nullsoft <<<"$licence_page")"
pressed "I Agree"
page_showing "Choose Install Location" && pressed "Next >"
page_showing "Choose Start Menu Folder" && pressed "Install"
page_showing "Completing the Orvanta Setup Wizard"
finish_page=$(page)
check "the finish page offers \"Run Orvanta\", ticked" grep -qxF -- "[x]	Run Orvanta" <<<"$finish_page"
check "the finish page offers \"Desktop shortcut\", unticked" \
  grep -qxF -- "[ ]	Desktop shortcut" <<<"$finish_page"
pressed "Desktop shortcut"
pressed "Finish"
main=$(window_titled Orvanta)
check "Finish with \"Run Orvanta\" ticked starts the program" test -n "$main"
check "a ticked \"Desktop shortcut\" puts one on the desktop" desktop_shortcut
check "the program the installer started closes" close_started_by_installer "$main"
check "the uninstaller removes the program installed by clicking" uninstalled
check "the uninstaller removes the desktop shortcut" no_desktop_shortcut

# An older version, then this one over it with /S (wine returns when the
# installer has ended). The catalogue and the key are the user's: files and
# credentials as they were.
wine "$older_setup" /S >>"$work/wine.log" 2>&1
older_version=$(registry_value "$uninstall_key" DisplayVersion)
check "the older installer is of an older version ($older_version)" test "$older_version" != "$version"
start "$installed/bin/orvanta.exe"
older_pid=$pid
main=$(window_titled Orvanta)
close_and_await "$main" "$older_pid"
catalogue_before=$(cd "$local_appdata/Orvanta" && sha256sum ./*.dat)
credentials='HKCU\Software\Wine\Credential Manager'
keys_before=$(wine reg query "$credentials" /s 2>/dev/null)
wine "$setup" /S >>"$work/wine.log" 2>&1
check "a newer version over an older one replaces it (DisplayVersion $version)" \
  test "$(registry_value "$uninstall_key" DisplayVersion)" = "$version"
check "Apps & features has one Orvanta entry" \
  test "$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' 2>/dev/null | grep -ci orvanta)" -eq 1
check "the upgrade keeps the catalogue" \
  test "$(cd "$local_appdata/Orvanta" && sha256sum ./*.dat)" = "$catalogue_before"
check "the upgrade keeps the key" test "$(wine reg query "$credentials" /s 2>/dev/null)" = "$keys_before"
check "Apps & features shows the program's icon" \
  test "$(winepath -u "$(registry_value "$uninstall_key" DisplayIcon)")" -ef "$installed/bin/orvanta.exe"
check "Apps & features shows the publisher" test "$(registry_value "$uninstall_key" Publisher)" = Orvanta
check "/S makes no desktop shortcut" no_desktop_shortcut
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

check "the uninstaller removes the program" uninstalled
check "the uninstaller leaves the catalogue" test -f "$local_appdata/Orvanta/affilates.dat"

if [[ $failures -gt 0 ]]; then
  echo "--- Wine's output" >&2
  tail -n 40 "$work/wine.log" >&2
fi
exit $((failures > 0))
