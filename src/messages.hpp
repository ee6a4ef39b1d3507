// The program's messages on standard error, in one place, so that every one
// reads "indexador: ..." and names what it is about the same way. They are
// written in English here and said in the user's language, from the
// catalogue of the text domain "indexador" (gettext), as the reasons the C
// library gives are.
#pragma once

/// The text domain of the program's messages.
inline constexpr char DOMINIO_DE_TEXTO[] = "indexador";

/// `mensagem` in the user's language, or as it is where the catalogue has
/// no translation. The user's locale and the catalogue are loaded at the
/// first message that needs them, not at every start: nothing else the
/// program prints hangs on them, and loading them opens a few dozen files.
/// The catalogue is looked for under $TEXTDOMAINDIR when it is set, and in
/// the folder of the installed catalogues otherwise. Messages are said only
/// while the program runs one thread.
[[gnu::format_arg(1)]] const char* traduz(const char* mensagem);

/// The form of `um` (for 1) or `varios` (for any other `n`) the user's
/// language takes for `n`, as traduz gives it.
[[gnu::format_arg(1), gnu::format_arg(2)]] const char* traduz_plural(const char* um,
                                                                     const char* varios,
                                                                     unsigned long n);

/// The reason an errno value gives, in the user's language.
const char* razao(int erro);

/// From now on, keep the messages below instead of saying them, until
/// diz_as_guardadas (up to 16 KB: past that, those kept go out first):
/// for a process whose messages must wait for their turn.
void guarda_as_mensagens();

/// Say the messages kept, in the order they came, and keep none.
void diz_as_guardadas();

/// Say that the command line is wrong: "indexador: MESSAGE", the message
/// made from `formato` (translated) as printf makes it, and a pointer to
/// --help. Returns the exit status of a usage error, 2.
[[gnu::format(printf, 1, 2)]] int diz_erro_de_uso(const char* formato, ...);

/// Say that the file `nome_arq`, named on the command line, cannot be
/// opened, and why: `erro` is an errno value.
void diz_erro_ao_abrir(const char* nome_arq, int erro);

/// Say that reading the file `nome_arq` failed, and why: `erro` is an errno value.
void diz_erro_de_leitura(const char* nome_arq, int erro);

/// Say that standard output could not be written, and why: `erro` is an errno value.
void diz_erro_de_escrita(int erro);

/// Say that the temporary file of the places (-t) could not be made, written
/// or read back, and why: `erro` is an errno value.
void diz_erro_do_temporario(int erro);

/// Say that `n` (1 or more) lines of the text `nome_arq` were longer than a
/// line holds and were cut, so that the line numbers count their pieces.
void diz_linhas_cortadas(const char* nome_arq, long long n);

/// Say that the word file `nome_arq` holds more than `maximo` words, and
/// those past it were ignored.
void diz_palavras_ignoradas(const char* nome_arq, int maximo);

/// Say that no process could be made for a text, and why: `erro` is an errno value.
void diz_erro_de_processo(int erro);

/// Say that the picture of -g would go to the file standard output writes to.
void diz_grafico_na_saida(const char* nome_arq);

/// Say that the text `nome_arq` is the very file standard output writes to
/// (or the picture of -g is an input of the run).
void diz_entrada_e_saida(const char* nome_arq);
