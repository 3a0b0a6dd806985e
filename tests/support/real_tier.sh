#!/usr/bin/env bash
# Sourced by the real tests written in shell. skip REASON: the test cannot run here; it ends
# with 77 (skipped, the reason printed), or with a failure when CI=true, as CI must run the
# whole real tier.
skip() {
  if [ "${CI:-}" = true ]; then
    echo "FAIL: cannot run, and CI=true requires the real tier: $*"
    exit 1
  fi
  echo "SKIP: $*"
  exit 77
}

# fail REASON: the test failed; prints the reason and every log of the test's folder $work.
fail() {
  echo "FAIL: $*"
  for f in "${work:-/nonexistent}"/*.log; do
    [ -f "$f" ] && { echo "== $f"; cat "$f"; }
  done
  exit 1
}

# wait_for FILE PATTERN SECONDS: true once FILE holds a line matching the extended regular
# expression PATTERN, false when SECONDS have passed first.
wait_for() {
  local deadline=$((SECONDS + $3))
  until grep -Eq "$2" "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# stop_jobs: stops the test's background programs, killing any that still run half a
# second after they were asked to end, and waits for them.
stop_jobs() {
  [ -n "$(jobs -p)" ] || return 0
  kill $(jobs -p) 2>/dev/null || true
  sleep 0.5
  kill -9 $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
}
