# Columns counted in characters of UTF-8 (an accented letter counts one),
# in the report, the index and the encoded phrases.
exec "$@" -c -f "coração de pedra" -f "não há resposta"
