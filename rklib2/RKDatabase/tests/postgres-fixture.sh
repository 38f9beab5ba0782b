#!/usr/bin/env bash
# A PostgreSQL server of the tests' own on loopback: start FOLDER writes its
# data folder, starts it on a free port and writes FOLDER/connect.txt (a
# DSN-less connection string without credentials, naming the driver
# "PostgreSQL" of the tests' odbcinst.ini);
# stop FOLDER stops it. The database "shop" belongs to the role "shop" with
# the password "shop-pw". The server refuses to run as root: it runs as the
# postgres user then.
set -euo pipefail
action="$1"
folder="$2"
bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
if [[ -z "$bin" ]]; then
  echo "no PostgreSQL server programs under /usr/lib/postgresql" >&2
  exit 1
fi
as_server() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

if [[ "$action" == stop ]]; then
  if [[ -f "$folder/data/postmaster.pid" ]]; then
    as_server "$bin/pg_ctl" -D "$folder/data" -m immediate -w -t 60 stop >/dev/null || true
  fi
  exit 0
fi

if [[ -f "$folder/data/postmaster.pid" ]]; then
  as_server "$bin/pg_ctl" -D "$folder/data" -m immediate -w -t 60 stop >/dev/null || true
fi
rm -rf "$folder"
mkdir -p "$folder/data" "$folder/socket"
if [[ $(id -u) -eq 0 ]]; then chown -R postgres "$folder"; fi
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
as_server "$bin/initdb" -D "$folder/data" -A trust -U postgres >"$folder/initdb.log" 2>&1 \
  || { cat "$folder/initdb.log" >&2; exit 1; }
# Passwords over TCP, trust on the socket only the fixture uses.
as_server sh -c "printf 'local all all trust\nhost all all 127.0.0.1/32 scram-sha-256\n' > '$folder/data/pg_hba.conf'"
as_server "$bin/pg_ctl" -D "$folder/data" -w -t 60 -l "$folder/server.log" \
  -o "-p $port -k $folder/socket -c listen_addresses=127.0.0.1 -c fsync=off" start >/dev/null \
  || { cat "$folder/server.log" >&2; exit 1; }
psql() { as_server "$bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$folder/socket" -p "$port" -U postgres "$@"; }
psql -d postgres -c "CREATE ROLE shop LOGIN PASSWORD 'shop-pw'" -c "CREATE DATABASE shop OWNER shop"
psql -d shop -c "SET ROLE shop" \
  -c "CREATE TABLE stock (id integer PRIMARY KEY, name varchar(40), qty integer)" \
  -c "INSERT INTO stock VALUES (1, 'Bolt', 5), (2, 'Nut', 7)" \
  -c "CREATE TABLE blobs (id integer, data bytea, note text)"
echo "DRIVER={PostgreSQL};Server=127.0.0.1;Port=$port;Database=shop;" >"$folder/connect.txt"
chmod -R a+rX "$folder"
