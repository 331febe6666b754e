#!/bin/sh
# Usage: source_tree_check.sh snapshot|compare SOURCE_DIR LIST_FILE
# "snapshot" writes the files of the source tree that git does not track (build trees aside) to
# LIST_FILE before the tests run; "compare", after they ran, fails naming every file that has
# appeared since: tests write into their temporary folders, never into the source tree.
set -eu
mode=$1 src=$2 list=$3
untracked() {
  git -C "$src" ls-files --others --directory --no-empty-directory | grep -v -e '^build[^/]*/$' -e '\.swp$' | sort || true
}
if ! git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "not a git checkout: the source tree is not checked"
  exit 0
fi
case "$mode" in
  snapshot) untracked >"$list" ;;
  compare)
    now=$(mktemp)
    untracked >"$now"
    added=$(comm -13 "$list" "$now")
    rm -f "$now"
    if [ -n "$added" ]; then
      echo "the test run wrote into the source tree:"
      printf '%s\n' "$added"
      exit 1
    fi
    ;;
  *) echo "usage: $0 snapshot|compare SOURCE_DIR LIST_FILE" >&2; exit 2 ;;
esac
