#!/usr/bin/env bash
# Installs what is missing, builds, makes sure a local PostgreSQL server runs, and starts tavrino4.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

# The program's database lives on the machine's own PostgreSQL cluster.
if command -v pg_lsclusters >/dev/null; then
  if ! pg_lsclusters -h 2>/dev/null | awk '{print $4}' | grep -q online; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    ver=$(pg_lsclusters -h | awk 'NR==1{print $1}')
    name=$(pg_lsclusters -h | awk 'NR==1{print $2}')
    if [ -n "$ver" ]; then $SUDO pg_ctlcluster "$ver" "$name" start || true; fi
  fi
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Sem tela gráfica: iniciando em um servidor X virtual (xvfb-run)." >&2
  exec xvfb-run -a "$BUILD_DIR/shell/tavrino4" "$@"
fi
exec "$BUILD_DIR/shell/tavrino4" "$@"
