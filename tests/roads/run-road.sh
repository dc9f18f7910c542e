#!/bin/bash
# run-road.sh STELVANE FAKE_BRIDGE SCRIPT SNAP_DIR: walks one road (see CMakeLists.txt).
set -u
stelvane=$1 fake_bridge=$2 script=$3 snaps=$4

work=$(mktemp -d)
bridge_pid=
machine_pid=
site_pid=
cleanup() {
    if [ -n "$bridge_pid" ]; then kill "$bridge_pid" 2>/dev/null; wait "$bridge_pid" 2>/dev/null; fi
    if [ -n "$site_pid" ]; then kill "$site_pid" 2>/dev/null; wait "$site_pid" 2>/dev/null; fi
    if [ -n "$machine_pid" ]; then kill "$machine_pid" 2>/dev/null; wait "$machine_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT

rm -rf "$snaps"
mkdir -p "$snaps" "$work/home"

# The maker's site is a port nobody listens on: a road reaches no host but this one, and the
# launch's request for the help videos (which `wait idle` waits for) is refused at once.
export STELVANE_SITE=http://127.0.0.1:1
cp "$script" "$work/road.script"

. "$(dirname "$0")/../support/fakebridge/bridge-address.sh"

if grep -qx '# needs: fake-bridge' "$script"; then
    # Port 0: the bridge takes a free port and says which on its first line.
    record_option=()
    grep -qx '# needs: record' "$script" && record_option=(--record "$snaps/requests.jsonl")
    "$fake_bridge" --port 0 "${record_option[@]}" > "$work/bridge.out" 2>&1 &
    bridge_pid=$!
    address=$(bridge_address "$work/bridge.out" "$bridge_pid" "run-road: the fake bridge") || exit 1
    host_port=${address#http://}
    sed -i -e "s/\$FAKE_BRIDGE_PORT/${host_port##*:}/g" -e "s/\$FAKE_BRIDGE_HOST/${host_port%:*}/g" "$work/road.script"
fi

if grep -qx '# needs: machine-bridge' "$script"; then
    # A second fake bridge: the one a Visual Studio machine runs. Its build output comes back
    # to this host, so the application gives the bridge the loopback address.
    "$fake_bridge" --port 0 > "$work/machine.out" 2>&1 &
    machine_pid=$!
    machine=$(bridge_address "$work/machine.out" "$machine_pid" "run-road: the machine's fake bridge") || exit 1
    sed -i -e "s/\$MACHINE_BRIDGE_PORT/${machine##*:}/g" "$work/road.script"
    export STELVANE_LISTENER_ADDRESS=127.0.0.1
fi

if grep -qx '# needs: site' "$script"; then
    # The maker's site is a fake bridge answering with the files of site/: its help pages and
    # their pictures.
    "$fake_bridge" --port 0 --site "$(dirname "$script")/site" > "$work/site.out" 2>&1 &
    site_pid=$!
    site=$(bridge_address "$work/site.out" "$site_pid" "run-road: the site") || exit 1
    export STELVANE_SITE=$site
fi

if grep -qx '# needs: pictures' "$script"; then
    # The documents folder holds the site's pictures, one of each format.
    mkdir -p "$work/home/Documents"
    cp -a "$(dirname "$script")/site/main/pictures/." "$work/home/Documents/" || exit 1
fi

if grep -qx '# needs: documents' "$script"; then
    # The documents folder holds the files of tests/roads/documents, hidden ones too.
    mkdir -p "$work/home/Documents"
    cp -a "$(dirname "$script")/documents/." "$work/home/Documents/" || exit 1
fi

if grep -qx '# needs: no-data-folder' "$script"; then
    # A file stands where the folder of the store would be made.
    mkdir -p "$work/home/Library" && echo x > "$work/home/Library/Private Documents" || exit 1
fi

if grep -qx '# needs: settings-folder' "$script"; then
    # A folder stands where the settings file would be written.
    mkdir -p "$work/home/Library/Preferences/Stelvane.json" || exit 1
fi

if grep -qx '# needs: damaged-settings' "$script"; then
    # The settings file ends in the middle of its text, as a cut-off write would leave it.
    mkdir -p "$work/home/Library/Preferences" && printf '{\n  "tiles": 4,\n  "rows' > "$work/home/Library/Preferences/Stelvane.json" || exit 1
fi

if grep -q '^# settings-file: ' "$script"; then
    # "# settings-file: TEXT": the settings file holds TEXT as another program (or a hand) left
    # it, byte for byte: what JSON's own tools would never write.
    mkdir -p "$work/home/Library/Preferences" &&
        sed -n 's/^# settings-file: *//p' "$script" > "$work/home/Library/Preferences/Stelvane.json" || exit 1
fi

device=$(sed -n 's/^# device: *//p' "$script" | head -n 1)
device_option=()
[ -n "$device" ] && device_option=(--device "$device")

if grep -qx '# needs: seeded-home' "$script"; then
    # The home holds saved bridges: a first run makes the store, then the bridges go in. The
    # fake bridge's own (admin, "secret"), one it refuses ("localhost", another password) and
    # one where nothing listens (127.0.0.2, port 1: refused at once).
    "$stelvane" --headless --script /dev/null --home "$work/home" > /dev/null || exit 1
    store="$work/home/Library/Private Documents/Stelvane.sqlite"
    port=${host_port##*:}
    sqlite3 "$store" "INSERT INTO Bridge (id, server, port, ssl, timeout, userid, password) VALUES
        (1, '127.0.0.1', $port, 0, 15, 'admin', '5ebe2294ecd0e0f08eab7690d2a6ee69'),
        (2, 'localhost', $port, 0, 15, 'admin', '0cc175b9c0f1b6a831c399e269772661'),
        (3, '127.0.0.2', 1, 0, 5, 'admin', '5ebe2294ecd0e0f08eab7690d2a6ee69');" || exit 1
fi

if grep -q '^# store-before: ' "$script"; then
    # "# store-before: SQL": the store holds what SQL puts there, as earlier runs (or another
    # version) would have left it. A first run makes the store when no other step did.
    store="$work/home/Library/Private Documents/Stelvane.sqlite"
    if [ ! -e "$store" ]; then
        "$stelvane" --headless "${device_option[@]}" --script /dev/null --home "$work/home" > /dev/null || exit 1
    fi
    sed -n 's/^# store-before: *//p' "$script" | sqlite3 "$store" || exit 1
fi

if grep -q '^# user-default: ' "$script"; then
    # "# user-default: KEY = JSON": the user defaults hold that value, as earlier runs would have
    # left it (uses counted, the day of the first use). A first run makes the home and its file.
    "$stelvane" --headless "${device_option[@]}" --script /dev/null --home "$work/home" > /dev/null || exit 1
    sed -n 's/^# user-default: *//p' "$script" | /usr/bin/python3 -c '
import json, sys
path = sys.argv[1]
with open(path) as f:
    defaults = json.load(f)
for line in sys.stdin:
    key, value = line.split(" = ", 1)
    defaults[key.strip()] = json.loads(value)
with open(path, "w") as f:
    json.dump(defaults, f, indent=2)
' "$work/home/Library/Preferences/Stelvane.json" || exit 1
fi

language=()
if grep -qx '# needs: second-language' "$script"; then
    # The shipped bundle with the tests' German table beside the English one, on a device
    # that speaks German: none ships, so the road brings its own.
    roads=$(cd "$(dirname "$0")" && pwd)
    cp -r "$roads/../../resources" "$work/bundle" || exit 1
    cp "$roads/../fixtures/strings/de.json" "$work/bundle/Strings/de.json" || exit 1
    language=(-u LC_ALL -u LC_MESSAGES STELVANE_RESOURCES="$work/bundle" LANG=de_DE.UTF-8)
fi

# A line "# run again" ends one run of the application: the lines after it are a second run
# on the same home.
if grep -qx '# run again' "$work/road.script"; then
    csplit --quiet --prefix="$work/run-" --suffix-format='%02d.script' "$work/road.script" '/^# run again$/' '{*}' || exit 1
else
    cp "$work/road.script" "$work/run-00.script"
fi
# Each run's error stream is kept, then passed on: a name the bundle lacks fails the road.
for part in "$work"/run-*.script; do
    env "${language[@]}" "$stelvane" --headless "${device_option[@]}" --script "$part" --home "$work/home" \
        --snap "$snaps" 2> "$work/stderr"
    run_status=$?
    cat "$work/stderr" >&2
    if grep -q '^missing image: ' "$work/stderr"; then
        echo "run-road: the bundle lacks images the road showed" >&2
        exit 1
    fi
    [ "$run_status" -eq 0 ] || exit "$run_status"
done

# "# expect-store: SQL => TEXT": after the runs, the store's own tool prints TEXT for SQL.
store="$work/home/Library/Private Documents/Stelvane.sqlite"
status=0
while IFS= read -r check; do
    sql=${check%% => *}
    expected=${check#* => }
    actual=$(sqlite3 "$store" "$sql") || { status=1; continue; }
    if [ "$actual" != "$expected" ]; then
        echo "run-road: $sql gave \"$actual\", expected \"$expected\"" >&2
        status=1
    fi
done < <(sed -n 's/^# expect-store: *//p' "$script")

# "# record holds: TEXT": the fake bridge's record of the run (requests.jsonl beside the
# snaps) holds the text, as it is written there.
while IFS= read -r text; do
    if ! grep -qF -- "$text" "$snaps/requests.jsonl" 2>/dev/null; then
        echo "run-road: the fake bridge's record lacks: $text" >&2
        status=1
    fi
done < <(sed -n 's/^# record holds: //p' "$script")

# "# record holds N times: TEXT": exactly N requests of the run hold the text (a call tried
# again goes out once more, not twice).
while IFS= read -r line; do
    times=${line%% times: *}
    text=${line#* times: }
    count=$(grep -cF -- "$text" "$snaps/requests.jsonl" 2>/dev/null)
    if [ "${count:-0}" -ne "$times" ]; then
        echo "run-road: the fake bridge's record holds ${count:-0} times, not $times: $text" >&2
        status=1
    fi
done < <(sed -n 's/^# record holds \([0-9][0-9]*\) times: /\1 times: /p' "$script")

# "# record lacks: TEXT": no request of the run holds the text (a call that must not go out).
while IFS= read -r text; do
    if grep -qF -- "$text" "$snaps/requests.jsonl" 2>/dev/null; then
        echo "run-road: the fake bridge's record holds what it must not: $text" >&2
        status=1
    fi
done < <(sed -n 's/^# record lacks: //p' "$script")

# "# check-documents: COMMAND ARGUMENTS": after the runs, COMMAND (a program of this folder,
# else one on the path) runs here with its arguments and the home's documents folder last; its
# failure fails the road. The home goes at exit, so this is where saved files can be read.
roads=$(cd "$(dirname "$0")" && pwd)
while IFS= read -r command; do
    read -r -a words <<< "$command"
    program=${words[0]}
    [ -x "$roads/$program" ] && program="$roads/$program"
    if ! (cd "$roads" && "$program" "${words[@]:1}" "$work/home/Documents"); then
        echo "run-road: the documents check failed: $command" >&2
        status=1
    fi
done < <(sed -n 's/^# check-documents: *//p' "$script")
exit $status
