#!/bin/bash
# end-while-reading.sh STELVANE FAKE_BRIDGE RUNS [LONGEST]: ends the application RUNS times, at
# moments spread from 0 to LONGEST seconds (15 by default) after Query Studio asked the fake
# bridge for a 70 MB result: while the request goes out, while the reply is read, while its rows
# are parsed, or after. Each run is on a fresh home. Fails when a run does not end with status
# 0, or leaves a crash record that the next start would show as the crash alert.
set -u
stelvane=$1 fake_bridge=$2 runs=$3 longest=${4:-15}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../support/fakebridge/bridge-address.sh"

work=$(mktemp -d)
bridge_pid=
cleanup() {
    if [ -n "$bridge_pid" ]; then kill "$bridge_pid" 2>/dev/null; wait "$bridge_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT

# The usual fixtures, and before them (fixtures are taken in the order of their file names) the
# MySQL studio's query result: 500,000 short rows, about 70 MB.
cp -r "$here/../fixtures/bridge" "$work/fixtures" || exit 1
/usr/bin/python3 - "$work/fixtures/0-large-result.json" <<'EOF' || exit 1
import json, sys
rows = [{"Order": i, "Columns": [{"Column": 1, "Value": i}, {"Column": 2, "Value": "x" * 60}]} for i in range(1, 500001)]
columns = [{"Name": name, "Header": name, "Type": kind, "Length": 10, "Order": order, "Hide": "N"}
           for order, (name, kind) in enumerate([("Id", "Int32"), ("Text", "String")], start=1)]
reply = {"Success": True, "Message": "500000 row(s) returned.",
         "Tables": [{"Name": "Result", "Columns": columns, "Rows": rows}]}
with open(sys.argv[1], "w") as out:
    json.dump({"Endpoint": "BridgeMatrix", "Type": "Dornvale.Bridge.MySql.Script, Dornvale.Bridge.MySql",
               "Method": "Execute", "Reply": reply}, out, separators=(",", ":"))
EOF

"$fake_bridge" --port 0 --fixtures "$work/fixtures" > "$work/bridge.out" 2>&1 &
bridge_pid=$!
# Reading the large fixture takes it a while.
address=$(bridge_address "$work/bridge.out" "$bridge_pid" "end-while-reading: the fake bridge" 120) || exit 1
port=${address##*:}

# A first run makes the store; the fake bridge goes in as the roads' seeded home has it.
fresh_home() {
    rm -rf "$1"
    "$stelvane" --headless --script /dev/null --home "$1" > /dev/null || exit 1
    sqlite3 "$1/Library/Private Documents/Stelvane.sqlite" "INSERT INTO Bridge (id, server, port, ssl, timeout, userid,
        password) VALUES (1, '127.0.0.1', $port, 0, 60, 'admin', '5ebe2294ecd0e0f08eab7690d2a6ee69');" || exit 1
}

status=0
for run in $(seq 0 $((runs - 1))); do
    moment=$(awk -v run="$run" -v runs="$runs" -v longest="$longest" \
        'BEGIN { printf "%.2f", (runs > 1 ? longest * run / (runs - 1) : 0) }')
    home="$work/home-$run"
    fresh_home "$home"
    # Query Studio on a new MySQL server, as the query-studio road reaches it; the query is
    # executed, and the application ends that many seconds later.
    cat > "$work/run.script" <<EOF
wait idle
tap view 2000 in text "127.0.0.1"
wait idle
tap view 2000 in text "MySql"
wait idle
tap view 1
wait idle
tap text "Name"
type "Sales"
tap text "Server"
type "mysql.example.com"
tap text "User"
type "root"
tap text "Next"
type "my-s3cret!"
tap text "Done"
wait idle
tap text "Save"
wait idle
tap view 2000 in text "Sales"
wait text "Databases"
wait idle
tap view 2000 in text "Databases"
wait text "schema_name_1"
wait idle
tap view 2000 in text "schema_name_1"
wait text "Tables"
wait idle
tap view 2000 in text "Tables"
wait text "table_name_1"
wait idle
tap text "table_name_1"
tap view 8
wait text "-- TABLE script from the fake bridge"
wait idle
tap view 602
tap view 607
wait idle
type "SELECT * FROM big"
wait idle
nowait tap view 603
wait $moment
quit
EOF
    "$stelvane" --headless --script "$work/run.script" --home "$home" > "$work/out" 2> "$work/err"
    run_status=$?
    if [ "$run_status" -eq 1 ] && grep -q "run.script: line" "$work/err"; then
        # The walk to the query failed (a screen slow to settle), before anything under test:
        # walked once more.
        cat "$work/err" >&2
        fresh_home "$home"
        "$stelvane" --headless --script "$work/run.script" --home "$home" > "$work/out" 2> "$work/err"
        run_status=$?
    fi
    if [ "$run_status" -ne 0 ]; then
        echo "end-while-reading: ended ${moment} s after the query with status $run_status" >&2
        cat "$work/err" >&2
        status=1
    elif [ -e "$home/Library/Caches/crash.record" ]; then
        echo "end-while-reading: ended ${moment} s after the query leaving a crash record:" >&2
        cat "$home/Library/Caches/crash.record" >&2
        status=1
    else
        echo "ended ${moment} s after the query: clean"
    fi
done
exit $status
