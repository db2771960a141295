// The game's words in the player's language. _() marks a text shown as it is and
// translates it where it is used; N_() only marks a text kept in a table, which is
// translated where it is shown. xgettext finds both, in the game and in the art tool.
#pragma once

#include <string>

namespace qv {

// The text in the chosen language, or the English text itself when there is no
// translation (or the language is English).
const char* tr(const char* english);
// The form for n of a text that counts something ("1 jigsaw", "3 jigsaws").
const char* tr_n(const char* one, const char* many, unsigned long n);
// printf into a string: translated patterns keep their %s and %d (msgfmt --check
// holds translators to that) while the words round them may move.
std::string text_f(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qv

#define _(s) ::qv::tr(s)
#define N_(s) s
