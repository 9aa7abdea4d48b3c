// The syntax tree: node names, structural equality and destruction.
#include "mathlib/extended/generic_expr_part.h"

#include <cstring>

#include "foundation/utlvector.h"

namespace
{
// Indexed by the operator code, so the order must follow GenericExprBinaryOp_t; entry 0 stands for
// codes that are no operator.
const char *const s_BinaryNames[] = { "BinInvalid", "BinMul", "BinDiv", "BinMod", "BinAdd", "BinSub", "BinLt", "BinGt",
	"BinLtE", "BinGtE", "BinEq", "BinNe", "BinLogAnd", "BinLogOr" };
// Catches an operator added to the enum without a name: the last code is 13, so 14 entries are
// needed.
static_assert( sizeof( s_BinaryNames ) / sizeof( s_BinaryNames[ 0 ] ) == GENERIC_EXPR_BINARY_LOGICAL_OR + 1 );

// Compares lengths first, so memcmp never reads past the shorter text. The comparison is by bytes
// and therefore case-sensitive.
bool TextsEqual( const CBufferString &a, const CBufferString &b )
{
	return a.Length() == b.Length() && memcmp( a.Get(), b.Get(), size_t( a.Length() ) ) == 0;
}
} // namespace

// With at least one side null, comparing the pointers gives the answer: true only when both are
// null. Past that test both can be dereferenced.
bool CGenericExprPart::ChildrenEqual( const CGenericExprPart *pA, const CGenericExprPart *pB )
{
	if ( !pA || !pB )
		return pA == pB;
	return pA->Equals( *pB );
}

void CGenericExprPart::DeleteTree( CGenericExprPart *pRoot )
{
	// A stack of nodes still to delete, each already detached from its parent. For a left-leaning
	// chain with leaf operands it never holds more than 2 entries, because the right operand is
	// popped and deleted before the left one is opened; wider trees grow it beyond the 16 inline
	// slots.
	CUtlVectorFixedGrowable<CGenericExprPart *, 16> pending;
	if ( pRoot )
		pending.AddToTail( pRoot );
	while ( !pending.IsEmpty() )
	{
		// Taken off before its children are pushed, since Remove drops the last entry.
		CGenericExprPart *pNode = pending.Tail();
		pending.Remove( pending.Count() - 1 );
		const int nChildren = pNode->GetChildCount();
		for ( int i = 0; i < nChildren; ++i )
		{
			// Clearing the slot matters as much as saving the child: the node's destructor calls
			// DeleteTree on its own pointers, and a pointer left in place would be deleted twice.
			CGenericExprPart **ppChild = pNode->GetChildSlot( i );
			if ( ppChild && *ppChild )
			{
				pending.AddToTail( *ppChild );
				*ppChild = nullptr;
			}
		}
		// By now the slots are null, so the destructor's own DeleteTree calls return at once and
		// the stack depth stays constant.
		delete pNode;
	}
}

// ---- Unary ----

CGenericExpr_Unary::~CGenericExpr_Unary()
{
	// Does real work only when the node is deleted directly; when DeleteTree deletes it, the
	// operand has already been detached.
	DeleteTree( m_pOperand );
}

void CGenericExpr_Unary::Describe( CBufferString &out ) const
{
	out.Set( m_nOperator == GENERIC_EXPR_UNARY_NOT ? "UnNot" : m_nOperator == GENERIC_EXPR_UNARY_NEGATE ? "UnNegate" : "UnInvalid" );
}

// The kind test has to come before the cast, since other may be of any class. The remaining Equals
// methods with a cast follow the same order.
bool CGenericExpr_Unary::Equals( const CGenericExprPart &other ) const
{
	if ( other.GetKind() != GetKind() )
		return false;
	const auto &o = static_cast<const CGenericExpr_Unary &>( other );
	return m_nOperator == o.m_nOperator && ChildrenEqual( m_pOperand, o.m_pOperand );
}

// ---- Binary ----

CGenericExpr_Binary::~CGenericExpr_Binary()
{
	DeleteTree( m_pLeft );
	DeleteTree( m_pRight );
}

void CGenericExpr_Binary::Describe( CBufferString &out ) const
{
	// The code is unsigned, so one comparison covers all values outside the table: 14 and above
	// fall back to "BinInvalid", and 0 finds the same text at its own index.
	out.Set( m_nOperator <= GENERIC_EXPR_BINARY_LOGICAL_OR ? s_BinaryNames[ m_nOperator ] : s_BinaryNames[ 0 ] );
}

// Down the left spine in a loop: a chain is left-leaning, so only the right operands recurse.
bool CGenericExpr_Binary::Equals( const CGenericExprPart &other ) const
{
	const CGenericExprPart *pA = this;
	const CGenericExprPart *pB = &other;
	// Each round compares one operator and its right operand, then steps both sides to the left.
	// For a+b+c against a+d+c, the first round matches c, the second finds b and d different and
	// returns false.
	while ( pA->GetKind() == GENERIC_EXPR_BINARY )
	{
		if ( pB->GetKind() != GENERIC_EXPR_BINARY )
			return false;
		const auto &a = static_cast<const CGenericExpr_Binary &>( *pA );
		const auto &b = static_cast<const CGenericExpr_Binary &>( *pB );
		// The cheap operator test comes first, so the right subtrees are walked only when the
		// operators agree.
		if ( a.m_nOperator != b.m_nOperator || !ChildrenEqual( a.m_pRight, b.m_pRight ) )
			return false;
		pA = a.m_pLeft;
		pB = b.m_pLeft;
		// The left operand can be missing after a failed parse; it must be caught here because the
		// loop condition dereferences pA.
		if ( !pA || !pB )
			return pA == pB;
	}
	// Here pA is not a binary node, so this call cannot come back into the loop. If pB still is
	// one, the kind test of the other class returns false.
	return pA->Equals( *pB );
}

