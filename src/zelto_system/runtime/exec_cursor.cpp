// The cursor object: creation, destruction, the host-interface set, the accessors, and the operations whose
// behaviour other units of the runtime provide.
#include "zelto_system/runtime/exec_cursor.h"

#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"

void *IZeltoHost_Unknown::QueryHostInterface( int q )
{
	switch ( q )
	{
	case 0:
		return QueryHostInterface0();
	case 1:
		return QueryHostInterface1();
	case 2:
		return QueryHostInterface2();
	case 3:
		return QueryHostInterface3();
	case 4:
		return QueryHostInterface4();
	case 5:
		return QueryHostInterface5();
	case 6:
		return QueryHostInterface6();
	default:
		return nullptr;
	}
}

void BuildHostInterfaceSet( ZeltoHostInterfaceSet_t &set, IZeltoHost_Unknown &object )
{
	for ( int q = 0; q < ZELTO_HOST_QUERY_COUNT; ++q )
	{
		if ( void *pInterface = object.QueryHostInterface( q ) )
		{
			set.m_nMask |= uint64_t( 1 ) << q;
			set.m_pInterfaces[ q ] = pInterface;
		}
	}
}

CZeltoExecCursor::CZeltoExecCursor( CBaseZeltoGraphInstance *pInstance, CZeltoExecCursor *pParent )
	: m_pGraphInstance( pInstance ), m_nCursorID( int32_t( pInstance->m_nNextCursorID++ ) ),
	  m_nParentCursorID( pParent ? pParent->m_nCursorID : -1 )
{
	LogLifecycle( "CZeltoExecCursor()" );
}

CZeltoExecCursor::~CZeltoExecCursor()
{
	if ( IsYielded() )
		Unyield();
	// States a selector stored and never released still belong to their cells.
	ReleaseRequirementStates();

	// A condition child that goes away stops counting for the cursor it evaluated for.
	if ( m_pControlStorage )
	{
		if ( CZeltoExecCursor *pParent = m_pControlStorage->m_pParentLink )
		{
			if ( pParent->m_pControlStorage && pParent->m_pControlStorage->m_nLiveChildren > 0 )
				--pParent->m_pControlStorage->m_nLiveChildren;
		}
		delete m_pControlStorage;
		m_pControlStorage = nullptr;
	}

	LogLifecycle( "~CZeltoExecCursor()" );
	m_pGraphInstance = nullptr;
	delete m_pHostInterfaces;
	m_pHostInterfaces = nullptr;

	for ( CZeltoRegisterFile *pFrame : m_CallerFrames )
		delete pFrame;
	m_CallerFrames.Purge();
	m_PendingErrorMessage.Set( nullptr );
}

void CZeltoExecCursor::LogLifecycle( const char *pszWhat )
{
	LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "Cursor[ ptr:%p | id:%d | graph:%p ]: %s\n", static_cast<void *>( this ), m_nCursorID,
		static_cast<void *>( m_pGraphInstance ), pszWhat );
}

const SchemaClassInfo_t *CZeltoExecCursor::GetSchemaClassBinding() const
{
	// The cursor class is described to the schema with the cursor documents.
	return nullptr;
}

void CZeltoExecCursor::RetireAndDelete()
{
	// The execution history marks the cursor retired once the history exists; until then there is nothing to mark.
	delete this;
}

ZeltoSymbol_t CZeltoExecCursor::GetClockScope() const
{
	float flTime = 0.0f;
	ZeltoSymbol_t scope;
	if ( m_pGraphInstance )
		m_pGraphInstance->GetTime( flTime, scope );
	return scope;
}

const CZeltoGraphDef *CZeltoExecCursor::GetGraphDef() const
{
	return m_pGraphInstance ? m_pGraphInstance->GetGraphDef() : nullptr;
}

const CZelto_Chunk *CZeltoExecCursor::GetDefinitionChunk( int32_t c ) const
{
	const CZeltoGraphDef *pDef = GetGraphDef();
	return pDef && c >= 0 && c < pDef->m_Chunks.Count() ? pDef->m_Chunks[ c ] : nullptr;
}

int32_t CZeltoExecCursor::GetCurrentInstructionFlowNodeID() const
{
	const CZelto_Chunk *pChunk = m_ActiveFrame.GetChunk();
	const CZelto_InstructionDebug *pDebug = pChunk ? pChunk->GetInstructionDebug( m_ActiveFrame.GetInstructionIndex() ) : nullptr;
	return pDebug ? int32_t( pDebug->m_nFlowNodeID ) : -1;
}

const ZeltoHostInterfaceSet_t &CZeltoExecCursor::BuildHostInterfaces()
{
	m_pHostInterfaces = new ZeltoHostInterfaceSet_t;
	BuildHostInterfaceSet( *m_pHostInterfaces, *static_cast<IZeltoHost_Unknown *>( this ) );
	BuildHostInterfaceSet( *m_pHostInterfaces, *m_pGraphInstance );
	return *m_pHostInterfaces;
}

CZeltoCursorControlStorage &CZeltoExecCursor::EnsureControlStorage()
{
	if ( !m_pControlStorage )
		m_pControlStorage = new CZeltoCursorControlStorage;
	return *m_pControlStorage;
}

void CZeltoExecCursor::FailUnsupported( const char *pszOperation )
{
	LogError( "Cursor operation '%s' is not available in this runtime", pszOperation );
	Complete( ZeltoCursorExecResult_t::Failed );
}

// ---- Operations whose behaviour the other units of the runtime provide ----
// Each one that a definition can reach fails the cursor with a report rather than pretending to succeed.

bool CZeltoExecCursor::SaveYieldedCursor( COV3TransferSaveContext & ) const
{
	return false;
}

bool CZeltoExecCursor::LoadYieldedCursor( COV3TransferLoadContext & )
{
	FailUnsupported( "LoadYieldedCursor" );
	return false;
}
