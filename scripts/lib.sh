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
