#!/bin/sh
# usage: avx2_check.sh OBJDUMP PROGRAM
# Only the walk made for processors with AVX2 holds AVX2 or BMI code: any
# other function with it would stop the program on a processor without
# them, and no run on this machine would notice.
set -eu
objdump=$1 prog=$2
found=$("$objdump" -d --no-show-raw-insn -C "$prog" | awk -F '\t' '
  /^[0-9a-f]+ <.*>:$/ { fn = $0; next }
  NF >= 2 {
    split($2, word, " ")
    if (word[1] ~ /^(v[a-z0-9]+|blsr|blsi|blsmsk|andn|bextr|bzhi|shlx|shrx|sarx|rorx|pdep|pext|mulx)$/ ||
        $2 ~ /%ymm/)
      if (fn !~ /percurso_avx2::|classifica_32_avx2|iguais_32|bits_32/) print fn
  }' | sort -u)
if [ -n "$found" ]; then
  echo "AVX2 or BMI code outside the walk made for it:"
  echo "$found"
  exit 1
fi
if ! "$objdump" -d --no-show-raw-insn -C "$prog" | grep -q 'percurso_avx2::'; then
  echo "the program has no AVX2 walk"
  exit 1
fi
