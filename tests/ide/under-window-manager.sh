#!/bin/sh
# Runs a command on the X display with openbox managing its windows, as a desktop would, so
# that window frames and placement are those a user sees. Without openbox it runs bare.
if command -v openbox >/dev/null 2>&1; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    # The window manager owns the display once it has set its check window.
    tries=0
    while [ $tries -lt 50 ] && ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        sleep 0.1
        tries=$((tries + 1))
    done
fi
"$@"
result=$?
[ -n "$wm" ] && kill "$wm" 2>/dev/null
exit $result
