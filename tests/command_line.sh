#!/bin/sh
# usage: command_line.sh ROW PROGRAM WORK SOURCE VERSION
# One row of the table of command lines below, run in WORK, a fresh folder
# holding the shipped example's palavras.txt and texto.txt; SOURCE is the
# project's folder, VERSION the project's version. Each row runs the program
# and compares its standard output, its standard error (empty, or the exact
# message) and its exit status. Messages of the C library are compared in
# the C locale.
set -eu
row=$1 prog=$2 work=$3 source=$4 version=$5
export LC_ALL=C
rm -rf "$work"
mkdir -p "$work"
cp "$source/examples/palavras.txt" "$source/examples/texto.txt" "$work/"
cd "$work"
ulimit -f 65536  # 32 or 64 MB, as the shell counts: a row that loops cannot fill the disk
full=$source/tests/e2e/example/expected.txt  # the no-argument run on the example

# The end of the full output: the index listing and the phrases.
heading=$(grep -n '^Indice da primeira' "$full" | cut -d: -f1)
tail -n +$((heading - 1)) "$full" >index_only
# The same with no important word indexed.
rule=--------------------------------------------------------------------------
printf '%s\n' $rule 'Indice da primeira ocorrencia das palavras importantes:' $rule $rule \
  'frase codificada: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ' 'frase codificada: 0 0 0 0 0 0 0 0 0 0 ' \
  >empty_index
: >empty

fail() { echo "$row: $*"; exit 1; }

# run [ARG]...: the program with standard input from /dev/null.
run() { run_with /dev/null "$@"; }
# run_with INPUT [ARG]...: the program with standard input from INPUT.
run_with() {
  input=$1
  shift
  status=0
  timeout 20 "$prog" "$@" <"$input" >out 2>err || status=$?
}
# expect STATUS STDOUT STDERR: STDOUT a file, STDERR the exact text.
expect() {
  [ "$status" = "$1" ] || fail "exit status $status, expected $1"
  cmp "$2" out || { diff "$2" out | head -20; fail "standard output differs"; }
  printf '%s' "$3" >want_err
  [ -z "$3" ] || echo >>want_err
  cmp want_err err || { cat err; fail "standard error differs"; }
}
# usage_error MESSAGE [ARG]...: a command line that is refused.
usage_error() {
  message=$1
  shift
  run "$@"
  expect 2 empty "indexador: $message
Try 'indexador --help' for more information."
}
# index_with PHRASE_LINE...: the index listing with these phrase lines.
index_with() {
  head -n -2 index_only >want
  printf '%s\n' "$@" >>want
}

# Files named, and standard input in each of its forms.
row_text_named() { run texto.txt; expect 0 "$full" ""; }
row_text_in_a_folder_with_a_space() {
  mkdir 'my folder' && mv texto.txt 'my folder/my text'
  run 'my folder/my text'
  expect 0 "$full" ""
}
row_text_redirected() { run_with texto.txt -; expect 0 "$full" ""; }
row_text_through_a_pipe() {
  status=0
  cat texto.txt | timeout 20 "$prog" - >out 2>err || status=$?
  expect 0 "$full" ""
}
row_text_from_a_fifo() {
  mkfifo fifo
  cat texto.txt >fifo &
  run fifo
  expect 0 "$full" ""
}
row_words_named_in_each_form() {
  for form in "-p palavras.txt" "--palavras=palavras.txt" "--palavras palavras.txt" \
              "texto.txt -p palavras.txt" "-ppalavras.txt -- texto.txt"; do
    # shellcheck disable=SC2086  # the form is split into its words
    run $form
    expect 0 "$full" ""
  done
}
# Several word files add up, in the order given, the 256 counting them all.
row_words_from_several_files() {
  printf 'the\nsea\n' >a
  printf 'child\nthe\n' >b
  run -i -p a --palavras=b
  printf '%s\n' $rule 'Indice da primeira ocorrencia das palavras importantes:' $rule \
    'child lin:1 col:3' 'sea lin:1 col:16' 'the lin:1 col:12' $rule \
    'frase codificada: 0 0 0 0 0 0 1 3 0 0 1 12 0 0 ' 'frase codificada: 0 0 0 0 0 0 0 0 0 0 ' >want
  expect 0 want ""
  seq 1 200 >c
  seq 150 400 >d
  run -i -p c -p d
  expect 0 empty_index "indexador: d: the words past the 256th were ignored"
  run -i -p a -p nada
  expect 1 empty "indexador: nada: No such file or directory"
  usage_error "standard input can be read only once by -p -" -p - -p -
}
row_words_from_standard_input() { run_with palavras.txt -p - texto.txt; expect 0 "$full" ""; }
row_words_from_a_fifo_text_from_a_pipe() {
  mkfifo words
  printf 'a\n' >words &
  status=0
  printf 'a b a\n' | timeout 20 "$prog" -i -p words - >out 2>err || status=$?
  cat >want <<'EOF'
--------------------------------------------------------------------------
Indice da primeira ocorrencia das palavras importantes:
--------------------------------------------------------------------------
a lin:1 col:1
--------------------------------------------------------------------------
frase codificada: 0 0 0 0 1 1 0 0 0 0 0 0 0 0 
frase codificada: 0 0 0 0 1 1 0 0 0 0 
EOF
  expect 0 want ""
}
row_default_names_stay_silent() {
  rm palavras.txt texto.txt
  run -i
  expect 0 empty_index ""
}

