# "texto.txt" exists but is a folder: it cannot be read as a text.
mkdir texto.txt
