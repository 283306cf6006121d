#!/usr/bin/env bash
# Builds the monitor in Release and runs every benchmark, one line per figure:
#   NAME  VALUE  GOAL  ok|short|-
# The LAN fan-out figures come from ../shared/bench/fanout_load.py (the peer's harness, with its
# raw C baseline) when it is there beside this checkout; FANOUT_REPS and FANOUT_M shorten a run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ensure-packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" dbus python3 gcc

export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVEK_TESTS=OFF >/dev/null
cmake --build build-release -j2 >/dev/null
out=build-release/bench
mkdir -p "$out"

figure() { printf '%-44s %14s %14s  %s\n' "$1" "$2" "$3" "$4"; }
figure "figure" "value" "goal" ""

# What users keep: history, phone book and the path of a call.
runtime=$(mktemp -d); chmod 0700 "$runtime"
XDG_RUNTIME_DIR="$runtime" build-release/bin/bench_records
XDG_RUNTIME_DIR="$runtime" build-release/bin/bench_statistics
rm -rf "$runtime"

# The call table's durations counting up: what one second's tick changes and costs.
QT_QPA_PLATFORM=offscreen build-release/bin/bench_live_durations

# The call history's search against grep -c over the same 1,000,000-line calls file.
runtime=$(mktemp -d); chmod 0700 "$runtime"
XDG_RUNTIME_DIR="$runtime" build-release/bin/bench_history_search | grep -v '^\(PASS\|FAIL\)$' || true
rm -rf "$runtime"

# The server's broadcast against a plain write loop over the same sockets, in one process pair.
runtime=$(mktemp -d); chmod 0700 "$runtime"
XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen build-release/bin/bench_broadcast > "$out/broadcast.txt" 2>&1 || true
sed -n 's/^\(server broadcast\|plain write loop\): .* s, \([0-9]*\) messages\/s$/\1|\2/p' "$out/broadcast.txt" |
    while IFS='|' read -r name value; do
        figure "broadcast, 100 clients: $name (msg/s)" "$value" "-" "-"
    done
rm -rf "$runtime"

# The site's MQTT broker: the link against mosquitto_pub on the same call events, and a line
# event's way to a subscriber, against a mosquitto started on 127.0.0.1 for the run.
ensure_packages mosquitto mosquitto-clients
runtime=$(mktemp -d); chmod 0700 "$runtime"
XDG_RUNTIME_DIR="$runtime" build-release/bin/bench_mqtt
rm -rf "$runtime"

harness=../shared/bench/fanout_load.py
if [ -f "$harness" ]; then
    gcc -O2 -o build-release/raw_fanout ../shared/bench/raw_fanout.c
    RAWC=build-release/raw_fanout MORVEK="$PWD/build-release/bin/morvek-tapi-monitor" \
        python3 "$harness" --n 10 50 100 --m "${FANOUT_M:-10000}" --reps "${FANOUT_REPS:-3}" \
        --configs rawc-gen rawc-relay-echo rawc-relay-paced morvek-echo morvek-blast morvek-paced --out "$out/fanout.json" > "$out/fanout.txt" 2>&1
    python3 - "$out/fanout.json" <<'PY'
import json, statistics, sys
runs = json.load(open(sys.argv[1]))
def median(cfg, n, key):
    values = [r[key] for r in runs if r["cfg"] == cfg and r["n"] == n and r.get(key) is not None]
    return statistics.median(values) if values else None
def line(name, value, goal, ok):
    print("%-44s %14s %14s  %s" % (name, value, goal, "-" if ok is None else ("ok" if ok else "short")))
for n in (10, 50, 100):
    raw = median("rawc-gen", n, "per_client_rate")
    raw_cpu = median("rawc-gen", n, "server_cpu_s")
    raw_total = median("rawc-gen", n, "delivered_total")
    for mode in ("echo", "blast"):
        cfg = "morvek-" + mode
        rate = median(cfg, n, "per_client_rate")
        if rate is None or not raw:
            continue
        ratio = rate / raw
        line("fan-out %s N=%d: per client / raw C" % (mode, n), "%.3f" % ratio, ">= 0.5", ratio >= 0.5)
        lost = n * median(cfg, n, "sent") - median(cfg, n, "delivered_total")
        line("fan-out %s N=%d: messages lost" % (mode, n), "%d" % lost, "0", lost == 0)
        cpu = median(cfg, n, "server_cpu_s") / max(1, median(cfg, n, "delivered_total"))
        raw_per = raw_cpu / max(1, raw_total) if raw_cpu else None
        if raw_per:
            line("fan-out %s N=%d: server CPU / raw C" % (mode, n), "%.1f" % (cpu / raw_per), "<= 3", cpu / raw_per <= 3)
        # The harness's minimal C relay behind the same Python gateway: what any server reaches
        # when every message waits for its round trip.
        relay = median("rawc-relay-" + mode, n, "per_client_rate")
        if relay:
            line("fan-out %s N=%d: minimal C relay / raw C" % (mode, n), "%.3f" % (relay / raw), "-", None)
            line("fan-out %s N=%d: per client / minimal C relay" % (mode, n), "%.3f" % (rate / relay), "-", None)
    paced = [r["lat_us"]["p99"] for r in runs if r["cfg"] == "morvek-paced" and r["n"] == n and r.get("lat_us")]
    if paced:
        p99 = statistics.median(paced) / 1000
        line("fan-out paced N=%d: p99 latency (ms)" % n, "%.2f" % p99, "< 5" if n == 50 else "-",
             p99 < 5 if n == 50 else None)
    relay = [r["lat_us"]["p99"] for r in runs if r["cfg"] == "rawc-relay-paced" and r["n"] == n and r.get("lat_us")]
    if relay:
        line("fan-out paced N=%d: minimal C relay p99 (ms)" % n, "%.2f" % (statistics.median(relay) / 1000), "-", None)
    blast = [r["lat_us"]["p50"] for r in runs if r["cfg"] == "morvek-blast" and r["n"] == n and r.get("lat_us")]
    if blast:
        line("fan-out blast N=%d: p50 latency (ms)" % n, "%.1f" % (statistics.median(blast) / 1000), "-", None)
PY
    # The first message of a burst, at the slowest client, against the time the whole burst took
    # to send: it must not wait for the burst to be read.
    python3 bench/fanout_first.py "$harness" build-release/bin/morvek-tapi-monitor --n 10 50 100 \
        --m "${FANOUT_M:-10000}" --reps "${FANOUT_REPS:-3}" > "$out/fanout-first.txt"
    while read -r n median worst send; do
        ok=$(awk -v v="$median" 'BEGIN { print (v < 20) ? "ok" : "short" }')
        figure "fan-out blast N=$n: first message, every client (ms)" "$median" "< 20" "$ok"
        figure "fan-out blast N=$n: first message, worst run (ms)" "$worst" "-" "-"
        figure "fan-out blast N=$n: sending the burst (ms)" "$send" "-" "-"
    done < "$out/fanout-first.txt"
else
    figure "fan-out (needs ../shared/bench)" "-" "-" "-"
fi
