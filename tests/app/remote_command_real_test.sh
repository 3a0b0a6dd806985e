#!/usr/bin/env bash
# Real test of the talk, VOX and mute commands: corvane-server and corvane (offscreen) on
# loopback addresses 127.0.13.x (apart from the other real tests). Later starts of corvane
# with --talk, --vox and --mute, run without any display, hand their command to the running
# copy and end at once; its trace shows the talk key held and let go and VOX and mute set.
# A command with no copy to take it, or with a bad value, ends with status 1 and starts
# no client.
# Usage: remote_command_real_test.sh SERVER CORVANE
set -euo pipefail
source "$(dirname "$0")/../support/real_tier.sh"
server=$1
corvane=$2
work=$(mktemp -d)
cleanup() {
  stop_jobs
  rm -rf "$work"
}
trap cleanup EXIT

# send ARGS...: a later start as a desktop shortcut runs it, without a display; its stderr
# goes to send.log.
send() {
  timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$corvane" "$@" \
    2>"$work/send.log"
}

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$server" --bind 127.0.13.1 >"$work/server.log" 2>&1 &
sleep 0.5
"$corvane" --server 127.0.13.1 --bind 127.0.13.2 --alias desk --trace \
  --settings "$work/desk.ini" >"$work/desk.log" 2>&1 &
desk=$!
wait_for "$work/desk.log" 'UserName desk' 20 || fail "the client never started"

# step ARGS... PATTERN: the command is taken, and the trace shows PATTERN after it.
step() {
  local pattern=${*: -1}
  local mark
  mark=$(wc -l <"$work/desk.log")
  send --settings "$work/desk.ini" "${@:1:$#-1}" || fail "'${*:1:$#-1}' ended with status $?"
  [[ ! -s $work/send.log ]] || fail "'${*:1:$#-1}' said: $(cat "$work/send.log")"
  local deadline=$((SECONDS + 10))
  until tail -n +"$((mark + 1))" "$work/desk.log" | grep -Eq "$pattern"; do
    ((SECONDS < deadline)) || fail "no '$pattern' after '${*:1:$#-1}'"
    sleep 0.2
  done
}
step --talk press 'TalkLed on'
step --talk release 'TalkLed off'
step --talk toggle 'TalkLed on'
step --talk=toggle 'TalkLed off'
step --vox off 'VOXLed off'
step --mute on 'MuteLED on'
step --mute off 'MuteLED off'
kill -0 $desk 2>/dev/null || fail "the running copy ended"

# No copy runs with this settings file: no client starts, the command fails with the reason.
status=0
send --settings "$work/other.ini" --talk press || status=$?
[[ $status == 1 ]] || fail "a command without a running copy ended with status $status"
grep -q 'no running copy' "$work/send.log" || fail "no reason given: $(cat "$work/send.log")"
[[ ! -e $work/other.ini ]] || fail "a client started for other.ini"
status=0
send --settings "$work/desk.ini" --talk hold || status=$?
[[ $status == 1 ]] || fail "a bad value ended with status $status"
grep -q "not 'hold'" "$work/send.log" || fail "no reason given: $(cat "$work/send.log")"

kill -TERM $desk
wait $desk || fail "corvane ended with status $?"
echo "PASS"
