#!/usr/bin/env bash
# Mouth-to-ear delay through real sound devices. A private PulseAudio daemon with null
# devices; corvane-server on 127.0.9.201; client A (127.0.9.202) on the microphone "mic", which
# hears what is played into the sink "micfeed"; client B (127.0.9.203) on the speakers "spk",
# its own microphone moved to a silent source. A file of tone bursts four seconds apart is
# played into a combined sink that feeds "micfeed" and "spk" at once, so the recording of
# spk's monitor holds each burst twice: as it left the mouth, and as B played it after A
# sent it (voice activation) through the server's channel. The distance between the two
# onsets is the delay. Prints its median over the bursts beside the figure the buffers
# add up to (29 ms capture buffer + B's pre-roll + the playback stream's 150 ms buffer and
# 50 ms lead-in) and their ratio, once with B's default pre-roll (15 blocks, 435 ms) and
# once with B's --low-latency.
#   bash bench/latency.sh [BUILD_DIR] [BURSTS]        (default: build/, 8 bursts)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
build=$(realpath "${1:-build}")
bursts=${2:-8}
server_bin=$build/src/server/corvane-server
headless_bin=$build/src/headless/corvane-headless
need_built "$server_bin" "$headless_bin"
for tool in pulseaudio pactl parec paplay sox; do
  command -v $tool >/dev/null || { echo "latency: $tool is not installed" >&2; exit 1; }
done
source scripts/lib/pulse.sh

pulse_dir=$work/pulse
cleanup() {
  stop_jobs
  corvane_pulse_stop "$pulse_dir" 2>/dev/null || true
}

# The source output (recording stream) that process PID holds, or nothing.
source_output_of() {
  pactl list source-outputs | awk -v pid="$1" '
    /^Source Output #/ { id = substr($3, 2) }
    /application.process.id = / { gsub(/"/, "", $3); if ($3 == pid) print id }'
}

wait_for_source_output() {  # PID NAME
  local deadline=$((SECONDS + 20)) id
  while :; do
    id=$(source_output_of "$1")
    [[ -n $id ]] && { echo "$id"; return; }
    ((SECONDS < deadline)) || fail "$2 never opened its microphone"
    sleep 0.2
  done
}

corvane_pulse_start "$pulse_dir" || fail "no PulseAudio daemon"
pactl load-module module-null-sink sink_name=quietfeed >/dev/null
pactl load-module module-remap-source master=quietfeed.monitor source_name=quiet channels=1 \
  channel_map=mono >/dev/null
pactl load-module module-combine-sink sink_name=both slaves=micfeed,spk >/dev/null

# A 30 ms tone burst at half scale every four seconds, after a second of silence: short,
# so that its arrival is apart from it even with the shortest pre-roll.
sox -n -r 22050 -c 1 -b 16 "$work/burst.wav" synth 0.03 sine 1000 vol 0.5 fade 0.003 0.03 0.003
sox "$work/burst.wav" "$work/one.wav" pad 0 3.97
sox "$work/one.wav" "$work/bursts.wav" repeat $((bursts - 1)) pad 1 0

"$server_bin" --bind 127.0.9.201 >"$work/server.log" 2>&1 &
wait_for "$work/server.log" ' listening: ' 10

# run MODE [B's options]: one measurement; appends "MODE delays... | pre-roll" to results.
run() {
  local mode=$1
  shift
  "$headless_bin" --server 127.0.9.201 --bind 127.0.9.203 --alias ear --channel 1 --jitter "$@" \
    --settings "$work/ear-$mode.ini" >"$work/ear-$mode.log" 2>&1 &
  local ear=$!
  "$headless_bin" --server 127.0.9.201 --bind 127.0.9.202 --alias mouth --channel 1 \
    --settings "$work/mouth-$mode.ini" >"$work/mouth-$mode.log" 2>&1 &
  local mouth=$!
  wait_for "$work/ear-$mode.log" 'MemberList insert 0 mouth' 30
  wait_for "$work/mouth-$mode.log" 'MemberList insert 0 ear' 30
  local ear_in mouth_in
  ear_in=$(wait_for_source_output $ear ear)
  mouth_in=$(wait_for_source_output $mouth mouth)
  pactl move-source-output "$ear_in" quiet
  pactl move-source-output "$mouth_in" mic
  sleep 1

  parec --latency-msec=10 -d spk.monitor --rate=22050 --channels=1 --format=s16le \
    >"$work/rec-$mode.raw" 2>"$work/parec-$mode.log" &
  local rec=$!
  sleep 1
  paplay --latency-msec=10 --device=both "$work/bursts.wav"
  sleep 3
  kill -INT $rec
  wait $rec 2>/dev/null || true
  kill -TERM $mouth $ear
  wait $mouth $ear 2>/dev/null || true

  # Onsets: the first sample above a tenth of full scale after 60 ms below it.
  sox -t raw -r 22050 -e signed -b 16 -c 1 "$work/rec-$mode.raw" -t dat - |
    awk '!/^;/ { v = $2 < 0 ? -$2 : $2
                 if (v > 0.1) { if ($1 - last > 0.06) print $1; last = $1 } }' \
      >"$work/onsets-$mode.txt"
  # The first onset is the first burst leaving the mouth; the others leave every 4 s after
  # it. Each burst's arrival is the first onset from 50 ms to 3 s after it left.
  local delays
  delays=$(awk -v n="$bursts" '
    { t[NR] = $1 }
    END {
      if (NR == 0) exit
      first = t[1]
      for (k = 0; k < n; k++) {
        sent = 0; heard = 0
        for (i = 1; i <= NR; i++) {
          d = t[i] - (first + 4 * k)
          if (!sent && d > -0.03 && d < 0.03) sent = t[i]
          else if (sent && !heard && t[i] - sent > 0.05 && t[i] - sent < 3) heard = t[i]
        }
        if (sent && heard) printf "%.1f ", (heard - sent) * 1000
      }
    }' "$work/onsets-$mode.txt")
  local preroll
  # The pre-roll B reported most often (none: B never printed one).
  preroll=$( (grep -o 'Receive mouth pre-roll [0-9]*' "$work/ear-$mode.log" || true) |
    awk '{print $4}' | sort -n | uniq -c | sort -rn | awk 'NR == 1 {print $2}')
  echo "$mode|$delays|${preroll:-}" >>"$work/results.txt"
}

run default
run low-latency --low-latency

echo
printf "%-12s %8s %8s %10s %10s %7s  %s\n" "pre-roll" "bursts" "median" "buffers" "(blocks)" \
  "ratio" "delays (ms)"
while IFS='|' read -r mode delays preroll; do
  read -ra list <<<"$delays"
  ((${#list[@]} > 0)) || { echo "$mode: no burst arrived (see logs)"; continue; }
  median=$(printf '%s\n' "${list[@]}" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }')
  [[ -n $preroll ]] || preroll=15
  # 29 ms capture buffer + pre-roll blocks of 29 ms + 150 ms playback buffer + 50 ms lead-in
  design=$((29 + preroll * 29 + 150 + 50))
  printf "%-12s %8d %8.1f %10d %10s %7.2f  %s\n" "$mode" "${#list[@]}" "$median" "$design" \
    "$preroll" "$(awk -v m="$median" -v d="$design" 'BEGIN { print m / d }')" "$delays"
done <"$work/results.txt"
echo "(median: mouth-to-ear ms; buffers: 29 ms capture + pre-roll + 150 ms playback buffer +"
echo " 50 ms lead-in, in ms; ratio = median / buffers)"
