#!/usr/bin/env bash
# Runs every fuzz target longer than CI does: seconds per target as the
# first argument (default 600).
exec bash "$(dirname "$0")/ci/fuzz.sh" "${1:-600}"
