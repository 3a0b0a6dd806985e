#!/usr/bin/env bash
# A private X server for the desktop client's real tests and screenshots.
#
# Sourced:   corvane_xvfb_start [WxHxD]   starts Xvfb on a free display and exports DISPLAY;
#                                         returns 2 when Xvfb is missing
#            corvane_xvfb_stop            stops it
corvane_xvfb_start() {
  local screen=${1:-1280x800x24}
  command -v Xvfb >/dev/null || return 2
  local fifo
  fifo=$(mktemp -u /tmp/corvane-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  CORVANE_XVFB_PID=$!
  local display
  read -r -t 10 display <"$fifo" || display=""
  rm -f "$fifo"
  [[ -n $display ]] || return 1
  export DISPLAY=":$display"
}

corvane_xvfb_stop() {
  if [[ -n ${CORVANE_XVFB_PID:-} ]]; then
    kill "$CORVANE_XVFB_PID" 2>/dev/null || true
    wait "$CORVANE_XVFB_PID" 2>/dev/null || true
  fi
  CORVANE_XVFB_PID=""
}
