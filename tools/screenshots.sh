#!/usr/bin/env bash
# Takes the README's pictures of the three pages from a built hub, on a virtual display:
#     tools/screenshots.sh [path/to/tarvendale-hub] [output folder]
# The defaults are build/tarvendale-hub and docs/screenshots. It builds nothing. It needs
# xvfb-run, xdotool and ImageMagick, which ./run installs.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
hub=$(realpath -m "${1:-$repo/build/tarvendale-hub}")
out=$(realpath -m "${2:-$repo/docs/screenshots}")

if [ ! -x "$hub" ]; then
    echo "error: no hub at $hub; build it first (./run or cmake --build build)" >&2
    exit 1
fi

# Places in the window, in its own coordinates (the sidebar entries and the first "Instalar"
# card button at the preferred size 1024 × 720); a pointer resting on the sidebar's empty
# middle highlights nothing.
installations_entry="100 161"
about_entry="100 205"
first_install_button="612 465"
resting_place="100 500"

# Run again inside a virtual display of our own, so nothing on the user's screen is touched.
if [ -z "${HUB_SHOTS_DISPLAY:-}" ]; then
    exec env HUB_SHOTS_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$hub" "$out"
fi

work=$(mktemp -d)
hub_pid=
cleanup() {
    if [ -n "$hub_pid" ]; then kill "$hub_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A projects folder with a few projects of different ages and sizes, and the repository's fonts.
cp -r "$repo/fonts" "$work/fonts"
project() { # name, age, size in bytes
    local file="$work/$1.tarv"
    printf '{\n  "versao": 1,\n  "script_text": "project \\"%s\\" { width 1920 height 1080 fps 30 duration 8 background #1c191e }\\n",\n  "nos": [],\n  "arestas": []\n}' \
        "$1" >"$file"
    # Trailing blanks keep the file valid JSON at the size wanted.
    printf '%*s' $(($3 - $(stat -c %s "$file"))) '' >>"$file"
    touch -d "$2" "$file"
}
project "Abertura do festival" "2 hours ago" 190
project "Ciclo de caminhada" "yesterday 16:20" 48210
project "Logo em partículas" "3 days ago 10:05" 7315
project "Vinheta de inverno" "2 weeks ago 09:40" 2048

(cd "$work" && exec "$hub") &
hub_pid=$!
window=$(xdotool search --sync --name '^Tarvendale Hub$' | head -n 1)

at() { # x y in window coordinates, then xdotool commands
    local x=$1 y=$2
    shift 2
    xdotool mousemove --window "$window" "$x" "$y" "$@"
}

# Every capture is of the whole screen, cut to the window's rectangle.
capture() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    mkdir -p "$out"
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$1.png"
    echo "$out/$1.png"
}

# Waits until the screen shows the same, not blank, picture twice running: the first frame
# has come and the page's animations have ended, however busy the machine is.
settle() {
    import -window root "$work/before.png"
    for _ in $(seq 150); do
        sleep 0.2
        import -window root "$work/after.png"
        if [ "$(convert "$work/after.png" -format %k info:)" -gt 1 ] &&
            compare -metric AE "$work/before.png" "$work/after.png" null: 2>/dev/null; then
            return
        fi
        mv "$work/after.png" "$work/before.png"
    done
    echo "error: the window did not settle" >&2
    exit 1
}

at $resting_place
settle
capture projects

at $installations_entry click 1
at $resting_place
settle
at $first_install_button click 1
at $resting_place
# A download takes three seconds; about halfway through shows its progress best.
sleep 1.5
capture installations

at $about_entry click 1
at $resting_place
settle
capture about