# The index alone, and phrases of the user's own.
row_index_only() { run -i; expect 0 index_only ""; run --indice; expect 0 index_only ""; }
row_index_only_from_standard_input() { run_with texto.txt -i -; expect 0 index_only ""; }
row_own_phrases_as_the_fixed_ones() {
  run -f 'I am a child of the universe' --frase='you are a profound triumph'
  expect 0 "$full" ""
}
row_own_phrases_in_their_order() {
  run -i -f 'the sea' --frase 'sea, the!' -f ''
  index_with 'frase codificada: 1 12 1 16 ' 'frase codificada: 1 16 1 12 ' 'frase codificada: '
  expect 0 want ""
}
row_a_phrase_of_2000_words() {
  i=0 phrase='' pairs=''
  while [ $i -lt 2000 ]; do phrase="$phrase shells"; pairs="${pairs}3 16 "; i=$((i + 1)); done
  run -i -f "$phrase"
  index_with "frase codificada: $pairs"
  expect 0 want ""
}

# Columns in characters: the same output for the ASCII example, and an
# accented letter counted once.
row_columns_in_characters() {
  run -c; expect 0 "$full" ""
  run --caracteres -i; expect 0 index_only ""
  printf 'palavras\nn\303\243o\n' >p
  printf 'O cora\303\247\303\243o n\303\243o \303\251\n' >t
  run_with t -c -p p -
  grep -qx '    n.* lin:1 col:11' out || { cat out; fail "the word after two accented letters"; }
}

# Help and version: nothing is read (texto.txt is a FIFO no one writes to).
row_help() {
  rm texto.txt && mkfifo texto.txt
  for form in -h --help --he "-h -x" "-i --help nada"; do
    # shellcheck disable=SC2086
    run $form
    [ "$status" = 0 ] || fail "$form: exit status $status"
    [ ! -s err ] || { cat err; fail "$form: a message"; }
    [ "$(head -n 1 out)" = "Usage: indexador [OPTION]... [TEXT]..." ] || fail "$form: $(head -n 1 out)"
  done
  ! awk 'length > 79 { print; found = 1 } END { exit !found }' out || fail "lines too wide"
}
row_version() {
  rm texto.txt && mkfifo texto.txt
  printf '%s\n' "indexador $version" "Copyright (C) 2026 the indexador authors." \
    'MIT License <https://opensource.org/licenses/MIT>.' \
    'This is free software: you are free to change and redistribute it.' \
    'There is NO WARRANTY, to the extent permitted by law.' >want
  run -V; expect 0 want ""
  run --version; expect 0 want ""
}
# Every option that --help lists is in the manual page, and the other way round.
row_help_and_manual_agree() {
  run --help
  grep -o -- '--[a-z]*' out | sort -u >from_help
  grep -o '\\-\\-[a-z][a-z]*' "$source/man/indexador.1.in" | tr -d '\\' | sort -u >from_manual
  cmp from_help from_manual || { diff from_help from_manual; fail "the options differ"; }
}

# Usage errors: nothing on standard output, status 2.
row_unknown_short_option() { usage_error "invalid option -- 'x'" -x; }
row_unknown_short_option_in_a_group() { usage_error "invalid option -- 'x'" -ix; }
row_unknown_long_option() { usage_error "unrecognized option '--xyz=1'" --xyz=1; }
row_missing_argument_short() { usage_error "option requires an argument -- 'p'" -p; }
row_missing_argument_long() { usage_error "option '--frase' requires an argument" texto.txt --frase; }
row_argument_not_taken() { usage_error "option '--indice' doesn't allow an argument" --indice=1; }
row_standard_input_as_two_texts() { usage_error "standard input can be named only once as a text" - a -; }
row_bad_number_of_texts_at_once() {
  usage_error "invalid number of texts at once: '0' (1 to 1024)" -j 0
  usage_error "invalid number of texts at once: '2x' (1 to 1024)" --tarefas=2x
}
row_standard_input_twice() {
  usage_error "standard input cannot be both the text and the words" -p - -
}

