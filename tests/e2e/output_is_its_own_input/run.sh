# The report appended to the text it is made of: refused before anything is
# read or written. Bounded in size and time, so that a program that fed on
# its own output could not fill the disk of the machine running the suite.
cp texto.txt texto.antes
ulimit -f 65536
status=0
timeout 20 "$@" >>texto.txt || status=$?
cmp -s texto.antes texto.txt || { echo "texto.txt was changed" >&2; exit 99; }
exit $status
