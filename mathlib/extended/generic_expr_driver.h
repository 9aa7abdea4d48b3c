// The parse driver: runs the generated lexer and parser over one text and turns every recognition error into a
// line of text.
//
// Rules to keep:
//  - the recognizers live for one parse only; the caller frees them through GenericExprRecognizers_t::Free, also
//    after a failed creation;
//  - both recognizers report through GenericExprDisplayRecognitionError into the parse state attached to their
//    shared state (user pointer);
//  - every node the parser makes is recorded in the parse state: a tree that is not kept is freed from that list,
//    node by node without recursion, because a failed parse can leave nodes outside the tree and trees of any depth.
#pragma once

#include <cstddef>

#include "foundation/error_text_collector.h"
#include "foundation/utlvector.h"

class CGenericExprPart;
struct ANTLR3_BASE_RECOGNIZER_struct;
struct ANTLR3_INPUT_STREAM_struct;
struct ANTLR3_COMMON_TOKEN_STREAM_struct;
struct generic_exprLexer_Ctx_struct;
struct generic_exprParser_Ctx_struct;

// The record through which the recognizers report: {root slot, error text, has-errors} (the collector's owner
// pointer is the root slot), then the parser's own bookkeeping.
struct GenericExprParseState_t : CErrorTextCollector
{
	GenericExprParseState_t( CGenericExprPart **ppRoot, CBufferString &errorText ) : CErrorTextCollector( errorText, ppRoot ) {}
	GenericExprParseState_t( const GenericExprParseState_t & ) = delete;
	GenericExprParseState_t &operator=( const GenericExprParseState_t & ) = delete;

	CGenericExprPart **RootSlot() const { return static_cast<CGenericExprPart **>( m_pOwner ); }
	// Detaches the children of every recorded node and deletes the nodes, then forgets them.
	void FreeNodes();
	// Forgets the recorded nodes: the tree in the root slot owns every one of them.
	void KeepNodes() { m_Nodes.RemoveAll(); }

	// Every node the parser made, in order of creation.
	CUtlVector<CGenericExprPart *> m_Nodes;
	// Levels of expr currently open.
	int m_nNesting = 0;
};

// The four runtime objects of one parse (null until created) and the parse state they report to.
struct GenericExprRecognizers_t
{
	generic_exprLexer_Ctx_struct *m_pLexer;
	generic_exprParser_Ctx_struct *m_pParser;
	ANTLR3_INPUT_STREAM_struct *m_pInput;
	ANTLR3_COMMON_TOKEN_STREAM_struct *m_pTokens;
	GenericExprParseState_t *m_pState;

	// Frees the parser, the token stream, the lexer and the input stream that exist, in that order.
	void Free();
};

// The name of the input in messages.
inline constexpr const char GENERIC_EXPR_INPUT_NAME[] = "expr";

// Creates the recognizers in the record (its parse state set, the four objects null) over nLength bytes of pText,
// which must stay alive until they are freed, and runs the start rule. True when the text lexed and parsed without
// any error; the objects it created stay in the record for the caller to free.
bool ParseGenericExprText( GenericExprRecognizers_t &recognizers, const char *pText, size_t nLength );

// The display routine of both recognizers: appends one line for the exception the recognizer holds.
void GenericExprDisplayRecognitionError( ANTLR3_BASE_RECOGNIZER_struct *pRecognizer, unsigned char **ppTokenNames );
