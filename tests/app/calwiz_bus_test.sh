#!/bin/sh
# The automation start on a private session bus, as a client meets it: the program registers itself,
# a client's call starts it, a failing load answers the error and the program ends with its caller gone,
# the next call opens the calibration wizard, Hide and Show answer, the bus refuses an unknown method, a
# second instance ends, and the program ends with its bus; on a bus of its own, the program also ends
# with the bus while the wizard's close question is open and nobody answers it.
#
# Usage: calwiz_bus_test.sh <program> <work folder>
# Needs XDG_DATA_HOME (where the service file goes) and GRAYLOOM_SIM_JOURNAL (the engine's call journal).
set -u

fail() {
    echo "FAIL: $*"
    exit 1
}

call() {
    dbus-send --session --print-reply --dest=org.grayloom.Grayloom /clsCalWiz "org.grayloom.clsCalWiz.$@" 2>&1
}

# The process that owns the program's bus name, if any.
owner_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.grayloom.Grayloom 2>/dev/null |
        awk '/uint32/ { print $2 }'
}

# Whether a process still runs (a zombie has ended: it holds no open files).
alive() {
    [ -r "/proc/$1/status" ] && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null
}

if [ "${1-}" = "--on-bus" ]; then
    program=$2
    work=$3
    "$program" -RegServer || fail "-RegServer ended with $?"
    service="$XDG_DATA_HOME/dbus-1/services/org.grayloom.Grayloom.service"
    [ -f "$service" ] || fail "no service file at $service"
    grep -qx 'Name=org.grayloom.Grayloom' "$service" || fail "no bus name in $(cat "$service")"

    # A load that fails answers the caller with the error; with the caller gone and no window loaded,
    # the program ends and gives up its name.
    out=$(call Show) && fail "a failing load answered: $out"
    echo "$out" | grep -qx 'Error org.grayloom.clsCalWiz.Error: ERROR 0x80040E09 : Image memory 1 is locked' ||
        fail "failing load: $out"
    # Kept, to be ended below should it stay.
    owner_pid >>"$work/pids"
    tries=0
    while dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
        string:org.grayloom.Grayloom | grep -q 'boolean true'; do
        tries=$((tries + 1))
        [ "$tries" -lt 300 ] || fail "the program did not end after its only caller went"
        sleep 0.1
    done
    echo '{}' >"$GRAYLOOM_SIM"

    # The next call starts it again, and the wizard loads.
    out=$(call Show) || fail "Show: $out"
    pid=$(owner_pid)
    [ -n "$pid" ] || fail "no process owns org.grayloom.Grayloom"
    echo "$pid" >>"$work/pids"
    [ "$(grep -c '^Ozar.Workspaces(0).AddController("ipr", "ozarProv.Torvane.Vexa", "", ' "$GRAYLOOM_SIM_JOURNAL")" = 2 ] ||
        fail "\"ipr\" not added by each start; journal: $(cat "$GRAYLOOM_SIM_JOURNAL")"
    [ "$(grep -c '^ipr\.AddFile("Img", "ID=1")$' "$GRAYLOOM_SIM_JOURNAL")" = 2 ] ||
        fail "no \"Img\" added; journal: $(cat "$GRAYLOOM_SIM_JOURNAL")"

    out=$(call Hide) || fail "Hide: $out"
    out=$(call Show variant:int32:7) || fail "Show with a variant: $out"
    [ "$(grep -c '^ipr\.AddFile("Img"' "$GRAYLOOM_SIM_JOURNAL")" = 2 ] || fail "the wizard was loaded again"

    out=$(call Close) && fail "an unknown method answered: $out"
    echo "$out" | grep -q 'org.freedesktop.DBus.Error.UnknownMethod' || fail "unknown method: $out"

    # A second instance finds the name taken and ends; the first goes on serving.
    GRAYLOOM_SIM_JOURNAL="$work/second-journal.txt" timeout 30 "$program" -Embedding
    rc=$?
    [ "$rc" = 1 ] || fail "the second instance ended with $rc"
    out=$(call Show) || fail "Show after the second instance: $out"
    echo "$out" | grep -q "sender=" || fail "Show: $out"
    exit 0
