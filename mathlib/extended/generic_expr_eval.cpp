// The expression evaluator.
//
// Rules to keep:
//  - both operands of every two-operand node are evaluated before the operator applies ("&&" and "||" included),
//    and the first failure ends the evaluation with its one message; a chain of operators is walked in a loop,
//    never by one recursion per operand;
//  - temporaries are free-standing nodes on the stack, released on every path (CTempNode); scalars allocate
//    nothing, texts are built in a local buffer and stored once;
//  - an operand that is a variable, or a member of one, is read in place rather than copied (EvaluateOperand): the
//    variables are never changed, so the equality compares copies of containers (Orvane3::IsEqual may normalise
//    packed arrays inside them), and every operator reads both operands before it writes its result, which may be
//    a variable's own node;
//  - integer arithmetic other than "%" goes through doubles and is converted back with the node conversions (their
//    lossy-cast diagnostics included); "%" on integers never divides by zero or overflows in C++;
//  - a variable slot is read only when the symbol lies inside the context's value count.
#include "mathlib/extended/generic_expr_eval.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_text.h"
#include "foundation/stringtoken.h"
#include "foundation/utlvector.h"
#include "kovo0/errorlistener.h"
#include "kovo0/numbertostring.h"
#include "kovo0/stringparse.h"
#include "mathlib/extended/generic_expr_part.h"

