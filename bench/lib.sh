#!/usr/bin/env bash
# Sourced by the bench scripts, from the repository's top folder. Sourcing makes the
# script's working folder $work. On exit the script's cleanup runs (by default stop_jobs; a
# script with more to stop defines its own cleanup after sourcing, calling stop_jobs in it)
# and the folder goes, or stays when CORVANE_KEEP is set, and its place is printed. An
# interrupt ends the script the same way. Messages start with the script's name.
bench_name=$(basename "$0" .sh)
work=$(mktemp -d)

# stop_jobs: stops the script's background programs and waits for them to end.
stop_jobs() {
  kill $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
}
cleanup() { stop_jobs; }
bench_exit() {
  cleanup
  if [[ -n ${CORVANE_KEEP:-} ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap bench_exit EXIT
trap 'exit 130' INT TERM

# need_built PROGRAM...: ends the script unless every PROGRAM is built.
need_built() {
  local program
  for program; do
    [[ -x $program ]] || { echo "$bench_name: $program is not built" >&2; exit 1; }
  done
}

# fail REASON: prints the reason and the end of every log in $work, and ends the script.
fail() {
  echo "$bench_name: $*" >&2
  for f in "$work"/*.log; do [[ -f $f ]] && { echo "== $f" >&2; tail -n 20 "$f" >&2; }; done
  exit 1
}

# wait_for FILE PATTERN SECONDS: returns once FILE holds a line matching the extended regular
# expression PATTERN; fails when SECONDS pass first.
wait_for() {
  local deadline=$((SECONDS + $3))
  until grep -Eq "$2" "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "timed out waiting for '$2' in $1"
    sleep 0.2
  done
}

# cpu_ticks PID: the user and system CPU time of process PID so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
