// The graph load context: documents per keys source and the errors by scope.
#include "zelto_system/runtime/graph_load_context.h"

#include "foundation/documents/ov3_node.h"
#include "kovo0/dbg.h"

namespace
{
constexpr COV3MemberName kReporterInterface = COV3MemberName::FromText( ZELTO_GRAPH_LOAD_ERROR_REPORTER_INTERFACE );
} // namespace

CZeltoGraphLoadContext::CZeltoGraphLoadContext() : m_pLoadContext( &m_OwnLoadContext )
{
	// Only this constructor registers the reporter; the one taking a caller's context leaves that
	// to the caller.
	m_pLoadContext->AddTransferInterface( kReporterInterface, static_cast<IZeltoGraphLoadErrorReporter *>( this ) );
}

CZeltoGraphLoadContext::CZeltoGraphLoadContext( COV3TransferLoadContext &loadContext ) : m_pLoadContext( &loadContext ) {}

CZeltoGraphLoadContext::~CZeltoGraphLoadContext()
{
	// The value is released by hand before its node goes; the test is for ReleaseValue, since
	// delete accepts null.
	if ( m_pErrors )
		m_pErrors->ReleaseValue();
	delete m_pErrors;
}

void CZeltoGraphLoadContext::PushScope( const COV3MemberName &key ) { m_Scopes.AddToTail( key ); }

void CZeltoGraphLoadContext::ReportError( const char *pszText )
{
	if ( m_Scopes.Count() == 0 )
		return;
	if ( !m_pErrors )
	{
		m_pErrors = new Orvane3;
		m_pErrors->InitNull();
	}
	// Only the innermost scope names the entry: with "a" then "b" open, the error lands under "b",
	// not under "a".
	m_pErrors->InsertMember( m_Scopes.Tail() )->SetString( pszText ? pszText : "" );
}

void CZeltoGraphLoadContext::PopScope()
{
	Assert( m_Scopes.Count() > 0 );
	// Tested again because Assert may be compiled out: an unmatched pop would otherwise remove
	// index -1.
	if ( m_Scopes.Count() > 0 )
		m_Scopes.Remove( m_Scopes.Count() - 1 );
}

const Orvane3 *CZeltoGraphLoadContext::GetDocument( ZeltoVariableKeysSource_t nSource ) const
{
	const int i = int( nSource );
	return i >= 0 && i < int( ZeltoVariableKeysSource_t::COUNT ) ? m_pDocuments[ i ] : nullptr;
}

void CZeltoGraphLoadContext::SetDocument( ZeltoVariableKeysSource_t nSource, const Orvane3 *pDocument )
{
	const int i = int( nSource );
	Assert( i >= 0 && i < int( ZeltoVariableKeysSource_t::COUNT ) );
	// An out-of-range source, COUNT included, stores nothing. Only the pointer is kept, so the
	// document must outlive its use here; null clears the entry.
	if ( i >= 0 && i < int( ZeltoVariableKeysSource_t::COUNT ) )
		m_pDocuments[ i ] = pDocument;
}
