#!/usr/bin/env bash
# Runs of the program as a user gets it, on an X display (Xvfb), with a home
# folder of its own and where permissions hold (also for root).
#   e2e_package.sh BUILD_DIR WM_DELETE WITHOUT_OVERRIDE DESKTOP_ENTRY installed|portable
#   installed: `cmake --install` into a temporary prefix, made read-only; the
#              first start copies the fresh data file into the user's data
#              folder and opens there, with the window's class and icon the
#              desktop entry names; a second start keeps that data file; the
#              prefix is unchanged.
#   portable:  the portable archive unpacked into a temporary folder runs from
#              there, with its own data file, and puts no catalogue in the
#              user's data folder.
set -euo pipefail
build=$1 wm_delete=$2 without_override=$3 desktop_entry=$4 mode=$5

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    chmod -R u+w "$work"
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$work/home
mkdir -p "$HOME"
# The user's data folder as the system names it by default, not the tests'.
unset XDG_DATA_HOME ORVANTA_USER_FOLDER
user_data=$HOME/.local/share/Orvanta

# Starts the program $1 from its own folder; pid is its process.
start() {
    (cd "$(dirname "$1")" && exec "$without_override" "$1") &
    pid=$!
    pids+=("$pid")
}

# The main window of the process $1.
main_window() {
    timeout 30 xdotool search --sync --pid "$1" --name '^Orvanta$' | head -n 1 ||
        fail "no main window"
}

# Closes the window $1 of the process $2 and checks that it ends cleanly.
close_and_wait() {
    "$wm_delete" "$1"
    for _ in $(seq 300); do
        if ! kill -0 "$2" 2>/dev/null; then
            local rc=0
            wait "$2" || rc=$?
            [[ $rc -eq 0 ]] || fail "the program ended with code $rc"
            return
        fi
        sleep 0.1
    done
    fail "the program did not end"
}

case $mode in
installed)
    prefix=$work/prefix
    cmake --install "$build" --prefix "$prefix" >/dev/null
    chmod -R a-w "$prefix"
    listing() { (cd "$prefix" && find . -printf '%p %s %T@\n' | sort); }
    before=$(listing)

    start "$prefix/bin/orvanta"
    window=$(main_window "$pid")
    [[ -s $user_data/affilates.dat ]] || fail "no data file in $user_data"
    # The desktop matches the window to its entry by the window's class.
    class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
    xdotool search --class "^$class\$" | grep -qx "$window" ||
        fail "the window's class is not $class"
    # The window manager's property can follow the window's mapping by a
    # moment: wait for it a while rather than read it once.
    has_icon() { xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (48 x 48)'; }
    for _ in $(seq 100); do has_icon && break; sleep 0.1; done
    has_icon || fail "the window has no icon of its own"
    close_and_wait "$window" "$pid"
    inode=$(stat -c %i "$user_data/affilates.dat")

    start "$prefix/bin/orvanta"
    close_and_wait "$(main_window "$pid")" "$pid"
    [[ $(stat -c %i "$user_data/affilates.dat") == "$inode" ]] ||
        fail "the second start replaced the user's data file"
    [[ $(listing) == "$before" ]] || fail "the installed files changed"
    ;;
portable)
    cpack --config "$build/CPackConfig.cmake" -G TGZ -B "$work/package" >/dev/null
    archive=$(ls "$work"/package/*.tar.gz)
    mkdir "$work/anywhere"
    tar -xzf "$archive" -C "$work/anywhere"
    folder=$(dirname "$(ls "$work"/anywhere/*/orvanta)")
    [[ $(ls -A "$folder" | tr '\n' ' ') == "affilates.dat orvanta orvanta_handover.so " ]] ||
        fail "the portable folder holds: $(ls -A "$folder" | tr '\n' ' ')"

    start "$folder/orvanta"
    close_and_wait "$(main_window "$pid")" "$pid"
    [[ ! -e $user_data/affilates.dat ]] || fail "the portable program used $user_data"
    [[ $(ls -A "$folder" | tr '\n' ' ') == "affilates.dat orvanta orvanta_handover.so " ]] ||
        fail "the portable folder holds: $(ls -A "$folder" | tr '\n' ' ')"
    ;;
*)
    fail "unknown mode $mode"
    ;;
esac
echo "ok: $mode"
