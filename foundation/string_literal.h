// UnquoteStringLiteral: the value of a string literal as written in an expression.
//
//   """<line break>text<line break>""" (more than 5 bytes, three double quotes at both ends): the bytes between the
//     delimiters with CR LF turned into LF, the first and then the last byte removed (the line breaks after the
//     opening and before the closing delimiter), and every backslash before three double quotes dropped. No other
//     escapes.
//   anything else: a leading double quote or apostrophe is dropped, and so is a trailing one (also after a
//     backslash, and never the byte already dropped as the leading one); a backslash makes the next byte literal,
//     "n" giving a line feed and "t" a tab; a backslash at the end is dropped. The quote kinds need not match.
// Any text is accepted: a malformed literal simply loses what these rules drop. Texts are byte strings.
#pragma once

class CBufferString;

// Writes the value of the NUL-terminated literal into out, which is emptied first; null gives the empty text.
void UnquoteStringLiteral( const char *pLiteral, CBufferString &out );
