# lib.sh -- shell snippets the scripts share. Source it from a script that
# has changed to the repository's root:
#   source scripts/lib.sh

# tovik_version prints the project's version, from project(tovik VERSION ...)
# in the top CMakeLists.txt, where it is written once.
tovik_version() {
  sed -n 's/^project(tovik VERSION \([0-9][0-9.]*\).*/\1/p' CMakeLists.txt | head -n1
}

# tovik_jobs prints how many jobs a build of the web side may run: at most
# two, so that builds sharing the machine keep their share.
tovik_jobs() {
  local n
  n=$(nproc)
  echo $((n < 2 ? n : 2))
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
