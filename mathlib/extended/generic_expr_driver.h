// The parse driver: runs the generated lexer over one text, then the direct parse or the generated parser, and
// turns every recognition error into a line of text.
//
// Rules to keep:
//  - the recognizers are kept between parses (creating them costs as much as parsing a short condition): a parse
//    takes the kept set or a new one and gives it back; one set serves one parse at a time;
//  - a kept set is reset to exactly the state of a new one before each parse. Only a parse that reported nothing and
//    fits one token pool leaves state the reset covers; after any other the set is freed and the next parse creates
//    a new one, so a text parses the same whatever was parsed before it;
//  - both recognizers report through GenericExprDisplayRecognitionError into the parse state attached to their
//    shared state (user pointer), set again for every parse;
//  - every node the parser makes is recorded in the parse state: a tree that is not kept is freed from that list,
//    node by node without recursion, because a failed parse can leave nodes outside the tree and trees of any depth.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The four runtime objects of a parse (null until created), kept from one parse to the next.
class CGenericExprRecognizers
{
public:
	CGenericExprRecognizers() = default;
	~CGenericExprRecognizers() { Free(); }
	CGenericExprRecognizers( const CGenericExprRecognizers & ) = delete;
	CGenericExprRecognizers &operator=( const CGenericExprRecognizers & ) = delete;

	// Frees the parser, the token stream, the lexer and the input stream that exist, in that order.
	void Free();
	// After a parse: whether a reset makes the objects as good as new (nothing was reported, no exception or
	// recovery token was made, no text was built and one token pool held every token).
	bool IsReusable() const;
	bool IsCreated() const { return m_pParser != nullptr; }

	generic_exprLexer_Ctx_struct *m_pLexer = nullptr;
	generic_exprParser_Ctx_struct *m_pParser = nullptr;
	ANTLR3_INPUT_STREAM_struct *m_pInput = nullptr;
	ANTLR3_COMMON_TOKEN_STREAM_struct *m_pTokens = nullptr;
	// Texts of the input's string factory right after creation (the input's name).
	uint32_t m_nBaseStrings = 0;
};

// The recognizers of one parse: the kept set when no other parse holds it (another thread's, or one further up
// the stack), else a set of the lease's own that goes with it.
class CGenericExprRecognizerLease
{
public:
	CGenericExprRecognizerLease();
	~CGenericExprRecognizerLease();
	CGenericExprRecognizerLease( const CGenericExprRecognizerLease & ) = delete;
	CGenericExprRecognizerLease &operator=( const CGenericExprRecognizerLease & ) = delete;

	CGenericExprRecognizers &Get() { return *m_pRecognizers; }

private:
	CGenericExprRecognizers *m_pRecognizers;
	CGenericExprRecognizers m_Own;
};

// The name of the input in messages.
inline constexpr const char GENERIC_EXPR_INPUT_NAME[] = "expr";

// How a lexed text is parsed: directly, and by the generated parser when the direct parse gives up; or by the
// generated parser alone (to compare the two). The result is the same.
enum GenericExprParseMode_t
{
	GENERIC_EXPR_PARSE_DIRECT_FIRST,
	GENERIC_EXPR_PARSE_GENERATED_ONLY,
};

// Parses nLength bytes of pText, which must stay alive until the parse ends, with the recognizers of the set
// (created when it has none, else reset), reporting into state. True when the text lexed and parsed without any
// error. A set that IsReusable refuses afterwards is freed before the return.
bool ParseGenericExprText( CGenericExprRecognizers &recognizers, GenericExprParseState_t &state, const char *pText, size_t nLength,
	GenericExprParseMode_t eMode = GENERIC_EXPR_PARSE_DIRECT_FIRST );

// The display routine of both recognizers: appends one line for the exception the recognizer holds.
void GenericExprDisplayRecognitionError( ANTLR3_BASE_RECOGNIZER_struct *pRecognizer, unsigned char **ppTokenNames );
