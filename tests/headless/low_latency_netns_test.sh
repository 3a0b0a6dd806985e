#!/usr/bin/env bash
# Real test: spoken words travel from one corvane-headless to another through a relay that
# delays every frame by 20 ms plus or minus 15 ms, between two network namespaces, once with
# the listener's low-latency pre-roll off and once on. Client A (with corvane-server beside
# it) plays espeak-ng speech with the talk button held; client B records what it plays and
# prints its pre-roll and jitter. Both recordings must carry the speech's envelope, and B
# must start the words after fewer blocks with the setting on; the two delays are printed.
# Usage: low_latency_netns_test.sh SERVER HEADLESS WAVCOMPARE DELAYRELAY. Exit 77: cannot
# run here (skipped; with CI=true a failure). CORVANE_TEST_KEEP=1 keeps the files.
set -euo pipefail
server=$1
headless=$2
wavcompare=$3
relay=$4

source "$(dirname "$0")/../support/real_tier.sh"
[ "$(id -u)" -eq 0 ] || skip "needs root for network namespaces"
for tool in ip espeak-ng sox; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# Names unique to this run, so that parallel runs do not meet.
tag=cl$$$RANDOM
tag=${tag:0:9}
ns_a=${tag}a
ns_r=${tag}r
ns_b=${tag}b
work=$(mktemp -d)
cleanup() {
  kill $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
  for ns in "$ns_a" "$ns_r" "$ns_b"; do ip netns del "$ns" 2>/dev/null || true; done
  if [ -n "${CORVANE_TEST_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# A and B on one subnet; between them the relay's namespace, whose two links it joins.
ip netns add "$ns_a" 2>/dev/null || skip "ip netns is not available"
ip netns add "$ns_r"
ip netns add "$ns_b"
ip link add "${tag}a" type veth peer name "${tag}ra"
ip link add "${tag}b" type veth peer name "${tag}rb"
ip link set "${tag}a" netns "$ns_a"
ip link set "${tag}b" netns "$ns_b"
ip link set "${tag}ra" netns "$ns_r"
ip link set "${tag}rb" netns "$ns_r"
addr_a=10.214.0.1
addr_b=10.214.0.2
ip -n "$ns_a" addr add $addr_a/24 dev "${tag}a"
ip -n "$ns_b" addr add $addr_b/24 dev "${tag}b"
for ns in "$ns_a" "$ns_r" "$ns_b"; do ip -n "$ns" link set lo up; done
ip -n "$ns_a" link set "${tag}a" up
ip -n "$ns_b" link set "${tag}b" up
for dev in "${tag}ra" "${tag}rb"; do ip -n "$ns_r" link set "$dev" promisc on up; done
ip netns exec "$ns_r" "$relay" "${tag}ra" "${tag}rb" 20 15 >"$work/relay.log" 2>&1 &
ip netns exec "$ns_a" ping -c 1 -W 2 $addr_b >/dev/null || fail "no path through the relay"

espeak-ng -v en -w "$work/speech.wav" \
  "Corvane carries these words from one client to another, across a slow network."
# Silence ahead of the words while the clients find each other; the file starts when the
# microphone opens, about a second after start.
sox "$work/speech.wav" "$work/input.wav" pad 2.5 0
seconds=$(awk -v s="$(soxi -D "$work/input.wav")" 'BEGIN { printf "%d", s + 3.5 }')
bound=0.6

ip netns exec "$ns_a" "$server" --bind $addr_a >"$work/server.log" 2>&1 &
sleep 0.5

# talk NAME [B's options]: A plays the words, B records; prints the recording's lag in ms.
talk() {
  local name=$1
  shift
  ip netns exec "$ns_a" "$headless" --server $addr_a --bind $addr_a --alias alice \
    --settings "$work/$name-a.ini" --duration "$seconds" --play "$work/input.wav" --talk \
    >"$work/$name-a.log" 2>&1 &
  local a=$!
  ip netns exec "$ns_b" "$headless" --server $addr_a --bind $addr_b --alias bob \
    --settings "$work/$name-b.ini" --duration "$seconds" --record "$work/$name.wav" \
    --jitter "$@" >"$work/$name-b.log" 2>&1 &
  local b=$!
  wait $a || fail "$name: A ended with status $?"
  wait $b || fail "$name: B ended with status $?"
  grep -q 'MemberList insert 0 alice' "$work/$name-b.log" || fail "$name: B never saw A"
  local result
  result=$("$wavcompare" "$work/speech.wav" "$work/$name.wav" --min $bound) ||
    fail "$name: the recording does not carry the words ($result, bound $bound)"
  echo "$name: $result; $(grep ' Receive ' "$work/$name-b.log" | tail -n 1 | cut -c11-)" >&2
  echo "$result" | sed -n 's/.*lag_ms=\([0-9-]*\).*/\1/p'
}

off=$(talk off)
on=$(talk on --low-latency)
echo "words reach B's speaker after ${off} ms of the recording with the pre-roll of 15 blocks," \
  "after ${on} ms with the low-latency pre-roll: $((off - on)) ms sooner"
# The lags count from each recording's start, so they carry the start-up timing of both
# clients as well: on a busy machine they only inform. What decides is the pre-roll B used:
# the full 15 blocks with the setting off, fewer with it on.
preroll() { grep ' Receive alice pre-roll ' "$work/$1-b.log" | tail -n 1 | sed 's/.*pre-roll \([0-9]*\) blocks.*/\1/'; }
[ "$(preroll off)" = 15 ] || fail "without the setting B's pre-roll was $(preroll off) blocks, not 15"
[ -n "$(preroll on)" ] && [ "$(preroll on)" -lt 15 ] ||
  fail "with the setting B's pre-roll was $(preroll on) blocks"
echo "PASS"
