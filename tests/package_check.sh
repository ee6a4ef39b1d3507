#!/bin/sh
# Check the Debian package that `cmake --workflow --preset package` made:
# what it holds, that the program unpacked from it prints the example's run
# byte for byte and is built hardened, and that building the package again
# from scratch gives the same bytes. Run from the top of the source tree.
set -eu
deb=$(ls build/package/indexador_*.deb)
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Section\|Maintainer\|Depends\|Architecture\):/&/p'
contents=$(dpkg-deb -c "$deb")
docdir=usr/share/doc/indexador doc=./usr/share/doc/indexador
for f in ./usr/bin/indexador ./usr/share/man/man1/indexador.1.gz \
         ./usr/share/locale/pt_BR/LC_MESSAGES/indexador.mo \
         $doc/README.md.gz $doc/changelog.gz $doc/copyright \
         $doc/examples/texto.txt $doc/examples/palavras.txt; do
  echo "$contents" | grep -q " $f\$" || { echo "missing from the package: $f"; exit 1; }
done
if echo "$contents" | grep -q "$doc/README.md\$"; then echo "README installed uncompressed"; exit 1; fi
dpkg-deb --field "$deb" Depends | grep -q libc6 || { echo "no library dependencies worked out"; exit 1; }
dpkg-deb --field "$deb" Depends | grep -q libutf8proc || { echo "no dependency on utf8proc's runtime worked out"; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
mkdir "$root/run"
cp "$root/$docdir/examples/palavras.txt" "$root/$docdir/examples/texto.txt" "$root/run/"
(cd "$root/run" && timeout 60 "$root/usr/bin/indexador" >stdout)
cmp tests/e2e/example/expected.txt "$root/run/stdout"
zcat "$root/usr/share/man/man1/indexador.1.gz" | cmp - build/package/indexador.1
zcat "$root/$docdir/README.md.gz" | cmp - README.md
zcat "$root/$docdir/changelog.gz" | cmp - build/package/changelog
echo "the packaged program prints the example's run byte for byte; its documents are the tree's"

# One version everywhere: the program's, the package's, the manual page's,
# and the changelog's newest release.
version=$(dpkg-deb --field "$deb" Version)
"$root/usr/bin/indexador" --version | head -1 | grep -qx "indexador $version" ||
  { echo "the program's version is not the package's $version"; exit 1; }
zcat "$root/usr/share/man/man1/indexador.1.gz" | head -1 | grep -q "\"indexador $version\"" ||
  { echo "the manual page's version is not $version"; exit 1; }
zcat "$root/$docdir/changelog.gz" | head -1 | grep -q "^indexador ($version) " ||
  { echo "the changelog's newest release is not $version"; exit 1; }
readelf -S "$root/usr/bin/indexador" | grep -q '\.comment' && { echo "the program keeps its .comment"; exit 1; }
echo "version $version in the program, the manual page and the changelog; no .comment"

# Debian's own checks, at their most demanding, where lintian is installed.
if command -v lintian >/dev/null 2>&1; then
  lintian -EviIL +pedantic --fail-on error,warning "$deb"
  echo "lintian: no error, no warning"
else
  echo "lintian not found: skipped"
fi

# The licence in Debian's format holds the text of LICENSE, from its grant on.
licence=$(sed -n '/^Permission is hereby granted/,$p' LICENSE)
in_copyright=$(sed -n '/^ Permission is hereby granted/,$p' "$root/$docdir/copyright" | sed 's/^ \.$//; s/^ //')
[ "$licence" = "$in_copyright" ] || { echo "copyright does not hold the text of LICENSE"; exit 1; }
grep -q '^Copyright: 2026 the indexador authors$' "$root/$docdir/copyright"

# Hardened as Debian builds: bound at start, position independent, with the
# stack protector and the checked calls of _FORTIFY_SOURCE.
prog="$root/usr/bin/indexador"
readelf -d "$prog" | grep -q 'BIND_NOW' || { echo "not linked with -z now"; exit 1; }
readelf -d "$prog" | grep -q 'Flags:.*PIE' || { echo "not a position-independent executable"; exit 1; }
readelf -lW "$prog" | grep -q 'GNU_RELRO' || { echo "no read-only relocations"; exit 1; }
syms=$(readelf --dyn-syms -W "$prog")
echo "$syms" | grep -q '__stack_chk_fail' || { echo "no stack protector"; exit 1; }
echo "$syms" | grep -q '_chk@' || { echo "no checked calls of _FORTIFY_SOURCE"; exit 1; }
echo "the packaged program is hardened: BIND_NOW, PIE, RELRO, stack protector, fortified calls"

# Reproducible: a second build from scratch gives the same package.
cp "$deb" "$root/first.deb"
rm -rf build/package
cmake --workflow --preset package >"$root/second.log" 2>&1 || { cat "$root/second.log"; exit 1; }
cmp "$root/first.deb" "$deb" || { echo "two builds of the same sources gave different packages"; exit 1; }
echo "a second build from scratch gave the same package, byte for byte"
