#!/usr/bin/env bash
# Real test: the run command's echo loop through a sound card. A private PulseAudio daemon
# with null devices (scripts/lib/pulse.sh) is the sound card; corvane-server, an echo peer
# (corvane-headless --echo) and a corvane-headless client on the sound card meet on loopback
# addresses of their own (127.0.8.x), channel 1, as scripts/run starts them. Spoken words
# are played into the microphone, and the speakers' monitor must carry them back: the echo
# recognisable, without drop-outs, and nothing heard after it.
# Usage: echo_loop_test.sh SERVER HEADLESS ECHOCHECK. Exit 77: cannot run here (skipped);
# with CI=true that is a failure instead, as CI must run the real tier.
# CORVANE_TEST_KEEP=1 keeps the files (speech, recording, logs) and prints where.
set -euo pipefail
server=$1
headless=$2
echocheck=$3
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../support/real_tier.sh"
for tool in pulseaudio pactl paplay parecord espeak-ng; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
source "$here/../../scripts/lib/pulse.sh"

work=$(mktemp -d)
pulse_dir=$work/pulse
cleanup() {
  local pid
  for pid in ${pids:-}; do kill "$pid" 2>/dev/null || true; done
  for pid in ${pids:-}; do wait "$pid" 2>/dev/null || true; done
  corvane_pulse_stop "$pulse_dir"
  if [ -n "${CORVANE_TEST_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
pids=

corvane_pulse_start "$pulse_dir" || skip "the PulseAudio daemon did not start"
espeak-ng -v en -w "$work/speech.wav" "The quick brown fox jumps over the lazy dog." ||
  skip "espeak-ng could not speak"

printf '' >"$work/server.ini"
"$server" --config "$work/server.ini" --bind 127.0.8.1 >"$work/server.log" 2>&1 &
pids="$pids $!"
wait_for "$work/server.log" ' listening: ' 10 || fail "the server did not start"

"$headless" --server 127.0.8.1 --bind 127.0.8.2 --alias echo --channel 1 --echo \
  --duration 60 --settings "$work/echo.ini" >"$work/echo.log" 2>&1 &
pids="$pids $!"
"$headless" --server 127.0.8.1 --bind 127.0.8.3 --alias user --channel 1 \
  --duration 60 --settings "$work/client.ini" >"$work/client.log" 2>&1 &
client=$!
pids="$pids $client"
wait_for "$work/client.log" 'MemberList insert 0 echo$' 20 || fail "the client never saw the echo peer"
wait_for "$work/echo.log" 'MemberList insert 0 user$' 20 || fail "the echo peer never saw the client"
grep -q "no sound card\|no microphone\|no speakers" "$work/client.log" &&
  fail "the client does not use the sound card"

parecord --latency-msec=20 -d spk.monitor --rate=22050 --channels=1 --format=s16le \
  --file-format=wav "$work/speakers.wav" &
recorder=$!
pids="$pids $recorder"
sleep 0.5
paplay --latency-msec=20 --device=micfeed "$work/speech.wav" || fail "paplay failed"

# The client sends the speech, the echo peer waits for its pause and sends it back. While
# voice arrives the client's RXLED blinks once a second; the echo is over once the light
# is off and stays off.
wait_for "$work/client.log" 'TXLED on' 20 || fail "the client never sent the speech"
wait_for "$work/client.log" 'RXLED on' 30 || fail "no echo came back"
quiet=0
for ((i = 0; i < 300 && quiet < 10; i++)); do
  lines=$(grep -c 'RXLED' "$work/client.log")
  sleep 0.1
  if [[ $(grep 'RXLED' "$work/client.log" | tail -n 1) == *"RXLED off" &&
    $(grep -c 'RXLED' "$work/client.log") -eq $lines ]]; then
    quiet=$((quiet + 1))
  else
    quiet=0
  fi
done
((quiet >= 10)) || fail "the echo did not end"
# What was received is played behind a pre-roll of about half a second; then 1.5 s of
# what follows the echo.
sleep 2.5
kill -INT $recorder
wait $recorder 2>/dev/null || true

result=$("$echocheck" "$work/speech.wav" "$work/speakers.wav") || fail "$result"
echo "$result"
echo "PASS"
