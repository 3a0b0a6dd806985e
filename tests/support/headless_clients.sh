#!/usr/bin/env bash
# Sourced, after real_tier.sh, by the real tests that run corvane-headless clients against a
# corvane-server on loopback. The test sets server and headless (the two programs) first.
# Sourcing makes the test's folder $work; when the test ends, however it ends, the programs
# still running are stopped and the folder goes.
# shellcheck disable=SC2034,SC2154 # server and headless come from the test, server_pid goes to it
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

# start_server ADDRESS: corvane-server on ADDRESS in the background, its output in
# server.log, with the code "Eteam" opening private channel 150. Sets server_address and
# server_pid.
start_server() {
  server_address=$1
  cat >"$work/server.ini" <<'INI'
[code Eteam]
channel = 150
name = Team
INI
  "$server" --config "$work/server.ini" --bind "$server_address" >"$work/server.log" 2>&1 &
  server_pid=$!
  sleep 0.5
}

# run NAME ADDRESS SECONDS [options...]: one client of the server in the background, its
# settings in NAME.ini and its output in NAME.log; $! is its process.
run() {
  local name=$1 address=$2 seconds=$3
  shift 3
  "$headless" --server "$server_address" --bind "$address" --alias "$name" --duration "$seconds" \
    --settings "$work/$name.ini" "$@" >"$work/$name.log" 2>&1 &
}

# wait_all NAME PID [NAME PID...]: waits for each process and fails unless every one of
# them ended with status 0.
wait_all() {
  local status
  while [ $# -ge 2 ]; do
    status=0
    wait "$2" || status=$?
    [ $status -eq 0 ] || fail "$1 ended with status $status"
    shift 2
  done
}
