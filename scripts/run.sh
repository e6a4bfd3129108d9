#!/usr/bin/env bash
# Installs what is missing, builds, makes sure a local PostgreSQL server runs, and starts tavrino4.
#   as root:        the Debian cluster; the role "root" administers it through the local socket
#   as a user:      a private cluster in $XDG_DATA_HOME/Tervalis/Horvane4/pgsql, listening only on
#                   a Unix socket in that folder, created on the first run; the user's own role
#                   administers it
# The first-access wizard offers that server and makes the program's own role there.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)" --target tavrino4

PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -n "$PGBIN" ] || { echo "PostgreSQL não encontrado (scripts/setup.sh)" >&2; exit 1; }
PGVER=$(basename "$(dirname "$PGBIN")")

if [ "$(id -u)" -eq 0 ]; then
  # The machine's own cluster.
  if ! pg_lsclusters -h 2>/dev/null | grep -q .; then
    pg_createcluster "$PGVER" main --start >/dev/null
  fi
  read -r ver name _ status _ < <(pg_lsclusters -h | head -n 1)
  if [ "$status" != "online" ]; then
    pg_ctlcluster "$ver" "$name" start
  fi
  as_pg() { runuser -u postgres -- "$@"; }
  if [ "$(as_pg psql -XtAc "SELECT 1 FROM pg_roles WHERE rolname = 'root'")" != "1" ]; then
    as_pg createuser --superuser root
  fi
  # The program's role ("horvane", the wizard's default) and the custom reports' read-only roles
  # (members of "tavrino_relatorios") sign in with their passwords on the socket.
  hba=$(as_pg psql -XtAc "SHOW hba_file")
  for who in horvane +tavrino_relatorios; do
    if ! grep -q "^local[[:space:]]\+all[[:space:]]\+${who}[[:space:]]" "$hba"; then
      tmp=$(mktemp)
      awk -v who="$who" 'BEGIN{done=0} /^local[[:space:]]+all[[:space:]]+all[[:space:]]/ && !done {printf "local   all             %-39s scram-sha-256   # tavrino4\n", who; done=1} {print}' "$hba" >"$tmp"
      cat "$tmp" >"$hba" && rm -f "$tmp"
      as_pg psql -XtAc "SELECT pg_reload_conf()" >/dev/null
    fi
  done
else
  PGROOT="${XDG_DATA_HOME:-$HOME/.local/share}/Tervalis/Horvane4/pgsql"
  if [ ! -f "$PGROOT/data/PG_VERSION" ]; then
    echo "Criando o servidor PostgreSQL local em $PGROOT" >&2
    mkdir -p "$PGROOT" && chmod 0700 "$PGROOT"
    # No "trust" rule at any moment: the owner by peer on the socket, every other role by password.
    "$PGBIN/initdb" -D "$PGROOT/data" -U "$(id -un)" --auth-local=peer --auth-host=scram-sha-256 -E UTF8 \
      --locale=C.UTF-8 >"$PGROOT/initdb.log" 2>&1 || { cat "$PGROOT/initdb.log" >&2; exit 1; }
    cat >"$PGROOT/data/pg_hba.conf" <<HBA
# The owner of this folder administers the server; every other role signs in with its password.
local   all   $(id -un)   peer
local   all   all         scram-sha-256
HBA
    cat >>"$PGROOT/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$PGROOT'
port = 5432
CONF
  fi
  if ! "$PGBIN/pg_ctl" -D "$PGROOT/data" status >/dev/null 2>&1; then
    "$PGBIN/pg_ctl" -D "$PGROOT/data" -l "$PGROOT/server.log" -w start >/dev/null
  fi
fi

# Qt wants a private runtime folder; without a login session (root in a container, ssh, xvfb) give it one.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="${TMPDIR:-/tmp}/runtime-$(id -un)"
  mkdir -p -m 0700 "$XDG_RUNTIME_DIR" 2>/dev/null || true
  if [ -d "$XDG_RUNTIME_DIR" ] && [ -O "$XDG_RUNTIME_DIR" ] && [ ! -L "$XDG_RUNTIME_DIR" ]; then
    chmod 0700 "$XDG_RUNTIME_DIR"
  else
    XDG_RUNTIME_DIR=$(mktemp -d)
  fi
  export XDG_RUNTIME_DIR
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Sem tela gráfica: iniciando em um servidor X virtual (xvfb-run)." >&2
  exec xvfb-run -a "$BUILD_DIR/shell/tavrino4" "$@"
fi
exec "$BUILD_DIR/shell/tavrino4" "$@"
