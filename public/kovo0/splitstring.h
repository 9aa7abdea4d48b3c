// CSplitString: a text cut into parts at separators, held as one owned copy.
#pragma once

#include "kovo0/kovo0_base.h"

// Split rules: every occurrence of a separator ends a part, so two separators in a row give an empty part between
// them, and a separator at the start or end gives an empty first or last part ("a  b" split at " " gives "a", "",
// "b"). With several separators the longest one that matches at a position is taken; empty separators are ignored.
// The empty text (and null) gives no parts; a text without separators gives one part, the whole text.
class KOVO0_API CSplitString
{
public:
	CSplitString() = default;
	CSplitString( const char *pText, const char *pSeparator ) { Split( pText, pSeparator ); }
	~CSplitString() { Purge(); }
	CSplitString( const CSplitString & ) = delete;
	CSplitString &operator=( const CSplitString & ) = delete;

	// Replace the parts with those of a new text.
	void Split( const char *pText, const char *pSeparator );
	void Split( const char *pText, const char *const *ppSeparators, int nSeparators );
	void Purge();

	int Count() const { return m_nCount; }
	// Part i (0 to Count() - 1): a NUL-terminated text owned by this object.
	const char *operator[]( int i ) const;
	const char *Element( int i ) const { return ( *this )[ i ]; }

private:
	char **m_ppParts = nullptr; // one block: the part pointers, then the copy of the text
	int m_nCount = 0;
};
