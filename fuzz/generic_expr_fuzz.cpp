// Feeds arbitrary texts to the expression language: each is compiled, and whatever compiles is compared with itself
// and evaluated against values of every document kind (and against missing values, as names or as failures).
//
// What must hold for every input: a compile either gives a root and numbered names or leaves the expression empty
// with an error text; the direct parse and the generated parser give the same result, tree and error lines;
// evaluation returns 0 or 1; nothing crashes, hangs, leaks, reads out of bounds or recurses
// deeper than the nesting limit allows (the sanitizers and the stack watch the rest).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/documents/ov3_node.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "mathlib/extended/generic_expr.h"
#include "mathlib/extended/generic_expr_driver.h"
#include "mathlib/extended/generic_expr_eval.h"

namespace
{

class CQuietLog : public ILoggingListener
{
public:
	void Log( const LoggingRecord_t & ) override {}
};

[[noreturn]] void Die( const char *pWhat )
{
	fprintf( stderr, "generic_expr_fuzz: %s\n", pWhat );
	abort();
}

// One value of each kind the evaluator reads, made once; slot i of an expression gets value i modulo the count,
// and every fourth slot has none.
constexpr int VALUE_COUNT = 9;
Orvane3 s_Values[ VALUE_COUNT ];

void MakeValues()
{
	for ( Orvane3 &value : s_Values )
		value.InitNull();
	s_Values[ 1 ].SetInt64( INT64_MIN );
	s_Values[ 2 ].SetUInt64( UINT64_MAX );
	s_Values[ 3 ].SetUInt64( 7, OV3_SUBTYPE_POINTER );
	s_Values[ 4 ].SetDouble( __builtin_nan( "" ) );
	s_Values[ 5 ].SetString( "a text longer than a node holds" );
	const float floats[] = { 1.0f, -2.0f, 3.5f };
	s_Values[ 6 ].SetFloat32Array( 3, floats );
	s_Values[ 7 ].MakeEmptyTable();
	s_Values[ 7 ].InsertMember( COV3MemberName::FromText( "x" ) )->SetInt32( 3 );
	s_Values[ 7 ].InsertMember( COV3MemberName::FromText( "t" ) )->MakeEmptyTable();
	s_Values[ 8 ].SetBool( true );
}

// One parse through the driver: whether it succeeded, its error lines and its tree (null after a failure, which
// frees its nodes). The caller deletes the tree.
struct DriverParse
{
	bool m_bOk;
	CBufferString m_Err;
	CGenericExprPart *m_pRoot = nullptr;
};

void ParseThroughDriver( const char *pText, GenericExprParseMode_t eMode, DriverParse &out )
{
	static CGenericExprRecognizers s_Recognizers;
	GenericExprParseState_t state( &out.m_pRoot, out.m_Err );
	out.m_bOk = ParseGenericExprText( s_Recognizers, state, pText, strlen( pText ), eMode ) && !state.HasErrors();
	if ( out.m_bOk )
	{
		state.KeepNodes();
		return;
	}
	out.m_pRoot = nullptr;
	state.FreeNodes();
}

void CompareParseModes( const char *pText )
{
	DriverParse direct;
	DriverParse generated;
	ParseThroughDriver( pText, GENERIC_EXPR_PARSE_DIRECT_FIRST, direct );
	ParseThroughDriver( pText, GENERIC_EXPR_PARSE_GENERATED_ONLY, generated );
	const bool bSame = direct.m_bOk == generated.m_bOk && strcmp( direct.m_Err.Get(), generated.m_Err.Get() ) == 0 &&
					   CGenericExprPart::ChildrenEqual( direct.m_pRoot, generated.m_pRoot );
	CGenericExprPart::DeleteTree( direct.m_pRoot );
	CGenericExprPart::DeleteTree( generated.m_pRoot );
	if ( !bSame )
		Die( "the direct parse and the generated parser disagree" );
}

} // namespace

extern "C" int LLVMFuzzerInitialize( int *, char *** )
{
	static CQuietLog s_Quiet;
	LoggingSystem_PushListener( &s_Quiet, false );
	MakeValues();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *pData, size_t nSize )
{
	const std::string text( reinterpret_cast<const char *>( pData ), nSize ); // stops at the first NUL, as every caller's text does
	CompareParseModes( text.c_str() );
	CGenericExpr expr;
	CBufferString err;
	const bool bCompiled = expr.Parse( text.c_str(), &err );
	if ( bCompiled != ( expr.GetRoot() != nullptr ) )
		Die( "a compile result and its root disagree" );
	if ( !bCompiled )
	{
		if ( err.IsEmpty() || expr.GetVariableCount() != 0 || expr.GetFunctionSymbols().GetNumStrings() != 0 )
			Die( "a failed compile left names behind or no error text" );
		return 0;
	}
	// Literals never hold a NaN, so every compiled tree equals itself.
	if ( !expr.GetRoot()->Equals( *expr.GetRoot() ) )
		Die( "a compiled tree is not equal to itself" );

	Orvane3 *slots[ 64 ];
	const int nSlots = expr.GetVariableCount() < 64 ? expr.GetVariableCount() : 64;
	for ( int i = 0; i < nSlots; ++i )
		slots[ i ] = i % 4 == 3 ? nullptr : &s_Values[ i % VALUE_COUNT ];
	for ( bool bNames : { false, true } )
	{
		const GenericExprEvalContext_t context = { slots, nSlots, bNames };
		Orvane3 out;
		out.InitNull();
		const int32_t nResult = EvaluateGenericExpr( context, expr.GetRoot(), &out, err );
		out.ReleaseValue();
		if ( nResult != 0 && nResult != 1 )
			Die( "evaluation returned neither 0 nor 1" );
	}
	return 0;
}
