#!/usr/bin/env bash
# Real test: spoken words travel from one corvane-headless to another across two network
# namespaces joined by a veth pair, with about 5 % of the datagrams to the listener's peer
# socket dropped on its input: client A (with corvane-server beside it) plays espeak-ng
# speech with the talk button held, client B records what it plays, and the recording must
# carry the speech's envelope. Once on public channel 1, once on an enciphered private
# channel opened by a code and a shared pass phrase.
# Usage: voice_netns_test.sh SERVER HEADLESS WAVCOMPARE. Exit 77: cannot run here (skipped);
# with CI=true that is a failure instead, as CI must run the real tier.
# CORVANE_TEST_KEEP=1 keeps the files (speech, recordings, logs) and prints where.
set -euo pipefail
server=$1
headless=$2
wavcompare=$3

source "$(dirname "$0")/../support/real_tier.sh"
[ "$(id -u)" -eq 0 ] || skip "needs root for network namespaces"
for tool in ip nft espeak-ng sox; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# Names unique to this run, so that parallel runs do not meet.
tag=cv$$$RANDOM
tag=${tag:0:9}
ns_a=${tag}a
ns_b=${tag}b
work=$(mktemp -d)
cleanup() {
  kill $(jobs -p) 2>/dev/null || true
  wait 2>/dev/null || true
  ip netns del "$ns_a" 2>/dev/null || true
  ip netns del "$ns_b" 2>/dev/null || true
  if [ -n "${CORVANE_TEST_KEEP:-}" ]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

ip netns add "$ns_a" 2>/dev/null || skip "ip netns is not available"
ip netns add "$ns_b"
ip link add "${tag}va" type veth peer name "${tag}vb"
ip link set "${tag}va" netns "$ns_a"
ip link set "${tag}vb" netns "$ns_b"
addr_a=10.213.0.1
addr_b=10.213.0.2
ip -n "$ns_a" addr add $addr_a/24 dev "${tag}va"
ip -n "$ns_b" addr add $addr_b/24 dev "${tag}vb"
for ns in "$ns_a" "$ns_b"; do ip -n "$ns" link set lo up; done
ip -n "$ns_a" link set "${tag}va" up
ip -n "$ns_b" link set "${tag}vb" up

# Loss on B's input: every UDP datagram but those to its control port (1200), that is
# voice and liveness to its peer socket, is dropped with a chance of 5 in 100.
ip netns exec "$ns_b" nft -f - <<'NFT'
table inet impair {
  chain input {
    type filter hook input priority 0; policy accept;
    meta l4proto udp udp dport != 1200 numgen random mod 100 < 5 counter drop
  }
}
NFT

espeak-ng -v en -w "$work/speech.wav" \
  "Corvane carries these words from one client to another, across a lossy network."
# Silence ahead of the words while the clients find each other; the file starts when the
# microphone opens, about a second after start.
sox "$work/speech.wav" "$work/input.wav" pad 2.5 0
seconds=$(awk -v s="$(soxi -D "$work/input.wav")" 'BEGIN { printf "%d", s + 3.5 }')
bound=0.6

# The comparison itself tells these words from other words.
espeak-ng -v en -w "$work/other.wav" "Seven green apples fell on the wooden table in the rain."
sox "$work/other.wav" "$work/other_padded.wav" pad 3 3
status=0
"$wavcompare" "$work/speech.wav" "$work/other_padded.wav" --min $bound >/dev/null || status=$?
[ $status -eq 1 ] || fail "other words are not told apart (status $status, bound $bound)"

cat >"$work/server.ini" <<'INI'
[code Eseal]
channel = 321
name = Sealed
INI
ip netns exec "$ns_a" "$server" --config "$work/server.ini" --bind $addr_a \
  >"$work/server.log" 2>&1 &
sleep 0.5

# talk NAME: A plays the words, B records; extra options for both follow the name.
talk() {
  local name=$1
  shift
  ip netns exec "$ns_a" "$headless" --server $addr_a --bind $addr_a --alias alice \
    --settings "$work/$name-a.ini" --duration "$seconds" --play "$work/input.wav" --talk \
    "$@" >"$work/$name-a.log" 2>&1 &
  local a=$!
  ip netns exec "$ns_b" "$headless" --server $addr_a --bind $addr_b --alias bob \
    --settings "$work/$name-b.ini" --duration "$seconds" --record "$work/$name.wav" \
    "$@" >"$work/$name-b.log" 2>&1 &
  local b=$!
  wait $a || fail "$name: A ended with status $?"
  wait $b || fail "$name: B ended with status $?"
  grep -q 'MemberList insert 0 alice' "$work/$name-b.log" || fail "$name: B never saw A"
  local result
  result=$("$wavcompare" "$work/speech.wav" "$work/$name.wav" --min $bound) ||
    fail "$name: the recording does not carry the words ($result, bound $bound)"
  echo "$name: $result"
}

talk public
talk sealed --code Eseal --phrase "salt and pepper" --channel 321
grep -q 'ChannelNumber 321' "$work/sealed-b.log" || fail "B never reached channel 321"
grep -q 'ChannelLock on' "$work/sealed-b.log" || fail "channel 321 is not enciphered"
dropped=$(ip netns exec "$ns_b" nft list chain inet impair input | grep -o 'packets [0-9]*')
echo "dropped on B's input: $dropped"
[ "${dropped#packets }" -gt 0 ] || fail "the loss rule dropped nothing"
echo "PASS"
