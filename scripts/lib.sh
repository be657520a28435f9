# lib.sh -- shell snippets the scripts share. Source it from a script:
#   . "$(dirname "$0")/lib.sh"

tovik_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# tovik_version prints the project's version, as project() in the top-level
# CMakeLists.txt gives it (the one place it is written).
tovik_version() {
  local v
  v=$(sed -n 's/^project(tovik VERSION \([0-9][0-9.]*\)[ )].*/\1/p' \
    "$tovik_root/CMakeLists.txt")
  [[ -n $v ]] || { echo "lib.sh: no version in CMakeLists.txt" >&2; return 1; }
  echo "$v"
}

# tovik_jobs [MAX] prints how many jobs a build or test run may use: one per
# processor, at most MAX when given.
tovik_jobs() {
  local n
  n=$(nproc)
  if [[ -n ${1:-} ]] && ((n > $1)); then n=$1; fi
  echo "$n"
}

# tovik_use_debian_node_path lets a node that is not Debian's find Debian's
# JavaScript modules too: emcc runs its JavaScript tools with whatever node
# comes first on the path, and such a node does not look in Debian's module
# folder by itself.
tovik_use_debian_node_path() {
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
}

# tovik_npm_ci DIR installs DIR's npm packages from its package-lock.json
# when they are missing or the lock is newer than what was installed.
tovik_npm_ci() {
  local dir=$1
  if [[ ! -f $dir/node_modules/.package-lock.json ||
        $dir/package-lock.json -nt $dir/node_modules/.package-lock.json ]]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

# tovik_configure_wasm DIR ZLIB [CMAKE ARGS...] configures a WebAssembly
# tree of the project in DIR against the zlib built for WebAssembly in ZLIB
# (with include/ and lib/libz.a). Node runs the tree's programs (the codec's
# test suites) as it is: emcmake's default adds a flag that Node 18 and
# later refuse.
tovik_configure_wasm() {
  local dir=$1 zlib=$2
  shift 2
  emcmake cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -Wno-dev --no-warn-unused-cli \
    -DTOVIK_BUILD_TESTS=OFF -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" \
    -DZLIB_INCLUDE_DIR="$zlib/include" -DZLIB_LIBRARY="$zlib/lib/libz.a" \
    "$@" >/dev/null
}
