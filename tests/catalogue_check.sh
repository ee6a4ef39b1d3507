#!/bin/sh
# usage: catalogue_check.sh XGETTEXT MSGCMP SOURCE WORK
# Every message the sources mark for translation (the calls that translate
# what they are given) has a translation in each catalogue under po/, and
# each catalogue passes msgfmt's checks of its formats.
set -eu
xgettext=$1 msgcmp=$2 source=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
"$xgettext" --language=C++ --from-code=UTF-8 -k -ktraduz -ktraduz_plural:1,2 -kdiz_erro_de_uso \
  -krecusa_token:3 -krecusa_codigo:2 -o "$work/indexador.pot" "$source"/src/*.cpp "$source"/src/*.hpp
for po in "$source"/po/*.po; do
  "$msgcmp" "$po" "$work/indexador.pot"
  msgfmt --check -o /dev/null "$po"
  # A message translated that the sources no longer have is a stale one.
  if "$msgcmp" "$po" "$work/indexador.pot" 2>&1 | grep -q 'not used'; then
    echo "$po: translations of messages the sources no longer have"; exit 1
  fi
done
echo "every marked message is translated in $(ls "$source"/po/*.po | wc -l) catalogue(s)"
