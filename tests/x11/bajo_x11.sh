#!/bin/sh
# Runs a test program on its own virtual X server with a window manager, so
# that clicks and keys go through the server's queue as on a desktop.
# Exits 77 (skipped) when the tools are not installed.
for herramienta in Xvfb openbox xdotool; do
  command -v "$herramienta" >/dev/null 2>&1 || { echo "falta $herramienta: se omite"; exit 77; }
done
dir=$(mktemp -d)
trap 'kill $wm $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
# The server picks a free display and writes its number when ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/pantalla" 2>"$dir/xvfb.log" &
xvfb=$!
i=0
while [ ! -s "$dir/pantalla" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
[ -s "$dir/pantalla" ] || { cat "$dir/xvfb.log"; exit 1; }
DISPLAY=":$(cat "$dir/pantalla")"
export DISPLAY
openbox --sm-disable >"$dir/openbox.log" 2>&1 &
wm=$!
# The window manager is up once it names the active window.
i=0
until xdotool getactivewindow >/dev/null 2>&1 || [ $i -ge 30 ]; do sleep 0.1; i=$((i + 1)); done
QT_QPA_PLATFORM=xcb "$@"
