#!/usr/bin/env bash
# Real test of the desktop client: corvane-server, two corvane-headless peers and corvane
# under Xvfb, all on loopback addresses 127.0.3.x (apart from the other real tests, which
# may run at the same time). The window lists both peers, its RX light lights while one
# talks, a second start with the same settings hands over to the running copy and ends,
# and Exit (clicked with the mouse) says goodbye to the peers and logs off at the server.
# Usage: desktop_real_test.sh SERVER HEADLESS CORVANE
set -euo pipefail
source "$(dirname "$0")/../support/real_tier.sh"
server=$1
headless=$2
corvane=$3
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/xvfb.sh"
work=$(mktemp -d)
cleanup() {
  stop_jobs
  corvane_xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT

for tool in Xvfb xdotool sox; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done
corvane_xvfb_start || fail "Xvfb did not start"
# The real X server, whatever platform the other tests run on (the test script sets offscreen).
export QT_QPA_PLATFORM=xcb
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$server" --bind 127.0.3.1 >"$work/server.log" 2>&1 &
sleep 0.5
sox -n -r 22050 -c 1 -b 16 "$work/tone.wav" synth 30 sine 440 gain -6
"$headless" --server 127.0.3.1 --bind 127.0.3.2 --alias bob --channel 1 --duration 40 \
  --settings "$work/bob.ini" >"$work/bob.log" 2>&1 &
"$corvane" --server 127.0.3.1 --bind 127.0.3.4 --alias desk --channel 1 --trace \
  --settings "$work/desk.ini" >"$work/desk.log" 2>&1 &
desk=$!
wait_for "$work/desk.log" 'MemberList insert 0 bob' 20 || fail "the window never listed bob"
# carol talks from the start, for longer than the test needs.
"$headless" --server 127.0.3.1 --bind 127.0.3.3 --alias carol --channel 1 --duration 40 \
  --play "$work/tone.wav" --talk --settings "$work/carol.ini" >"$work/carol.log" 2>&1 &
wait_for "$work/desk.log" 'MemberList insert 0 carol' 20 || fail "the window never listed carol"
wait_for "$work/desk.log" 'RXLED on' 20 || fail "the RX light never lit while carol talked"
# The light follows one-second receive periods: while voice arrives it lights again within
# a datagram's time after each period ends; liveness alone leaves it dark for seconds.
sleep 1
mark=$(wc -l <"$work/desk.log")
sleep 4
tail -n +"$((mark + 1))" "$work/desk.log" | awk '
  $2 == "RXLED" && $3 == "off" { off = $1; offs++ }
  $2 == "RXLED" && $3 == "on" && off != "" { if ($1 - off > 0.2) dark++; off = "" }
  END { exit !(offs >= 2 && dark == 0) }' ||
  fail "the RX light did not stay lit while carol talked"

# A second start with the same settings file raises the first and ends at once.
timeout 20 "$corvane" --server 127.0.3.1 --bind 127.0.3.5 --settings "$work/desk.ini" \
  >"$work/second.log" 2>&1 || fail "the second start did not end with status 0"
kill -0 $desk 2>/dev/null || fail "the first copy ended"

# Exit, clicked like a user: the trace gives the button's place in the window.
read -r x y < <(sed -n 's/.* Geometry LMDMMButton1 \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$work/desk.log" | tail -1)
[[ -n ${x:-} ]] || fail "no geometry of the Exit button"
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Corvane$' | head -1) || true
[[ -n $window ]] || fail "no Corvane window on the X server"
xdotool mousemove --window "$window" "$x" "$y" click 1
for _ in $(seq 100); do kill -0 $desk 2>/dev/null || break; sleep 0.1; done
kill -0 $desk 2>/dev/null && fail "Exit did not end the program"
wait $desk || fail "corvane ended with status $?"
wait_for "$work/server.log" 'leave .*desk' 5 || fail "the server never saw the log-off"
wait_for "$work/bob.log" 'MemberList remove' 5 || fail "bob never got the goodbye"
grep -q 'desk' "$work/desk.ini" 2>/dev/null || fail "the settings were not saved"
echo "PASS"
