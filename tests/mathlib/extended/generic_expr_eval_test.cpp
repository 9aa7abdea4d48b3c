// The expression evaluator: result types and subtypes, arithmetic through doubles, remainders, texts, equality,
// names without values, properties, and the failures.
#include <cinttypes>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "foundation/documents/ov3_testing.h"
#include "generic_expr_testing.h"
#include "mathlib/extended/generic_expr_eval.h"
#include "testkit.h"

using ov3test::FreeNode;

namespace
{

// A value as "kind[subtype]:value": "int22:3", "double:3.5", "text:ab", "bool:true", "null".
std::string Show( const Orvane3 &node )
{
	char buffer[ 64 ];
	switch ( node.GetBasicType() )
	{
	case OV3_BASIC_NULL:
		return "null";
	case OV3_BASIC_BOOL:
		return node.GetBool() ? "bool:true" : "bool:false";
	case OV3_BASIC_INT:
		// The payload is one 64-bit word, read here as signed: all bits set would print as -1
		// under an int type and as 18446744073709551615 under a uint type. The subtype is shown so
		// that a literal 3 ("int20:3") and a computed 3 ("int22:3") do not pass for each other.
		snprintf( buffer, sizeof( buffer ), "int%d:%" PRId64, node.GetSubtype(), int64_t( node.GetPayload() ) );
		return buffer;
	case OV3_BASIC_UINT:
		snprintf( buffer, sizeof( buffer ), "uint%d:%" PRIu64, node.GetSubtype(), node.GetPayload() );
		return buffer;
	case OV3_BASIC_DOUBLE:
		// The sign of a NaN is the platform's.
		if ( std::isnan( node.GetDouble() ) )
			return "double" + std::to_string( node.GetSubtype() ) + ":nan";
		// %g drops a trailing ".0", so 1 + 2.0 shows as "double25:3" and only the kind in front
		// tells it from an integer. It keeps the sign of a zero, which the "-0" cases rely on.
		snprintf( buffer, sizeof( buffer ), "double%d:%g", node.GetSubtype(), node.GetDouble() );
		return buffer;
	case OV3_BASIC_STRING:
		return std::string( "text:" ) + node.GetString();
	case OV3_BASIC_TABLE:
		return "table:" + std::to_string( node.GetMemberCount() );
	default:
		return "type" + std::to_string( node.GetBasicType() );
	}
}

struct Outcome
{
	std::string m_Value;       // Show of the result, or "fail:" and the message
	std::string m_Diagnostics; // conversion reports, as printed without a listener
};

// Named values for the variables of the evaluated texts; a name listed with a null node has a null value, a name
// not listed has no value at all.
class GenericExprEval : public testing::Test
{
public:
	// The values sit on conversion edges: x and three are unsigned, to show which operators keep
	// that; huge is 2^63 + 5, too large for a signed 64-bit integer; big is 2^60 + 1, which a
	// double rounds to 2^60; lo has no positive counterpart in 64 bits. Changing one changes
	// expected results.
	GenericExprEval()
	{
		Add( "x" )->SetUInt64( 5 );
		Add( "three" )->SetUInt64( 3 );
		Add( "huge" )->SetUInt64( ( uint64_t( 1 ) << 63 ) + 5 );
		Add( "health" )->SetInt64( 5 );
		Add( "lo" )->SetInt64( INT64_MIN );
		Add( "big" )->SetInt64( ( int64_t( 1 ) << 60 ) + 1 );
		Add( "nan" )->SetDouble( std::nan( "" ) );
		Add( "p" )->SetUInt64( 0x1234, OV3_SUBTYPE_POINTER );
		Add( "s" )->SetString( "3" );
		Add( "none" );
		const float values[] = { 1.0f, 2.5f, 3.0f };
		Add( "arr" )->SetFloat32Array( 3, values );
		Orvane3 *pTable = Add( "t" );
		pTable->MakeEmptyTable();
		pTable->InsertMember( COV3MemberName::FromText( "name" ) )->SetString( "boss" );
		pTable->InsertMember( COV3MemberName::FromText( "Inner" ) )->MakeEmptyTable();
	}
	// The map frees the nodes themselves; what their values hold is released here, while the nodes
	// still exist.
	~GenericExprEval() override
	{
		for ( auto &entry : m_Values )
			entry.second->ReleaseValue();
	}

