#!/usr/bin/env bash
# Private PostgreSQL cluster for the tests, on a Unix socket in a temporary folder and, with TLS only,
# on 127.0.0.1 and 127.0.0.2 at a TCP port found free at start (several clusters may run at once).
# Source it: `pg_test_start` exports TAVRINO_TEST_PG* and `pg_test_stop` removes everything.
# As root the server runs as the unprivileged user "tavrinotest" (initdb refuses root).
#
# TLS: a CA made for this run signs the server's certificate (localhost and 127.0.0.1 only, so
# 127.0.0.2 reaches the same server under a name the certificate does not hold); a second CA
# signs nothing. TAVRINO_TEST_PGTLSDIR holds ca.crt, outra-ca.crt, server.crt and server.key.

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
  pg_test_tls "$PG_TEST_DIR/tls" || return 1
  # Over TCP only TLS with SCRAM: a connection without TLS finds no line.
  cat >"$PG_TEST_DIR/data/pg_hba.conf" <<HBA
local   all all              scram-sha-256
hostssl all all 127.0.0.1/32 scram-sha-256
hostssl all all 127.0.0.2/32 scram-sha-256
HBA
  cat >>"$PG_TEST_DIR/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1,127.0.0.2'
unix_socket_directories = '$PG_TEST_DIR'
include_if_exists = 'port.conf'
ssl = on
ssl_cert_file = '$PG_TEST_DIR/tls/server.crt'
ssl_key_file = '$PG_TEST_DIR/tls/server.key'
password_encryption = scram-sha-256
max_connections = 200
fsync = off
synchronous_commit = off
full_page_writes = off
shared_buffers = 128MB
CONF
  # A port another cluster or program holds on either address makes the server say so in its log
  # (it starts anyway when one address could be bound): another port is tried then.
  local port tries=0
  while :; do
    port=$(( 20000 + $(od -An -N2 -tu2 /dev/urandom | tr -d ' ') % 40000 ))
    printf "port = %d\n" "$port" >"$PG_TEST_DIR/data/port.conf"
    [ "$(id -u)" -eq 0 ] && chown "$PG_TEST_USER_OS" "$PG_TEST_DIR/data/port.conf"
    : >"$PG_TEST_DIR/server.log"
    [ "$(id -u)" -eq 0 ] && chown "$PG_TEST_USER_OS" "$PG_TEST_DIR/server.log"
    if pg_test_as "$bindir/pg_ctl" -D "$PG_TEST_DIR/data" -l "$PG_TEST_DIR/server.log" -w -t 60 start >/dev/null; then
      grep -q 'could not bind\|could not create listen socket' "$PG_TEST_DIR/server.log" || break
      pg_test_as "$bindir/pg_ctl" -D "$PG_TEST_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    tries=$((tries + 1))
    if [ "$tries" -ge 20 ] || ! grep -q 'could not bind\|could not create listen socket\|Address already in use' \
        "$PG_TEST_DIR/server.log"; then
      cat "$PG_TEST_DIR/server.log" >&2
      return 1
    fi
  done
  export TAVRINO_TEST_PGHOST="$PG_TEST_DIR"
  export TAVRINO_TEST_PGPORT="$port"
  export TAVRINO_TEST_PGUSER="$PG_TEST_SUPERUSER"
  # The same server over TCP with TLS (the port is shared with the socket's name).
  export TAVRINO_TEST_PGTCPHOST=127.0.0.1
  export TAVRINO_TEST_PGTCPPORT="$port"
  export TAVRINO_TEST_PGSSLROOTCERT="$PG_TEST_DIR/tls/ca.crt"
  export TAVRINO_TEST_PGTLSDIR="$PG_TEST_DIR/tls"
  export PG_TEST_DIR
}

# The run's CA, the server's certificate and key, and a CA that signed nothing of this server.
pg_test_tls() {
  local d=$1
  mkdir -p "$d" && chmod 0755 "$d"
  (
    set -e
    cd "$d"
    ec="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
    openssl req -x509 $ec -keyout ca.key -out ca.crt -days 2 -subj "/CN=Tavrino teste CA" \
      -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
    openssl req -x509 $ec -keyout outra-ca.key -out outra-ca.crt -days 2 -subj "/CN=Outra CA" \
      -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
    openssl req $ec -keyout server.key -out server.csr -subj "/CN=localhost"
    printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
      >server.ext
    openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 -extfile server.ext \
      -out server.crt
    rm -f ca.key outra-ca.key server.csr server.ext ca.srl
    chmod 0644 ca.crt outra-ca.crt server.crt
    chmod 0600 server.key
  ) >"$d/openssl.log" 2>&1 || { cat "$d/openssl.log" >&2; return 1; }
  if [ "$(id -u)" -eq 0 ]; then chown "$PG_TEST_USER_OS" "$d/server.key"; fi
}

pg_test_stop() {
  [ -n "${PG_TEST_DIR:-}" ] && [ -d "$PG_TEST_DIR" ] || return 0
  local bindir
  bindir=$(pg_test_bindir) || return 0
  pg_test_as "$bindir/pg_ctl" -D "$PG_TEST_DIR/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$PG_TEST_DIR"
  PG_TEST_DIR=
}
