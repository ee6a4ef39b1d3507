# usage: sh run.sh PROGRAM...
# Codes read back into the words of a text: the first and last word of a
# line, words on both sides of the 255-byte cut, the first line after a
# byte-order mark, a CR LF line, 0 0, a place inside a word, past the end of
# a line and of the text, the same pair twice, pairs out of order, the
# prefix that "frase codificada:" prints, an empty code, codes from
# standard input, and columns in bytes and in characters.
{
  printf '\357\273\277first line, ends here\r\n'
  printf '%0252d two words\n' 0 | tr 0 y
  printf 'coração não é pedra\n'
  printf 'last\n'
} >t.txt
"$@" -d '1 1 1 18' t.txt
"$@" -d '2 254 3 1 3 3' t.txt
"$@" -d '0 0 1 2 1 30 9 1 99999999 1' t.txt
"$@" -d '4 1 4 1 5 1 1 1' t.txt
"$@" -d 'frase codificada: 5 1 4 1 ' -d '' t.txt
printf '1 7\n\n5 1 1 1\r\n' | "$@" -d - -d '4 11' t.txt
"$@" -d '4 11 4 16 4 19' t.txt
"$@" -c -d '4 9 4 13 4 15 4 11' t.txt
