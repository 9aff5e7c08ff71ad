#!/bin/sh
# Runs each fuzz target for N seconds (default 60), one after the other:  fuzz/run.sh N [target...]
# Builds first (fuzz/build.sh). Working corpora live in build-fuzz/corpus/NAME, seeded from
# fuzz/seeds/NAME, the reader conformance corpus (tests/corpus) and fuzz/crashers. A target
# that finds no seed input at all is a failure: it would only fuzz from nothing.
# New crashes are written to build-fuzz/artifacts/NAME; copy each to fuzz/crashers once fixed.
# PAVIMO_FUZZ_SEED fixes libFuzzer's random seed (0, the default, picks a new one each run).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${PAVIMO_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-60}
[ $# -gt 0 ] && shift
corpus=${PAVIMO_CORPUS_DIR:-$root/tests/corpus}
[ -n "${PAVIMO_FUZZ_NOBUILD:-}" ] || sh "$here/build.sh" "$build"
targets=${*:-$(cd "$here" && ls *_fuzz.cpp | sed 's/\.cpp$//')}
status=0
for name in $targets; do
    work="$build/corpus/$name"
    artifacts="$build/artifacts/$name"
    mkdir -p "$work" "$artifacts"
    kind=${name%_fuzz}
    case $kind in
        png) glob='png/*/*.png' ;;
        jpg) glob='jpeg/*/*.jpg' ;;
        bmp) glob='bmp/*/*.bmp bmp/*/*/*.bmp' ;;
        tga) glob='tga/*/*.tga tga/*/*/*.tga' ;;
        pcx) glob='pcx/*/*.pcx pcx/*/*.PCX pcx/*/*.bin' ;;
        *) glob='' ;;
    esac
    seeds=0
    for file in "$here/seeds/$kind"/*; do
        [ -f "$file" ] || continue
        [ -e "$work/${file##*/}" ] || cp "$file" "$work"/
        seeds=$((seeds + 1))
    done
    for pattern in $glob; do
        for file in "$corpus"/$pattern; do
            [ -f "$file" ] || continue
            [ -e "$work/${file##*/}" ] || cp "$file" "$work"/
            seeds=$((seeds + 1))
        done
    done
    if [ "$seeds" -eq 0 ]; then
        status=1
        echo "!! $name: no seed input (fuzz/seeds/$kind, $corpus)"
        continue
    fi
    # Image files are opened as the sheet is, under the import's promise: no input may take a
    # second or ask for 300 MB at once. The configuration reader keeps a looser time limit.
    case $kind in
        prefs) limits='-timeout=10' ;;
        *) limits='-timeout=1 -malloc_limit_mb=300' ;;
    esac
    echo "== $name: $seconds s from $seeds seeds"
    if ! "$build/$name" "$work" "$here/crashers" -max_total_time="$seconds" -max_len=65536 $limits \
            -rss_limit_mb=2048 -close_fd_mask=2 -print_final_stats=1 -seed="${PAVIMO_FUZZ_SEED:-0}" -artifact_prefix="$artifacts/" \
            > "$build/$name.log" 2>&1; then
        status=1
        echo "!! $name found a failure: see $build/$name.log and $artifacts"
        tail -n 40 "$build/$name.log"
    fi
    grep -E 'stat::number_of_executed_units|stat::new_units_added' "$build/$name.log" || true
done
exit $status
