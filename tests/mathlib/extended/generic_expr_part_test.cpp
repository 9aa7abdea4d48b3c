// The syntax tree: node names, structural equality, child slots and ownership.
#include <gtest/gtest.h>

#include "generic_expr_testing.h"

namespace
{

// The buffer starts with text in it, so a node whose Describe appended instead of replacing would
// fail each comparison below.
std::string Describe( const CGenericExprPart &node )
{
	CBufferString text( "previous text" );
	node.Describe( text );
	return text.Get();
}

// Describe is expected to name a node without visiting its children. Operators are overwritten in
// place on one node, so values outside the named ones can be tested too.
TEST( GenericExprPart, DescribesEachNodeAlone )
{
	// A node takes ownership of the children passed to it, so they come from new and are not
	// deleted here.
	CGenericExpr_Binary binary( GENERIC_EXPR_BINARY_ADD, new CGenericExpr_IntLiteral( 1 ), new CGenericExpr_IntLiteral( 2 ) );
	EXPECT_EQ( Describe( binary ), "BinAdd" );
	// The position in this array is the operator value: 1 is "BinMul", 4 is "BinAdd" and 13 is
	// "BinLogOr". Value 0 and the values 14 and 15 past the last operator must give "BinInvalid".
	const char *const binaryNames[] = { "BinInvalid", "BinMul", "BinDiv", "BinMod", "BinAdd", "BinSub", "BinLt", "BinGt", "BinLtE", "BinGtE", "BinEq",
		"BinNe", "BinLogAnd", "BinLogOr", "BinInvalid", "BinInvalid" };
	for ( uint32_t op = 0; op < std::size( binaryNames ); ++op )
	{
		binary.m_nOperator = op;
		EXPECT_EQ( Describe( binary ), binaryNames[ op ] ) << op;
	}
	// The largest unsigned value would turn into -1 if the range check were done on a signed int,
	// so it covers that end as well.
	binary.m_nOperator = 0xFFFFFFFFu;
	EXPECT_EQ( Describe( binary ), "BinInvalid" );

	CGenericExpr_Unary unary( GENERIC_EXPR_UNARY_NOT, nullptr );
	EXPECT_EQ( Describe( unary ), "UnNot" );
	unary.m_nOperator = GENERIC_EXPR_UNARY_NEGATE;
	EXPECT_EQ( Describe( unary ), "UnNegate" );
	// Neither 3 nor 0 is a unary operator, and both must fall back to the invalid name.
	unary.m_nOperator = 3;
	EXPECT_EQ( Describe( unary ), "UnInvalid" );
	unary.m_nOperator = 0;
	EXPECT_EQ( Describe( unary ), "UnInvalid" );

	// Null children are fine here because only the node's own name is printed.
	EXPECT_EQ( Describe( CGenericExpr_TernaryConditional( nullptr, nullptr, nullptr ) ), "TernaryConditional" );
	EXPECT_EQ( Describe( CGenericExpr_StringLiteral( "a longer text", 1 ) ), "String( a longer text )" );
	EXPECT_EQ( Describe( CGenericExpr_FloatLiteral( -2.5 ) ), "Float( -2.500000 )" );
	EXPECT_EQ( Describe( CGenericExpr_IntLiteral( -7 ) ), "Int( -7 )" );
	EXPECT_EQ( Describe( CGenericExpr_BoolLiteral( false ) ), "Bool( false )" );
	EXPECT_EQ( Describe( CGenericExpr_VariableReference( "health" ) ), "Var( health )" );
	EXPECT_EQ( Describe( CGenericExpr_Property( nullptr, "Name" ) ), "Prop( Name )" );
	EXPECT_EQ( Describe( CGenericExpr_FunctionCall( "max" ) ), "Func( max )" );
}

TEST( GenericExprPart, EqualityIsStructural )
{
	// Two expression texts and whether their trees must compare equal. Parentheses and blanks
	// leave no node behind, so differently written texts can still match.
	struct EqualCase
	{
		const char *m_pA;
		const char *m_pB;
		bool m_bEqual;
	};
	const EqualCase cases[] = {
		{ "a + b * 2", "a+(b*2)", true },
		{ "a + b * 2", "a + b * 3", false },
		{ "a + b", "a - b", false },
		{ "a + b", "b + a", false },
		{ "1", "1.0", false },  // kinds differ
		{ "1.0", "1.", true },
		{ "0.0", "-0.0", false }, // a negation is not a literal
		{ "'a'", "\"a\"", false }, // quote flags differ
		{ "'a'", "'a'", true },
		{ "'ab'", "'a'", false },
		{ "x", "X", false },
		{ "x.Name", "x.name", false },
		{ "f(1, 2)", "f(1, 2)", true },
		{ "f(1, 2)", "f(1)", false },
		{ "f(1, 2)", "g(1, 2)", false },
		{ "f(1, 2)", "f(1, 3)", false },
		{ "c ? a : b", "c ? a : b", true },
		{ "c ? a : b", "c ? b : a", false },
		{ "!a", "-a", false },
		{ "true", "true", true },
		{ "true", "false", false },
	};
	for ( const EqualCase &c : cases )
	{
		CGenericExpr a;
		CGenericExpr b;
		// A failed parse leaves a null root, which the comparisons below would dereference, so the
		// test stops here instead of going on.
		ASSERT_TRUE( a.Parse( c.m_pA, nullptr ) ) << c.m_pA;
		ASSERT_TRUE( b.Parse( c.m_pB, nullptr ) ) << c.m_pB;
		// Equality is checked from both sides, since an Equals that looked only at its own
		// children or arguments could answer differently when swapped.
		EXPECT_EQ( a.GetRoot()->Equals( *b.GetRoot() ), c.m_bEqual ) << c.m_pA << " vs " << c.m_pB;
		EXPECT_EQ( b.GetRoot()->Equals( *a.GetRoot() ), c.m_bEqual ) << c.m_pB << " vs " << c.m_pA;
	}

	// Symbol indices take no part: a bound and an unbound tree are equal.
	CGenericExpr bound;
	// Parse numbers names by first use, so y gets index 0 and x gets 1, while the tree built by
	// hand below never goes through Parse.
	ASSERT_TRUE( bound.Parse( "y + x", nullptr ) );
	CGenericExpr_Binary unbound( GENERIC_EXPR_BINARY_ADD, new CGenericExpr_VariableReference( "y" ), new CGenericExpr_VariableReference( "x" ) );
	EXPECT_TRUE( bound.GetRoot()->Equals( unbound ) );

	// NaN equals nothing, not even itself; 0.0 equals -0.0.
	CGenericExpr_FloatLiteral nan( std::numeric_limits<double>::quiet_NaN() );
	// The node is compared with its own address, so Equals must not take a shortcut for identical
	// pointers.
	EXPECT_FALSE( nan.Equals( nan ) );
	// The two zeros have different bit patterns, so the values must be compared as numbers and not
	// as bytes.
	EXPECT_TRUE( CGenericExpr_FloatLiteral( 0.0 ).Equals( CGenericExpr_FloatLiteral( -0.0 ) ) );
}

TEST( GenericExprPart, NullChildrenCompareAndAreSkipped )
{
	// Two missing children in the same place match, but a missing child never matches a present
	// one. Both orders are tried because the null may be on either side of the comparison.
	CGenericExpr_Binary leftMissing( GENERIC_EXPR_BINARY_ADD, nullptr, new CGenericExpr_IntLiteral( 1 ) );
	CGenericExpr_Binary leftMissingToo( GENERIC_EXPR_BINARY_ADD, nullptr, new CGenericExpr_IntLiteral( 1 ) );
	CGenericExpr_Binary complete( GENERIC_EXPR_BINARY_ADD, new CGenericExpr_IntLiteral( 1 ), new CGenericExpr_IntLiteral( 1 ) );
	EXPECT_TRUE( leftMissing.Equals( leftMissingToo ) );
	EXPECT_FALSE( leftMissing.Equals( complete ) );
	EXPECT_FALSE( complete.Equals( leftMissing ) );

	CGenericExpr_FunctionCall withNull( "f" );
	// A null argument still takes up a place. Both calls have two arguments, so the difference
	// must be found in the first one and not in the count.
	withNull.m_Args.AddToTail( nullptr );
	withNull.m_Args.AddToTail( new CGenericExpr_BoolLiteral( true ) );
	CGenericExpr_FunctionCall withValue( "f" );
	withValue.m_Args.AddToTail( new CGenericExpr_BoolLiteral( true ) );
	withValue.m_Args.AddToTail( new CGenericExpr_BoolLiteral( true ) );
	EXPECT_FALSE( withNull.Equals( withValue ) );
	EXPECT_FALSE( withValue.Equals( withNull ) );
	EXPECT_EQ( exprtest::PrintTree( &withNull ), "Func( f )[null, Bool( true )]" );
}

TEST( GenericExprPart, ChildSlots )
{
	// The pointers are kept only to compare addresses; the conditional owns the nodes and frees
	// them when it goes out of scope.
	auto *pCondition = new CGenericExpr_VariableReference( "c" );
	auto *pTrue = new CGenericExpr_IntLiteral( 1 );
	auto *pFalse = new CGenericExpr_IntLiteral( 2 );
	CGenericExpr_TernaryConditional ternary( pCondition, pTrue, pFalse );
	EXPECT_EQ( ternary.GetChildCount(), 3 );
	EXPECT_EQ( *ternary.GetChildSlot( 0 ), pCondition );
	EXPECT_EQ( *ternary.GetChildSlot( 1 ), pTrue );
	EXPECT_EQ( *ternary.GetChildSlot( 2 ), pFalse );
	// Nodes with a fixed number of children don't reject an index past the end but give their last
	// slot: with 3 children, index 5 gives the false branch.
	EXPECT_EQ( *ternary.GetChildSlot( 5 ), pFalse );

	auto *pLeft = new CGenericExpr_IntLiteral( 1 );
	auto *pRight = new CGenericExpr_IntLiteral( 2 );
	CGenericExpr_Binary binary( GENERIC_EXPR_BINARY_SUB, pLeft, pRight );
	EXPECT_EQ( binary.GetChildCount(), 2 );
	EXPECT_EQ( *binary.GetChildSlot( 0 ), pLeft );
	EXPECT_EQ( *binary.GetChildSlot( 5 ), pRight );
	// A slot can be replaced through its address.
	CGenericExprPart **ppRight = binary.GetChildSlot( 1 );
	// Writing to the slot doesn't free the old child, so it is deleted first. The new literal then
	// belongs to the binary node, and pRight must not be used after this.
	delete *ppRight;
	*ppRight = new CGenericExpr_IntLiteral( 9 );
	EXPECT_EQ( exprtest::PrintTree( &binary ), "BinSub[Int( 1 ), Int( 9 )]" );

	CGenericExpr_Property property( new CGenericExpr_VariableReference( "t" ), "m" );
	EXPECT_EQ( property.GetChildCount(), 1 );
	// With a single child every index leads to the operand, and the slot is the address of the
	// member itself, not of a copy.
	EXPECT_EQ( property.GetChildSlot( 7 ), &property.m_pOperand );

	CGenericExpr_IntLiteral literal( 3 );
	EXPECT_EQ( literal.GetChildCount(), 0 );
	// A leaf has no slot to fall back on, so the answer is null.
	EXPECT_EQ( literal.GetChildSlot( 0 ), nullptr );

	CGenericExpr_FunctionCall call( "f" );
	call.m_Args.AddToTail( new CGenericExpr_IntLiteral( 4 ) );
	EXPECT_EQ( call.GetChildCount(), 1 );
	EXPECT_EQ( call.GetArgCount(), 1 );
	EXPECT_EQ( call.GetArg( 0 ), call.m_Args[ 0 ] );
	EXPECT_EQ( call.GetChildSlot( 0 ), &call.m_Args[ 0 ] );
	// A call checks its bounds, unlike the nodes with fixed children: with one argument, both 1
	// and -1 give null.
	EXPECT_EQ( call.GetArg( 1 ), nullptr );
	EXPECT_EQ( call.GetArg( -1 ), nullptr );
	EXPECT_EQ( call.GetChildSlot( 1 ), nullptr );
}

// A literal that counts how often it is destroyed.
int g_nDestroyed = 0;
// Stands in for an ordinary literal anywhere in a tree. Parents delete it through a base pointer,
// so the count also relies on the base destructor being virtual.
struct CountedLiteral : CGenericExpr_IntLiteral
{
	explicit CountedLiteral( int32_t n ) : CGenericExpr_IntLiteral( n ) {}
	~CountedLiteral() override { ++g_nDestroyed; }
};

TEST( GenericExprPart, DestroyingANodeDestroysItsSubtreeOnce )
{
	// The counter is global and would otherwise carry over when the test is repeated in one
	// process.
	g_nDestroyed = 0;
	// The four counted literals sit in different places: a direct argument, under a unary node,
	// beside a null operand, and as the condition of the root.
	auto *pCall = new CGenericExpr_FunctionCall( "a function name longer than the inline buffer" );
	pCall->m_Args.AddToTail( new CountedLiteral( 1 ) );
	pCall->m_Args.AddToTail( new CGenericExpr_Unary( GENERIC_EXPR_UNARY_NEGATE, new CountedLiteral( 2 ) ) );
	pCall->m_Args.AddToTail( new CGenericExpr_Binary( GENERIC_EXPR_BINARY_ADD, new CountedLiteral( 3 ), nullptr ) );
	auto *pRoot = new CGenericExpr_TernaryConditional( new CountedLiteral( 4 ), pCall,
		new CGenericExpr_Property( new CGenericExpr_StringLiteral( "a text longer than the inline buffer", 0 ), "member name beyond eight" ) );
	// Only the root is deleted. A total below 4 would mean a forgotten child, and one above 4 a
	// child destroyed twice.
	delete pRoot;
	EXPECT_EQ( g_nDestroyed, 4 );
}

} // namespace
