# The shipped example, with words of both phrases indexed.
cp "$1/../../../examples/palavras.txt" "$1/../../../examples/texto.txt" .