namespace
{
// The report level of the equality's conversions.
constexpr int EQUALITY_REPORT_LEVEL = 26;

// A free-standing null node that releases its value when it goes.
struct CTempNode
{
	CTempNode() { m_Node.InitNull(); }
	~CTempNode() { Release(); }
	// Values held in the payload word alone own nothing.
	void Release()
	{
		if ( !Orvane3::IsPlainType( m_Node.GetType() ) )
			m_Node.ReleaseValue();
	}
	CTempNode( const CTempNode & ) = delete;
	CTempNode &operator=( const CTempNode & ) = delete;
	Orvane3 m_Node;
};

bool IsPointer( const Orvane3 &node )
{
	return node.GetBasicType() == OV3_BASIC_UINT && node.GetSubtype() == OV3_SUBTYPE_POINTER;
}

// GetDouble and GetBool with the common kinds read here (the same values) and the rest left to the node.
double NumberOf( const Orvane3 &node )
{
	switch ( node.GetBasicType() )
	{
	case OV3_BASIC_INT:
		return double( int64_t( node.GetPayload() ) );
	case OV3_BASIC_DOUBLE:
		return std::bit_cast<double>( node.GetPayload() );
	default:
		return node.GetDouble();
	}
}

bool TruthOf( const Orvane3 &node )
{
	switch ( node.GetBasicType() )
	{
	case OV3_BASIC_BOOL:
		return uint8_t( node.GetPayload() ) != 0;
	case OV3_BASIC_INT:
		return node.GetPayload() != 0;
	default:
		return node.GetBool();
	}
}

// Two's-complement negation of a 64-bit pattern (the most negative value stays itself).
int64_t NegateBits( uint64_t nBits )
{
	return int64_t( uint64_t( 0 ) - nBits );
}

int32_t Fail( CBufferString &err, const char *pFormat, const char *pName )
{
	err.Format( pFormat, pName );
	return 1;
}

// "+" with a text on either side: the text followed by the other side's text form, or the other way round.
// False when the pair is not one that concatenates.
bool Concatenate( const Orvane3 &l, const Orvane3 &r, Orvane3 *pOut )
{
	const bool bLeftText = l.IsString();
	const bool bRightText = r.IsString();
	if ( !( bLeftText && ( bRightText || r.IsScalarOrShortVector() ) ) && !( bRightText && l.IsScalarOrShortVector() ) )
		return false;
	CBufferStringN<256> text;
	l.ToText( text, 0 );
	r.ToText( text, OV3_TOTEXT_APPEND );
	pOut->SetString( text.Get() );
	return true;
}

// "%": fmod when either side is a double; else the truncating remainder of the 64-bit values, except that a zero
// divisor and INT64_MIN % -1 go the way of the quotient (through a double and back).
void Remainder( const Orvane3 &l, const Orvane3 &r, Orvane3 *pOut )
{
	if ( l.GetBasicType() == OV3_BASIC_DOUBLE || r.GetBasicType() == OV3_BASIC_DOUBLE )
	{
		pOut->SetDouble( std::fmod( l.GetDouble(), r.GetDouble() ) );
		return;
	}
	const int64_t a = l.GetInt64();
	const int64_t b = r.GetInt64();
	if ( b == 0 || ( a == INT64_MIN && b == -1 ) )
	{
		pOut->SetDouble( std::fmod( double( a ), double( b ) ) );
		pOut->ConvertToBasicType( OV3_BASIC_INT );
		return;
	}
	pOut->SetInt64( a % b );
}

// "*", "/", "+", "-" in doubles; two int operands give an int, two uint operands a uint.
void Arithmetic( uint32_t nOperator, const Orvane3 &l, const Orvane3 &r, Orvane3 *pOut )
{
	const double a = NumberOf( l );
	const double b = NumberOf( r );
	double d;
	switch ( nOperator )
	{
	case GENERIC_EXPR_BINARY_MUL:
		d = a * b;
		break;
	case GENERIC_EXPR_BINARY_DIV:
		d = a / b;
		break;
	case GENERIC_EXPR_BINARY_ADD:
		d = a + b;
		break;
	default:
		d = a - b;
		break;
	}
	const uint8_t nLeft = l.GetBasicType();
	const bool bIntegers = nLeft == r.GetBasicType() && ( nLeft == OV3_BASIC_INT || nLeft == OV3_BASIC_UINT );
	if ( bIntegers && nLeft == OV3_BASIC_INT )
	{
		// What the conversion below does when it reports nothing: an int result that the double holds exactly.
		const int64_t n = OV3TruncateToInt64( d );
		if ( double( n ) == d )
		{
			pOut->SetInt64( n, Orvane3::GetDefaultSubtype( OV3_BASIC_INT ) );
			return;
		}
	}
	pOut->SetDouble( d );
	if ( bIntegers )
		pOut->ConvertToBasicType( nLeft );
}

// The equality of two operands that may be variables' own nodes: containers are compared as copies.
bool OperandsEqual( const Orvane3 &l, const Orvane3 &r )
{
	const auto IsContainer = []( const Orvane3 &node ) { return node.IsArray() || node.IsTable(); };
	if ( !IsContainer( l ) && !IsContainer( r ) )
		return GenericExprValuesEqual( const_cast<Orvane3 &>( l ), const_cast<Orvane3 &>( r ) );
	CTempNode a;
	CTempNode b;
	a.m_Node.CopyFrom( &l );
	b.m_Node.CopyFrom( &r );
	return GenericExprValuesEqual( a.m_Node, b.m_Node );
}

// One operator over its two evaluated operands.
int32_t ApplyBinary( uint32_t nOperator, const Orvane3 &l, const Orvane3 &r, Orvane3 *pOut )
{
	switch ( nOperator )
	{
	case GENERIC_EXPR_BINARY_LT:
		pOut->SetBool( NumberOf( l ) < NumberOf( r ) );
		return 0;
	case GENERIC_EXPR_BINARY_GT:
		pOut->SetBool( NumberOf( l ) > NumberOf( r ) );
		return 0;
	case GENERIC_EXPR_BINARY_LE:
		pOut->SetBool( NumberOf( l ) <= NumberOf( r ) );
		return 0;
	case GENERIC_EXPR_BINARY_GE:
		pOut->SetBool( NumberOf( l ) >= NumberOf( r ) );
		return 0;
	case GENERIC_EXPR_BINARY_EQ:
		pOut->SetBool( OperandsEqual( l, r ) );
		return 0;
	case GENERIC_EXPR_BINARY_NE:
		pOut->SetBool( !OperandsEqual( l, r ) );
		return 0;
	case GENERIC_EXPR_BINARY_LOGICAL_AND:
		pOut->SetBool( TruthOf( l ) && TruthOf( r ) );
		return 0;
	case GENERIC_EXPR_BINARY_LOGICAL_OR:
		pOut->SetBool( TruthOf( l ) || TruthOf( r ) );
		return 0;
	case GENERIC_EXPR_BINARY_ADD:
		if ( Concatenate( l, r, pOut ) )
			return 0;
		Arithmetic( nOperator, l, r, pOut );
		return 0;
	case GENERIC_EXPR_BINARY_MUL:
	case GENERIC_EXPR_BINARY_DIV:
	case GENERIC_EXPR_BINARY_SUB:
		Arithmetic( nOperator, l, r, pOut );
		return 0;
	case GENERIC_EXPR_BINARY_MOD:
		Remainder( l, r, pOut );
		return 0;
	default:
		pOut->SetNull();
		return 1;
	}
}

// The value of a variable reference, or of a member of one: the node in the context, or null (with nothing
// reported) when the reference has to be evaluated.
const Orvane3 *FindInPlace( const GenericExprEvalContext_t &context, const CGenericExprPart *pNode )
{
	if ( !pNode || pNode->GetKind() != GENERIC_EXPR_VARIABLE_REFERENCE )
		return nullptr;
	const int32_t nSymbol = static_cast<const CGenericExpr_VariableReference *>( pNode )->m_nSymbol;
	if ( context.m_ppVariableNodes && nSymbol >= 0 && nSymbol < context.m_nValueCount )
		return context.m_ppVariableNodes[ nSymbol ];
	return nullptr;
}

int32_t EvaluateProperty( const GenericExprEvalContext_t &context, const CGenericExpr_Property &node, const Orvane3 **ppMember, CBufferString &err );

// An operand's value: a variable's own node or a member of it, read in place, else the operand evaluated into
// scratch.
[[gnu::always_inline]] inline int32_t EvaluateOperand( const GenericExprEvalContext_t &context, const CGenericExprPart *pNode, CTempNode &scratch, const Orvane3 **ppValue, CBufferString &err )
{
	if ( const Orvane3 *pVariable = FindInPlace( context, pNode ) )
	{
		*ppValue = pVariable;
		return 0;
	}
	*ppValue = &scratch.m_Node;
	switch ( pNode ? pNode->GetKind() : GENERIC_EXPR_KIND_COUNT )
	{
	case GENERIC_EXPR_PROPERTY:
		return EvaluateProperty( context, *static_cast<const CGenericExpr_Property *>( pNode ), ppValue, err );
	case GENERIC_EXPR_STRING_LITERAL:
		// A text literal lends its characters for as long as the operand lives.
		scratch.m_Node.SetStringBorrowed( static_cast<const CGenericExpr_StringLiteral *>( pNode )->m_Text.Get() );
		return 0;
	case GENERIC_EXPR_INT_LITERAL:
		scratch.m_Node.SetInt32( static_cast<const CGenericExpr_IntLiteral *>( pNode )->m_nValue );
		return 0;
	default:
		return EvaluateGenericExpr( context, pNode, &scratch.m_Node, err );
	}
}

// A chain of operators is a left-leaning spine of any length (it is one nesting level), so it is evaluated in a loop:
// the innermost left operand first, then up the spine each node's right operand and the operator over the value so
// far, the order recursion would take. Short spines stay in the inline room.
int32_t EvaluateBinary( const GenericExprEvalContext_t &context, const CGenericExpr_Binary &node, Orvane3 *pOut, CBufferString &err )
{
	CUtlVectorFixedGrowable<const CGenericExpr_Binary *, 32> spine;
	const CGenericExprPart *pLeftmost = &node;
	while ( pLeftmost && pLeftmost->GetKind() == GENERIC_EXPR_BINARY )
	{
		const auto *pBinary = static_cast<const CGenericExpr_Binary *>( pLeftmost );
		spine.AddToTail( pBinary );
		pLeftmost = pBinary->m_pLeft;
	}
	CTempNode values[ 2 ];
	int nCurrent = 0;
	const Orvane3 *pLeft;
	if ( EvaluateOperand( context, pLeftmost, values[ 0 ], &pLeft, err ) != 0 )
		return 1;
	for ( int i = spine.Count() - 1; i >= 0; --i )
	{
		CTempNode right;
		const Orvane3 *pRight;
		if ( EvaluateOperand( context, spine[ i ]->m_pRight, right, &pRight, err ) != 0 )
			return 1;
		Orvane3 *pResult = i == 0 ? pOut : &values[ 1 - nCurrent ].m_Node;
		if ( ApplyBinary( spine[ i ]->m_nOperator, *pLeft, *pRight, pResult ) != 0 )
			return 1;
		values[ nCurrent ].Release();
		nCurrent = 1 - nCurrent;
		pLeft = &values[ nCurrent ].m_Node;
	}
	return 0;
}

int32_t EvaluateUnary( const GenericExprEvalContext_t &context, const CGenericExpr_Unary &node, Orvane3 *pOut, CBufferString &err )
{
	if ( EvaluateGenericExpr( context, node.m_pOperand, pOut, err ) != 0 )
		return 1;
	if ( node.m_nOperator == GENERIC_EXPR_UNARY_NOT )
	{
		const bool b = pOut->GetBool();
		pOut->ConvertToBasicType( OV3_BASIC_BOOL ); // for its diagnostics
		pOut->SetBool( !b );
		return 0;
	}
	if ( node.m_nOperator != GENERIC_EXPR_UNARY_NEGATE )
		return 1;
	switch ( pOut->GetBasicType() )
	{
	case OV3_BASIC_INT:
		pOut->SetInt64( NegateBits( pOut->GetPayload() ) );
		return 0;
	case OV3_BASIC_UINT:
	{
		// The conversion reports a pointer (whose value is then 0); a pattern beyond the signed range is reported
		// here, since the conversion keeps every 64-bit pattern silently.
		const bool bPointer = IsPointer( *pOut );
		const uint64_t nBits = bPointer ? 0 : pOut->GetPayload();
		if ( !bPointer && nBits > uint64_t( INT64_MAX ) )
		{
			char szSource[ NUMBER_TO_STRING_SIZE ];
			char szResult[ NUMBER_TO_STRING_SIZE ];
			V_StringParseError( V_PARSE_LEVEL_WARNING, nullptr, "Cast of %s loses value information (returning %s)\n",
				V_UInt64ToString_Unsafe( nBits, szSource ), V_Int64ToString_Unsafe( int64_t( nBits ), szResult ) );
		}
		pOut->ConvertToBasicType( OV3_BASIC_INT );
		pOut->SetInt64( NegateBits( nBits ) );
		return 0;
	}
	default:
	{
		const double d = pOut->GetDouble();
		pOut->ConvertToBasicType( OV3_BASIC_DOUBLE );
		pOut->SetDouble( -d );
		return 0;
	}
	}
}

int32_t EvaluateVariable( const GenericExprEvalContext_t &context, const CGenericExpr_VariableReference &node, Orvane3 *pOut, CBufferString &err )
{
	const int32_t nSymbol = node.m_nSymbol;
	Orvane3 *pValue = nullptr;
	if ( context.m_ppVariableNodes && nSymbol >= 0 && nSymbol < context.m_nValueCount )
		pValue = context.m_ppVariableNodes[ nSymbol ];
	if ( pValue )
	{
		if ( pValue != pOut )
			pOut->CopyFrom( pValue );
		return 0;
	}
	if ( context.m_bUnknownVariablesAsNames )
	{
		pOut->SetString( node.m_Name.Get() );
		return 0;
	}
	return Fail( err, "Unknown variable %s", node.m_Name.Get() );
}

// The member a property names, in place in its operand: the operand is read in place or evaluated into a
// temporary, and then *ppMember is either the member itself (the operand was read in place) or a copy of it in
// the node *ppMember points to on entry (the operand was a temporary, which goes).
int32_t EvaluateProperty( const GenericExprEvalContext_t &context, const CGenericExpr_Property &node, const Orvane3 **ppMember, CBufferString &err )
{
	CTempNode operand;
	const Orvane3 *pOperand;
	if ( EvaluateOperand( context, node.m_pOperand, operand, &pOperand, err ) != 0 )
		return 1;
	const CBufferString &name = node.m_MemberName;
	const StringToken_t nToken = name.IsEmpty() ? 0 : MakeStringToken( name.Get(), size_t( name.Length() ) );
	const Orvane3 *pMember = pOperand->FindMember( COV3MemberName( nToken, -1, name.Get() ) );
	if ( !pMember )
		return Fail( err, "Unknown property %s", name.Get() );
	if ( pOperand == &operand.m_Node )
		const_cast<Orvane3 *>( *ppMember )->CopyFrom( pMember );
	else
		*ppMember = pMember;
	return 0;
}

// A node's value as a double for the equality, and whether it converted exactly (a text that parses counts).
bool ToDoubleExactly( const Orvane3 &node, double *pValue )
{
	char szSource[ NUMBER_TO_STRING_SIZE ];
	char szResult[ NUMBER_TO_STRING_SIZE ];
	const uint64_t nPayload = node.GetPayload();
	switch ( node.GetBasicType() )
	{
	case OV3_BASIC_NULL:
		*pValue = 0.0;
		return true;
	case OV3_BASIC_BOOL:
		*pValue = uint8_t( nPayload ) ? 1.0 : 0.0;
		return true;
	case OV3_BASIC_DOUBLE:
		*pValue = std::bit_cast<double>( nPayload );
		return true;
	case OV3_BASIC_INT:
	{
		const int64_t n = int64_t( nPayload );
		const double d = double( n );
		*pValue = d;
		// 2^63 is the one double an int64 rounds up to that does not convert back.
		if ( d < 9223372036854775808.0 && int64_t( d ) == n )
			return true;
		V_StringParseError( EQUALITY_REPORT_LEVEL, nullptr, "Cast of %s loses value information (returning %s)\n",
			V_Int64ToString_Unsafe( n, szSource ), V_DoubleToString_Unsafe( d, szResult ) );
		return false;
	}
	case OV3_BASIC_UINT:
	{
		if ( IsPointer( node ) )
		{
			V_StringParseError( EQUALITY_REPORT_LEVEL, nullptr, "Pointers cannot be used as numeric values" );
			return false;
		}
		const double d = double( nPayload );
		*pValue = d;
		if ( d < 18446744073709551616.0 && uint64_t( d ) == nPayload )
			return true;
		V_StringParseError( EQUALITY_REPORT_LEVEL, nullptr, "Cast of %s loses value information (returning %s)\n",
			V_UInt64ToString_Unsafe( nPayload, szSource ), V_DoubleToString_Unsafe( d, szResult ) );
		return false;
	}
	case OV3_BASIC_STRING:
	{
		bool bParsed = false;
		*pValue = V_StringToFloat64( node.GetString(), 0.0, &bParsed, nullptr, EQUALITY_REPORT_LEVEL );
		return bParsed;
	}
	default:
		V_StringParseError( EQUALITY_REPORT_LEVEL, nullptr, "Unsupported OV3 basic type '%s' (%d)!", Orvane3::GetBasicTypeName( node.GetBasicType() ),
			int( node.GetBasicType() ) );
		return false;
	}
}
} // namespace

