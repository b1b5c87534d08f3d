#!/usr/bin/env bash
# Time from start to the mapped main window, with the deployment naming no service (the
# default) and with every service (update document, usage hit, counters) on a local server
# that holds each connection silent for 10 s. The update check and the usage report run on
# threads of their own, so both columns should be the same within noise.
#   bench/startup_slow_update.sh [RUNS] [DISPLAY]
# Needs Xvfb and xdotool; starts Xvfb on DISPLAY (default :23) unless one answers there.
set -euo pipefail
runs=${1:-5}
display=${2:-:23}
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/release/bin"
[ -x "$bin/Velmor" ] || "$root/scripts/build.sh" release >/dev/null
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

if ! DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1; then
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
fi

# The slow server: answers every request after holding it for 10 s.
cat > "$work/slow.py" <<'PY'
import http.server, socketserver, sys, time
class Slow(http.server.BaseHTTPRequestHandler):
    def hold(self):
        time.sleep(10)
        self.send_response(200); self.send_header("Content-Length", "0"); self.end_headers()
    do_GET = do_POST = do_HEAD = hold
    def log_message(self, *a): pass
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
s = Server(("127.0.0.1", 0), Slow)
print(s.server_address[1], flush=True)
s.serve_forever()
PY
python3 "$work/slow.py" > "$work/port" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

# Two program folders, alike but for deployment.conf (the program reads it from beside itself).
for kind in none slow; do
  mkdir -p "$work/$kind"
  cp "$bin/Velmor" "$work/$kind/Velmor"
  ln -s "$(readlink -f "$bin/7z.so")" "$work/$kind/7z.so"
  cp -r "$bin/locale" "$work/$kind/locale"
done
cp "$root/packaging/deployment.conf" "$work/none/deployment.conf"
cat > "$work/slow/deployment.conf" <<CONF
UpdateURL=http://127.0.0.1:$port/update/velmor/
AnalyticsURL=http://127.0.0.1:$port/collect
TrackingID=UA-1-1
MainHost=http://127.0.0.1:$port
CounterHost=http://127.0.0.1:$port
CONF

# One start: seconds from launch to a visible window of the process.
start_once() {
  local folder=$1 home="$work/home-$RANDOM"
  mkdir -p "$home"
  local s e pid
  s=$(date +%s.%N)
  HOME=$home XDG_CONFIG_HOME=$home/.config TMPDIR=$home DISPLAY=$display QT_QPA_PLATFORM=xcb "$folder/Velmor" >/dev/null 2>&1 &
  pid=$!
  DISPLAY=$display timeout 30 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null
  e=$(date +%s.%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$e - $s" | bc -l
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
none=() slow=()
start_once "$work/none" >/dev/null  # warm the caches once
for _ in $(seq "$runs"); do
  none+=("$(start_once "$work/none")")
  slow+=("$(start_once "$work/slow")")
done
printf 'no service configured:     median %.3f s  (%s)\n' "$(printf '%s\n' "${none[@]}" | median)" "${none[*]}"
printf 'services answer after 10 s: median %.3f s  (%s)\n' "$(printf '%s\n' "${slow[@]}" | median)" "${slow[*]}"