// ---- Ternary ----

CGenericExpr_TernaryConditional::~CGenericExpr_TernaryConditional()
{
	DeleteTree( m_pCondition );
	DeleteTree( m_pTrue );
	DeleteTree( m_pFalse );
}

void CGenericExpr_TernaryConditional::Describe( CBufferString &out ) const
{
	out.Set( "TernaryConditional" );
}

bool CGenericExpr_TernaryConditional::Equals( const CGenericExprPart &other ) const
{
	if ( other.GetKind() != GetKind() )
		return false;
	const auto &o = static_cast<const CGenericExpr_TernaryConditional &>( other );
	return ChildrenEqual( m_pCondition, o.m_pCondition ) && ChildrenEqual( m_pTrue, o.m_pTrue ) && ChildrenEqual( m_pFalse, o.m_pFalse );
}

// ---- Literals ----

void CGenericExpr_StringLiteral::Describe( CBufferString &out ) const
{
	// The text goes in as it stands, without quotes or escapes, so 'a' and "a" give the same
	// description although Equals tells them apart.
	out.Format( "String( %s )", m_Text.Get() );
}

// The quote style counts as part of the literal: the same text in single and in double quotes is
// not equal.
bool CGenericExpr_StringLiteral::Equals( const CGenericExprPart &other ) const
{
	if ( other.GetKind() != GetKind() )
		return false;
	const auto &o = static_cast<const CGenericExpr_StringLiteral &>( other );
	return TextsEqual( m_Text, o.m_Text ) && m_nQuoteFlag == o.m_nQuoteFlag;
}

void CGenericExpr_FloatLiteral::Describe( CBufferString &out ) const
{
	// %f prints six decimals, so 0.0000001 appears as 0.000000. Different values can share a
	// description; comparisons belong in Equals.
	out.Format( "Float( %f )", m_flValue );
}

// Compares as doubles: 0.0 equals -0.0, and a NaN does not equal even itself. The kind test keeps
// a float 1.0 apart from an integer 1.
bool CGenericExpr_FloatLiteral::Equals( const CGenericExprPart &other ) const
{
	return other.GetKind() == GetKind() && m_flValue == static_cast<const CGenericExpr_FloatLiteral &>( other ).m_flValue;
}

void CGenericExpr_IntLiteral::Describe( CBufferString &out ) const
{
	out.Format( "Int( %d )", m_nValue );
}

bool CGenericExpr_IntLiteral::Equals( const CGenericExprPart &other ) const
{
	return other.GetKind() == GetKind() && m_nValue == static_cast<const CGenericExpr_IntLiteral &>( other ).m_nValue;
}

void CGenericExpr_BoolLiteral::Describe( CBufferString &out ) const
{
	out.Format( "Bool( %s )", m_bValue ? "true" : "false" );
}

bool CGenericExpr_BoolLiteral::Equals( const CGenericExprPart &other ) const
{
	return other.GetKind() == GetKind() && m_bValue == static_cast<const CGenericExpr_BoolLiteral &>( other ).m_bValue;
}

// ---- Names ----

void CGenericExpr_VariableReference::Describe( CBufferString &out ) const
{
	out.Format( "Var( %s )", m_Name.Get() );
}

// Compares the name only, so a tree with bound symbols still equals an unbound tree of the same
// text.
bool CGenericExpr_VariableReference::Equals( const CGenericExprPart &other ) const
{
	return other.GetKind() == GetKind() && TextsEqual( m_Name, static_cast<const CGenericExpr_VariableReference &>( other ).m_Name );
}

CGenericExpr_Property::~CGenericExpr_Property()
{
	DeleteTree( m_pOperand );
}

void CGenericExpr_Property::Describe( CBufferString &out ) const
{
	out.Format( "Prop( %s )", m_MemberName.Get() );
}

bool CGenericExpr_Property::Equals( const CGenericExprPart &other ) const
{
	if ( other.GetKind() != GetKind() )
		return false;
	const auto &o = static_cast<const CGenericExpr_Property &>( other );
	// The member name is compared first because it is cheap; the operand may be a whole subtree.
	return TextsEqual( m_MemberName, o.m_MemberName ) && ChildrenEqual( m_pOperand, o.m_pOperand );
}

CGenericExpr_FunctionCall::~CGenericExpr_FunctionCall()
{
	// Entries may be null, either from a failed argument or because DeleteTree has already
	// detached them; DeleteTree skips both.
	for ( CGenericExprPart *pArg : m_Args )
		DeleteTree( pArg );
	m_Args.Purge();
}

void CGenericExpr_FunctionCall::Describe( CBufferString &out ) const
{
	out.Format( "Func( %s )", m_Name.Get() );
}

bool CGenericExpr_FunctionCall::Equals( const CGenericExprPart &other ) const
{
	if ( other.GetKind() != GetKind() )
		return false;
	const auto &o = static_cast<const CGenericExpr_FunctionCall &>( other );
	// The counts must agree before the loop, which indexes both lists by the position in this one.
	if ( !TextsEqual( m_Name, o.m_Name ) || m_Args.Count() != o.m_Args.Count() )
		return false;
	for ( int i = 0; i < m_Args.Count(); ++i )
	{
		// Arguments are compared by position, so f(a, b) and f(b, a) differ.
		if ( !ChildrenEqual( m_Args[ i ], o.m_Args[ i ] ) )
			return false;
	}
	return true;
}
