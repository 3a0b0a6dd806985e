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
