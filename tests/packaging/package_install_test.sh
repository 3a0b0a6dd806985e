#!/usr/bin/env bash
# Real test: `cpack -G DEB` makes corvane_<version>_<arch>.deb from the build tree; dpkg
# installs it in a throw-away root (an overlay over / with its changes in a tmpfs, in a
# private mount namespace, entered with chroot), where the programs, the units, the man
# pages and the configuration must be in place, the server enabled, the units accepted by
# `systemd-analyze verify`, and the installed server must run from the shipped configuration.
# Removal and purge must then take away what they should. Nothing reaches the real root.
# Usage: package_install_test.sh BUILD_DIR VERSION
set -euo pipefail
source "$(dirname "$0")/../support/real_tier.sh"
build=$(cd "$1" && pwd)
version=$2

[ "$(id -u)" -eq 0 ] || skip "mounting a throw-away root needs root"
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps unshare chroot systemd-analyze groff man; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/setup installs it)"
done
unshare -m true 2>/dev/null || skip "cannot make a private mount namespace"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# What must not change on the real machine.
real_before=$(ls -d /etc/corvane /usr/bin/corvane-server /usr/lib/systemd/system/corvane-server.service \
  /etc/systemd/system/multi-user.target.wants/corvane-server.service 2>/dev/null || true)

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not build the package"; }
deb="$work/pkg/corvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/pkg"; fail "no $(basename "$deb")"; }

dpkg-deb -f "$deb" Depends | grep -q 'libqt6core6' || fail "Depends names no Qt library: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles >"$work/conffiles"
printf '/etc/corvane/corvane-server.conf\n/etc/corvane/headless/echo.env\n' | cmp -s - "$work/conffiles" ||
  fail "conffiles: $(cat "$work/conffiles")"

# cmake --install under a prefix other than /usr keeps the configuration inside the prefix,
# and the units name the programs and the configuration where they were put.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }
for f in bin/corvane-server etc/corvane/corvane-server.conf etc/corvane/headless/echo.env \
  lib/systemd/system/corvane-server.service lib/systemd/system/corvane-headless@.service \
  share/man/man8/corvane-server.8.gz; do
  [ -f "$prefix/$f" ] || fail "cmake --install put no $f in the prefix"
done
grep -qx "ExecStart=$prefix/bin/corvane-server --config $prefix/etc/corvane/corvane-server.conf" \
  "$prefix/lib/systemd/system/corvane-server.service" ||
  fail "the installed server unit names other paths: $(grep ExecStart "$prefix/lib/systemd/system/corvane-server.service")"
grep -qx "EnvironmentFile=$prefix/etc/corvane/headless/%i.env" \
  "$prefix/lib/systemd/system/corvane-headless@.service" ||
  fail "the installed template names another options file"

# The checks run inside the throw-away root; their output goes to a log the test reads.
cat >"$work/inside.sh" <<'INSIDE'
set -u
check() {  # check WHAT COMMAND...: prints "ok WHAT" or "FAIL WHAT" and the command's output
  local out
  if out=$("${@:2}" 2>&1); then echo "ok $1"; else echo "FAIL $1"; echo "$out"; fi
}
absent() { [ ! -e "$1" ] && [ ! -L "$1" ]; }
wants=/etc/systemd/system/multi-user.target.wants/corvane-server.service

check "dpkg -i" dpkg -i /corvane.deb
for f in /usr/bin/corvane /usr/bin/corvane-server /usr/bin/corvane-headless \
  /usr/lib/systemd/system/corvane-server.service /usr/lib/systemd/system/corvane-headless@.service \
  /usr/share/man/man1/corvane.1.gz /usr/share/man/man1/corvane-headless.1.gz \
  /usr/share/man/man8/corvane-server.8.gz /etc/corvane/corvane-server.conf \
  /etc/corvane/headless/echo.env /usr/share/corvane/flags/Germany.jpg \
  /usr/share/applications/corvane.desktop; do
  check "installed $f" test -f "$f"
done
check "server enabled" test -L "$wants"
check "units name the installed programs" grep -q \
  '^ExecStart=/usr/bin/corvane-server --config /etc/corvane/corvane-server.conf$' \
  /usr/lib/systemd/system/corvane-server.service
check "template names the instance files" grep -q \
  '^EnvironmentFile=/etc/corvane/headless/%i.env$' /usr/lib/systemd/system/corvane-headless@.service
for p in corvane corvane-server corvane-headless; do
  check "$p --help" "/usr/bin/$p" --help
done
# The shipped instance options are ones corvane-headless takes (--help after them ends the
# run once they have been read).
echo_options=$(sed -n 's/^CORVANE_OPTIONS=//p' /etc/corvane/headless/echo.env)
check "echo.env holds options" test -n "$echo_options"
# shellcheck disable=SC2086 # split at blanks, as systemd splits $CORVANE_OPTIONS
check "echo.env options accepted" /usr/bin/corvane-headless --settings /tmp/echo.ini $echo_options --help

