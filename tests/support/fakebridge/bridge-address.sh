# Sourced by the scripts that start a fake bridge on port 0 (the roads' runner among them).
# bridge_address OUT PID WHAT [SECONDS]: prints the address the fake bridge names on the first
# line of its output file OUT, once it has; fails, saying what WHAT is, if process PID stops, or
# stays silent for SECONDS when they are given. Without them the wait ends only so or at ctest's
# time-out: on a busy machine the bridge may take many seconds to start.
bridge_address() {
    local out="$1" pid="$2" what="$3" seconds="${4:-}" found= waited=0
    while [ -z "$seconds" ] || [ "$waited" -lt $((seconds * 10)) ]; do
        found=$(grep -o 'http://[^ ]*' "$out" | head -n 1)
        [ -n "$found" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
        waited=$((waited + 1))
    done
    if [ -z "$found" ]; then
        echo "$what did not start:" >&2
        cat "$out" >&2
        return 1
    fi
    echo "$found"
}
