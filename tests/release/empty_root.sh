#!/usr/bin/env bash
# A release binary as users of other systems meet it: in a root directory that
# holds nothing but the binary, one system's CA layout, /etc/resolv.conf and
# /etc/hosts (no C library, no loader, no NSS module), inside a network
# namespace of its own whose loopback carries the fake open API over HTTPS and
# a name server. For each row of the layout table, --check must name the store
# of that layout and get a token and an answer of the open API by a name that
# only /etc/hosts knows, one row by a name that only the name server knows;
# where no store can be found, --check must fail naming every place it looked.
#
#   tests/release/empty_root.sh BINARY [ARCH]
#
# An ARCH other than the machine's (aarch64) runs the binary under
# qemu-ARCH-static, copied into the root beside it. Needs root, or
# unprivileged user namespaces; the fake open API is ORVANE_FAKE_OPEN_API,
# else build/orvane-fake-open-api. Node.js runs the name server.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
binary=$(realpath "$1")
arch=${2:-$(uname -m)}
fake=$(realpath "${ORVANE_FAKE_OPEN_API:-$here/../../build/orvane-fake-open-api}")

if [ -z "${ORVANE_EMPTY_ROOT_INSIDE:-}" ]; then
  isolate=(--net --mount)
  [ "$(id -u)" -eq 0 ] || isolate+=(--user --map-root-user)
  ORVANE_EMPTY_ROOT_INSIDE=1 ORVANE_FAKE_OPEN_API="$fake" \
    exec unshare "${isolate[@]}" bash "$0" "$binary" "$arch"
fi
ip link set lo up

work=$(mktemp -d)
pids=()
cleanup() {
  exec 3>&- 4>&- || true
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

chroot=$(command -v chroot)
run=(/orvane-mcp)
if [ "$arch" != "$(uname -m)" ]; then
  qemu=$(command -v "qemu-$arch-static") || { echo "empty-root: no qemu-$arch-static" >&2; exit 1; }
  run=(/qemu "/orvane-mcp")
fi

# The fake open API and the name server live while their input stays open.
mkfifo "$work/fake.in" "$work/names.in"
"$fake" --https GET /open/v1/user_info '{"code":0,"msg":"ok","data":{"name":"empty-root"}}' \
  <"$work/fake.in" >"$work/fake.out" &
pids+=($!)
exec 3>"$work/fake.in"
node "$here/name_server.mjs" 127.0.0.1 named.orvane.test=127.0.0.1 <"$work/names.in" >"$work/names.out" &
pids+=($!)
exec 4>"$work/names.in"
for _ in $(seq 100); do
  [ "$(wc -l <"$work/fake.out")" -ge 2 ] && grep -q ready "$work/names.out" && break
  sleep 0.1
done
port=$(head -n1 "$work/fake.out" | sed 's/.*://')
ca=$(sed -n 2p "$work/fake.out")
[ -n "$port" ] && [ -s "$ca" ] && grep -q ready "$work/names.out" ||
  { echo "empty-root: the fake open API or the name server did not start" >&2; exit 1; }
hash=$(openssl x509 -hash -noout -in "$ca")

# A new root for one row: the binary, the name files, SOURCE_DIR, and the
# layout's files, each "PATH" (the CA bundle), "PATH=>TARGET" (a symbolic
# link) or "DIR/" (a directory of the CA under its hashed name).
make_root() {
  local root=$work/root entry
  rm -rf "$root"
  mkdir -p "$root/etc" "$root/cache"
  cp "$binary" "$root/orvane-mcp"
  [ -z "${qemu:-}" ] || cp "$qemu" "$root/qemu"
  echo "nameserver 127.0.0.1" >"$root/etc/resolv.conf"
  printf '127.0.0.1 localhost\n127.0.0.1 hosts.orvane.test\n' >"$root/etc/hosts"
  for entry in "$@"; do
    case "$entry" in
      *=\>*)
        mkdir -p "$root/$(dirname "${entry%%=>*}")"
        ln -s "${entry#*=>}" "$root/${entry%%=>*}" ;;
      */)
        mkdir -p "$root/$entry"
        cp "$ca" "$root/$entry/$hash.0" ;;
      *)
        mkdir -p "$root/$(dirname "$entry")"
        cp "$ca" "$root/$entry" ;;
    esac
  done
  echo "$root"
}

