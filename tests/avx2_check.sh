#!/bin/sh
# usage: avx2_check.sh OBJDUMP PROGRAM [avx512]
# Only the walks made for processors with AVX2, and with AVX-512, hold AVX2
# or BMI code, and only the second AVX-512 code: any other function with it
# would stop the program on a processor without them, and no run on this
# machine would notice. With `avx512`, the program must have that walk too.
set -eu
objdump=$1 prog=$2 avx512=${3:-}
found=$("$objdump" -d --no-show-raw-insn -C "$prog" | awk -F '\t' '
  /^[0-9a-f]+ <.*>:$/ { fn = $0; next }
  NF >= 2 {
    split($2, word, " ")
    wide = $2 ~ /%zmm|%[xy]mm(1[6-9]|2[0-9]|3[01])|%k[0-7]/ || word[1] ~ /^k[a-z]+$/
    if (wide && fn !~ /percurso_avx512::/) print "AVX-512: " fn
    else if ((word[1] ~ /^(v[a-z0-9]+|blsr|blsi|blsmsk|andn|bextr|bzhi|shlx|shrx|sarx|rorx|pdep|pext|mulx)$/ ||
              $2 ~ /%ymm/) &&
             fn !~ /percurso_avx2::|percurso_avx512::|classifica_32_avx2|iguais_32|bits_32/)
      print "AVX2 or BMI: " fn
  }' | sort -u)
if [ -n "$found" ]; then
  echo "code for some processors only, outside the walks made for them:"
  echo "$found"
  exit 1
fi
for walk in avx2 ${avx512:+avx512}; do
  if ! "$objdump" -d --no-show-raw-insn -C "$prog" | grep -q "percurso_$walk::"; then
    echo "the program has no $walk walk"
    exit 1
  fi
done
