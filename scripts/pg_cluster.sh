#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests, in a temporary folder.
#
#   source scripts/pg_cluster.sh; pg_cluster_start
#
# starts it (as the user "nobody" when run as root: the server refuses root),
# exports SHOPDESK_TEST_PG with its connection string (unix socket in the
# folder, a free port) and sets a trap that stops it and removes the folder
# when the calling shell exits, however it exits. pg_cluster_stop does the
# same at once. PG_CLUSTER_DURABLE=1 keeps PostgreSQL's own durability
# (fsync, synchronous commits) and allows 300 connections: for measuring
# servers against it rather than for tests.
PG_BIN="${PG_BIN:-/usr/lib/postgresql/15/bin}"

_pg_as_owner() {
  if [ "$(id -u)" = "0" ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}

pg_cluster_stop() {
  if [ -n "${PG_CLUSTER_DIR:-}" ] && [ -d "$PG_CLUSTER_DIR" ]; then
    if [ -f "$PG_CLUSTER_DIR/data/postmaster.pid" ]; then
      _pg_as_owner "$PG_BIN/pg_ctl" -D "$PG_CLUSTER_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$PG_CLUSTER_DIR"
  fi
  PG_CLUSTER_DIR=""
  unset SHOPDESK_TEST_PG
}

pg_cluster_start() {
  local started=$SECONDS
  PG_CLUSTER_DIR="$(mktemp -d /tmp/shopdesk-pg.XXXXXX)"
  trap pg_cluster_stop EXIT
  trap "exit 130" INT
  trap "exit 143" TERM
  chmod 0755 "$PG_CLUSTER_DIR"
  mkdir -m 0700 "$PG_CLUSTER_DIR/data"
  if [ "$(id -u)" = "0" ]; then chown nobody "$PG_CLUSTER_DIR" "$PG_CLUSTER_DIR/data"; fi
  # The cluster listens on no TCP port, only on a socket in its own folder;
  # the port number just names that socket, so any number is free.
  local port=54320
  _pg_as_owner "$PG_BIN/initdb" -D "$PG_CLUSTER_DIR/data" -U shopdesk -A trust -E UTF8 \
    --locale=C.UTF-8 --no-sync >"$PG_CLUSTER_DIR/initdb.log" 2>&1 \
    || { cat "$PG_CLUSTER_DIR/initdb.log"; return 1; }
  # No fsync: the cluster is thrown away; listens only on its socket folder.
  local settings="-c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=60"
  if [ -n "${PG_CLUSTER_DURABLE:-}" ]; then settings="-c max_connections=300 -c shared_buffers=512MB"; fi
  _pg_as_owner "$PG_BIN/pg_ctl" -D "$PG_CLUSTER_DIR/data" -l "$PG_CLUSTER_DIR/server.log" -w \
    -o "-p $port -k $PG_CLUSTER_DIR -c listen_addresses='' $settings" \
    start >/dev/null || { cat "$PG_CLUSTER_DIR/server.log"; return 1; }
  export SHOPDESK_TEST_PG="host=$PG_CLUSTER_DIR port=$port user=shopdesk dbname=postgres"
  echo "PostgreSQL test cluster up in $((SECONDS - started)) s: $SHOPDESK_TEST_PG"
}
