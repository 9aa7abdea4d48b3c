// The part of the graph instance that cursors rely on.
#include "zelto_system/runtime/graph_instance.h"

#include <cstring>

#include "kovo0/platform.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/diagnostics/exec_log.h"

CBaseZeltoGraphInstance::CBaseZeltoGraphInstance() = default;

CBaseZeltoGraphInstance::~CBaseZeltoGraphInstance()
{
	// The yielded cursors belong to the instance; each deletion takes its cursor out of the list, so work on a copy.
	CUtlVector<CZeltoExecCursor *> cursors;
	cursors.AddMultipleToTail( m_YieldedCursors.Count(), m_YieldedCursors.Base() );
	for ( CZeltoExecCursor *pCursor : cursors )
		delete pCursor;
}

CZeltoExecCursor *CBaseZeltoGraphInstance::CreateCursor( CZeltoExecCursor *pParent )
{
	return new CZeltoExecCursor( this, pParent );
}

void CBaseZeltoGraphInstance::GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const
{
	static const ZeltoSymbol_t s_DefaultTime( "DefaultTime" );
	flTime = float( Plat_FloatTime() );
	clockScope = s_DefaultTime;
}

void CBaseZeltoGraphInstance::ReportRunawayCursorCreation( CZeltoExecCursor *, uint32_t )
{
	if ( m_bPoisoned )
		return;
	CBufferStringN<256> description;
	GetDescription( description );
	ZeltoReportExecError( "Probable runaway cursor creation detected! Permanently disabling this graph instance (%s)", description.Get() );
	m_bPoisoned = true;
}

void CBaseZeltoGraphInstance::ReportProbableInfiniteLoop( CZeltoExecCursor *, int32_t nCount )
{
	CBufferStringN<256> description;
	GetDescription( description );
	ZeltoReportExecError( "Probable infinite loop detected! Terminating zelto cursor after %d consecutive instructions (%s)", nCount,
		description.Get() );
}

void CBaseZeltoGraphInstance::GetDescription( CBufferString &description ) const
{
	if ( m_bPoisoned )
		description.Append( "POISONED " );
	CResourceNameBuffer name;
	m_hDef.GetResourceName( name );
	const char *pszName = name.Get();
	const char *pszSlash = strrchr( pszName, '/' );
	description.AppendFormat( "%s (uid=%d)", pszSlash ? pszSlash + 1 : pszName, int( m_nInstanceID ) );
}

CZeltoExecCursor *CBaseZeltoGraphInstance::FindYieldedCursor( int32_t nCursorID ) const
{
	for ( CZeltoExecCursor *pCursor : m_YieldedCursors )
	{
		if ( pCursor->GetCursorID() == nCursorID )
			return pCursor;
	}
	return nullptr;
}
