// Document transfer contexts: error lines, member paths, node stacks, transfer interfaces.
#include "foundation/documents/ov3_transfer.h"

#include <cstdarg>

#include "kovo0/dbg.h"

namespace
{
// Stands in for a member name with neither text nor token and for a null path text. Path entries
// keep only the pointer, which a static literal allows.
const char *const s_pEmptyMemberName = "<empty member name>";

// The record of one reported error: severity 2, no file, no line or column.
void FormatErrorRecord( OV3ErrorInfo_t &info, const char *pFormat, va_list args )
{
	info.m_Message.AppendFormatV( pFormat, args );
	info.m_nSeverity = V_PARSE_LEVEL_ERROR;
	info.m_nLine = 0;
	info.m_nColumn = 0;
}

void PushNodeOn( CUtlLeanVector<Orvane3 *> &stack, Orvane3 *&pCurrent, Orvane3 *pNode )
{
	pCurrent = pNode;
	// A null node is pushed like any other and counts as a level, so the matching PopNode still
	// balances.
	stack.AddToTail( pNode );
}

int PopNodeOff( CUtlLeanVector<Orvane3 *> &stack, Orvane3 *&pCurrent )
{
	AssertMsg( stack.Count() > 0, "PopNode without PushNode" );
	// On an empty stack nothing is removed: current becomes null and the returned depth is 0.
	if ( stack.Count() > 0 )
		stack.Remove( stack.Count() - 1 );
	pCurrent = stack.Count() > 0 ? stack.Tail() : nullptr;
	return stack.Count();
}
} // namespace

// ---- Base ----

COV3TransferContextBase::COV3TransferContextBase()
	: m_bOk( 1 ), m_pSourceName( "" ), m_pOwnerObject( nullptr ), m_nErrorLines( 0 ), m_nErrorsNotShown( 0 ), m_nShownErrorTextLength( 0 )
{
}

void COV3TransferContextBase::OnError( const OV3ErrorInfo_t &info )
{
	// Comes before the cap check, so an error that is only counted still clears the flag.
	if ( info.m_nSeverity == V_PARSE_LEVEL_ERROR )
		m_bOk = 0;
	// Lines of every severity use up the cap, not just those of severity 2.
	if ( m_nErrorLines >= OV3_TRANSFER_MAX_ERROR_LINES )
	{
		// Past the cap only the count grows: the last line is rewritten to say how many more there were.
		++m_nErrorsNotShown;
		// Cuts the previous closing line off before writing the new one: record 101 ends the text
		// with a count of 1, and record 102 replaces that with 2.
		m_ErrorText.Truncate( int( m_nShownErrorTextLength ) );
		m_ErrorText.AppendFormat( "\n(%u more errors not shown)", m_nErrorsNotShown );
		return;
	}
	++m_nErrorLines;
	if ( !m_ErrorText.IsEmpty() )
		m_ErrorText.AppendChar( '\n' );
	FormatErrorLocation( info, m_ErrorText, ": " );
	m_ErrorText.Append( info.m_Message.Get() );
	// A record with no location and a blank message loses its newline here too, yet it has already
	// counted as a line.
	m_ErrorText.TrimTrailing( "\t\r\n " );
	// Taken after trimming, because the branch above truncates to exactly this length.
	m_nShownErrorTextLength = uint32_t( m_ErrorText.Length() );
}

const char *COV3TransferContextBase::GetSourceName( const OV3ErrorInfo_t & )
{
	return m_pSourceName;
}

void COV3TransferContextBase::ReportErrorV( const char *pFormat, va_list args )
{
	OV3ErrorInfo_t info;
	FormatErrorRecord( info, pFormat, args );
	OnError( info );
}

void COV3TransferContextBase::ReportError( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	ReportErrorV( pFormat, args );
	va_end( args );
}

void COV3TransferContextBase::ReportErrorDup( const char *pFormat, ... )
{
	va_list args;
	va_start( args, pFormat );
	ReportErrorV( pFormat, args );
	va_end( args );
}

void COV3TransferContextBase::AddTransferInterface( const COV3MemberName &name, void *pInterface )
{
	// Key and pointer are added together, so one index serves both vectors.
	m_InterfaceKeys.AddToTail( name.m_nToken );
	m_InterfacePointers.AddToTail( pInterface );
}

void *COV3TransferContextBase::GetTransferInterface( const COV3MemberName &name, bool bOptional )
{
	Assert( m_InterfaceKeys.Count() == m_InterfacePointers.Count() );
	const int i = m_InterfaceKeys.Find( name.m_nToken );
	if ( i >= 0 )
		return m_InterfacePointers[ i ];
	if ( !bOptional )
	{
		CBufferStringN<128> text;
		text.Format( "Missing required transfer interface: %s", name.m_pText ? name.m_pText : "" );
		// The finished text goes through "%s" so that a percent sign in the name is not read as a
		// format.
		ReportError( "%s", text.Get() );
	}
	return nullptr;
}

