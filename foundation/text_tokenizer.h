// CTextTokenizer: a configurable scanner for C-like text. It skips white space and comments and cuts the text into
// words, single break characters, quoted strings, triple-quoted multi-line strings and raw strings, keeping a queue
// of token records and a list of errors with their positions.
//
// Rules to keep:
//  - texts are byte strings; nothing here decodes multi-byte characters;
//  - tokens point into the caller's text, which must outlive them: nothing is copied;
//  - every look-ahead is bounded by the text end (a text need not be NUL-terminated at its end);
//  - errors never stop the scan: they are recorded with their position and the caller decides what they mean;
//  - the first 8 token records and the break set live inside the tokenizer, so short texts scan without allocation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/utlleanvector.h"
#include "foundation/utlvector.h"
#include "kovo0/characterset.h"
#include "kovo0/utlstring.h"

// One token: where skipping began, where the token starts and ends (one past its last byte), and its number.
struct CTextToken_t
{
	char *m_pOwnedText;        // null for scanned tokens; an engine-allocator block freed with the record otherwise
	const char *m_pScanStart;  // where skipping of white space and comments for this token began
	const char *m_pStart;
	const char *m_pEnd;
	int32_t m_nNumber;         // -1: no token

	int Length() const { return int( m_pEnd - m_pStart ); }
};

// One problem found while scanning, and where.
struct CTextTokenizerError_t
{
	CUtlString m_Message;
	const char *m_pPosition;
};

// Scanning options, in this order.
struct CTextTokenizerOptions_t
{
	bool m_bQuotedStrings;   // ' and " open string tokens; when clear each is a token of one byte
	bool m_bRawStrings;      // R"delim( ... )delim" is one token (only together with quoted strings)
	bool m_bComments;        // "//" to the end of the line and "/*" to "*/" are skipped like white space
	bool m_bSkipWhiteSpace;  // the bytes 9 to 13 and 32 before a token are skipped
	bool m_bLowBytesBreak;   // every byte below 0x21 as a signed byte (controls, blank, 0x80 up) is a token
	bool m_bEscapes;         // inside quoted strings a backslash escapes the next byte
	bool m_bDigitSeparators; // an apostrophe directly after a hex digit continues a word
};

class CTextTokenizer
{
public:
	static constexpr int INLINE_TOKENS = 8;

	// Break set " \t\n\r", no text, name "(None)"; the options as the flags-text reader uses them: quoted strings,
	// comments, white-space skipping, low-bytes-break and escapes on; raw strings and digit separators off.
	CTextTokenizer();
	~CTextTokenizer();
	CTextTokenizer( const CTextTokenizer & ) = delete;
	CTextTokenizer &operator=( const CTextTokenizer & ) = delete;

	// Scans pText (nLength bytes; -1: up to its NUL). The queue, the current token and the errors of an earlier
	// text are dropped; the token number starts again at 0 and the line number at 1.
	void SetText( const char *pText, int nLength = -1 );
	// Rebuilds the break set: each byte of pChars is a token of its own.
	void SetBreakCharacters( const char *pChars );

	// Makes sure the queue holds at least one token: true when it does, false when the text is exhausted. A call
	// with a token already queued returns true at once.
	bool Tokenize();
	// Takes the first queued token (scanning one when the queue is empty) into the current token: true when there
	// was one; false leaves the current token with number -1.
	bool TakeToken();
	// When the text at the scan position begins with pFirst, advances past it and returns true; otherwise the same
	// with pSecond; otherwise returns false without moving. Alternatives that would run past the text end (or a
	// null alternative) do not match; nothing matches without a text.
	bool ConsumeEither( const char *pFirst, const char *pSecond );

	const CTextToken_t &CurrentToken() const { return m_CurrentToken; }
	int QueuedTokenCount() const { return m_Tokens.Count(); }
	const CTextToken_t &QueuedToken( int i ) const { return m_Tokens[ i ]; }
	const CUtlLeanVector<CTextTokenizerError_t> &Errors() const { return m_Errors; }
	const char *Position() const { return m_pCurrent; }
	const char *TextStart() const { return m_pTextStart; }
	const char *TextEnd() const { return m_pTextEnd; }
	const char *GetName() const { return m_Name.Get(); }
	void SetName( const char *pName ) { m_Name.Set( pName ); }

	// The options (read and set freely between scans).
	CTextTokenizerOptions_t &Options() { return m_Options; }
	const CTextTokenizerOptions_t &Options() const { return m_Options; }

private:
	bool IsBreak( char c ) const;
	// Skips white space and comments; false when the text end was reached (no token follows).
	bool SkipFiller();
	const char *ScanRawString( const char *p ) const;
	const char *ScanTripleQuoted( const char *p ) const;
	const char *ScanQuoted( const char *p );
	const char *ScanWord( const char *p ) const;
	void AddError( const char *pMessage, const char *pPosition );
	void DiscardTokens();

	characterset_t m_BreakSet;
	const char *m_pTextStart;
	const char *m_pCurrent;
	const char *m_pTextEnd;
	CUtlVectorFixedGrowable<CTextToken_t, INLINE_TOKENS> m_Tokens;
	CTextToken_t m_CurrentToken;
	CUtlString m_Name;
	CUtlLeanVector<CTextTokenizerError_t> m_Errors;
	CTextTokenizerOptions_t m_Options;
	int32_t m_nTokenNumber;
	const char *m_pLineStart;
	int32_t m_nLineNumber;
};
