# A 10 MB line with no newline: each 255-byte piece is a line of its own,
# and memory stays the same.
awk 'BEGIN { s = "ab b-"; while (length(s) < 10485760) s = s s; printf "%s", substr(s, 1, 10485760) }' >texto.txt
