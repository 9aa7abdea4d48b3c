// Compiling an expression: the parse through the driver, then the numbering of its names.
#include "mathlib/extended/generic_expr.h"

#include <cstring>

#include "kovo0/bufferstring.h"
#include "mathlib/extended/generic_expr_driver.h"

namespace
{
// A table symbol widened into a node's index field; a full table gives no symbol.
int32_t SymbolIndex( CUtlSymbol symbol )
{
	return symbol.IsValid() ? int32_t( UtlSymId_t( symbol ) ) : -1;
}
} // namespace

CGenericExpr::CGenericExpr() : m_VariableSymbols( 16, false ), m_FunctionSymbols( 16, false ) {}

CGenericExpr::~CGenericExpr()
{
	CGenericExprPart::DeleteTree( m_pRoot );
	m_FunctionSymbols.Purge();
	m_VariableSymbols.Purge();
}

void CGenericExpr::Clear()
{
	CGenericExprPart::DeleteTree( m_pRoot );
	m_pRoot = nullptr;
	m_FunctionSymbols.RemoveAll();
	m_VariableSymbols.RemoveAll();
}

bool CGenericExpr::Parse( const char *pText, CBufferString *pErr )
{
	Clear();

	CBufferString localErr;
	CBufferString &err = pErr ? *pErr : localErr;
	GenericExprParseState_t state( &m_pRoot, err );
	CGenericExprRecognizerLease recognizers;

	bool bOk = ParseGenericExprText( recognizers.Get(), state, pText, pText ? strlen( pText ) : 0 ) && !state.HasErrors();
	if ( bOk && !m_pRoot )
	{
		err.Set( "No data" );
		bOk = false;
	}
	if ( bOk )
	{
		BindSymbols( m_pRoot );
		for ( int i = 0; i < m_VariableSymbols.GetNumStrings(); ++i )
		{
			const char *pName = m_VariableSymbols.String( CUtlSymbol( UtlSymId_t( i ) ) );
			if ( pName[ 0 ] == '$' )
			{
				err.Format( "Disallowed variable name: %s", pName );
				bOk = false;
				break;
			}
		}
	}

	if ( bOk )
	{
		state.KeepNodes();
	}
	else
	{
		// Every node of the text, in the tree or not, is in the parse state's list.
		m_pRoot = nullptr;
		state.FreeNodes();
		m_FunctionSymbols.RemoveAll();
		m_VariableSymbols.RemoveAll();
	}
	return bOk;
}

// Depth first, left to right, with a stack of its own: a chain of operators is as deep as it is long.
void CGenericExpr::BindSymbols( CGenericExprPart *pRoot )
{
	CUtlVectorFixedGrowable<CGenericExprPart *, 16> pending;
	if ( pRoot )
		pending.AddToTail( pRoot );
	while ( !pending.IsEmpty() )
	{
		CGenericExprPart *pNode = pending.Tail();
		pending.Remove( pending.Count() - 1 );
		if ( pNode->GetKind() == GENERIC_EXPR_VARIABLE_REFERENCE )
		{
			auto *pVariable = static_cast<CGenericExpr_VariableReference *>( pNode );
			pVariable->m_nSymbol = SymbolIndex( m_VariableSymbols.AddString( pVariable->m_Name.Get() ) );
			continue;
		}
		if ( pNode->GetKind() == GENERIC_EXPR_FUNCTION_CALL )
		{
			auto *pCall = static_cast<CGenericExpr_FunctionCall *>( pNode );
			pCall->m_nSymbol = SymbolIndex( m_FunctionSymbols.AddString( pCall->m_Name.Get() ) );
		}
		// Unary and property operands, left then right, condition then branches, arguments: the child slots in
		// order, pushed last first.
		for ( int i = pNode->GetChildCount() - 1; i >= 0; --i )
		{
			if ( CGenericExprPart *pChild = pNode->GetChild( i ) )
				pending.AddToTail( pChild );
		}
	}
}
