#!/bin/sh
# Runs a command inside a private D-Bus session with an unlocked, empty login
# keyring, in a throw-away HOME, so nothing reaches the user's own keyring.
set -eu
home=$(mktemp -d)
mkdir -m 700 "$home/run"
status=0
HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/.local/share" \
  dbus-run-session -- sh -c 'printf "throwaway" | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "$@"' sh "$@" \
  || status=$?
rm -rf "$home"
exit "$status"
