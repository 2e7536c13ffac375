#!/usr/bin/env bash
# tarnwick-cli beside isql-fb, same run, fresh embedded databases:
#  0. start-up: a one-statement script, and `extract` of a 50-table schema vs `isql-fb -x`
#     (20 runs each, in turn, best and median);
#  1. `script` on the script-runner benchmark's schema load (bench_script --write) vs `isql-fb -i`;
#  2. `export --format csv` of a 1,000,000-row table vs isql-fb printing the same SELECT to a file.
# Prints each round's wall seconds and the best of each.
#
# usage: bench/cli/bench_cli.sh [BUILD_DIR (default build-rel)] [rounds (default 3)]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-rel}
rounds=${2:-3}
cli=$build/src/cli/tarnwick-cli
gen=$build/bench/script/bench_script
[ -x "$cli" ] && [ -x "$gen" ] || { echo "build tarnwick-cli and bench_script in $build first" >&2; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-bench-cli-XXXXXX")
trap 'rm -rf "$dir"' EXIT
export ISC_USER=SYSDBA

now() { date +%s.%N; }
create() { echo "create database '$1' user 'SYSDBA' page_size 8192 default character set UTF8;" | isql-fb -q; }
best() { printf '%s\n' "$@" | sort -g | head -1; }

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# Runs "$1" and "$2" (shell commands) in turn $3 times; prints best and median of each and the ratio.
versus() {
  local label=$1 ours=$2 theirs=$3 runs=$4 a=() b=() t0 t1 t2
  for _ in $(seq "$runs"); do
    t0=$(now); eval "$ours" >/dev/null; t1=$(now); eval "$theirs" >/dev/null; t2=$(now)
    a+=("$(echo "$t1 - $t0" | bc)"); b+=("$(echo "$t2 - $t1" | bc)")
  done
  printf '%s: tarnwick-cli best %.3f s median %.3f s, isql-fb best %.3f s median %.3f s, ratio (median) %.2f\n' \
    "$label" "$(best "${a[@]}")" "$(median "${a[@]}")" "$(best "${b[@]}")" "$(median "${b[@]}")" \
    "$(echo "$(median "${a[@]}") / $(median "${b[@]}")" | bc -l)"
}

create "$dir/start.fdb"
echo "select 1 from rdb\$database;" >"$dir/one.sql"
versus "start-up (one-statement script)" "\"$cli\" script \"$dir/start.fdb\" \"$dir/one.sql\" --charset UTF8" \
  "isql-fb -q -b -ch UTF8 -i \"$dir/one.sql\" \"$dir/start.fdb\"" 20
{
  for t in $(seq 50); do
    echo "create table t$t (id integer not null primary key, name varchar(40), amount numeric(18,4) default 0,"
    echo "  created timestamp, ref integer, constraint c$t check (amount >= 0));"
    echo "create index ix_t${t}_name on t$t (name);"
    echo "comment on table t$t is 'table $t';"
  done
  echo "commit;"
} >"$dir/fifty.sql"
create "$dir/fifty.fdb"
isql-fb -q -b -i "$dir/fifty.sql" "$dir/fifty.fdb"
versus "extraction of 50 tables" "\"$cli\" extract \"$dir/fifty.fdb\" --charset UTF8" \
  "isql-fb -x -ch UTF8 \"$dir/fifty.fdb\"" 20
echo

"$gen" --write "$dir/load.sql"
echo "script: $(wc -l <"$dir/load.sql") lines, $(du -m "$dir/load.sql" | cut -f1) MB"
ours=() theirs=()
for r in $(seq "$rounds"); do
  create "$dir/a.fdb"; create "$dir/b.fdb"
  t0=$(now); "$cli" script "$dir/a.fdb" "$dir/load.sql" --charset UTF8; t1=$(now)
  isql-fb -q -b -ch UTF8 -i "$dir/load.sql" "$dir/b.fdb"; t2=$(now)
  a=$(echo "$t1 - $t0" | bc); b=$(echo "$t2 - $t1" | bc)
  printf 'round %d: tarnwick-cli script %.2f s, isql-fb -i %.2f s, ratio %.2f\n' "$r" "$a" "$b" "$(echo "$a / $b" | bc -l)"
  ours+=("$a"); theirs+=("$b")
  rm -f "$dir/a.fdb" "$dir/b.fdb"
done
a=$(best "${ours[@]}"); b=$(best "${theirs[@]}")
printf 'best: tarnwick-cli script %.2f s, isql-fb -i %.2f s, ratio %.2f\n\n' "$a" "$b" "$(echo "$a / $b" | bc -l)"

create "$dir/big.fdb"
isql-fb -q "$dir/big.fdb" <<'SQL'
create table big (id integer not null primary key, name varchar(30), amount numeric(18,4),
                  created timestamp, note varchar(60));
set term ^ ;
execute block as declare i integer = 0; begin while (i < 1000000) do begin i = i + 1;
  insert into big values (:i, 'name ' || :i, :i * 1.2345, dateadd(:i second to timestamp '2024-01-01 00:00:00'),
                          'a note of some length for row ' || :i); end end^
set term ; ^
commit;
SQL
select="select id, name, amount, created, note from big order by id"
echo "$select;" >"$dir/select.sql"
echo "export: 1,000,000 rows x 5 columns"
ours=() theirs=()
for r in $(seq "$rounds"); do
  rm -f "$dir/out.csv" "$dir/isql.txt" # isql -o appends
  t0=$(now); "$cli" export "$dir/big.fdb" "$select" --format csv -o "$dir/out.csv"; t1=$(now)
  isql-fb -ch UTF8 -i "$dir/select.sql" -o "$dir/isql.txt" "$dir/big.fdb"; t2=$(now)
  a=$(echo "$t1 - $t0" | bc); b=$(echo "$t2 - $t1" | bc)
  printf 'round %d: tarnwick-cli export csv %.2f s (%d MB), isql-fb %.2f s (%d MB), ratio %.2f\n' "$r" "$a" \
    "$(du -m "$dir/out.csv" | cut -f1)" "$b" "$(du -m "$dir/isql.txt" | cut -f1)" "$(echo "$a / $b" | bc -l)"
  ours+=("$a"); theirs+=("$b")
done
a=$(best "${ours[@]}"); b=$(best "${theirs[@]}")
printf 'best: tarnwick-cli export csv %.2f s, isql-fb %.2f s, ratio %.2f\n' "$a" "$b" "$(echo "$a / $b" | bc -l)"
