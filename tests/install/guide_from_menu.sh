#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program (from /) on a virtual
# display: Help -> User Guide in the layout window must open the installed guide.
# Usage: guide_from_menu.sh BUILD_DIR SCREENSHOT_FOLDER
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1" shots="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
bash "$here/../e2e/run_e2e.sh" installed_user_guide "$prefix/bin/Hollowmere" \
  "$prefix/bin/hollowmere-cutlist" "$shots"
