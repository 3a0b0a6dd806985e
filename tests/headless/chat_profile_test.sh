#!/usr/bin/env bash
# Real test: two corvane-headless on 127.0.4.2 and 127.0.4.3 through corvane-server on
# 127.0.4.1 say a line to each other and ask each other's profile, on a public channel and
# on a private enciphered one. Loopback addresses of its own: the other real tests may run at
# the same time.
# Usage: chat_profile_test.sh SERVER HEADLESS PHOTO.jpg
set -euo pipefail
source "$(dirname "$0")/../support/real_tier.sh"
server=$1
headless=$2
photo=$3
source "$(dirname "$0")/../support/headless_clients.sh"
start_server 127.0.4.1

# Each client's settings hold its profile: its name, capitalised, and a country.
for name in alice bob carol dave; do
  printf '[Software\\%s]\nFirstName="%s"\nCountry="Costa Rica"\n' "$(basename "$headless")" "${name^}" >"$work/$name.ini"
done

expect() {  # expect FILE PATTERN WHAT
  grep -Eq "$2" "$work/$1.log" || fail "$3"
}

# Public channel: each says a line to the other and asks the other's profile.
run alice 127.0.4.2 8 --say "hello bob" --profile --photo "$photo"
a=$!
run bob 127.0.4.3 8 --say "hi alice" --profile
b=$!
wait_all alice $a bob $b
expect bob ' Chat alice: hello bob$' "bob never read alice's line"
expect alice ' Chat bob: hi alice$' "alice never read bob's line"
expect bob ' Profile alice first "Alice" .*country "Costa Rica" .*photo [0-9]+x[0-9]+$' \
  "bob never saw alice's profile with her photo"
expect alice ' Profile bob first "Bob" .* photo none$' "alice never saw bob's profile"
expect alice ' Status Profile Received$' "alice's status never said the profile came"

# Private enciphered channel 150 with a shared pass phrase.
run carol 127.0.4.2 10 --code Eteam --phrase "river stone" --channel 150 --say "on 150"
c=$!
run dave 127.0.4.3 10 --code Eteam --phrase "river stone" --channel 150 --profile
d=$!
wait_all carol $c dave $d
expect dave ' Chat carol: on 150$' "dave never read carol's line on channel 150"
expect dave ' Profile carol first "Carol" ' "dave never saw carol's profile on channel 150"

kill -TERM $server_pid
wait_all server $server_pid
echo "PASS"
