#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Zarvo CUPS settings developers
# SPDX-License-Identifier: GPL-2.0-or-later
#
# Makes a small network of its own for the access tests and runs them in it:
#   server      192.0.2.1/24, 2001:db8:1::1/64 (and 127.0.0.1, its domain socket)
#   local net   192.0.2.10, 2001:db8:1::10 (also the router to the client elsewhere)
#   elsewhere   198.51.100.7
# and the test users: zarvoanon (no password), zarvouser (in zarvostaff), zarvoadmin (in
# zarvoadmins, the scheduler's SystemGroup) and zarvoother (owns the jobs to cancel).
# Everything it makes is removed on every way out.
#   access-oracle.sh ORACLE PROBE CORPUS [FILTER]
set -euo pipefail

oracle=${1:?oracle program}
probe=${2:?probe program}
corpus=${3:?corpus folder}
filter=${4:-}

if [ "$(id -u)" != 0 ]; then
    echo "FAIL: the access tests make network namespaces and users, which needs root" >&2
    exit 1
fi
for tool in ip unshare ss; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (iproute2, util-linux)" >&2; exit 1; }
done

tag=zac$$
srv=$tag-srv
lan=$tag-lan
far=$tag-far
work=$(mktemp -d "${TMPDIR:-/tmp}/zarvo-access.XXXXXX")
chmod 755 "$work"

cleanup() {
    for ns in "$srv" "$lan" "$far"; do
        # Whatever still runs in a namespace of ours (a scheduler, a probe) ends with it.
        for pid in $(ip netns pids "$ns" 2>/dev/null); do
            kill -9 "$pid" 2>/dev/null || true
        done
        ip netns delete "$ns" 2>/dev/null || true
    done
    [ -n "${ZARVO_ACCESS_KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

if ! ip netns add "$srv" 2>"$work/netns-error"; then
    echo "FAIL: this machine cannot make a network namespace (ip netns add): $(cat "$work/netns-error")" >&2
    exit 1
fi
ip netns add "$lan"
ip netns add "$far"
ip link add "$tag-s" type veth peer name "$tag-l"
ip link set "$tag-s" netns "$srv"
ip link set "$tag-l" netns "$lan"
ip link add "$tag-f" type veth peer name "$tag-r"
ip link set "$tag-f" netns "$far"
ip link set "$tag-r" netns "$lan"
for ns in "$srv" "$lan" "$far"; do
    ip -n "$ns" link set lo up
done
ip -n "$srv" addr add 192.0.2.1/24 dev "$tag-s"
ip -n "$srv" addr add 2001:db8:1::1/64 dev "$tag-s" nodad
ip -n "$srv" link set "$tag-s" up
ip -n "$srv" route add 198.51.100.0/24 via 192.0.2.10
ip -n "$lan" addr add 192.0.2.10/24 dev "$tag-l"
ip -n "$lan" addr add 2001:db8:1::10/64 dev "$tag-l" nodad
ip -n "$lan" addr add 198.51.100.1/24 dev "$tag-r"
ip -n "$lan" link set "$tag-l" up
ip -n "$lan" link set "$tag-r" up
ip netns exec "$lan" sh -c 'echo 1 >/proc/sys/net/ipv4/ip_forward'
ip -n "$far" addr add 198.51.100.7/24 dev "$tag-f"
ip -n "$far" link set "$tag-f" up
ip -n "$far" route add default via 198.51.100.1

ensure_group() { getent group "$1" >/dev/null || groupadd "$1"; }
ensure_user() {
    id "$1" >/dev/null 2>&1 || useradd --no-create-home --shell /usr/sbin/nologin "$1"
}
ensure_group zarvostaff
ensure_group zarvoadmins
for user in zarvoanon zarvouser zarvoadmin zarvoother; do
    ensure_user "$user"
done
usermod -a -G zarvostaff zarvouser
usermod -a -G zarvoadmins zarvoadmin
echo "zarvouser:Zarvo-Access-1" | chpasswd
echo "zarvoadmin:Zarvo-Access-1" | chpasswd

# The scheduler's folders, and the clients where every test user may run them.
dir=$work/srv
mkdir -p "$dir"/{state,cache,spool,tmp,log,ssl}
chmod 755 "$dir"
cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
StateDir $dir/state
CacheDir $dir/cache
RequestRoot $dir/spool
TempDir $dir/tmp
ServerKeychain $dir/ssl
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice Yes
User lp
Group lp
SystemGroup zarvoadmins
CONF
cp "$probe" "$work/accessprobe"
chmod 755 "$work/accessprobe"

# The server side runs with a /run of its own, so that a file's "Listen /run/cups/cups.sock"
# makes the scheduler's socket there and not over this machine's.
mkdir -p "$work/netns-bind"
ip netns exec "$srv" unshare -m --propagation private bash -c '
    set -e
    mount --rbind /run/netns "$1/netns-bind"
    mount -t tmpfs -o mode=755 tmpfs /run
    mkdir -p /run/netns /run/cups
    mount --rbind "$1/netns-bind" /run/netns
    shift
    exec "$@"
' _ "$work" "$oracle" "$work" "$work/accessprobe" "$corpus" "$lan" "$far" "$tag-s" "$filter"
