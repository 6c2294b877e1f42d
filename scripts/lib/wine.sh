# shellcheck shell=bash
# The wine prefix that the Windows step and the bundle's Windows test share.
# Sourced, not run; needs bash.
#
#   wine_prefix_up   exports WINEPREFIX (cached under
#                    ${ORVANE_CACHE:-$HOME/.cache/orvane-mcp}/windows, one per
#                    wine version) and wine's quiet settings, starts a
#                    persistent server for it unless one already serves it
#                    (then wine_started_server=yes: the caller stops it when
#                    done), and boots the prefix. Without the server and the
#                    boot, the first programs' standard error ends late and
#                    the first start takes seconds.

wine_prefix_up() {
  local wine_version
  wine_version=$(dpkg-query -W -f='${Version}' wine64)
  export WINEPREFIX="${ORVANE_CACHE:-$HOME/.cache/orvane-mcp}/windows/wineprefix-$wine_version"
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
  mkdir -p "$WINEPREFIX"
  wine_started_server=no
  if wineserver -p 2>/dev/null; then wine_started_server=yes; fi
  wine wineboot >/dev/null 2>&1
}
