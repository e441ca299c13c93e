# Shared by scripts/run and scripts/test.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# FRAMELARK_SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# in a build folder of its own.
SANITIZE=OFF
[ "${FRAMELARK_SANITIZE:-0}" = 0 ] || SANITIZE=ON
if [ $SANITIZE = ON ]; then
  BUILD=${FRAMELARK_BUILD_DIR:-$ROOT/build-sanitize}
else
  BUILD=${FRAMELARK_BUILD_DIR:-$ROOT/build}
fi

# Installs whatever packages of the given lists are missing.
ensure_packages() {
  local missing=()
  local pkg
  for list in "$@"; do
    while read -r pkg; do
      case "$pkg" in ''|'#'*) continue ;; esac
      dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done < "$list"
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  local werror=OFF
  [ -n "${CI:-}" ] && werror=ON
  local options=(-DFRAMELARK_WERROR=$werror -DFRAMELARK_SANITIZE=$SANITIZE)
  # The benchmarks measure the normal build; a sanitized one has no use for them.
  [ $SANITIZE = OFF ] || options+=(-DFRAMELARK_BENCH=OFF)
  cmake -S "$ROOT" -B "$BUILD" -G Ninja "${options[@]}" >/dev/null
  # Qt's generated moc lists can go stale in a reused build folder when files
  # come and go (a pull, a branch switch); start them afresh then.
  local sources
  sources=$(cd "$ROOT" && find src tests -name '*.h' -o -name '*.cpp' | sort | md5sum)
  if [ "$sources" != "$(cat "$BUILD/.source-list" 2>/dev/null)" ]; then
    find "$BUILD" -name '*_autogen' -type d -prune -exec rm -rf {} +
    echo "$sources" > "$BUILD/.source-list"
  fi
  cmake --build "$BUILD" "$@"
}
