# 256 important words, all in the text: the index is full.
awk 'BEGIN { for (i = 0; i < 256; i++) printf "k%03d\n", 255 - i }' >palavras.txt
awk 'BEGIN { for (i = 0; i < 256; i++) printf "k%03d%s", i, (i % 16 == 15 ? "\n" : " ") }' >texto.txt
