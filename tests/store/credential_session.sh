#!/usr/bin/env bash
# Runs tst_credentialstore against a real Secret Service: a private session
# bus, gnome-keyring's secrets component unlocked with a throw-away password,
# and a throw-away HOME. Each step is a process of its own, as each start of
# the program is.
set -euo pipefail
test_binary=$1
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

  timeout 60 "$test_binary" keyMadeInTheStore
  timeout 60 "$test_binary" keyReadBackBySecondStart
  kill -STOP "$keyring_pid"
  timeout 60 "$test_binary" silentStoreCountsAsAbsent
' bash "$test_binary"
