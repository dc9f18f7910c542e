#!/bin/bash
# check-standalone.sh FAKE_BRIDGE PYTHON: starts the fake bridge as a person does, with --seed-home and
# --record, twice on one home; checks the saved bridge with the sqlite3 command, that an idle
# connection stays open, and the record of the requests (a log-on and bodies that are not JSON)
# with python.
set -u
fake_bridge=$1
python=$2
work=$(mktemp -d)
bridge_pid=
cleanup() {
    if [ -n "$bridge_pid" ]; then kill "$bridge_pid" 2>/dev/null; wait "$bridge_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-standalone: $*" >&2; exit 1; }

# Starts the bridge on a free port; sets bridge_pid and port.
start() {
    "$fake_bridge" --port 0 --seed-home "$work/home" --record "$work/record.jsonl" > "$work/bridge.out" 2>&1 &
    bridge_pid=$!
    port=
    # Until it says its address or ends; ctest's time-out bounds the wait.
    while kill -0 "$bridge_pid" 2>/dev/null; do
        port=$(grep -o 'http://127.0.0.1:[0-9]*' "$work/bridge.out" | head -n 1 | sed 's/.*://')
        [ -n "$port" ] && return 0
        sleep 0.1
    done
    cat "$work/bridge.out" >&2
    fail "the fake bridge did not start"
}
stop() { kill "$bridge_pid"; wait "$bridge_pid" 2>/dev/null; bridge_pid=; }

store="$work/home/Library/Private Documents/Stelvane.sqlite"
digest=$(printf '%s' secret | md5sum | cut -d' ' -f1)

start
first_port=$port
rows=$(sqlite3 "$store" "SELECT server, port, ssl, userid, password FROM Bridge")
[ "$rows" = "127.0.0.1|$port|0|admin|$digest" ] || fail "saved bridge: '$rows'"

curl -s -o /dev/null -X POST -H 'Content-Type: application/json' \
    -d '{"Type":"DuzoRiriva.Service.Authentication, DuzoRiriva.Service","Method":"GetToken","Parameters":["admin","'"$digest"'"]}' \
    "http://127.0.0.1:$port/api/Bridge" || fail "log-on request"
curl -s -o /dev/null -X POST -d 'not json' "http://127.0.0.1:$port/api/BridgeMatrix" || fail "second request"
stop

# Once more on the same home: the same address is not saved twice, a new port is added.
start
# A connection left idle stays open for the next call, past the five seconds after which the
# server library closes one unless told otherwise: the application's next call could go out
# just as it closed, and fail as a lost connection. The pause is what is checked here.
"$python" - "$port" <<'PY' || fail "an idle connection was closed"
import http.client, sys, time
connection = http.client.HTTPConnection("127.0.0.1", int(sys.argv[1]))
for pause in (0, 6):
    time.sleep(pause)
    connection.request("POST", "/api/BridgeMatrix", "idle " + str(pause))
    assert connection.getresponse().read(), "no answer after %d s" % pause
PY
stop
count=$(sqlite3 "$store" "SELECT count(*) FROM Bridge")
if [ "$port" = "$first_port" ]; then expected=1; else expected=2; fi
[ "$count" = "$expected" ] || fail "bridges after a second start: $count"

"$python" - "$work/record.jsonl" "$digest" <<'PY' || fail "record file"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
assert len(lines) == 4, lines
first, second, *idle = (json.loads(line) for line in lines)
assert first["Path"] == "/api/Bridge", first
assert first["Body"]["Method"] == "GetToken", first
assert first["Body"]["Parameters"] == ["admin", sys.argv[2]], first
assert second == {"Path": "/api/BridgeMatrix", "Body": "not json"}, second
assert idle == [{"Path": "/api/BridgeMatrix", "Body": "idle 0"}, {"Path": "/api/BridgeMatrix", "Body": "idle 6"}], idle
PY
echo "check-standalone: ok"
