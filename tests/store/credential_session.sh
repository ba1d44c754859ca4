#!/usr/bin/env bash
# Runs a test binary against a real Secret Service: a private session bus,
# gnome-keyring's secrets component unlocked with a throw-away password, and a
# throw-away HOME. With steps named, each step is a process of its own, as each
# start of the program is; without, the binary runs once. The keyring's
# process id is in ORVANTA_KEYRING_PID, for a test to stop it (its answers
# then wait) and let it go on.
set -euo pipefail
test_binary=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$scratch/run ORVANTA_TEST_DIR=$scratch/steps
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$ORVANTA_TEST_DIR"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

dbus-run-session -- bash -euo pipefail -c '
  test_binary=$1
  shift
  echo -n throwaway | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  keyring_pid=
  for _ in $(seq 50); do
    reply=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
              org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets \
              2>/dev/null) && { keyring_pid=${reply##* }; break; }
    sleep 0.1
  done
  [[ -n $keyring_pid ]] || { echo "the keyring daemon did not start" >&2; exit 1; }
  trap "kill -KILL $keyring_pid 2>/dev/null || true" EXIT
  export ORVANTA_KEYRING_PID=$keyring_pid

  if [[ $# -eq 0 ]]; then
    timeout 60 "$test_binary"
  fi
  for step in "$@"; do
    timeout 60 "$test_binary" "$step"
  done
' bash "$test_binary" "$@"
