#!/usr/bin/env bash
# corvane-server under load over real sockets, beside a plain UDP echo measured the same way.
#
# 1. corvane-server on 127.0.9.230 (its rate limits off, so that it does all the work asked
#    of it; 66 clients per address, as the load packs that many onto each of its 762
#    addresses 127.0.6.1 to 127.0.8.254). corvane-loadgen plays CLIENTS clients on 100
#    channels: each registers, probes and announces, then they announce in turn at RATE
#    a second for SECONDS. Counted: announcements the server handled (passed on to at
#    least one member) and datagrams it sent (received by the clients, plus what the
#    kernel dropped at their sockets), against the server's CPU time in the window
#    (/proc/PID/stat, user + system).
# 2. corvane-udpecho on 127.0.9.231 (recvmmsg/sendmmsg), sent the same datagrams from the
#    same sockets at the same rate, measured the same way.
# 3. The server's memory (VmRSS, VmHWM) idle, with 5 000 and with 50 000 clients registered
#    (a fresh server each time, with the shipped send limits; the clients on all 999
#    channels, joining at 2 000 a second from each generator of up to 15 000, then each
#    announcing once more, as its keep-alive would).
#   bash bench/server_load.sh [BUILD_DIR] [RATE] [SECONDS] [CLIENTS]
#   (default: build/, 2000 announcements a second, 20 s, 5000 clients)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
build=$(realpath "${1:-build}")
rate=${2:-2000}
seconds=${3:-20}
clients=${4:-5000}
server_bin=$build/src/server/corvane-server
loadgen=$build/bench/corvane-loadgen
echo_bin=$build/bench/corvane-udpecho
need_built "$server_bin" "$loadgen" "$echo_bin"
# A socket per client: each generator holds at most 15 000 of them.
ulimit -n "$(ulimit -Hn)"
per_generator=15000
(($(ulimit -n) > per_generator + 100)) || { echo "server_load: needs ulimit -n above $((per_generator + 100))" >&2; exit 1; }
((clients <= per_generator)) || { echo "server_load: at most $per_generator clients in the measured window" >&2; exit 64; }

cat >"$work/server.ini" <<'INI'
[server]
control_port = 0
probe_port = 0
[limits]
answers_per_second = 0
sends_per_second = 0
new_sends_per_second = 0
clients_per_address = 66
members_per_channel = 1000
log_lines_per_block = 1000000
INI
# For the memory: the shipped send limits, which hold back what a newcomer is sent in its
# first 40 s; requests are not limited per address, as the load packs 66 clients onto each.
cat >"$work/memory.ini" <<'INI'
[server]
control_port = 0
probe_port = 0
[limits]
answers_per_second = 0
clients_per_address = 66
log_lines_per_block = 1000000
INI

