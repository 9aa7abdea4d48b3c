// The syntax tree of the generic expression language: an abstract node and ten concrete kinds.
//
// Rules to keep:
//  - consumers dispatch on the kind number (GetKind), never on the class: the numbers are contract;
//  - a node owns every child it points to and nothing is shared; destroying a node destroys its subtree;
//  - children may be null (trees left by a failed parse): destruction, Equals and the child accessors skip or
//    compare them without dereferencing; GetChildSlot and GetArg give null for an index they have no slot for;
//  - symbol indices (-1 until CGenericExpr::BindSymbols numbers the names) never take part in Equals;
//  - no walk recurses once per operand of a chain of binary operators (a left-leaning spine of any length, since a
//    chain is one nesting level): destruction goes node by node, Equals loops down the left spine; every other
//    recursion is bounded by GENERIC_EXPR_MAX_NESTING.
#pragma once

#include <cstdint>

#include "foundation/utlvector.h"
#include "kovo0/bufferstring.h"

// Kind numbers of the concrete node classes.
enum GenericExprKind_t : uint32_t
{
	GENERIC_EXPR_UNARY = 0,
	GENERIC_EXPR_BINARY = 1,
	GENERIC_EXPR_TERNARY_CONDITIONAL = 2,
	GENERIC_EXPR_STRING_LITERAL = 3,
	GENERIC_EXPR_FLOAT_LITERAL = 4,
	GENERIC_EXPR_INT_LITERAL = 5,
	GENERIC_EXPR_BOOL_LITERAL = 6,
	GENERIC_EXPR_VARIABLE_REFERENCE = 7,
	GENERIC_EXPR_PROPERTY = 8,
	GENERIC_EXPR_FUNCTION_CALL = 9,
	GENERIC_EXPR_KIND_COUNT = 10,
};

// Operators of CGenericExpr_Unary.
enum GenericExprUnaryOp_t : uint32_t
{
	GENERIC_EXPR_UNARY_NOT = 1,
	GENERIC_EXPR_UNARY_NEGATE = 2,
};

// Operators of CGenericExpr_Binary.
enum GenericExprBinaryOp_t : uint32_t
{
	GENERIC_EXPR_BINARY_MUL = 1,
	GENERIC_EXPR_BINARY_DIV = 2,
	GENERIC_EXPR_BINARY_MOD = 3,
	GENERIC_EXPR_BINARY_ADD = 4,
	GENERIC_EXPR_BINARY_SUB = 5,
	GENERIC_EXPR_BINARY_LT = 6,
	GENERIC_EXPR_BINARY_GT = 7,
	GENERIC_EXPR_BINARY_LE = 8,
	GENERIC_EXPR_BINARY_GE = 9,
	GENERIC_EXPR_BINARY_EQ = 10,
	GENERIC_EXPR_BINARY_NE = 11,
	GENERIC_EXPR_BINARY_LOGICAL_AND = 12,
	GENERIC_EXPR_BINARY_LOGICAL_OR = 13,
};

// Deepest nesting of syntactic levels the parser accepts: the whole text is one, each parenthesis, argument list,
// unary prefix or ternary one more; a chain of binary operators is one level whatever its length.
constexpr int GENERIC_EXPR_MAX_NESTING = 256;
// Syntax errors the parser reports before it gives up on a text.
constexpr int GENERIC_EXPR_MAX_SYNTAX_ERRORS = 100;

class CGenericExprPart
{
public:
	explicit CGenericExprPart( uint32_t nKind ) : m_nKind( nKind ) {}
	virtual ~CGenericExprPart() = default;
	CGenericExprPart( const CGenericExprPart & ) = delete;
	CGenericExprPart &operator=( const CGenericExprPart & ) = delete;

	uint32_t GetKind() const { return m_nKind; }

	// Replaces out's text with a short name of this node alone (children are not described).
	virtual void Describe( CBufferString &out ) const = 0;
	// Structural equality of the two subtrees (kinds first, then per class; symbol indices ignored).
	virtual bool Equals( const CGenericExprPart &other ) const = 0;
	virtual int GetChildCount() const { return 0; }
	// The address of the child pointer for an index, so a caller can read or replace the child; null when the node
	// has no such slot.
	virtual CGenericExprPart **GetChildSlot( int nIndex ) { return nullptr; }
	CGenericExprPart *GetChild( int nIndex ) const
	{
		CGenericExprPart **pSlot = const_cast<CGenericExprPart *>( this )->GetChildSlot( nIndex );
		return pSlot ? *pSlot : nullptr;
	}

	// Equals on two child pointers that may be null: two nulls are equal, a null and a node are not.
	static bool ChildrenEqual( const CGenericExprPart *pA, const CGenericExprPart *pB );
	// Deletes a subtree (null does nothing) node by node: each node's children are detached before it goes, so no
	// destructor recurses.
	static void DeleteTree( CGenericExprPart *pRoot );

private:
	uint32_t m_nKind;
};

class CGenericExpr_Unary : public CGenericExprPart
{
public:
	CGenericExpr_Unary( uint32_t nOperator, CGenericExprPart *pOperand ) : CGenericExprPart( GENERIC_EXPR_UNARY ), m_nOperator( nOperator ), m_pOperand( pOperand ) {}
	~CGenericExpr_Unary() override;
	void Describe( CBufferString &out ) const override;
	bool Equals( const CGenericExprPart &other ) const override;
	int GetChildCount() const override { return 1; }
	CGenericExprPart **GetChildSlot( int nIndex ) override { return &m_pOperand; }

	uint32_t m_nOperator;
	CGenericExprPart *m_pOperand;
};

