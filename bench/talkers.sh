#!/usr/bin/env bash
# The cost of listening to many talkers at once, as a whole process: a corvane-server on
# loopback, one corvane-headless on its channel 1 recording everything it hears (--record),
# and N talkers (corvane-talker-load) all talking without pause. Once the recorder lists
# every talker and its players have filled their pre-roll, its user+system CPU time is read
# from /proc over the measured seconds and printed as a share of one core, with the load
# program's own share beside it. Every N runs on a fresh server and recorder. Only the
# loopback addresses 127.0.5.x are used.
#   bash bench/talkers.sh [BUILD_DIR] [SECONDS] [N...]      (default: build 20 100 300)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
build=$(realpath "${1:-build}")
seconds=${2:-20}
shift $(($# > 2 ? 2 : $#))
counts=("$@")
((${#counts[@]})) || counts=(100 300)

server_address=127.0.5.1
recorder_address=127.0.5.2
first_talker=127.0.5.10
need_built "$build/src/server/corvane-server" "$build/src/headless/corvane-headless" \
  "$build/bench/corvane-talker-load"

pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill -INT "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
cleanup() { stop_all; }

# Datagrams the kernel dropped at a full receive queue of the socket bound on ADDRESS:PORT.
udp_drops() {
  local key
  key=$(printf '%02X%02X%02X%02X:%04X' $(echo "${1//./ }" | awk '{print $4, $3, $2, $1}') "$2")
  awk -v key="$key" '$2 == key {print $NF; found = 1} END {if (!found) print 0}' /proc/net/udp
}
wait_for_count() {  # FILE PATTERN COUNT SECONDS
  local deadline=$((SECONDS + $4))
  until (($(grep -c -- "$2" "$1" 2>/dev/null || true) >= $3)); do
    ((SECONDS < deadline)) || fail "timed out waiting for $3 x '$2' in $1"
    sleep 0.2
  done
}

# The server's defaults let an address it has just begun to send to receive only a trickle
# of passed-on announcements (against forged sources): the recorder must hear of every
# talker at once.
printf '[limits]\nnew_sends_per_second = 0\n' >"$work/server.ini"
hz=$(getconf CLK_TCK)

for n in "${counts[@]}"; do
  run="$work/$n"
  mkdir -p "$run"
  "$build/src/server/corvane-server" --config "$work/server.ini" --bind "$server_address" \
    >"$run/server.log" 2>&1 &
  pids+=($!)
  wait_for_count "$run/server.log" listening 1 10
  recorder_options=(--server "$server_address" --bind "$recorder_address" --alias recorder
    --channel 1 --record "$run/recording.wav" --settings "$run/recorder.ini")
  "$build/src/headless/corvane-headless" "${recorder_options[@]}" >"$run/recorder.log" 2>&1 &
  recorder=$!
  pids+=("$recorder")
  wait_for_count "$run/server.log" '"recorder"' 1 20
  load_options=(--server "$server_address" --first "$first_talker" --talkers "$n"
    --seconds $((seconds + 90)))
  "$build/bench/corvane-talker-load" "${load_options[@]}" >"$run/load.log" 2>&1 &
  load=$!
  pids+=("$load")
  wait_for_count "$run/recorder.log" 'MemberList insert' "$n" 60
  wait_for_count "$run/load.log" 'talking to' 1 20
  peer_port=$(sed -n 's/.*talking to .* at [0-9.]*:\([0-9]*\)$/\1/p' "$run/load.log" | head -1)
  sleep 2  # every player past its pre-roll

  recorder0=$(cpu_ticks "$recorder")
  load0=$(cpu_ticks "$load")
  drops0=$(udp_drops "$recorder_address" "$peer_port")
  start=$(date +%s.%N)
  sleep "$seconds"
  recorder1=$(cpu_ticks "$recorder")
  load1=$(cpu_ticks "$load")
  drops1=$(udp_drops "$recorder_address" "$peer_port")
  end=$(date +%s.%N)
  stop_all

  # What the recorder heard must be voice, not silence: its level over the run.
  level=$(sox "$run/recording.wav" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
  awk -v n="$n" -v r=$((recorder1 - recorder0)) -v l=$((load1 - load0)) -v hz="$hz" \
    -v start="$start" -v end="$end" -v level="${level:-0}" \
    -v dropped=$((drops1 - drops0)) 'BEGIN {
      wall = end - start
      format = "talkers %d: recorder %.1f %% of a core, talker load %.1f %%, over %.1f s"
      format = format "; voice datagrams dropped at the recorder socket %.1f %%"
      printf format " (recording RMS %.3f)\n",
             n, 100 * r / hz / wall, 100 * l / hz / wall, wall,
             100 * dropped / (n * wall * 22050 / 640), level
      if (level + 0 <= 0.001) { print "talkers: the recording is silent" > "/dev/stderr"; exit 1 }
    }'
done
