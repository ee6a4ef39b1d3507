# Words as a reader means them, on a short Portuguese text: the index and
# the phrases under each of -I, -A and -L and each pair of them, then the
# whole report with all three and the columns in characters.
for opcoes in "" -I -A -L "-I -A" "-I -L" "-A -L" "-I -A -L"; do
  echo "== indexador -i $opcoes"
  # shellcheck disable=SC2086 # the options are words of their own
  "$@" -i $opcoes -f "DEUS nao coracao" -f "guarda-chuva SERTAO" || exit
done
echo "== indexador -I -A -L -c"
exec "$@" -I -A -L -c -f "DEUS nao coracao"
