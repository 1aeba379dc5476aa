#!/usr/bin/env bash
# Starts the back-office stand-in with the sample data on 127.0.0.1:55407, for
# a terminal whose config.ini names no other back office.
#   scripts/backoffice-demo.sh start|stop|status
# "start" does nothing when [SERVER] PRIMARIO of the installation's config.ini
# names another host, or when something already answers on the port.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=${TAVRI_PDV_ROOT:-$HOME/tavri/pdv}
RUN=${XDG_RUNTIME_DIR:-/tmp}/zorbal-backoffice-demo
PIDFILE=$RUN/server.pid
PORT=55407

primario() {
  local ini=$ROOT/dat/config.ini
  [ -f "$ini" ] || { echo LocalHost; return; }
  awk 'BEGIN{IGNORECASE=1} /^\[/{s=($0 ~ /^\[SERVER\]/)} s && /^[ \t]*PRIMARIO[ \t]*=/{sub(/^[^=]*=[ \t]*/,""); sub(/[ \t\r]*$/,""); print; exit}' "$ini" | grep . || echo LocalHost
}

running() { [ -f "$PIDFILE" ] && kill -0 "$(cat "$PIDFILE")" 2>/dev/null; }

case "${1:-start}" in
  start)
    host=$(primario)
    case "${host,,}" in
      localhost|127.0.0.1|"") ;;
      *) echo "config.ini names the back office $host: demo server not started"; exit 0 ;;
    esac
    if running; then echo "demo back office already running (pid $(cat "$PIDFILE"))"; exit 0; fi
    if (exec 3<>/dev/tcp/127.0.0.1/$PORT) 2>/dev/null; then echo "port $PORT already in use"; exit 0; fi
    mkdir -p "$RUN"
    /usr/bin/python3 tools/backoffice-server/server.py --host 127.0.0.1 --port $PORT \
      --cache "$RUN/cache" --quiet > "$RUN/server.out" 2> "$RUN/server.log" &
    echo $! > "$PIDFILE"
    for _ in $(seq 50); do grep -q '^PORTA' "$RUN/server.out" 2>/dev/null && break; sleep 0.1; done
    grep -q '^PORTA' "$RUN/server.out" || { echo "demo back office did not start: $RUN/server.log"; exit 1; }
    echo "demo back office on 127.0.0.1:$PORT (pid $(cat "$PIDFILE"))"
    ;;
  stop)
    if running; then kill "$(cat "$PIDFILE")"; echo "stopped"; fi
    rm -f "$PIDFILE"
    ;;
  status)
    if running; then echo "running (pid $(cat "$PIDFILE"))"; else echo "not running"; exit 1; fi
    ;;
  *) echo "usage: $0 start|stop|status" >&2; exit 2 ;;
esac
