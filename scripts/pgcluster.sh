#!/usr/bin/env bash
# Private PostgreSQL cluster for the tests, on a Unix socket in a temporary folder.
# Source it: `pg_test_start` exports TAVRINO_TEST_PG* and `pg_test_stop` removes everything.
# As root the server runs as the unprivileged user "tavrinotest" (initdb refuses root).

PG_TEST_USER_OS=tavrinotest
PG_TEST_SUPERUSER=tavrino_admin

pg_test_bindir() {
  local d
  d=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -n "$d" ] || { echo "PostgreSQL server binaries not found (run scripts/setup.sh)" >&2; return 1; }
  echo "$d"
}

pg_test_as() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$PG_TEST_USER_OS" -- "$@"
  else
    "$@"
  fi
}

pg_test_start() {
  local bindir
  bindir=$(pg_test_bindir) || return 1
  if [ "$(id -u)" -eq 0 ] && ! id "$PG_TEST_USER_OS" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$PG_TEST_USER_OS"
  fi
  PG_TEST_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tavrino-pg.XXXXXX")
  chmod 0755 "$PG_TEST_DIR"
  [ "$(id -u)" -eq 0 ] && chown "$PG_TEST_USER_OS" "$PG_TEST_DIR"
  export TAVRINO_TEST_PGPASSWORD="test-$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
  printf '%s\n' "$TAVRINO_TEST_PGPASSWORD" > "$PG_TEST_DIR/pw"
  [ "$(id -u)" -eq 0 ] && chown "$PG_TEST_USER_OS" "$PG_TEST_DIR/pw"
  chmod 0600 "$PG_TEST_DIR/pw"
  pg_test_as "$bindir/initdb" -D "$PG_TEST_DIR/data" -U "$PG_TEST_SUPERUSER" --pwfile="$PG_TEST_DIR/pw" \
    --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$PG_TEST_DIR/initdb.log" 2>&1 \
    || { cat "$PG_TEST_DIR/initdb.log" >&2; return 1; }
  rm -f "$PG_TEST_DIR/pw"
  cat >>"$PG_TEST_DIR/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$PG_TEST_DIR'
port = 5439
max_connections = 200
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 128MB
CONF
  pg_test_as "$bindir/pg_ctl" -D "$PG_TEST_DIR/data" -l "$PG_TEST_DIR/server.log" -w -t 60 start >/dev/null \
    || { cat "$PG_TEST_DIR/server.log" >&2; return 1; }
  export TAVRINO_TEST_PGHOST="$PG_TEST_DIR"
  export TAVRINO_TEST_PGPORT=5439
  export TAVRINO_TEST_PGUSER="$PG_TEST_SUPERUSER"
  export PG_TEST_DIR
}

pg_test_stop() {
  [ -n "${PG_TEST_DIR:-}" ] && [ -d "$PG_TEST_DIR" ] || return 0
  local bindir
  bindir=$(pg_test_bindir) || return 0
  pg_test_as "$bindir/pg_ctl" -D "$PG_TEST_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$PG_TEST_DIR"
  PG_TEST_DIR=
}
