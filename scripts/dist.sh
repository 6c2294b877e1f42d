#!/usr/bin/env bash
# Builds every release artifact into dist/:
#   orvane-mcp-linux-x86_64, orvane-mcp-linux-aarch64   (scripts/build-release.sh)
#   orvane-mcp-windows-x86_64.exe                        (scripts/build-windows.sh)
#   orvane-mcp-VERSION.tgz and orvane-mcp-{linux-x64,linux-arm64,win32-x64}-VERSION.tgz
#                                                        (npm pack; nothing is published)
#   orvane-mcp.mcpb                                      (the pinned mcpb CLI: validate, pack)
#   server.json                                          (the MCP registry entry)
#   SHA256SUMS                                           (over all of the above)
# The packaging sources are in packaging/; its tools are pinned by
# packaging/package-lock.json. The same commit gives the same bytes, except
# for the Windows program (see docs/development.md).
#   ORVANE_DOWNLOAD_BASE   where the bundle will be downloaded from (the
#                          registry entry names it); default: the GitHub
#                          release of this version
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$PWD
dist=$root/dist
say() { printf 'dist: %s\n' "$*" >&2; }

bash scripts/build-release.sh
bash scripts/build-release.sh --arch aarch64
bash scripts/build-windows.sh
cp build-windows/orvane-mcp.exe "$dist/orvane-mcp-windows-x86_64.exe.tmp"
mv "$dist/orvane-mcp-windows-x86_64.exe.tmp" "$dist/orvane-mcp-windows-x86_64.exe"

# "orvane-mcp 1.0.0 (Orvane MCP Server)" -> 1.0.0
version=$("$dist/orvane-mcp-linux-x86_64" --version | awk '{print $2}')
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+ ]] || { say "cannot read the version ($version)"; exit 1; }
download_base=${ORVANE_DOWNLOAD_BASE:-https://github.com/orvane/orvane-mcp/releases/download/v$version}
# Zip entry times: the commit's, so that a rebuild gives the same bytes.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}

# The pinned packaging tools, installed again only when the lock file or
# Node.js changed.
tools=$root/packaging
stamp=$tools/node_modules/.installed-from
want="$(node --version) $(sha256sum "$tools/package-lock.json" | cut -d' ' -f1)"
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error)
  echo "$want" >"$stamp"
fi
mcpb=$tools/node_modules/@anthropic-ai/mcpb/dist/cli/cli.js

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

rm -f "$dist"/*.tgz "$dist/orvane-mcp.mcpb" "$dist/server.json"
node "$tools/assemble.mjs" npm "$version" "$dist" "$stage/npm"
for package in "$stage"/npm/*/; do
  (cd "$package" && npm pack --silent --pack-destination "$dist" >/dev/null)
done

node "$tools/assemble.mjs" mcpb "$version" "$dist" "$root/tests/data/tools_list.json" "$stage/mcpb"
node "$mcpb" validate "$stage/mcpb/manifest.json" >/dev/null
TZ=UTC node --require "$tools/fixed-date.cjs" "$mcpb" pack "$stage/mcpb" "$dist/orvane-mcp.mcpb" >/dev/null

mcpb_sha=$(sha256sum "$dist/orvane-mcp.mcpb" | cut -d' ' -f1)
node "$tools/assemble.mjs" registry "$version" "$mcpb_sha" "$download_base" "$dist/server.json"

(cd "$dist" && sha256sum orvane-mcp-linux-x86_64 orvane-mcp-linux-aarch64 \
  orvane-mcp-windows-x86_64.exe *.tgz orvane-mcp.mcpb server.json >SHA256SUMS.tmp &&
  mv SHA256SUMS.tmp SHA256SUMS)
say "version $version; dist/ holds:"
(cd "$dist" && stat -c '%s %n' $(cut -d' ' -f3 SHA256SUMS)) | while read -r size name; do
  say "  $name ($size bytes)"
done
