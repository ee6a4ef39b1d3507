// How far past the end of a text the program may read.
#pragma once

#include <cstddef>

/// Every read past the end of a text (the unread input, a line, a word)
/// stays within FOLGA bytes of that end: the 16-byte blocks of the line
/// reader and of the word copy, and the eight-byte loads of the lookups.
/// Every buffer such a read touches has FOLGA readable bytes past the end
/// of its text; what they hold never counts.
inline constexpr std::size_t FOLGA = 16;
