# 100,000 important words: the first 256 are kept, the rest are ignored
# and standard error says so.
awk 'BEGIN { for (i = 0; i < 100000; i++) print "w" i }' >palavras.txt
