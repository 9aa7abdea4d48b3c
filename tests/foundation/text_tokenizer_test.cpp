/*
 * Feeds small texts to CTextTokenizer and compares the tokens, error messages and error positions
 * with tables; Scan does this for most of them. Separate tests cover look-ahead at the end of the
 * text, the token queue, ConsumeEither and scanning without lasting allocations. The last two
 * tests cover UnquoteStringLiteral, the error text collector and the format buffer. Options and
 * break characters are set before SetText and stay in force for the scan.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/error_text_collector.h"
#include "foundation/string_literal.h"
#include "foundation/text_tokenizer.h"
#include "kovo0/bufferstring.h"

#include "testkit.h"

namespace
{

// An expected or reported error. The position is kept as an offset from the start of the text,
// because the tokenizer's raw pointers could not be written in a table.
struct Error
{
	std::string m_Message;
	int m_nOffset;
	bool operator==( const Error & ) const = default;
};

// Lets a failed comparison print the errors readably; the test library finds it through the
// namespace of Error.
std::ostream &operator<<( std::ostream &os, const Error &e )
{
	return os << "{" << e.m_Message << " @" << e.m_nOffset << "}";
}

struct TokenizerCase
{
	const char *m_pWhat;
	// A std::string with its own length, so that a case can hold NUL bytes.
	std::string m_Text;
	std::function<void( CTextTokenizer & )> m_Setup; // options and break set; null: as constructed
	std::vector<std::string> m_Tokens;
	std::vector<Error> m_Errors;
};

// Only '|' is a break character here; blanks still part words because white space is skipped by
// default.
const std::function<void( CTextTokenizer & )> FlagsReader = []( CTextTokenizer &t ) { t.SetBreakCharacters( "|" ); };

// Runs one case: sets up a new tokenizer, takes tokens until TakeToken fails, then compares tokens
// and errors. The trace names the case in each failure message.
void Scan( const TokenizerCase &c )
{
	SCOPED_TRACE( c.m_pWhat );
	CTextTokenizer tokenizer;
	if ( c.m_Setup )
		c.m_Setup( tokenizer );
	tokenizer.SetText( c.m_Text.data(), int( c.m_Text.size() ) );
	std::vector<std::string> tokens;
	while ( tokenizer.TakeToken() )
	{
		const CTextToken_t &token = tokenizer.CurrentToken();
		// Numbers count up from 0 in the order the tokens are taken.
		EXPECT_EQ( token.m_nNumber, int( tokens.size() ) );
		// The scan start lies before the token when blanks or comments were skipped, and is equal
		// to its start otherwise.
		EXPECT_LE( token.m_pScanStart, token.m_pStart );
		EXPECT_TRUE( token.m_pStart >= tokenizer.TextStart() && token.m_pEnd <= tokenizer.TextEnd() );
		tokens.emplace_back( token.m_pStart, size_t( token.Length() ) );
		// Ends the case if a scanner that makes no progress keeps returning tokens.
		ASSERT_LT( tokens.size(), 100u );
	}
	// Once TakeToken has failed, the current token is no longer a valid one and has number -1.
	EXPECT_EQ( tokenizer.CurrentToken().m_nNumber, -1 );
	EXPECT_EQ( tokens, c.m_Tokens );
	std::vector<Error> errors;
	for ( const CTextTokenizerError_t &e : tokenizer.Errors() )
		errors.push_back( { e.m_Message.Get(), int( e.m_pPosition - tokenizer.TextStart() ) } );
	EXPECT_EQ( errors, c.m_Errors );
}

TEST( TextTokenizer, WordsBreaksAndWhiteSpace )
{
	// The last three cases turn on the apostrophe: it joins "1'000" only with digit separators on
	// and after a hex digit. Otherwise it opens a string, which in "1'000 x" runs to the end of
	// the text. The text with a NUL passes its length, since the literal would otherwise be cut
	// there.
	const TokenizerCase cases[] = {
		{ "flags text with blanks", "A | B", FlagsReader, { "A", "|", "B" }, {} },
		{ "flags text without blanks", "A|B", FlagsReader, { "A", "|", "B" }, {} },
		{ "flags text with tabs and line breaks", " FLAG_A\t|\r\nFLAG_B ", FlagsReader, { "FLAG_A", "|", "FLAG_B" }, {} },
		{ "default break set", "one two\tthree", nullptr, { "one", "two", "three" }, {} },
		{ "each byte of a multi-byte character is a token", "a\xc3\xa9z", nullptr, { "a", "\xc3", "\xa9", "z" }, {} },
		{ "multi-byte characters stay in words without low-bytes-break", "a\xc3\xa9z b",
		  []( CTextTokenizer &t ) { t.Options().m_bLowBytesBreak = false; }, { "a\xc3\xa9z", "b" }, {} },
		{ "blanks are tokens when not skipped", "a b", []( CTextTokenizer &t ) { t.Options().m_bSkipWhiteSpace = false; }, { "a", " ", "b" }, {} },
		{ "a NUL ends the text", std::string( "a b\0c", 5 ), nullptr, { "a", "b" }, {} },
		{ "an empty text", "", nullptr, {}, {} },
		{ "only white space", " \t\r\n ", nullptr, {}, {} },
		{ "a double quote ends a word", "ab\"cd\"", nullptr, { "ab", "\"cd\"" }, {} },
		{ "an escaped double quote does not", "ab\\\"cd", nullptr, { "ab\\\"cd" }, {} },
		{ "digit separators join", "1'000 x", []( CTextTokenizer &t ) { t.Options().m_bDigitSeparators = true; }, { "1'000", "x" }, {} },
		{ "without them the apostrophe opens a string", "1'000 x", nullptr, { "1", "'000 x" }, {} },
		{ "a separator only after a hex digit", "g'h'", []( CTextTokenizer &t ) { t.Options().m_bDigitSeparators = true; }, { "g", "'h'" }, {} },
	};
	for ( const TokenizerCase &c : cases )
		Scan( c );
}

TEST( TextTokenizer, Comments )
{
	const TokenizerCase cases[] = {
		{ "line comment", "a // note\nb", nullptr, { "a", "b" }, {} },
		{ "line comment to the end", "a // note", nullptr, { "a" }, {} },
		{ "a backslash continues a line comment", "a // note \\\n still note\nb", nullptr, { "a", "b" }, {} },
		{ "also before CR LF", "a // note \\\r\n still note\r\nb", nullptr, { "a", "b" }, {} },
		{ "block comment", "a /* x\ny */ b", nullptr, { "a", "b" }, {} },
		{ "the shortest block comment", "a/**/b", nullptr, { "a/**/b" }, {} },
		{ "comments and blanks in any order", "/*1*/ // 2\n /*3*/x", nullptr, { "x" }, {} },
		{ "unclosed block comment", "ab /* never closed", nullptr, { "ab" }, { { "No closing */ before end of file", 18 } } },
		{ "fewer than 4 bytes left: no comment", "a /*", nullptr, { "a", "/*" }, {} },
		{ "the same with break characters", "a /*", []( CTextTokenizer &t ) { t.SetBreakCharacters( "/*" ); }, { "a", "/", "*" }, {} },
		{ "comments off", "a // b", []( CTextTokenizer &t ) { t.Options().m_bComments = false; }, { "a", "//", "b" }, {} },
	};
	for ( const TokenizerCase &c : cases )
		Scan( c );
}