fi

if [ "${1-}" = "--question" ]; then
    work=$3
    # The call starts the program on the X server and shows the wizard; Esc on the wizard asks whether
    # to close it, in a box of the program's: its second window.
    echo '{}' >"$GRAYLOOM_SIM"
    out=$(call Show) || fail "Show: $out"
    pid=$(owner_pid)
    [ -n "$pid" ] || fail "no process owns org.grayloom.Grayloom"
    echo "$pid" >>"$work/pids"
    wizard=$(timeout 30 xdotool search --sync --onlyvisible --class '^Grayloom$' | head -n 1)
    [ -n "$wizard" ] || fail "the wizard did not show"
    xdotool windowfocus --sync "$wizard" key Escape || fail "no Esc for the wizard"
    tries=0
    while [ "$(xdotool search --onlyvisible --class '^Grayloom$' | wc -l)" -lt 2 ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 300 ] || fail "Esc opened no question box"
        sleep 0.1
    done
    # Left open: the bus goes now.
    alive "$pid" || fail "the program ended before its bus did"
    exit 0
fi

# Waits for each program recorded in the pids file to end; one that outlives its bus keeps the inherited
# output open and holds up whoever reads it, so it is ended here. True when all ended by themselves.
ended_with_bus() {
    [ -s "$work/pids" ] || return 0
    outlived=0
    for pid in $(cat "$work/pids"); do
        tries=0
        while alive "$pid" && [ "$tries" -lt 300 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        if alive "$pid"; then
            kill -9 "$pid"
            echo "FAIL: the program ($pid) outlived its bus"
            outlived=1
        fi
    done
    rm -f "$work/pids"
    return "$outlived"
}

program=$1
work=$2
rm -rf "$work"
# A folder whose name the service file must quote: a blank, a quote and a backslash.
bin="$work/gray loom/it's a\\b"
mkdir -p "$bin" "$work/runtime" || fail "cannot make $bin"
chmod 700 "$work/runtime"
ln "$program" "$bin/Grayloom" 2>/dev/null || cp "$program" "$bin/Grayloom" || fail "cannot place the program"
rm -f "$XDG_DATA_HOME/dbus-1/services/org.grayloom.Grayloom.service" "$GRAYLOOM_SIM_JOURNAL"
export XDG_RUNTIME_DIR="$work/runtime"
# The first start cannot add the wizard's file.
export GRAYLOOM_SIM="$work/scenario.json"
echo '{"failures": [{"member": "AddFile", "name": "Img", "number": -2147217911,
                    "description": "Image memory 1 is locked"}]}' >"$GRAYLOOM_SIM"

dbus-run-session -- sh "$0" --on-bus "$bin/Grayloom" "$work"
status=$?
# The bus has gone: the program must have ended with it.
ended_with_bus || status=1

# The close question needs a window that takes keys: an X server of the test's own, on the display
# number it picks, and the program started on it by the bus.
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "SKIP: the bus's end with the close question open needs Xvfb and xdotool (scripts/setup.sh)"
    exit "$status"
fi
Xvfb -displayfd 9 -nolisten tcp -screen 0 1024x768x24 9>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
tries=0
while [ ! -s "$work/display" ] && alive "$xvfb" && [ "$tries" -lt 300 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
if [ -s "$work/display" ]; then
    DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb \
        dbus-run-session -- sh "$0" --question "$bin/Grayloom" "$work" || status=1
    ended_with_bus || status=1
else
    echo "SKIP: the bus's end with the close question open: Xvfb did not start: $(cat "$work/xvfb.log")"
fi
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit "$status"
