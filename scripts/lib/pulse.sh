#!/usr/bin/env bash
# A private PulseAudio daemon for the real audio tests: a null sink "spk" as the default
# output, and a microphone "mic" (mono) remapped from the monitor of a second null sink
# "micfeed" that tests play into. It runs in its own XDG_RUNTIME_DIR, so it never touches
# a user's sound server.
#
# Sourced:   corvane_pulse_start DIR   starts it in DIR and exports XDG_RUNTIME_DIR and
#                                      PULSE_SERVER; returns 2 when pulseaudio is missing
#            corvane_pulse_stop DIR    stops it by its pid and removes DIR
# Run:       bash scripts/lib/pulse.sh start|stop DIR   (as the ctest fixture does); start
#            exits 0 with a notice when pulseaudio is missing, so the tests can skip; with
#            CI=true it fails instead, as CI must run the real tier.

corvane_pulse_start() {
  local dir=$1
  if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
    echo "pulseaudio or pactl is not installed: no sound server for the real audio tests" >&2
    return 2
  fi
  corvane_pulse_stop "$dir"
  mkdir -p "$dir"
  chmod 700 "$dir"
  export XDG_RUNTIME_DIR=$dir
  export PULSE_SERVER=unix:$dir/pulse/native
  # setsid and a log file: the daemon must not hold the caller's terminal or pipes open.
  HOME=$dir setsid pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
    --load="module-native-protocol-unix auth-anonymous=1" \
    --load="module-null-sink sink_name=spk" \
    --load="module-null-sink sink_name=micfeed" \
    --load="module-remap-source master=micfeed.monitor source_name=mic channels=1 channel_map=mono" \
    </dev/null >"$dir/pulse.log" 2>&1 &
  echo $! >"$dir/pulse.pid"
  local i
  for ((i = 0; i < 100; i++)); do
    if pactl info >/dev/null 2>&1; then break; fi
    if ! kill -0 "$(cat "$dir/pulse.pid")" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if ! pactl info >/dev/null 2>&1; then
    echo "the PulseAudio daemon did not come up; its log:" >&2
    cat "$dir/pulse.log" >&2
    corvane_pulse_stop "$dir"
    return 1
  fi
  pactl set-default-sink spk
  pactl set-default-source mic
  # A fresh source delivers little for its first seconds: read it once before the tests do.
  timeout -s INT 2.5 parec --latency-msec=20 -d mic >/dev/null 2>&1 || true
  return 0
}

corvane_pulse_stop() {
  local dir=$1
  if [[ -f $dir/pulse.pid ]]; then
    local pid
    pid=$(cat "$dir/pulse.pid")
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      local i
      for ((i = 0; i < 50; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null
    fi
  fi
  [[ -n $dir && -d $dir ]] && rm -rf "$dir"
  return 0
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
  set -uo pipefail
  case ${1:-} in
    start)
      corvane_pulse_start "$2"
      rc=$?
      [[ $rc -eq 2 && ${CI:-} != true ]] && exit 0
      exit $rc
      ;;
    stop) corvane_pulse_stop "$2" ;;
    *)
      echo "usage: $0 start|stop DIR" >&2
      exit 64
      ;;
  esac
fi
