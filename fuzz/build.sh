#!/bin/sh
# Builds every fuzz/*_fuzz.cpp into BUILD (default build-fuzz beside fuzz/) with clang and
# -fsanitize=fuzzer,address,undefined, plus NAME_replay, the same target with a plain main.
# The core sources (canvas, formats, configuration file) are compiled once into a library.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-fuzz}
mkdir -p "$build/obj"
cxx=${CXX_FUZZ:-clang++}
flags="-std=c++17 -g -O1 -fno-omit-frame-pointer -fno-sanitize-recover=undefined -I$root/src -I$here"
# The Tiled map reader (formats/tmx) parses with libxml2.
flags="$flags $(pkg-config --cflags libxml-2.0)"
cov="-fsanitize=fuzzer-no-link,address,undefined"
libs="-lpng -ljpeg -lz $(pkg-config --libs libxml-2.0)"
objects=""
for source in "$root"/src/canvas/*.cpp "$root"/src/formats/*.cpp "$root"/src/prefs/prefs_file*.cpp; do
    [ -f "$source" ] || continue
    object="$build/obj/$(echo "${source#$root/}" | tr / _).o"
    if [ ! -f "$object" ] || [ "$source" -nt "$object" ] || [ -n "$(find "$root/src" -name '*.h' -newer "$object" | head -1)" ]; then
        $cxx $flags $cov -c "$source" -o "$object"
    fi
    objects="$objects $object"
done
rm -f "$build/libcore_fuzz.a"
ar rcs "$build/libcore_fuzz.a" $objects
$cxx $flags -fsanitize=address,undefined -c "$here/replay_main.cpp" -o "$build/obj/replay_main.o"
for target in "$here"/*_fuzz.cpp; do
    [ -f "$target" ] || continue
    name=$(basename "$target" .cpp)
    $cxx $flags -fsanitize=fuzzer,address,undefined "$target" "$build/libcore_fuzz.a" $libs -o "$build/$name"
    $cxx $flags $cov "$target" "$build/obj/replay_main.o" "$build/libcore_fuzz.a" $libs -o "$build/${name}_replay"
    echo "built $build/$name"
done