TEST( TextTokenizer, QuotedStrings )
{
	// A line break is reported one byte past its first byte. In the first such case the LF is at
	// offset 2 and the error at 3; with CR LF the CR is at 2, so 3 is the LF itself. A NUL inside
	// a string ends only that string and scanning goes on behind it, while a NUL between tokens
	// ends the text.
	const TokenizerCase cases[] = {
		{ "double quotes", "x \"a b\" y", nullptr, { "x", "\"a b\"", "y" }, {} },
		{ "apostrophes", "'a b'", nullptr, { "'a b'" }, {} },
		{ "a line break inside is reported once", "\"a\nb\"", nullptr, { "\"a\nb\"" }, { { "Newline in string literal", 3 } } },
		{ "two line breaks, one report", "\"a\r\nb\nc\"", nullptr, { "\"a\r\nb\nc\"" }, { { "Newline in string literal", 3 } } },
		{ "a backslash continues the line", "\"a\\\nb\"", nullptr, { "\"a\\\nb\"" }, {} },
		{ "a backslash before CR LF", "\"a\\\r\nb\"", nullptr, { "\"a\\\r\nb\"" }, {} },
		{ "an escaped quote does not end the string", "\"a\\\"b\" c", nullptr, { "\"a\\\"b\"", "c" }, {} },
		{ "an escaped backslash does not escape the quote", "\"a\\\\\" c", nullptr, { "\"a\\\\\"", "c" }, {} },
		{ "escapes off: the quote ends it", "\"a\\\"b\"", []( CTextTokenizer &t ) { t.Options().m_bEscapes = false; },
		  { "\"a\\\"", "b", "\"" }, {} },
		{ "the other quote kind is content", "\"it's\"", nullptr, { "\"it's\"" }, {} },
		{ "unterminated: to the end, no error", "x \"abc", nullptr, { "x", "\"abc" }, {} },
		{ "a NUL ends a string (and is part of it)", std::string( "\"ab\0cd\" x", 9 ), nullptr, { std::string( "\"ab\0", 4 ), "cd", "\" x" }, {} },
		{ "quoted strings off", "'a'", []( CTextTokenizer &t ) { t.Options().m_bQuotedStrings = false; }, { "'", "a", "'" }, {} },
	};
	for ( const TokenizerCase &c : cases )
		Scan( c );
}

