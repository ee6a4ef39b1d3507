#!/bin/sh
# Check the Debian package that `cmake --workflow --preset package` made:
# what it holds, and that the program unpacked from it prints the example's
# run byte for byte. Run from the top of the source tree.
set -eu
deb=$(ls build/package/indexador_1.0.0_*.deb)
echo "package: $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Section\|Maintainer\|Depends\|Architecture\):/&/p'
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/indexador ./usr/share/man/man1/indexador.1.gz \
         ./usr/share/doc/indexador/README.md ./usr/share/doc/indexador/examples/texto.txt \
         ./usr/share/doc/indexador/examples/palavras.txt; do
  echo "$contents" | grep -q " $f\$" || { echo "missing from the package: $f"; exit 1; }
done
dpkg-deb --field "$deb" Depends | grep -q libc6 || { echo "no library dependencies worked out"; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
mkdir "$root/run"
cp "$root/usr/share/doc/indexador/examples/palavras.txt" "$root/usr/share/doc/indexador/examples/texto.txt" "$root/run/"
(cd "$root/run" && "$root/usr/bin/indexador" >stdout)
cmp tests/e2e/example/expected.txt "$root/run/stdout"
zcat "$root/usr/share/man/man1/indexador.1.gz" | cmp - man/indexador.1
echo "the packaged program prints the example's run byte for byte"