	// Enters a null node under the name and returns it for the caller to fill. The map owns the
	// node through a unique_ptr, so the pointer stays good when more names are added.
	Orvane3 *Add( const char *pName )
	{
		auto pNode = std::make_unique<Orvane3>();
		pNode->InitNull();
		Orvane3 *p = pNode.get();
		m_Values[ pName ] = std::move( pNode );
		return p;
	}

	// Runs one text through parse, binding and evaluation. A parse failure comes back as the
	// value, so it shows as a mismatch carrying the parser's message.
	Outcome Evaluate( const char *pText, bool bUnknownAsNames = false )
	{
		CGenericExpr expr;
		CBufferString err;
		if ( !expr.Parse( pText, &err ) )
			return { std::string( "parse failed: " ) + err.Get(), "" };
		// A slot's position is the variable's symbol number. For "x || missing" the list holds the
		// node of x and then a null pointer, meaning no value; the node of none is there and holds
		// a null.
		std::vector<Orvane3 *> slots;
		for ( int i = 0; i < expr.GetVariableCount(); ++i )
		{
			auto it = m_Values.find( expr.GetVariableSymbols().String( CUtlSymbol( UtlSymId_t( i ) ) ) );
			slots.push_back( it == m_Values.end() ? nullptr : it->second.get() );
		}
		const GenericExprEvalContext_t context = { slots.data(), int32_t( slots.size() ), bUnknownAsNames };
		FreeNode out;
		// Capturing starts after the parse, so the diagnostics are those of the evaluation alone.
		testkit::LogCapture log;
		const int32_t nResult = EvaluateGenericExpr( context, expr.GetRoot(), &out.m_Node, err );
		Outcome outcome;
		outcome.m_Value = nResult == 0 ? Show( out.m_Node ) : std::string( "fail:" ) + err.Get();
		outcome.m_Diagnostics = log.AllText();
		// The printed sign of a NaN differs between platforms. Each pass erases one minus, turning
		// "Cast of -nan" into "Cast of nan", so the loop ends once none is left.
		for ( size_t at; ( at = outcome.m_Diagnostics.find( "-nan" ) ) != std::string::npos; )
			outcome.m_Diagnostics.erase( at, 1 );
		return outcome;
	}

