#!/usr/bin/env bash
# CPU time of the desktop client beside corvane-headless, in one run: both on channel 1 of
# a corvane-server on loopback, under Xvfb and a private PulseAudio daemon, while a third
# client talks for a minute and speech is played into the shared microphone (so both
# transmit too). corvane shows its main window and the event log, and both of its level
# displays draw. Prints each program's user+system CPU seconds and their ratio.
#   bash bench/desktop_cpu.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
seconds=${2:-60}
source scripts/lib/xvfb.sh
source scripts/lib/pulse.sh
source bench/lib.sh
cleanup() {
  stop_jobs
  corvane_pulse_stop "$work/pulse" 2>/dev/null || true
  corvane_xvfb_stop
}

corvane_xvfb_start 1280x800x24
export QT_QPA_PLATFORM=xcb  # the real X server, whatever the caller chose
corvane_pulse_start "$work/pulse"
espeak-ng -v en -s 150 -w "$work/speech.wav" \
  "This is the talker. It speaks for a whole minute so that both clients hear it."
sox "$work/speech.wav" "$work/speech.wav" "$work/speech.wav" "$work/speech.wav" \
  "$work/speech.wav" "$work/speech.wav" "$work/speech.wav" "$work/speech.wav" \
  "$work/speech.wav" "$work/speech.wav" "$work/speech.wav" "$work/speech.wav" "$work/long.wav"

"$build/src/server/corvane-server" --bind 127.0.0.1 >"$work/server.log" 2>&1 &
sleep 0.5
"$build/src/app/corvane" --server 127.0.0.1 --bind 127.0.0.2 --alias desk --channel 1 \
  --trace --settings "$work/desk.ini" >"$work/desk.log" 2>&1 &
desk=$!
"$build/src/headless/corvane-headless" --server 127.0.0.1 --bind 127.0.0.3 --alias head \
  --channel 1 --settings "$work/head.ini" >"$work/head.log" 2>&1 &
head=$!
wait_for "$work/desk.log" 'MemberList insert 0 head' 30
xdotool search --sync --onlyvisible --name '^Corvane$' >/dev/null
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Corvane$' | head -1)" key alt+l
"$build/src/headless/corvane-headless" --server 127.0.0.1 --bind 127.0.0.4 --alias talker \
  --channel 1 --play "$work/long.wav" --talk --settings "$work/talker.ini" \
  >"$work/talker.log" 2>&1 &
wait_for "$work/desk.log" 'MemberList insert 0 talker' 30
wait_for "$work/head.log" 'MemberList insert 0 talker' 30
( while :; do paplay --latency-msec=20 --device=micfeed "$work/speech.wav"; sleep 2; done ) &

desk0=$(cpu_ticks $desk)
head0=$(cpu_ticks $head)
sleep "$seconds"
desk1=$(cpu_ticks $desk)
head1=$(cpu_ticks $head)
hz=$(getconf CLK_TCK)
awk -v d=$((desk1 - desk0)) -v h=$((head1 - head0)) -v hz="$hz" -v s="$seconds" 'BEGIN {
  printf "over %d s of voice: corvane %.2f CPU s, corvane-headless %.2f CPU s, ratio %.2f\n",
         s, d / hz, h / hz, (h > 0 ? d / h : 0) }'
grep -c 'RXLED on' "$work/desk.log" >/dev/null || echo "warning: corvane never lit its RX light"
