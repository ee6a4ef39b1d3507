# usage: sh run.sh PROGRAM...
# Every place of each important word (-t) and their count (-n), alone,
# together, with -i and -c: a word met once, one met many times on a line
# and across lines, one after a byte-order mark, in CR LF lines, one whose
# line is cut at 255 bytes with the word's places after the cut on the next
# line, one with a zero byte in its line, and one listed but never met, which
# has no index line.
printf 'the\ncat\nnunca\ncoração\ny\n' >p.txt
{
  printf '\357\273\277the cat the\r\n'
  printf 'the\r\n'
  printf '%0252d the the\n' 0 | tr 0 y
  printf 'coração the\000the cat\n'
  printf 'the coração\n'
} >t.txt
for options in -t -n "-t -n" "-i -t" "-i -n" "-i -t -n" "-i -t -c"; do
  echo "== $options"
  # shellcheck disable=SC2086  # the options are words
  "$@" $options -p p.txt t.txt | sed -n '/^Indice/,$p'
done
