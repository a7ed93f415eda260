#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests of the server edition.
#
#   scripts/pg-test-server.sh start DIR [PORT]   makes a cluster in DIR (which must not
#                                               exist or be empty), starts it on 127.0.0.1
#                                               and prints its connection URI
#   scripts/pg-test-server.sh stop DIR          stops it and removes DIR
#
# The cluster listens on the loopback address and on a Unix socket inside DIR only, and
# trusts those alone, so nothing outside this machine can reach it. The server refuses
# to run as root: a root caller runs it as the system user "postgres" (made when
# missing). The database "cards" is made empty; tests make their own schemas in it.
set -euo pipefail

usage() {
  echo "usage: $0 start DIR [PORT] | stop DIR" >&2
  exit 2
}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "pg-test-server: the PostgreSQL server is not installed (scripts/install-deps.sh)" >&2
  exit 1
fi

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

cmd=${1:-}
dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || usage

case "$cmd" in
start)
  port=${3:-55432}
  if [ -e "$dir" ] && [ -n "$(ls -A "$dir" 2>/dev/null)" ]; then
    echo "pg-test-server: \"$dir\" is not empty" >&2
    exit 1
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin postgres
    chown postgres: "$dir"
  fi
  # Byte order for texts, as the embedded edition sorts them.
  as_owner "$bindir/initdb" -D "$dir/data" --auth=trust --encoding=UTF8 --locale=C -U postgres >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  cat >"$dir/data/pg_hba.conf" <<EOF
local all all trust
host all all 127.0.0.1/32 trust
EOF
  as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories='$dir' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=60" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  as_owner "$bindir/psql" -q -h "$dir" -p "$port" -U postgres -d postgres -c "CREATE DATABASE cards" >/dev/null
  echo "postgresql://postgres@127.0.0.1:$port/cards"
  ;;
stop)
  if [ -d "$dir/data" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*) usage ;;
esac
