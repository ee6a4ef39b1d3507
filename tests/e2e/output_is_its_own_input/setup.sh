# A text whose report is many times larger than the report's buffer.
awk 'BEGIN { for (i = 1; i <= 20000; i++) print "line" i " child" }' >texto.txt