TEST( TextTokenizer, TripleQuotedAndRawStrings )
{
	const auto raw = []( CTextTokenizer &t ) { t.Options().m_bRawStrings = true; };
	// A triple-quoted string needs a line break after its opening quotes and one before its
	// closing quotes; a backslash before that last break keeps the string open. A raw string
	// closes only at a parenthesis followed by its own delimiter and a quote, so )" inside R"xy(
	// is content.
	const TokenizerCase cases[] = {
		{ "triple-quoted", "\"\"\"\nline one\nline two\n\"\"\" x", nullptr, { "\"\"\"\nline one\nline two\n\"\"\"", "x" }, {} },
		{ "with CR LF", "\"\"\"\r\nline\r\n\"\"\"", nullptr, { "\"\"\"\r\nline\r\n\"\"\"" }, {} },
		{ "empty", "\"\"\"\n\"\"\"x", nullptr, { "\"\"\"\n\"\"\"", "x" }, {} },
		{ "quotes inside", "\"\"\"\na \"\" b\n\"\"\"", nullptr, { "\"\"\"\na \"\" b\n\"\"\"" }, {} },
		{ "an escaped closing sequence", "\"\"\"\na\\\n\"\"\"\n\"\"\"", nullptr, { "\"\"\"\na\\\n\"\"\"\n\"\"\"" }, {} },
		{ "unterminated: to the end", "\"\"\"\nabc", nullptr, { "\"\"\"\nabc" }, {} },
		{ "no line break: an empty string and a string", "\"\"\"x\"", nullptr, { "\"\"", "\"x\"" }, {} },
		{ "raw string", "R\"xy(a)\"b)xy\" z", raw, { "R\"xy(a)\"b)xy\"", "z" }, {} },
		{ "raw string without delimiter", "R\"(a\"b)\"", raw, { "R\"(a\"b)\"" }, {} },
		{ "unterminated raw string", "R\"(abc", raw, { "R\"(abc" }, {} },
		{ "raw string without parenthesis", "R\"abc", raw, { "R\"abc" }, {} },
		{ "R without a quote is a word", "Rx \"a\"", raw, { "Rx", "\"a\"" }, {} },
		{ "raw strings off", "R\"(a)\"", nullptr, { "R", "\"(a)\"" }, {} },
	};
	for ( const TokenizerCase &c : cases )
		Scan( c );
}

