#!/usr/bin/env bash
# Runs a program on an X server of its own: Xvfb with one 1366 × 768 screen, the
# program on Qt's xcb platform. The server picks a free display number itself
# (-displayfd), so runs side by side never meet on one display and never take each
# other's keyboard focus; it stops when the program ends.
#   tools/run_on_xvfb.sh PROGRAM [ARGUMENTS...]
# KORVAL_XVFB_SCREEN changes the screen (WIDTHxHEIGHTxDEPTH).
set -uo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "run_on_xvfb: Xvfb is missing (Debian package xvfb; ./dev test installs it)" >&2
  exit 127
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/korval-xvfb.XXXXXX")"
server=""
stop() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM INT HUP

mkfifo "$work/display"
# The server dies with this script even when the script is killed outright (a timeout's
# SIGKILL), so no run leaves an X server behind.
setpriv --pdeathsig KILL Xvfb -displayfd 3 -screen 0 "${KORVAL_XVFB_SCREEN:-1366x768x24}" -nolisten tcp -noreset \
  3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
display=""
read -r -t 60 display <"$work/display"
if [ -z "$display" ]; then
  echo "run_on_xvfb: Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi

DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
