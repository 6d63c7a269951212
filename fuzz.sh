#!/usr/bin/env bash
# Runs every fuzz target for the given seconds (default 60 each); see scripts/fuzz.sh.
exec "$(dirname "$0")/scripts/fuzz.sh" "$@"