TEST( TextTokenizer, LookAheadsStopAtTheTextEnd )
{
	// Each text continues in memory with bytes that would change the token if the scanner looked past its end.
	struct Case
	{
		const char *m_pWhat;
		const char *m_pMemory;
		int m_nLength;
		std::vector<std::string> m_Tokens;
	} cases[] = {
		{ "a block comment opener", "ab /*x*/", 4, { "ab", "/" } },
		{ "a line comment opener", "ab /" "/x", 4, { "ab", "/" } },
		{ "a raw string opener", "R\"(x)\"", 1, { "R" } },
		{ "a triple quote", "\"\"\"\nx\n\"\"\"", 2, { "\"\"" } },
		{ "a triple quote and its line break", "\"\"\"\nx\n\"\"\"", 3, { "\"\"", "\"" } },
		{ "a closing quote", "\"ab\"", 3, { "\"ab" } },
		{ "a closing triple quote", "\"\"\"\nx\n\"\"\"", 8, { "\"\"\"\nx\n\"\"" } },
		{ "a raw closing sequence", "R\"d(x)d\"", 7, { "R\"d(x)d" } },
		{ "a word", "abc def", 2, { "ab" } },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pWhat );
		CTextTokenizer tokenizer;
		tokenizer.Options().m_bRawStrings = true;
		// With '/' as a break character, a lone slash becomes a token of its own.
		tokenizer.SetBreakCharacters( " /" );
		tokenizer.SetText( c.m_pMemory, c.m_nLength );
		std::vector<std::string> tokens;
		while ( tokenizer.TakeToken() )
			tokens.emplace_back( tokenizer.CurrentToken().m_pStart, size_t( tokenizer.CurrentToken().Length() ) );
		EXPECT_EQ( tokens, c.m_Tokens );
	}
}

TEST( TextTokenizer, QueueScanStartAndConsumeEither )
{
	CTextTokenizer tokenizer;
	// Tokenize scans one token into the queue, and TakeToken makes the queued token current,
	// scanning first when the queue is empty.
	EXPECT_FALSE( tokenizer.Tokenize() ) << "no text";
	EXPECT_FALSE( tokenizer.ConsumeEither( "a", "b" ) ) << "nothing matches without a text";
	EXPECT_STREQ( tokenizer.GetName(), "(None)" );

	const char *pText = " a /* c */ b";
	tokenizer.SetText( pText );
	ASSERT_TRUE( tokenizer.Tokenize() );
	ASSERT_TRUE( tokenizer.Tokenize() ) << "a queued token answers at once";
	// Still 1: the second Tokenize found a token waiting and scanned no further.
	EXPECT_EQ( tokenizer.QueuedTokenCount(), 1 );
	ASSERT_TRUE( tokenizer.TakeToken() );
	EXPECT_EQ( tokenizer.CurrentToken().m_pScanStart, pText );
	EXPECT_EQ( tokenizer.CurrentToken().m_pStart, pText + 1 );
	EXPECT_EQ( tokenizer.QueuedTokenCount(), 0 );
	ASSERT_TRUE( tokenizer.TakeToken() );
	EXPECT_EQ( tokenizer.CurrentToken().m_pScanStart, pText + 2 ) << "skipping began right after the last token";
	// Offsets 2 to 10 hold a blank, the comment and another blank, so "b" is at 11.
	EXPECT_EQ( tokenizer.CurrentToken().m_pStart, pText + 11 );
	EXPECT_EQ( tokenizer.CurrentToken().m_nNumber, 1 );
	EXPECT_FALSE( tokenizer.TakeToken() );

	// A new text starts over.
	tokenizer.SetText( "->x" );
	// "->x!" has 4 characters but only 3 are left, so the comparison must not run past the end. A
	// failed call leaves the position alone, as the later match of "->" shows.
	EXPECT_FALSE( tokenizer.ConsumeEither( "=>", "->x!" ) ) << "an alternative past the end does not match";
	// A null alternative is passed over; the other one is still compared.
	EXPECT_FALSE( tokenizer.ConsumeEither( nullptr, "x" ) );
	EXPECT_TRUE( tokenizer.ConsumeEither( "=>", "->" ) );
	EXPECT_STREQ( tokenizer.Position(), "x" );
	// This consumes the last character, so the calls below work on an exhausted text.
	EXPECT_TRUE( tokenizer.ConsumeEither( "x", "xy" ) );
	EXPECT_FALSE( tokenizer.ConsumeEither( "x", "y" ) );
	EXPECT_FALSE( tokenizer.Tokenize() );
	ASSERT_TRUE( tokenizer.Errors().IsEmpty() );
}