int32_t EvaluateGenericExpr( const GenericExprEvalContext_t &context, const CGenericExprPart *pNode, Orvane3 *pOut, CBufferString &err )
{
	if ( !pNode )
		return 1;
	switch ( pNode->GetKind() )
	{
	case GENERIC_EXPR_STRING_LITERAL:
		pOut->SetString( static_cast<const CGenericExpr_StringLiteral *>( pNode )->m_Text.Get() );
		return 0;
	case GENERIC_EXPR_FLOAT_LITERAL:
		pOut->SetDouble( static_cast<const CGenericExpr_FloatLiteral *>( pNode )->m_flValue );
		return 0;
	case GENERIC_EXPR_INT_LITERAL:
		pOut->SetInt32( static_cast<const CGenericExpr_IntLiteral *>( pNode )->m_nValue );
		return 0;
	case GENERIC_EXPR_BOOL_LITERAL:
		pOut->SetBool( static_cast<const CGenericExpr_BoolLiteral *>( pNode )->m_bValue != 0 );
		return 0;
	case GENERIC_EXPR_VARIABLE_REFERENCE:
		return EvaluateVariable( context, *static_cast<const CGenericExpr_VariableReference *>( pNode ), pOut, err );
	case GENERIC_EXPR_PROPERTY:
	{
		const Orvane3 *pMember = pOut;
		if ( EvaluateProperty( context, *static_cast<const CGenericExpr_Property *>( pNode ), &pMember, err ) != 0 )
			return 1;
		if ( pMember != pOut )
			pOut->CopyFrom( pMember );
		return 0;
	}
	case GENERIC_EXPR_FUNCTION_CALL:
		return Fail( err, "Functions not supported in this evaluator (%s)", static_cast<const CGenericExpr_FunctionCall *>( pNode )->m_Name.Get() );
	case GENERIC_EXPR_TERNARY_CONDITIONAL:
	{
		const auto *pTernary = static_cast<const CGenericExpr_TernaryConditional *>( pNode );
		CTempNode scratch;
		const Orvane3 *pCondition;
		if ( EvaluateOperand( context, pTernary->m_pCondition, scratch, &pCondition, err ) != 0 )
			return 1;
		return EvaluateGenericExpr( context, TruthOf( *pCondition ) ? pTernary->m_pTrue : pTernary->m_pFalse, pOut, err );
	}
	case GENERIC_EXPR_UNARY:
		return EvaluateUnary( context, *static_cast<const CGenericExpr_Unary *>( pNode ), pOut, err );
	case GENERIC_EXPR_BINARY:
		return EvaluateBinary( context, *static_cast<const CGenericExpr_Binary *>( pNode ), pOut, err );
	default:
		return 1;
	}
}

bool GenericExprValuesEqual( Orvane3 &a, Orvane3 &b )
{
	if ( a.IsString() )
	{
		if ( b.IsString() )
			return strcmp( a.GetString(), b.GetString() ) == 0;
		if ( b.GetBasicType() == OV3_BASIC_INT && b.GetPayload() == 0 )
			return a.GetString()[ 0 ] == '\0';
	}
	double da;
	double db;
	if ( !ToDoubleExactly( a, &da ) || !ToDoubleExactly( b, &db ) )
		return a.IsEqual( &b );
	return da == db;
}