# Codes of -d that are no codes: usage errors that name the token and the -d.
row_code_not_a_number() { usage_error "-d 2: '1x' is not a decimal number" -d '1 1' -d '2 1x'; }
row_code_negative() { usage_error "-d 1: '-3' is negative" -d '1 -3'; }
row_code_past_the_largest() {
  usage_error "-d 1: '9223372036854775808' is past 2^63 - 1" -d '9223372036854775807 9223372036854775808'
}
row_code_of_an_odd_count() { usage_error "-d 1: a number without its pair: the numbers come in pairs" -d '1 1 2'; }
row_code_bad_on_a_line_of_standard_input() {
  printf '1 1\n\n2 +2\n' >codes
  run_with codes -d -
  expect 2 empty "indexador: -d 1, line 3: '+2' is not a decimal number
Try 'indexador --help' for more information."
}
row_codes_and_text_both_from_standard_input() {
  usage_error "standard input cannot give both the codes of -d and a file" -d - -
}
# The round trip of the README: the index's first phrase read back.
row_code_read_back() {
  run -i
  run -d "$(tail -2 out | head -1)"
  printf 'frase decodificada: ? ? a child ? the universe \n' >want
  expect 0 want ""
}

# Files that cannot be opened: status 1, nothing on standard output.
row_text_missing() { run nada.txt; expect 1 empty "indexador: nada.txt: No such file or directory"; }
row_words_missing() {
  run -p nada.txt texto.txt
  expect 1 empty "indexador: nada.txt: No such file or directory"
}
row_both_missing() {
  run -p nada -- -x
  expect 1 empty "indexador: nada: No such file or directory
indexador: -x: No such file or directory"
}
row_standard_input_closed() {
  status=0
  timeout 20 "$prog" - <&- >out 2>err || status=$?
  expect 1 empty "indexador: -: Bad file descriptor"
}
# A default name that cannot be opened for a reason of the system's is an
# error: with room for one file more, the word file takes it and the text
# cannot be had.
row_default_name_the_system_refuses() {
  status=0
  # Descriptor 3 free, whatever the runner left open there: the one file more.
  (exec 3>&- && ulimit -n 4 && exec timeout 20 "$prog" -i) </dev/null >out 2>err || status=$?
  expect 1 empty "indexador: texto.txt: Too many open files"
}
# A closed standard output is a failed write, even where the first file
# opened would take its number, and the word file is the text itself.
row_standard_output_closed() {
  status=0
  timeout 20 "$prog" -p texto.txt </dev/null >&- 2>err || status=$?
  : >out  # nothing could be written
  expect 1 empty "indexador: write error: Bad file descriptor"
}
# The index alone into the text's own file is refused as the report is.
row_index_only_into_the_text() {
  cp texto.txt before
  status=0
  timeout 20 "$prog" -i </dev/null >>texto.txt 2>err || status=$?
  cp empty out
  expect 1 empty "indexador: texto.txt: input file is also the output"
  cmp -s texto.txt before || fail "the text was written to"
}
# The picture of -g: a file that cannot be made costs the whole output; one
# that is an input, or standard output's own file, is refused before it is
# emptied; one that fills up is an error after the rest is written.
row_picture_that_cannot_be_made() {
  run -g nada/p.svg
  expect 1 empty "indexador: nada/p.svg: No such file or directory"
}
row_picture_over_an_input_refused() {
  cp texto.txt text_before
  cp palavras.txt words_before
  for file in texto.txt palavras.txt; do
    run -i -g $file
    expect 1 empty "indexador: $file: input file is also the output"
  done
  cmp -s texto.txt text_before && cmp -s palavras.txt words_before || fail "an input was written to"
}
row_picture_over_standard_output_refused() {
  run -g out
  expect 1 empty "indexador: out: the picture's file is also standard output"
}
row_picture_on_a_full_disk() {
  run -g /dev/full
  expect 1 "$full" "indexador: /dev/full: No space left on device"
}
row_picture_usage_errors() {
  usage_error "the picture of -g goes to a file, not to standard output" -g -
  usage_error "-d draws no picture: -g and -d do not combine" -g p.svg -d '1 1'
  [ ! -e p.svg ] || fail "a refused command line made the picture"
}
row_words_a_folder() {
  mkdir folder
  run -i -p folder
  expect 1 empty_index "indexador: folder: read error: Is a directory"
}

# The report's bytes do not hang on the locale.
row_same_bytes_in_every_locale() {
  LC_ALL=C.UTF-8 timeout 20 "$prog" texto.txt >utf8
  cmp "$full" utf8 || fail "the output differs under C.UTF-8"
  run texto.txt
  expect 0 "$full" ""
}

"row_$row"