bool COV3TransferContextBase::CheckDepthLimit( int nDepth )
{
	// The caller has already pushed the node, so it is included: the root plus 62 nested nodes
	// gives 63 and passes, one more gives 64 and fails.
	if ( nDepth < OV3_TRANSFER_MAX_DEPTH )
		return true;
	ReportError( "Stack depth limit hit (%d)", nDepth );
	return false;
}

// ---- Save ----

COV3TransferSaveContext::COV3TransferSaveContext()
	: m_nScratchTotal( 0 ), m_pCurrentNode( nullptr ), m_bWorldspaceInterfaceOptional( 1 ), m_pSaveFilter( nullptr )
{
}

void COV3TransferSaveContext::ReportErrorDirect( const char *pFormat, ... )
{
	OV3ErrorInfo_t info;
	va_list args;
	va_start( args, pFormat );
	FormatErrorRecord( info, pFormat, args );
	va_end( args );
	// The qualified call skips virtual dispatch, whereas ReportErrorV reaches whatever override
	// the object has.
	COV3TransferSaveContext::OnError( info );
}

void COV3TransferSaveContext::PushNode( Orvane3 *pNode )
{
	PushNodeOn( m_NodeStack, m_pCurrentNode, pNode );
}

int COV3TransferSaveContext::PopNode()
{
	return PopNodeOff( m_NodeStack, m_pCurrentNode );
}

// ---- Load ----

COV3TransferLoadContext::COV3TransferLoadContext() : m_pScratchPool( nullptr ), m_pCurrentNode( nullptr ), m_bNoDefaults( 0 ) {}

void COV3TransferLoadContext::ReportErrorDirect( const char *pFormat, ... )
{
	OV3ErrorInfo_t info;
	va_list args;
	va_start( args, pFormat );
	FormatErrorRecord( info, pFormat, args );
	va_end( args );
	COV3TransferLoadContext::OnError( info );
}

void COV3TransferLoadContext::PushNode( Orvane3 *pNode )
{
	PushNodeOn( m_NodeStack, m_pCurrentNode, pNode );
}

int COV3TransferLoadContext::PopNode()
{
	return PopNodeOff( m_NodeStack, m_pCurrentNode );
}

void COV3TransferLoadContext::PushMemberName( const COV3MemberName &name )
{
	// Text is preferred over the token, which could only be shown as a hex number.
	if ( name.m_pText && name.m_pText[ 0 ] )
		m_PathStack.AddToTail( uint64_t( reinterpret_cast<uintptr_t>( name.m_pText ) ) );
	else if ( name.m_nToken != 0 )
		m_PathStack.AddToTail( PATH_TOKEN | name.m_nToken );
	else
		m_PathStack.AddToTail( uint64_t( reinterpret_cast<uintptr_t>( s_pEmptyMemberName ) ) );
}

void COV3TransferLoadContext::PushArrayIndex( int32_t nIndex )
{
	// The cast to unsigned stops a negative index from sign-extending over the kind bits: -1 keeps
	// its tag and prints as [4294967295].
	m_PathStack.AddToTail( PATH_ARRAY_INDEX | uint32_t( nIndex ) );
}

void COV3TransferLoadContext::PushPathText( const char *pText )
{
	m_PathStack.AddToTail( uint64_t( reinterpret_cast<uintptr_t>( pText ? pText : s_pEmptyMemberName ) ) );
}

void COV3TransferLoadContext::PopPath()
{
	AssertMsg( m_PathStack.Count() > 0, "PopPath without a path entry" );
	if ( m_PathStack.Count() > 0 )
		m_PathStack.Remove( m_PathStack.Count() - 1 );
}

bool COV3TransferLoadContext::AppendMemberPath( CBufferString &text )
{
	const int nCount = m_PathStack.Count();
	for ( int i = 0; i < nCount; ++i )
	{
		const uint64_t nEntry = m_PathStack[ i ];
		// A text pointer matches neither tag in its upper half, so it falls through to the last
		// branch.
		const uint64_t nKind = nEntry & PATH_KIND_MASK;
		if ( nKind == PATH_ARRAY_INDEX )
			text.AppendFormat( "[%u]", uint32_t( nEntry ) );
		else if ( nKind == PATH_TOKEN )
			text.AppendFormat( "{0x%x}", uint32_t( nEntry ) );
		else
		{
			// Only texts get a dot, so an index or token attaches directly to what precedes it.
			if ( i > 0 )
				text.AppendChar( '.' );
			text.Append( reinterpret_cast<const char *>( uintptr_t( nEntry ) ) );
		}
	}
	return nCount > 0;
}
