#!/usr/bin/env bash
# Real test: corvane-server on 127.0.0.1 and two corvane-headless on 127.0.0.2 and
# 127.0.0.3 see each other join and leave, on a public channel and on a private
# enciphered one (both with the same pass phrase: the member line carries ";1").
# Usage: loopback_test.sh SERVER HEADLESS
set -euo pipefail
source "$(dirname "$0")/../support/real_tier.sh"
server=$1
headless=$2
source "$(dirname "$0")/../support/headless_clients.sh"
start_server 127.0.0.1

# Public channel: alice stays longer than bob, so she sees him come and go (and, with
# --paths, prints his path as he is listed).
run alice 127.0.0.2 7 --paths
a=$!
run bob 127.0.0.3 4
b=$!
wait_all alice $a bob $b
grep -q 'MemberList insert 0 bob$' "$work/alice.log" || fail "alice never saw bob"
grep -q 'MemberList insert 0 alice$' "$work/bob.log" || fail "bob never saw alice"
grep -q 'MemberList remove 0' "$work/alice.log" || fail "alice never saw bob leave"
grep -q 'Path bob: waiting since [0-9.]*$' "$work/alice.log" || fail "alice printed no path for bob"
! grep -q 'ChannelFingerprint .' "$work/alice.log" || fail "a plain channel shows a key fingerprint"

# Private enciphered channel 150 through the code "Eteam" and a shared pass phrase.
run carol 127.0.0.2 9 --code Eteam --phrase "river stone" --channel 150
c=$!
run dave 127.0.0.3 7 --code Eteam --phrase "river stone" --channel 150
d=$!
wait_all carol $c dave $d
grep -q 'ChannelNumber 150' "$work/carol.log" || fail "carol never reached channel 150"
grep -q 'ChannelLock on' "$work/carol.log" || fail "channel 150 is not shown enciphered"
print=$(grep -o 'ChannelFingerprint [0-9A-F]\{4\} [0-9A-F]\{4\}$' "$work/carol.log" | tail -n 1)
[ -n "$print" ] || fail "carol shows no key fingerprint"
grep -qF "$print" "$work/dave.log" || fail "dave does not show carol's key fingerprint ($print)"
grep -Eq 'MemberList (insert 0|set 0) dave;1$' "$work/carol.log" ||
  fail "carol never saw dave with a matching pass phrase"
grep -q 'MemberList remove 0' "$work/carol.log" || fail "carol never saw dave leave"

# The server served both rounds and stops cleanly when asked to.
kill -0 $server_pid 2>/dev/null || fail "the server ended early"
kill -TERM $server_pid
wait_all server $server_pid
echo "PASS"
