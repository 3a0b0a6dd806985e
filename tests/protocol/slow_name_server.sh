#!/usr/bin/env bash
# Runs PROGRAM [ARGS...] in a mount namespace of its own whose /etc/resolv.conf names only
# 127.0.15.53, with a 2 s time-out and one attempt: the program keeps a socket there that
# never answers. Needs root (a mount namespace). Exit 77: cannot run here (skipped); with
# CI=true that is a failure instead, as CI must run the real tier.
set -euo pipefail
source "$(dirname "$0")/../support/real_tier.sh"
command -v unshare >/dev/null || skip "unshare is not installed"
[ "$(id -u)" = 0 ] || skip "a mount namespace needs root"
conf=$(mktemp)
trap 'rm -f "$conf"' EXIT
printf 'nameserver 127.0.15.53\noptions timeout:2 attempts:1\n' >"$conf"
unshare -m true 2>/dev/null || skip "cannot make a mount namespace here"
status=0
unshare -m --propagation private sh -c 'mount --bind "$0" /etc/resolv.conf && exec "$@"' \
  "$conf" "$@" || status=$?
exit $status
