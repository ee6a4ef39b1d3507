// The program's fixed capacities, in one place: every buffer and table is
// sized by these, so that memory stays the same whatever the input.
#pragma once

#include <cstddef>

/// Capacity, terminator included, of every line, word and result buffer:
/// a line holds at most 255 bytes with its newline, a word at most 255 bytes.
inline constexpr int TAM_TEXTO = 256;

/// The longest word: a word buffer holds it with its terminator.
inline constexpr int TAM_MAX_PALAVRA = TAM_TEXTO - 1;

/// Slots of the important-word list; also the entries of the index, which
/// only ever holds distinct words of the list.
inline constexpr int MAX_PALAVRAS = 256;

/// Every read past the end of a text (the unread input, a line, a word)
/// stays within FOLGA bytes of that end: the 16-byte blocks of the line
/// reader and of the word copy, and the eight-byte loads of the lookups.
/// Every buffer such a read touches has FOLGA readable bytes past the end
/// of its text; what they hold never counts.
inline constexpr std::size_t FOLGA = 16;