passed=0 failed=0
# row NAME HOST ENV EXPECT FILE...: ENV is "VAR=value" or "-"; EXPECT is the
# store --check must name, or "FAIL: text" for a --check that must fail with
# that text on its CA store line.
row() {
  local name=$1 host=$2 env=$3 expect=$4 root out status=0
  shift 4
  root=$(make_root "$@")
  local vars=(APP_ID=empty-root APP_SECRET=empty-root-secret TOKEN_CACHE_KEY=0123456789abcdef
    SOURCE_DIR=/cache "OPENAPI_HOST=https://$host:$port")
  [ "$env" = - ] || vars+=("$env")
  out=$(env -i "${vars[@]}" "$chroot" "$root" "${run[@]}" --check 2>&1) || status=$?
  local ok=yes
  if [[ "$expect" == FAIL:* ]]; then
    [ "$status" -ne 0 ] && grep -qF "FAIL  CA store: ${expect#FAIL: }" <<<"$out" || ok=no
  else
    [ "$status" -eq 0 ] && grep -qxF "ok    CA store: $expect" <<<"$out" &&
      grep -q '^ok    get_user_info: the open API answered, account empty-root$' <<<"$out" || ok=no
  fi
  if [ "$ok" = yes ]; then
    passed=$((passed + 1))
    echo "ok      $arch $name"
  else
    failed=$((failed + 1))
    echo "FAILED  $arch $name (status $status):"
    sed 's/^/    /' <<<"$out"
  fi
}

deb=/etc/ssl/certs/ca-certificates.crt
rhel=/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem
looked="no CA certificates found: SSL_CERT_FILE and SSL_CERT_DIR are not set, no bundle at $deb"
row "only the binary, a CA file and the name files" hosts.orvane.test - "$deb" "$deb"
row "a name only the name server knows" named.orvane.test - "$deb" "$deb"
row "Debian, Ubuntu: bundle and hashed directory" hosts.orvane.test - "$deb" "$deb" /etc/ssl/certs/
row "Fedora: the bundle's compatibility link" hosts.orvane.test - /etc/pki/tls/certs/ca-bundle.crt \
  "$rhel" "/etc/pki/tls/certs/ca-bundle.crt=>../../ca-trust/extracted/pem/tls-ca-bundle.pem"
row "RHEL, CentOS: the extracted bundle alone" hosts.orvane.test - "$rhel" "$rhel"
row "openSUSE" hosts.orvane.test - /etc/ssl/ca-bundle.pem /etc/ssl/ca-bundle.pem
row "Alpine" hosts.orvane.test - /etc/ssl/cert.pem /etc/ssl/cert.pem
row "Arch: the extracted bundle" hosts.orvane.test - /etc/ca-certificates/extracted/tls-ca-bundle.pem \
  /etc/ca-certificates/extracted/tls-ca-bundle.pem
row "a hashed directory alone" hosts.orvane.test - /etc/ssl/certs /etc/ssl/certs/
row "SSL_CERT_FILE" hosts.orvane.test SSL_CERT_FILE=/mine/roots.pem \
  "/mine/roots.pem (SSL_CERT_FILE)" /mine/roots.pem
row "SSL_CERT_DIR" hosts.orvane.test SSL_CERT_DIR=/mine "/mine (SSL_CERT_DIR)" /mine/
row "SSL_CERT_FILE naming nothing: no quiet turn to the system's" hosts.orvane.test \
  SSL_CERT_FILE=/missing.pem "FAIL: SSL_CERT_FILE names /missing.pem" "$deb"
row "a directory without hashed names is no store" hosts.orvane.test - "FAIL: $looked" \
  /etc/ssl/certs/README
row "no store at all" hosts.orvane.test - "FAIL: $looked"

echo "empty-root $arch: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
