// The cursor object: creation, destruction, the host-interface set, the accessors, and the operations whose
// behaviour other units of the runtime provide.
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/execution_history.h"

#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/cursor_control_storage.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/recycled_blocks.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/values/reflected_class.h"

// Described without fields: the service never makes cursors, and asks a cursor for its own class.
template <> struct ZeltoReflection<CZeltoExecCursor> : ZeltoSchemaOnlyReflection<CZeltoExecCursor>
{
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZeltoExecCursor );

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

namespace
{

void TakeHostInterface( ZeltoHostInterfaceSet_t &set, int q, void *pInterface )
{
	if ( pInterface )
	{
		set.m_nMask |= uint64_t( 1 ) << q;
		set.m_pInterfaces[ q ] = pInterface;
	}
}

} // namespace

void BuildHostInterfaceSet( ZeltoHostInterfaceSet_t &set, IZeltoHost_Unknown &object )
{
	// The seven queries in order, each called directly (this runs at the first run of every cursor).
	static_assert( ZELTO_HOST_QUERY_COUNT == 7 );
	TakeHostInterface( set, 0, object.QueryHostInterface0() );
	TakeHostInterface( set, 1, object.QueryHostInterface1() );
	TakeHostInterface( set, 2, object.QueryHostInterface2() );
	TakeHostInterface( set, 3, object.QueryHostInterface3() );
	TakeHostInterface( set, 4, object.QueryHostInterface4() );
	TakeHostInterface( set, 5, object.QueryHostInterface5() );
	TakeHostInterface( set, 6, object.QueryHostInterface6() );
}

CZeltoExecCursor::CZeltoExecCursor( CBaseZeltoGraphInstance *pInstance, CZeltoExecCursor *pParent )
	: m_pGraphInstance( pInstance ), m_nCursorID( int32_t( pInstance->m_nNextCursorID++ ) ),
	  m_nParentCursorID( pParent ? pParent->m_nCursorID : -1 )
{
	++pInstance->m_nLiveCursorCount;
	LogLifecycle( "CZeltoExecCursor()" );
}

void *CZeltoExecCursor::operator new( size_t nSize )
{
	return ZeltoTakeRecycledBlock( nSize );
}

void CZeltoExecCursor::operator delete( void *pCursor, size_t nSize )
{
	ZeltoRecycleBlock( pCursor, nSize );
}

CZeltoExecCursor::~CZeltoExecCursor()
{
	if ( IsYielded() )
		Unyield();
	// Never left behind in the yielded list (a shutdown deletes the list's head until it is empty).
	m_pGraphInstance->RemoveYieldedCursor( this );
	// States a selector stored and never released still belong to their cells.
	ReleaseRequirementStates();

	// A condition child that goes away stops counting for the cursor it evaluated for.
	if ( m_pControlStorage )
	{
		if ( CZeltoExecCursor *pParent = m_pControlStorage->m_pParentLink )
		{
			if ( pParent->m_pControlStorage && pParent->m_pControlStorage->m_nLiveChildren > 0 )
			{
				--pParent->m_pControlStorage->m_nLiveChildren;
				ZeltoHistoryMarkObservableComputation( *this );
			}
		}
		delete m_pControlStorage;
		m_pControlStorage = nullptr;
	}

	LogLifecycle( "~CZeltoExecCursor()" );
	--m_pGraphInstance->m_nLiveCursorCount;
	m_pGraphInstance = nullptr;
	if ( m_pHostInterfaces )
		ZeltoRecycleBlock( m_pHostInterfaces, sizeof( ZeltoHostInterfaceSet_t ) );
	m_pHostInterfaces = nullptr;

	for ( CZeltoRegisterFile *pFrame : m_CallerFrames )
		delete pFrame;
	m_CallerFrames.Purge();
	// The pending error text and the active frame go with their members' destructors.
}

void CZeltoExecCursor::LogLifecycle( const char *pszWhat )
{
	if ( ZeltoIsTraceEnabled() )
		LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "Cursor[ ptr:%p | id:%d | graph:%p ]: %s\n", static_cast<void *>( this ), m_nCursorID,
		static_cast<void *>( m_pGraphInstance ), pszWhat );
}

const SchemaClassInfo_t *CZeltoExecCursor::GetSchemaClassBinding() const { return g_SchemaClass_CZeltoExecCursor.m_pBinding; }

void CZeltoExecCursor::RetireAndDelete()
{
	ZeltoHistoryMarkRetired( *this );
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
	ZeltoHostInterfaceSet_t *pSet = new ( ZeltoTakeRecycledBlock( sizeof( ZeltoHostInterfaceSet_t ) ) ) ZeltoHostInterfaceSet_t;
	BuildHostInterfaceSet( *pSet, *static_cast<IZeltoHost_Unknown *>( this ) );
	BuildHostInterfaceSet( *pSet, *m_pGraphInstance );
	m_pHostInterfaces = pSet;
	return *pSet;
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