# start_server NAME CONFIG: a fresh corvane-server on 127.0.9.230; sets server, control, probe.
start_server() {
  "$server_bin" --config "$2" --bind 127.0.9.230 >"$work/$1.log" 2>&1 &
  server=$!
  local i
  for ((i = 0; i < 50; i++)); do
    grep -q ' listening: ' "$work/$1.log" 2>/dev/null && break
    sleep 0.1
  done
  local line
  line=$(grep ' listening: ' "$work/$1.log") || fail "corvane-server did not start"
  control=$(sed -E 's/.*control [0-9.]+:([0-9]+).*/\1/' <<<"$line")
  probe=$(sed -E 's/.*probe [0-9.]+:([0-9]+).*/\1/' <<<"$line")
}
stop() {
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
memory() {  # PID: "VmRSS VmHWM" in kB
  awk '/^VmRSS:/ {r = $2} /^VmHWM:/ {h = $2} END {print r, h}' "/proc/$1/status"
}
registered() {  # LOG: joins minus leaves
  awk '/ join / {n++} / leave / {n--} END {print n + 0}' "$1"
}
field() {  # LINE KEY
  sed -E "s/.* $2=([0-9.]+).*/\1/" <<<"$1"
}

echo "server_load: $clients clients on 100 channels, $rate announcements a second for $seconds s"

# 1. The server.
start_server load "$work/server.ini"
read -r idle_rss idle_hwm < <(memory $server)
"$loadgen" --server 127.0.9.230 --control "$control" --probe "$probe" --clients "$clients" \
  --channels 100 --rate "$rate" --seconds "$seconds" --watch $server >"$work/loadgen.log" \
  2>&1 || fail "the load generator failed"
server_window=$(grep '^window ' "$work/loadgen.log") || fail "no window from the load generator"
stop $server
server_joined=$(registered "$work/load.log")

# 2. The echo, the same load.
"$echo_bin" 127.0.9.231 0 >"$work/echo.log" 2>&1 &
echo_pid=$!
for ((i = 0; i < 50; i++)); do
  grep -q '^listening: ' "$work/echo.log" && break
  sleep 0.1
done
echo_port=$(sed -nE 's/^listening: [0-9.]+:([0-9]+)$/\1/p' "$work/echo.log")
[[ -n $echo_port ]] || fail "corvane-udpecho did not start"
"$loadgen" --echo --server 127.0.9.231 --control "$echo_port" --clients "$clients" \
  --channels 100 --rate "$rate" --seconds "$seconds" --watch $echo_pid >"$work/echoload.log" \
  2>&1 || fail "the load generator failed against the echo"
echo_window=$(grep '^window ' "$work/echoload.log") || fail "no window against the echo"
stop $echo_pid

# 3. Memory with 5 000 and 50 000 registered, each on a fresh server.
declare -A rss hwm count
for n in 5000 50000; do
  start_server "mem$n" "$work/memory.ini"
  generators=()
  for ((first = 0; first < n; first += per_generator)); do
    share=$((n - first < per_generator ? n - first : per_generator))
    "$loadgen" --server 127.0.9.230 --control "$control" --probe "$probe" --first $first \
      --clients $share --channels 999 --join-rate 2000 --again --seconds 0 --settle 2 \
      >"$work/memload$n-$first.log" 2>&1 &
    generators+=($!)
  done
  for g in "${generators[@]}"; do wait "$g" || fail "a load generator failed with $n clients"; done
  read -r rss[$n] hwm[$n] < <(memory $server)
  stop $server  # its log is complete once it has ended
  count[$n]=$(registered "$work/mem$n.log")
done

echo
awk -v s="$server_window" -v e="$echo_window" -v joined="$server_joined" -v clients="$clients" '
  function get(line, key,   m) { match(line, " " key "=[0-9.]+"); return substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 2) }
  BEGIN {
    hz = get(s, "hz")
    scpu = get(s, "ticks") / hz; ecpu = get(e, "ticks") / hz
    secs = get(s, "seconds")
    shandled = get(s, "handled"); ssent = get(s, "received") + get(s, "dropped")
    ehandled = get(e, "handled"); esent = ehandled
    printf "%-34s %14s %14s\n", "", "corvane-server", "udp echo"
    printf "%-34s %14d %14d\n", "datagrams offered in the window", get(s, "announcements"), get(e, "announcements")
    printf "%-34s %14d %14d\n", "handled", shandled, ehandled
    printf "%-34s %13.0f%% %13.0f%%\n", "  share of those offered", 100 * shandled / get(s, "announcements"), 100 * ehandled / get(e, "announcements")
    printf "%-34s %14d %14d\n", "datagrams sent", ssent, esent
    printf "%-34s %14d %14d\n", "  of which dropped at the clients", get(s, "dropped"), get(e, "dropped")
    printf "%-34s %14.2f %14.2f\n", "CPU seconds (user + system)", scpu, ecpu
    printf "%-34s %13.0f%% %13.0f%%\n", "share of one core", 100 * scpu / secs, 100 * ecpu / secs
    printf "%-34s %14.2f %14.2f\n", "seconds runnable, waiting for CPU", get(s, "waited"), get(e, "waited")
    sh = scpu > 0 ? shandled / scpu : 0; eh = ecpu > 0 ? ehandled / ecpu : 0
    ss = scpu > 0 ? ssent / scpu : 0; es = ecpu > 0 ? esent / ecpu : 0
    printf "%-34s %14.0f %14.0f\n", "handled per CPU-second", sh, eh
    printf "%-34s %14.0f %14.0f\n", "sent per CPU-second", ss, es
    printf "\nratio, handled per CPU-second (server / echo): %.3f\n", (eh > 0 ? sh / eh : 0)
    printf "ratio, sent per CPU-second (server / echo):    %.3f\n", (es > 0 ? ss / es : 0)
    printf "(%d of %d clients registered in the server at the end of the window)\n", joined, clients
    if (shandled < get(s, "announcements"))
      printf "(the server handled %.0f%% of the announcements as they came, and waited %.1f s of the\n" \
             " %.0f s for a CPU held by other processes, the load generator among them; the\n" \
             " figures per CPU-second hold regardless)\n",
             100 * shandled / get(s, "announcements"), get(s, "waited"), secs
  }'
echo
printf "%-26s %12s %12s\n" "server memory" "VmRSS kB" "VmHWM kB"
printf "%-26s %12s %12s\n" "idle" "$idle_rss" "$idle_hwm"
for n in 5000 50000; do
  printf "%-26s %12s %12s\n" "$n clients (${count[$n]} in)" "${rss[$n]}" "${hwm[$n]}"
done