	std::map<std::string, std::unique_ptr<Orvane3>> m_Values;
};

struct EvalCase
{
	const char *m_pText;
	const char *m_pValue;
	// Left out, it is still compared: the case then expects that nothing was reported.
	const char *m_pDiagnostics = "";
};

void ExpectAll( GenericExprEval &fixture, const EvalCase *pCases, size_t nCount, bool bUnknownAsNames = false )
{
	for ( size_t i = 0; i < nCount; ++i )
	{
		const EvalCase &c = pCases[ i ];
		const Outcome outcome = fixture.Evaluate( c.m_pText, bUnknownAsNames );
		EXPECT_EQ( outcome.m_Value, c.m_pValue ) << c.m_pText;
		EXPECT_EQ( outcome.m_Diagnostics, c.m_pDiagnostics ) << c.m_pText;
	}
}

TEST_F( GenericExprEval, LiteralsAndArithmetic )
{
	// Two signed operands give int22, two unsigned ones uint23, while x * 2 mixes them and gives a
	// double. A quotient is computed as a double and cast back, so 7 / 2 is 3.5 cut to 3, with a
	// report, and -7 / 2 is cut towards zero to -3. The integer remainder stays exact: big % 10 is
	// 7, the last digit of 1152921504606846977, where the rounded value would give 6.
	const EvalCase cases[] = {
		{ "3", "int20:3" },
		{ "2.5", "double25:2.5" },
		{ "true", "bool:true" },
		{ "'it'", "text:it" },
		{ "1 + 2", "int22:3" },
		{ "6 / 2", "int22:3" },
		{ "7 / 2", "int22:3", "Cast of 3.5 loses value information (returning 3)\n" },
		{ "-7 / 2", "int22:-3", "Cast of -3.5 loses value information (returning -3)\n" },
		{ "7.0 / 2", "double25:3.5" },
		{ "1 / 0", "int22:-9223372036854775808", "Cast of inf loses value information (returning -9223372036854775808)\n" },
		{ "1.0 / 0", "double25:inf" },
		{ "2 * 3 - 10", "int22:-4" },
		{ "1 + 2.0", "double25:3" },
		{ "true + 1", "double25:2" },
		{ "s * 2", "double25:6" },
		{ "x + x", "uint23:10" },
		{ "x / three", "uint23:1", "Cast of 1.6666666666666667 loses value information (returning 1)\n" },
		{ "x * 2", "double25:10" },
		{ "x - 6 - x", "double25:-6" },
		// Integers go through doubles: beyond 2^53 they come back rounded.
		{ "big + 0", "int22:1152921504606846976" },
		{ "7 % 3", "int22:1" },
		{ "-7 % 3", "int22:-1" },
		{ "7 % -3", "int22:1" },
		{ "7.5 % 2", "double25:1.5" },
		{ "-7.5 % 2", "double25:-1.5" },
		{ "7 % 0", "int22:-9223372036854775808", "Cast of nan loses value information (returning -9223372036854775808)\n" },
		{ "7.0 % 0", "double25:nan" },
		{ "lo % -1", "int22:0" },
		{ "big % 10", "int22:7" },
		{ "x % 3", "int22:2" },
		{ "'17' % 5", "int22:2" },
	};
	ExpectAll( *this, cases, std::size( cases ) );
}

// A chain of operators of any length parses, evaluates left to right, compares and frees without one recursion per
// operand (a recursive walk would overflow the stack here).
TEST_F( GenericExprEval, LongChainsOfOperatorsEvaluate )
{
	constexpr int kOperators = 100000;
	std::string sum = "1";
	// Starts one above the number of steps, so that 100001 less 100000 steps of 1 leaves 1.
	std::string difference = std::to_string( kOperators + 1 );
	for ( int i = 0; i < kOperators; ++i )
	{
		sum += "+1";
		difference += i % 2 ? "-1" : "-health+4";
	}
	EXPECT_EQ( Evaluate( sum.c_str() ).m_Value, "int22:" + std::to_string( kOperators + 1 ) );
	// Left to right every step takes 1 ("-health+4" takes 5 and gives 4 back): grouped to the right it would not.
	EXPECT_EQ( Evaluate( difference.c_str() ).m_Value, "int22:1" );

	CGenericExpr a;
	CGenericExpr b;
	ASSERT_TRUE( a.Parse( sum.c_str(), nullptr ) );
	ASSERT_TRUE( b.Parse( sum.c_str(), nullptr ) );
	EXPECT_TRUE( a.GetRoot()->Equals( *b.GetRoot() ) );
	ASSERT_TRUE( b.Parse( ( sum + "-1" ).c_str(), nullptr ) );
	EXPECT_FALSE( a.GetRoot()->Equals( *b.GetRoot() ) );
	// Only the first operand differs, 2 for 1. It is the deepest leaf of a left-grouped chain, so
	// the comparison has to go down the whole chain to find it.
	ASSERT_TRUE( b.Parse( ( "2" + sum.substr( 1 ) ).c_str(), nullptr ) );
	EXPECT_FALSE( a.GetRoot()->Equals( *b.GetRoot() ) );
}

TEST_F( GenericExprEval, UnaryOperators )
{
	// For -huge the unsigned 2^63 + 5 is first read as signed, which wraps to -9223372036854775803
	// and is reported; negating that gives the positive result. -lo wraps back to itself, as 2^63
	// does not fit. A pointer counts as 0, with a report. For ! a fraction below 1 counts as
	// false: !0.5 is true, !1.5 is false.
	const EvalCase cases[] = {
		{ "-5", "int22:-5" },
		{ "-0", "int22:0" },
		{ "-lo", "int22:-9223372036854775808" },
		{ "-x", "int22:-5" },
		{ "-huge", "int22:9223372036854775803", "Cast of 9223372036854775813 loses value information (returning -9223372036854775803)\n" },
		{ "-p", "int22:0", "Pointers cannot be used as numeric values\n" },
		{ "-true", "double25:-1" },
		{ "-'3'", "double25:-3" },
		{ "-0.0", "double25:-0" },
		{ "-none", "double25:-0" },
		{ "!0.5", "bool:true" },
		{ "!1.5", "bool:false" },
		{ "!'true'", "bool:false" },
		{ "!none", "bool:true" },
		{ "!x", "bool:false" },
		{ "!p", "bool:true", "Pointers cannot be used as numeric values\n" },
	};
	ExpectAll( *this, cases, std::size( cases ) );
}

TEST_F( GenericExprEval, TextsComparisonsAndLogic )
{
	// The order operators compare numbers: '10' < 9 is false, though as texts "10" sorts before
	// "9", and 'abc' reads as 0. big == big + 0 sets 2^60 + 1 against 2^60, since the sum went
	// through a double. A conditional evaluates only the branch it chooses, so missing after the
	// colon does no harm while x is 5.
	const EvalCase cases[] = {
		{ "'a' + 1", "text:a1" },
		{ "1 + 'a'", "text:1a" },
		{ "'n=' + 0.5", "text:n=0.5" },
		{ "'x' + true", "text:xtrue" },
		{ "'a' + 'b'", "text:ab" },
		{ "'v' + arr", "text:v1 2.5 3" },
		{ "'id ' + x + '/' + lo", "text:id 5/-9223372036854775808" },
		{ "none + 'z'", "text:z" },
		{ "'a much longer text than fits' + ' inside a node'", "text:a much longer text than fits inside a node" },
		{ "'t' + t", "double25:0" },
		{ "'10' < 9", "bool:false" },
		{ "'abc' < 1", "bool:true" },
		{ "1 <= 1.0", "bool:true" },
		{ "2 >= 3", "bool:false" },
		{ "nan < 1 || nan >= 1 || nan == nan", "bool:false" },
		{ "nan != nan", "bool:true" },
		{ "'1.0' == 1", "bool:true" },
		{ "'abc' == 0", "bool:false" },
		{ "'0' == 0", "bool:false" },
		{ "'' == 0", "bool:true" },
		{ "0 == ''", "bool:false" },
		{ "'a' == 'A'", "bool:false" },
		{ "'a' != 'A'", "bool:true" },
		{ "x == 5", "bool:true" },
		{ "true == 1", "bool:true" },
		{ "none == 0", "bool:true" },
		{ "0.0 == -0.0", "bool:true" },
		// Values that do not convert exactly compare as documents (the report says why).
		{ "big == big", "bool:true", "Cast of 1152921504606846977 loses value information (returning 1152921504606846976)\n" },
		{ "big == big + 0", "bool:false", "Cast of 1152921504606846977 loses value information (returning 1152921504606846976)\n" },
		{ "p == p", "bool:true", "Pointers cannot be used as numeric values\n" },
		{ "t == t", "bool:true", "Unsupported OV3 basic type 'table' (9)!\n" },
		{ "1 && 'yes'", "bool:true" },
		{ "0.5 || ''", "bool:false" },
		{ "health < 10 && s == '3' || (x * 2 + health) > 100", "bool:true" },
		{ "0.5 ? 'a' : 'b'", "text:b" },
		{ "x ? t.name : missing", "text:boss" },
	};
	ExpectAll( *this, cases, std::size( cases ) );
}

TEST_F( GenericExprEval, NamesPropertiesAndFailures )
{
	// Member names match in either case: t.Name finds "name", t.inner finds "Inner". In "5 .x" the
	// blank is needed, because the lexer takes "5." for a floating-point number. The left
	// operand's failure is the one reported, so missing + other names missing, and a failure deep
	// inside, as in 1 + -g(), fails the whole expression.
	const EvalCase cases[] = {
		{ "t.Name", "text:boss" },
		{ "t.inner", "table:0" },
		{ "(t.Inner).v", "fail:Unknown property v" },
		{ "5 .x", "fail:Unknown property x" },
		{ "none", "null" },
		{ "missing", "fail:Unknown variable missing" },
		// Both operands are always evaluated, so a missing name fails even where the result is decided.
		{ "x || missing", "fail:Unknown variable missing" },
		{ "false && missing", "fail:Unknown variable missing" },
		{ "missing + other", "fail:Unknown variable missing" },
		{ "f(1)", "fail:Functions not supported in this evaluator (f)" },
		{ "1 + -g()", "fail:Functions not supported in this evaluator (g)" },
		{ "true ? 1 : missing", "int20:1" },
		{ "missing ? 1 : 2", "fail:Unknown variable missing" },
	};
	ExpectAll( *this, cases, std::size( cases ) );

	// With unknown variables as names, a name without a value is its own text; a null value stays null.
	const EvalCase asNames[] = {
		{ "foo == 'foo'", "bool:true" },
		{ "foo + 1", "text:foo1" },
		{ "none", "null" },
		{ "foo.bar", "fail:Unknown property bar" },
	};
	// The fallback does not reach properties: in foo.bar, foo becomes the text "foo", which has no
	// property bar.
	ExpectAll( *this, asNames, std::size( asNames ), true );
}

TEST_F( GenericExprEval, SlotsOutsideTheValueCountHaveNoValue )
{
	CGenericExpr expr;
	ASSERT_TRUE( expr.Parse( "a + b", nullptr ) );
	Orvane3 *pOnly = m_Values[ "health" ].get();
	FreeNode out;
	CBufferString err;
	// The count is 1 while the text has two variables: a reads slot 0, and b, at slot 1, has no
	// value.
	const GenericExprEvalContext_t shortContext = { &pOnly, 1, false };
	EXPECT_EQ( EvaluateGenericExpr( shortContext, expr.GetRoot(), &out.m_Node, err ), 1 );
	EXPECT_STREQ( err.Get(), "Unknown variable b" );
	// A null slot array means no values, whatever the count says; with names allowed, a + b then
	// joins "a" and "b".
	const GenericExprEvalContext_t noSlots = { nullptr, 5, true };
	EXPECT_EQ( EvaluateGenericExpr( noSlots, expr.GetRoot(), &out.m_Node, err ), 0 );
	EXPECT_STREQ( out.m_Node.GetString(), "ab" );

	// A tree that was never bound reads no slot at all.
	CGenericExpr_VariableReference unbound( "health" );
	// Slot 0 holds the value of health, so a reference that fell back to slot 0 would give 5
	// instead of failing.
	const GenericExprEvalContext_t context = { &pOnly, 1, false };
	EXPECT_EQ( EvaluateGenericExpr( context, &unbound, &out.m_Node, err ), 1 );
	EXPECT_STREQ( err.Get(), "Unknown variable health" );
}

TEST_F( GenericExprEval, BrokenTreesFailWithoutAMessage )
{
	// Filled beforehand so that a message from any of the five failures below would show.
	CBufferString err( "before" );
	FreeNode out;
	const GenericExprEvalContext_t context = { nullptr, 0, false };
	// The operands are sound, so it is the operator number 14 alone that makes this fail.
	CGenericExpr_Binary badBinary( 14, new CGenericExpr_IntLiteral( 1 ), new CGenericExpr_IntLiteral( 2 ) );
	EXPECT_EQ( EvaluateGenericExpr( context, &badBinary, &out.m_Node, err ), 1 );
	EXPECT_TRUE( out.m_Node.IsNull() );
	CGenericExpr_Unary badUnary( 3, new CGenericExpr_IntLiteral( 1 ) );
	EXPECT_EQ( EvaluateGenericExpr( context, &badUnary, &out.m_Node, err ), 1 );
	CGenericExpr_Binary missingRight( GENERIC_EXPR_BINARY_ADD, new CGenericExpr_IntLiteral( 1 ), nullptr );
	EXPECT_EQ( EvaluateGenericExpr( context, &missingRight, &out.m_Node, err ), 1 );
	EXPECT_EQ( EvaluateGenericExpr( context, nullptr, &out.m_Node, err ), 1 );
	struct Unknown : CGenericExprPart
	{
		Unknown() : CGenericExprPart( 10 ) {}
		void Describe( CBufferString &out ) const override { out.Set( "Unknown" ); }
		bool Equals( const CGenericExprPart & ) const override { return false; }
	} unknown;
	EXPECT_EQ( EvaluateGenericExpr( context, &unknown, &out.m_Node, err ), 1 );
	EXPECT_STREQ( err.Get(), "before" );

	// A message replaces what the text held.
	CGenericExpr_VariableReference missing( "m" );
	EXPECT_EQ( EvaluateGenericExpr( context, &missing, &out.m_Node, err ), 1 );
	EXPECT_STREQ( err.Get(), "Unknown variable m" );
}

TEST_F( GenericExprEval, VariableValuesAreCopied )
{
	CGenericExpr expr;
	ASSERT_TRUE( expr.Parse( "t", nullptr ) );
	Orvane3 *pTable = m_Values[ "t" ].get();
	const GenericExprEvalContext_t context = { &pTable, 1, false };
	CBufferString err;
	{
		// The block ends the copy's life before the variable is looked at again, so the count of 2
		// also shows that dropping the copy left the variable whole.
		FreeNode out;
		ASSERT_EQ( EvaluateGenericExpr( context, expr.GetRoot(), &out.m_Node, err ), 0 );
		out.m_Node.InsertMember( COV3MemberName::FromText( "added" ) )->SetBool( true );
		EXPECT_EQ( out.m_Node.GetMemberCount(), 3 );
	}
	EXPECT_EQ( pTable->GetMemberCount(), 2 );
	// Evaluating into the variable's own node leaves it as it is.
	ASSERT_EQ( EvaluateGenericExpr( context, expr.GetRoot(), pTable, err ), 0 );
	EXPECT_EQ( pTable->GetMemberCount(), 2 );
	EXPECT_STREQ( pTable->GetMemberString( COV3MemberName::FromText( "name" ), "" ), "boss" );
}

TEST_F( GenericExprEval, OperandsReadInPlaceStayAsTheyAre )
{
	// The equality normalises packed arrays it compares element by element; a variable's own array must not change.
	Orvane3 *pGeneric = Add( "gen" );
	// The same numbers as in arr, stored as separate doubles. 1, 2.5 and 3 are exact as floats
	// too, so the packed and the generic array compare equal.
	for ( double d : { 1.0, 2.5, 3.0 } )
		pGeneric->ArrayAddToTail()->SetDouble( d );
	Orvane3 *pInner = m_Values[ "t" ]->InsertMember( COV3MemberName::FromText( "arr" ) );
	const float values[] = { 1.0f, 2.5f, 3.0f };
	pInner->SetFloat32Array( 3, values );
	const EvalCase cases[] = {
		{ "arr == gen", "bool:true", "Unsupported OV3 basic type 'array' (8)!\n" },
		{ "gen != arr", "bool:false", "Unsupported OV3 basic type 'array' (8)!\n" },
		{ "t.arr == gen", "bool:true", "Unsupported OV3 basic type 'array' (8)!\n" },
		{ "t == t", "bool:true", "Unsupported OV3 basic type 'table' (9)!\n" },
	};
	ExpectAll( *this, cases, std::size( cases ) );
	// Equal results alone would not reveal a conversion, so the storage kinds are checked once the
	// comparisons have run.
	EXPECT_TRUE( m_Values[ "arr" ]->IsPackedArray() );
	EXPECT_TRUE( pInner->IsPackedArray() );
	EXPECT_TRUE( pGeneric->IsGenericArray() );
}

TEST_F( GenericExprEval, ResultMayGoIntoAnOperandsOwnNode )
{
	// Every operator reads both operands before it writes the result, even when the result is one of them.
	const struct
	{
		const char *m_pText;
		const char *m_pInto; // the variable whose node receives the result
		const char *m_pValue;
	} cases[] = {
		{ "x + three", "x", "uint23:8" },
		{ "three * x - x", "x", "uint23:10" },
		{ "health % 3", "health", "int22:2" },
		{ "health == health", "health", "bool:true" },
		{ "t.name + '!'", "t", "text:boss!" },
		{ "s + s", "s", "text:33" },
		{ "t.name == 'boss' ? t.name : s", "t", "text:boss" },
	};
	for ( const auto &c : cases )
	{
		// Fresh copies of the variables for each case.
		std::map<std::string, FreeNode> copies;
		for ( const auto &entry : m_Values )
			copies[ entry.first ].m_Node.CopyFrom( entry.second.get() );
		CGenericExpr expr;
		ASSERT_TRUE( expr.Parse( c.m_pText, nullptr ) ) << c.m_pText;
		std::vector<Orvane3 *> slots;
		for ( int i = 0; i < expr.GetVariableCount(); ++i )
			slots.push_back( &copies[ expr.GetVariableSymbols().String( CUtlSymbol( UtlSymId_t( i ) ) ) ].m_Node );
		const GenericExprEvalContext_t context = { slots.data(), int32_t( slots.size() ), false };
		CBufferString err;
		// The result node is also an operand's slot. For three * x - x into x, the product 15 must
		// not land in x before the second x is read: 15 - 5 is 10, while 15 - 15 would be 0. For
		// t.name + '!' into t, the result replaces the very table that holds the operand's text.
		Orvane3 *pInto = &copies[ c.m_pInto ].m_Node;
		ASSERT_EQ( EvaluateGenericExpr( context, expr.GetRoot(), pInto, err ), 0 ) << c.m_pText;
		EXPECT_EQ( Show( *pInto ), c.m_pValue ) << c.m_pText;
	}
}

} // namespace