TEST( TextTokenizer, ShortTextsScanWithoutAllocation )
{
	CTextTokenizer tokenizer;
	tokenizer.SetBreakCharacters( "|" );
	tokenizer.SetText( "A | B | C | D" );
	// Counted after the break characters and the text are set, so that only the scanning is
	// measured.
	const int64_t nBefore = testkit::LiveBlocks();
	// Four letters and three bars make 7 tokens. Each is taken at once, so the queue never holds
	// more than one.
	for ( int i = 0; i < 7; ++i )
		ASSERT_TRUE( tokenizer.Tokenize() && tokenizer.TakeToken() );
	EXPECT_EQ( testkit::LiveBlocks(), nBefore );
}

// Unknown escapes lose only their backslash, so \q\101 gives q101 and not an octal character. The
// closing quote need not match the opening one. Five quotes are too few for an opening and a
// closing triple, so just the outer pair is removed and three remain. In triple-quoted text CR LF
// becomes LF and \""" becomes """, but \t stays as written.
TEST( StringLiteral, UnquoteStringLiteral )
{
	struct Case
	{
		const char *m_pLiteral;
		std::string m_Value;
	} cases[] = {
		{ "\"a\\tb\"", "a\tb" },
		{ "'it\\'s'", "it's" },
		{ "\"\"", "" },
		{ "\"", "" },
		{ "'", "" },
		{ "", "" },
		{ "a", "a" },
		{ "abc", "abc" },
		{ "\"abc'", "abc" },
		{ "\"a\\\\b\"", "a\\b" },
		{ "\"say \\\"hi\\\"\"", "say \"hi\"" },
		{ "\"a\\\"", "a" },
		{ "\"line\\nbreak\"", "line\nbreak" },
		{ "\"\\q\\101\"", "q101" },
		{ "\"tail\\", "tail" },
		{ "\"in\"side\"", "in\"side" },
		{ "\"\"\"\nx\n\"\"\"", "x" },
		{ "\"\"\"\r\nx\r\n\"\"\"", "x" },
		{ "\"\"\"x\"\"\"", "" },
		{ "\"\"\"\"\"\"", "" },
		{ "\"\"\"\"\"", "\"\"\"" },
		{ "\"\"\"\none\r\ntwo \\\"\"\" \\t\n\"\"\"", "one\ntwo \"\"\" \\t" },
	};
	for ( const Case &c : cases )
	{
		// Starts with other content, to show that the result replaces it even when it is empty.
		CBufferString out( "junk" );
		UnquoteStringLiteral( c.m_pLiteral, out );
		EXPECT_EQ( std::string( out.Get(), size_t( out.Length() ) ), c.m_Value ) << c.m_pLiteral;
	}
	CBufferString out( "junk" );
	UnquoteStringLiteral( nullptr, out );
	EXPECT_STREQ( out.Get(), "" );
}

TEST( StringLiteral, ErrorTextCollectorAndFormatBuffer )
{
	CBufferString text;
	int nOwner = 0;
	// The collector writes into text itself. Line breaks go between the lines, with none after the
	// last.
	CErrorTextCollector collector( text, &nOwner );
	EXPECT_FALSE( collector.HasErrors() );
	collector.AppendLine( "a" );
	collector.AppendLine( "b" );
	EXPECT_STREQ( text.Get(), "a\nb" );
	EXPECT_TRUE( collector.HasErrors() );
	EXPECT_EQ( collector.m_pOwner, &nOwner );

	// Raw storage of the right size and alignment, used for two format buffers in turn. Nothing
	// destroys them automatically, so each destructor is called by hand, the first before the
	// memory is used again.
	alignas( CFormatBufferString ) unsigned char memory[ sizeof( CFormatBufferString ) ];
	CFormatBufferString *pShort = CBufferString_InitFormat( memory, "%s at %d", "error", 12 );
	EXPECT_STREQ( pShort->Get(), "error at 12" );
	EXPECT_FALSE( pShort->IsHeapAllocated() );
	pShort->~CFormatBufferString();
	// 300 characters do not fit the inline storage, so this text has to go to the heap.
	const std::string longText( 300, 'z' );
	CFormatBufferString *pLong = CBufferString_InitFormat( memory, "%s", longText.c_str() );
	EXPECT_EQ( std::string( pLong->Get() ), longText );
	EXPECT_TRUE( pLong->IsHeapAllocated() );
	pLong->~CFormatBufferString();
}

} // namespace