# verify loads the units as systemd would (and checks the programs and the man pages they
# name); it must have nothing to say.
cp /usr/lib/systemd/system/corvane-headless@.service /tmp/corvane-headless@echo.service
verify=$(systemd-analyze verify /usr/lib/systemd/system/corvane-server.service \
  /tmp/corvane-headless@echo.service 2>&1)
check "systemd-analyze verify" test -z "$verify"
[ -z "$verify" ] || echo "$verify"

for page in man1/corvane.1 man1/corvane-headless.1 man8/corvane-server.8; do
  warnings=$(zcat "/usr/share/man/$page.gz" | groff -man -Tutf8 -ww -z 2>&1)
  check "$page renders without warnings" test -z "$warnings"
  [ -z "$warnings" ] || echo "$warnings"
done
check "man finds corvane-server(8)" sh -c 'MANPAGER=cat man 8 corvane-server | grep -Eq "corvane-server +- +rendezvous"'
check "man -l renders corvane-headless(1)" sh -c \
  'MANPAGER=cat man -l /usr/share/man/man1/corvane-headless.1.gz | grep -q "corvane-headless@.service"'

# The installed server, as its unit starts it, on an address of its own.
/usr/bin/corvane-server --config /etc/corvane/corvane-server.conf --bind 127.0.9.1 >/tmp/server.log 2>&1 &
server=$!
for _ in $(seq 600); do  # a loaded machine may take its time
  grep -q 'flags: ' /tmp/server.log && break
  kill -0 $server 2>/dev/null || break
  sleep 0.1
done
check "server runs from the shipped configuration" grep -q \
  'flags: http://127.0.9.1:7780/images/flags/ from /usr/share/corvane/flags' /tmp/server.log
flag_status=$(exec 3<>/dev/tcp/127.0.9.1/7780 && printf 'GET /images/flags/Germany.jpg HTTP/1.0\r\n\r\n' >&3 &&
  head -n 1 <&3 | tr -d '\r') || true
check "installed flag served" test "$flag_status" = "HTTP/1.1 200 OK"
kill -TERM $server 2>/dev/null
wait $server
check "server stops cleanly on SIGTERM" test $? -eq 0
grep -q 'flags: ' /tmp/server.log && [ -n "$flag_status" ] || cat /tmp/server.log

check "dpkg -r" dpkg -r corvane
check "removed program" absent /usr/bin/corvane-server
check "removed unit" absent /usr/lib/systemd/system/corvane-server.service
check "removal keeps the configuration" test -f /etc/corvane/corvane-server.conf
check "removal masks the server" test "$(readlink /etc/systemd/system/corvane-server.service)" = /dev/null
check "dpkg -P" dpkg -P corvane
check "purge deletes the configuration" absent /etc/corvane
check "purge forgets the enablement" absent "$wants"
check "purge unmasks the server" absent /etc/systemd/system/corvane-server.service
echo "ok all checks ran"
INSIDE

# The throw-away root: / as the lower layer of an overlay whose upper layer is a tmpfs,
# with /proc, /sys and /dev of the machine; all of it vanishes with the namespace.
unshare -m --propagation private bash -euc '
  work=$1
  mkdir -p "$work/layers" "$work/root"
  mount -t tmpfs corvane-package "$work/layers"
  mkdir -p "$work/layers/upper" "$work/layers/work"
  mount -t overlay corvane-root -o "lowerdir=/,upperdir=$work/layers/upper,workdir=$work/layers/work" "$work/root"
  for fs in proc sys dev; do mount --rbind "/$fs" "$work/root/$fs"; done
  mount -t tmpfs corvane-run "$work/root/run"
  mount -t tmpfs corvane-tmp "$work/root/tmp"
  cp "$2" "$work/root/corvane.deb"
  cp "$work/inside.sh" "$work/root/tmp/inside.sh"
  chroot "$work/root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 bash /tmp/inside.sh
' corvane-package "$work" "$deb" >"$work/inside.log" 2>&1 || {
  cat "$work/inside.log"
  fail "the throw-away root could not be set up"
}

real_after=$(ls -d /etc/corvane /usr/bin/corvane-server /usr/lib/systemd/system/corvane-server.service \
  /etc/systemd/system/multi-user.target.wants/corvane-server.service 2>/dev/null || true)
[ "$real_before" = "$real_after" ] || fail "the real root changed: '$real_before' became '$real_after'"

grep -q '^ok all checks ran$' "$work/inside.log" || { cat "$work/inside.log"; fail "the checks stopped early"; }
if grep -q '^FAIL ' "$work/inside.log"; then
  cat "$work/inside.log"
  fail "$(grep -c '^FAIL ' "$work/inside.log") checks failed in the installed root"
fi
echo "$(grep -c '^ok ' "$work/inside.log") checks passed in the installed root"
