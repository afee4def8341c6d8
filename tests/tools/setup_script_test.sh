#!/usr/bin/env bash
# tools/setup's decisions, against fake dpkg-query, apt-get, id and sudo on a PATH that holds nothing else the
# script could reach: what it finds missing, whom it asks to install it, and how it fails.
#   setup_script_test.sh <tools/setup> <README.md>
set -uo pipefail
script=$1
readme=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL [$case_name]: $*"
  failures=$((failures + 1))
}

# The fakes keep their state in $work/state: installed (one "package status" a line, as dpkg-query prints it),
# calls (each apt-get run), offline (present: the registry cannot be reached), sudo-refuses (present: sudo wants a
# password and there is no terminal).
make_fakes() {
  local bin=$1 with_sudo=$2 tool
  mkdir -p "$bin"
  for tool in env mktemp grep sed rm; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
  done
  cat >"$bin/id" <<'EOF'
#!/bin/bash
echo "$FAKE_UID"
EOF
  cat >"$bin/dpkg-query" <<'EOF'
#!/bin/bash
shift 2 # -W -f=...
status=1
for name in "$@"; do
  # The last word on a package counts, as in dpkg's own status file.
  line=$(/bin/grep "^$name " "$FAKE_STATE/installed" | /usr/bin/tail -n 1)
  [ -n "$line" ] && { echo "$line"; status=0; }
done
exit $status
EOF
  cat >"$bin/apt-get" <<'EOF'
#!/bin/bash
echo "${FAKE_VIA_SUDO:+sudo }apt-get $* (DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-})" >>"$FAKE_STATE/calls"
case $1 in
  update)
    if [ -e "$FAKE_STATE/offline" ]; then
      echo "Err:1 http://deb.debian.org/debian bookworm InRelease"
      echo "  Temporary failure resolving 'deb.debian.org'"
      echo "W: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  Temporary failure resolving 'deb.debian.org'"
      echo "W: Some index files failed to download. They have been ignored, or old ones used instead."
    fi ;;
  install)
    shift 2 # install -y
    for name in "$@"; do echo "$name ii " >>"$FAKE_STATE/installed"; done ;;
esac
exit 0
EOF
  if ((with_sudo)); then
    cat >"$bin/sudo" <<'EOF'
#!/bin/bash
[ "$1" = -p ] && shift 2
if [ -e "$FAKE_STATE/sudo-refuses" ]; then
  echo "sudo: a terminal is required to read the password; either use the -S option to read from standard input or configure an askpass helper" >&2
  echo "sudo: a password is required" >&2
  exit 1
fi
FAKE_VIA_SUDO=1 exec "$@"
EOF
  fi
  chmod +x "$bin"/*
}
make_fakes "$work/bin" 1
make_fakes "$work/bin-without-sudo" 0

mapfile -t all_packages < <(bash "$script" --ci --list | sed 's/^[a-z]*://' | tr ' ' '\n' | grep .)

# run <name> <uid> <sudo 0|1> <trouble: - | offline | sudo-refuses> <missing: "pkg pkg:rc ..."> [script arguments...]
# Every package of every group is installed but those listed as missing (":rc": removed, configuration kept).
run() {
  case_name=$1
  local uid=$2 sudo=$3 trouble=$4 missing=" $5 " name bin=$work/bin
  shift 5
  rm -rf "$work/state" && mkdir "$work/state"
  : >"$work/state/calls"
  for name in "${all_packages[@]}"; do
    if [[ $missing == *" $name:rc "* ]]; then
      echo "$name rc " >>"$work/state/installed"
    elif [[ $missing != *" $name "* ]]; then
      echo "$name ii " >>"$work/state/installed"
    fi
  done
  [[ $trouble == - ]] || touch "$work/state/$trouble"
  ((sudo)) || bin=$work/bin-without-sudo
  DEBIAN_FRONTEND= FAKE_UID=$uid FAKE_STATE=$work/state PATH=$bin TMPDIR=$work /bin/bash "$script" "$@" \
    >"$work/out" 2>"$work/err"
  status=$?
  out=$(<"$work/out")
  err=$(<"$work/err")
  calls=$(<"$work/state/calls")
}

expect_calls() {
  [[ $calls == "$1" ]] || fail "apt-get runs were"$'\n'"$calls"$'\n'"expected"$'\n'"$1"
}
# A failure: status 1, nothing installed, nothing on standard output and one line on standard error that says $1.
expect_one_line_failure() {
  ((status == 1)) || fail "status $status, expected 1"
  [[ -z $out ]] || fail "standard output was: $out"
  [[ $err != *$'\n'* && $err == *"$1"* ]] || fail "standard error was"$'\n'"$err"$'\n'"expected one line with: $1"
  grep -q ' install ' "$work/state/calls" && fail "apt-get install ran"
}

run "everything installed" 0 1 - "" --tests
((status == 0)) && [[ -z $out$err ]] || fail "status $status, output '$out$err', expected silence"
expect_calls ""

run "root, a program package missing; the tests' packages are left alone" 0 1 - "cmake libgtest-dev"
((status == 0)) || fail "status $status: $err"
[[ $out == "tools/setup: installing cmake"$'\n'* ]] || fail "output was: $out"
expect_calls "apt-get update (DEBIAN_FRONTEND=noninteractive)
apt-get install -y cmake (DEBIAN_FRONTEND=noninteractive)"

run "--tests, one test package missing and one removed with its configuration kept" 0 1 - \
  "libgtest-dev python3-zarr:rc" --tests
((status == 0)) || fail "status $status: $err"
expect_calls "apt-get update (DEBIAN_FRONTEND=noninteractive)
apt-get install -y libgtest-dev python3-zarr (DEBIAN_FRONTEND=noninteractive)"

run "--tests leaves the sanitizer's packages to --ci" 0 1 - "clang dpkg-dev" --tests
expect_calls ""
run "--ci" 0 1 - "clang dpkg-dev" --ci
expect_calls "apt-get update (DEBIAN_FRONTEND=noninteractive)
apt-get install -y clang dpkg-dev (DEBIAN_FRONTEND=noninteractive)"

run "not root, with sudo" 1000 1 - "g++"
((status == 0)) || fail "status $status: $err"
expect_calls "sudo apt-get update (DEBIAN_FRONTEND=noninteractive)
sudo apt-get install -y g++ (DEBIAN_FRONTEND=noninteractive)"

run "not root and no sudo" 1000 0 - "g++ make"
expect_one_line_failure "must run as root (there is no sudo) to install: make g++"
expect_calls ""

run "sudo without a terminal to ask for the password" 1000 1 sudo-refuses "g++"
expect_one_line_failure "apt-get update failed (a password is required); not installed: g++"

run "the registry cannot be reached" 0 1 offline "libtomlplusplus-dev"
expect_one_line_failure "cannot reach the package registry (Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  Temporary failure resolving 'deb.debian.org'); not installed: libtomlplusplus-dev"

# The README shows what the script installs as `tools/setup --ci --list` prints it.
case_name="the README's package list"
while IFS= read -r line; do
  grep -qxF -- "$line" "$readme" || fail "README.md lacks the line: $line"
done < <(bash "$script" --ci --list)

((failures == 0)) && echo "tools/setup: all cases passed"
exit $((failures > 0))
