# 300 important words: only the first 256 are kept, and standard error
# says that the rest were ignored; the text uses all 300.
i=0
while [ $i -lt 300 ]; do printf 'w%03d\n' $i; i=$((i + 1)); done >palavras.txt
i=299
while [ $i -ge 0 ]; do
  printf 'w%03d ' $i
  if [ $((i % 20)) -eq 0 ]; then echo; fi
  i=$((i - 1))
done >texto.txt
