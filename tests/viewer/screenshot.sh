#!/usr/bin/env bash
# Shows the manual in pagescope under a virtual X server, jumps to a section through standard
# input and saves a screenshot to check by eye. Not part of the test suite; needs a display-less
# X server and a screen grabber, which it installs when they are missing.
#   tests/viewer/screenshot.sh [pagescope [manual.pdf [out.png [request]]]]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
viewer="${1:-$root/build/bin/pagescope}"
manual="${2:-$root/build/Documentation/ZORAL-2.1.0-Manual.pdf}"
out="${3:-$PWD/pagescope-screenshot.png}"
request="${4:-coor_sys}"

need=()
command -v xvfb-run >/dev/null || need+=(xvfb xauth)
command -v xwd >/dev/null || need+=(x11-apps)
command -v pnmtopng >/dev/null || need+=(netpbm)
if [ ${#need[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${need[@]}"
fi
[ -x "$viewer" ] || { echo "pagescope not found: $viewer" >&2; exit 1; }
[ -f "$manual" ] || { echo "manual not found: $manual" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/run.sh" <<'INNER'
set -euo pipefail
viewer="$1" manual="$2" out="$3" request="$4" work="$5"
mkfifo "$work/requests"
QT_QPA_PLATFORM=xcb "$viewer" "$manual" true < "$work/requests" &
pid=$!
exec 3>"$work/requests"     # keep the viewer's standard input open while it runs
sleep 3
printf '%s\n' "$request" >&3  # a section from the manual's index
sleep 3
xwd -root -silent > "$work/screen.xwd"
kill "$pid"
wait "$pid" 2>/dev/null || true
xwdtopnm < "$work/screen.xwd" 2>/dev/null | pnmtopng > "$out"
INNER
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/run.sh" "$viewer" "$manual" "$out" "$request" "$work"
echo "screenshot: $out"