class CGenericExpr_Binary : public CGenericExprPart
{
public:
	CGenericExpr_Binary( uint32_t nOperator, CGenericExprPart *pLeft, CGenericExprPart *pRight )
		: CGenericExprPart( GENERIC_EXPR_BINARY ), m_nOperator( nOperator ), m_pLeft( pLeft ), m_pRight( pRight )
	{
	}
	~CGenericExpr_Binary() override;
	void Describe( CBufferString &out ) const override;
	bool Equals( const CGenericExprPart &other ) const override;
	int GetChildCount() const override { return 2; }
	CGenericExprPart **GetChildSlot( int nIndex ) override { return nIndex == 0 ? &m_pLeft : &m_pRight; }

	uint32_t m_nOperator;
	CGenericExprPart *m_pLeft;
	CGenericExprPart *m_pRight;
};

class CGenericExpr_TernaryConditional : public CGenericExprPart
{
public:
	CGenericExpr_TernaryConditional( CGenericExprPart *pCondition, CGenericExprPart *pTrue, CGenericExprPart *pFalse )
		: CGenericExprPart( GENERIC_EXPR_TERNARY_CONDITIONAL ), m_pCondition( pCondition ), m_pTrue( pTrue ), m_pFalse( pFalse )
	{
	}
	~CGenericExpr_TernaryConditional() override;
	void Describe( CBufferString &out ) const override;
	bool Equals( const CGenericExprPart &other ) const override;
	int GetChildCount() const override { return 3; }
	CGenericExprPart **GetChildSlot( int nIndex ) override { return nIndex == 0 ? &m_pCondition : nIndex == 1 ? &m_pTrue : &m_pFalse; }

	CGenericExprPart *m_pCondition;
	CGenericExprPart *m_pTrue;
	CGenericExprPart *m_pFalse;
};

class CGenericExpr_StringLiteral : public CGenericExprPart
{
public:
	// nQuoteFlag: 1 for a literal written in double quotes, 0 for single quotes.
	CGenericExpr_StringLiteral( const char *pText, uint32_t nQuoteFlag ) : CGenericExprPart( GENERIC_EXPR_STRING_LITERAL ), m_Text( pText ), m_nQuoteFlag( nQuoteFlag ) {}
	void Describe( CBufferString &out ) const override;
	bool Equals( const CGenericExprPart &other ) const override;

	CBufferString m_Text;
	uint32_t m_nQuoteFlag;
};

class CGenericExpr_FloatLiteral : public CGenericExprPart
{
public:
	explicit CGenericExpr_FloatLiteral( double flValue ) : CGenericExprPart( GENERIC_EXPR_FLOAT_LITERAL ), m_flValue( flValue ) {}
	void Describe( CBufferString &out ) const override;
	bool Equals( const CGenericExprPart &other ) const override;

	double m_flValue;
};

class CGenericExpr_IntLiteral : public CGenericExprPart
{
public:
	explicit CGenericExpr_IntLiteral( int32_t nValue ) : CGenericExprPart( GENERIC_EXPR_INT_LITERAL ), m_nValue( nValue ) {}
	void Describe( CBufferString &out ) const override;
	bool Equals( const CGenericExprPart &other ) const override;

	int32_t m_nValue;
};

class CGenericExpr_BoolLiteral : public CGenericExprPart
{
public:
	explicit CGenericExpr_BoolLiteral( bool bValue ) : CGenericExprPart( GENERIC_EXPR_BOOL_LITERAL ), m_bValue( bValue ? 1 : 0 ) {}
	void Describe( CBufferString &out ) const override;
	bool Equals( const CGenericExprPart &other ) const override;

	uint8_t m_bValue;
};

class CGenericExpr_VariableReference : public CGenericExprPart
{
public:
	explicit CGenericExpr_VariableReference( const char *pName ) : CGenericExprPart( GENERIC_EXPR_VARIABLE_REFERENCE ), m_Name( pName ) {}
	void Describe( CBufferString &out ) const override;
	bool Equals( const CGenericExprPart &other ) const override;

	CBufferString m_Name;
	int32_t m_nSymbol = -1;
};

class CGenericExpr_Property : public CGenericExprPart
{
public:
	CGenericExpr_Property( CGenericExprPart *pOperand, const char *pMemberName ) : CGenericExprPart( GENERIC_EXPR_PROPERTY ), m_pOperand( pOperand ), m_MemberName( pMemberName ) {}
	~CGenericExpr_Property() override;
	void Describe( CBufferString &out ) const override;
	bool Equals( const CGenericExprPart &other ) const override;
	int GetChildCount() const override { return 1; }
	CGenericExprPart **GetChildSlot( int nIndex ) override { return &m_pOperand; }

	CGenericExprPart *m_pOperand;
	CBufferString m_MemberName;
};

class CGenericExpr_FunctionCall : public CGenericExprPart
{
public:
	explicit CGenericExpr_FunctionCall( const char *pName ) : CGenericExprPart( GENERIC_EXPR_FUNCTION_CALL ), m_Name( pName ) {}
	~CGenericExpr_FunctionCall() override;
	void Describe( CBufferString &out ) const override;
	bool Equals( const CGenericExprPart &other ) const override;
	int GetChildCount() const override { return GetArgCount(); }
	CGenericExprPart **GetChildSlot( int nIndex ) override { return m_Args.IsValidIndex( nIndex ) ? &m_Args[ nIndex ] : nullptr; }
	virtual int GetArgCount() const { return m_Args.Count(); }
	virtual CGenericExprPart *GetArg( int nIndex ) const { return m_Args.IsValidIndex( nIndex ) ? m_Args[ nIndex ] : nullptr; }

	CBufferString m_Name;
	CUtlVector<CGenericExprPart *> m_Args;
	int32_t m_nSymbol = -1;
};
