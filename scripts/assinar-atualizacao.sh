#!/bin/bash
# Signs a release of update archives for the updater.
#   assinar-atualizacao.sh CHAVE.pem SERIAL VALIDADE PASTA
#     writes PASTA/manifest.txt (every .zip below PASTA with its size and SHA-256, the serial and the last
#     valid day, yyyy-mm-dd) and its Ed25519 signature PASTA/manifest.txt.sig.
#   assinar-atualizacao.sh --chave-publica CHAVE.pem
#     prints the 64 hex digits of the public key, the value of TAVRINO_UPDATE_PUBLIC_KEY.
#   assinar-atualizacao.sh --nova-chave CHAVE.pem
#     makes a new private key (keep it offline, never in the repository).
set -euo pipefail

die() { echo "$*" >&2; exit 1; }

case "${1:-}" in
--nova-chave)
    [ $# -eq 2 ] || die "uso: $0 --nova-chave CHAVE.pem"
    [ ! -e "$2" ] || die "$2 já existe"
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    exit 0 ;;
--chave-publica)
    [ $# -eq 2 ] || die "uso: $0 --chave-publica CHAVE.pem"
    openssl pkey -in "$2" -pubout -outform DER | tail -c 32 | od -An -tx1 -v | tr -d ' \n'
    echo
    exit 0 ;;
esac

[ $# -eq 4 ] || die "uso: $0 CHAVE.pem SERIAL VALIDADE(aaaa-mm-dd) PASTA"
key=$1 serial=$2 expires=$3 dir=$4
[[ "$serial" =~ ^[1-9][0-9]*$ ]] || die "serial inválido: $serial"
[[ "$expires" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] && date -d "$expires" >/dev/null 2>&1 || die "validade inválida: $expires"
[ -d "$dir" ] || die "pasta inexistente: $dir"

tmp=$(mktemp "$dir/.manifest.XXXXXX")
trap 'rm -f -- "$tmp"' EXIT
printf 'serial;%s;%s\n' "$serial" "$expires" >"$tmp"
(cd -- "$dir" && find . -type f -name '*.zip' -printf '%P\n' | LC_ALL=C sort) | while IFS= read -r name; do
    [[ "$name" =~ ^[A-Za-z0-9._/-]+$ && "$name" != *..* ]] || die "nome não permitido: $name"
    size=$(stat -c %s -- "$dir/$name")
    sum=$(sha256sum -- "$dir/$name" | cut -d' ' -f1)
    printf '%s;%s;%s\n' "$name" "$size" "$sum" >>"$tmp"
done
chmod 0644 -- "$tmp"
openssl pkeyutl -sign -inkey "$key" -rawin -in "$tmp" -out "$dir/manifest.txt.sig"
mv -f -- "$tmp" "$dir/manifest.txt"
trap - EXIT
