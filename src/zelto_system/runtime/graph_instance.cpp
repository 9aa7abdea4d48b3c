// The life of a graph instance: construction, initialisation from a definition, shutdown and destruction, and its
// clock, domain, description and runaway reports.
#include "zelto_system/runtime/graph_instance.h"

#include <cstring>

#include "engine/schema_interface.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_text.h"
#include "foundation/documents/ov3_transfer.h"
#include "foundation/stringtoken.h"
#include "kovo0/platform.h"
#include "kovo0/strtools.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/cell_base.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/blackboard_view.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/execution_history.h"
#include "zelto_system/runtime/graph_instance_debugger.h"
#include "zelto_system/runtime/graph_load_context.h"
#include "zelto_system/runtime/runtime_services.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/reflected_class.h"
#include "zelto_system/values/value_document.h"

namespace
{

// Callers test this first, so resource names are looked up for the trace only when the channel
// takes messages.
bool IsTraceEnabled() { return LoggingSystem_IsChannelEnabled( ZeltoLogChannel(), LS_MESSAGE ); }

const char *ReloadingText( bool bReloading ) { return bReloading ? "Reloading" : "NotReloading"; }

const ZeltoSymbol_t &BaseDomainSymbol()
{
	// A function static, so the symbol is made at the first call and not during static
	// initialisation.
	static const ZeltoSymbol_t s_BaseDomain( "BaseDomain" );
	return s_BaseDomain;
}

// An item with ZELTO_STORAGE_OFFSET_NONE owns no bytes. Building, loading and destroying must all
// skip it alike, or one of them would touch a value that was never built.
bool HasStorage( uint16_t nOffset ) { return nOffset != ZELTO_STORAGE_OFFSET_NONE; }

} // namespace

// Described without fields: the service never makes instances, and asks an instance for its own class.
template <> struct ZeltoReflection<CBaseZeltoGraphInstance> : ZeltoSchemaOnlyReflection<CBaseZeltoGraphInstance>
{
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CBaseZeltoGraphInstance );

const SchemaClassInfo_t *CBaseZeltoGraphInstance::GetSchemaClassBinding() const { return g_SchemaClass_CBaseZeltoGraphInstance.m_pBinding; }

// The history is made here and lives until the destructor. InitInstance_Internal and Shutdown use
// the pointer without a null test, so nothing may reset it in between.
CBaseZeltoGraphInstance::CBaseZeltoGraphInstance() : m_pExecutionHistory( new CZeltoGraphExecutionHistory )
{
	if ( IsTraceEnabled() )
		LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "CBaseZeltoGraphInstance::CBaseZeltoGraphInstance( %p )\n", static_cast<void *>( this ) );
}

CBaseZeltoGraphInstance::~CBaseZeltoGraphInstance()
{
	if ( IsTraceEnabled() )
		LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "CBaseZeltoGraphInstance::~CBaseZeltoGraphInstance( %p )\n", static_cast<void *>( this ) );
#if defined( ZELTO_DEBUG_ASSERTS )
	// The run would go on with this instance freed: no way to recover, so the debug build stops here.
	if ( ZeltoIsInstanceRunningOnThisThread( this ) )
	{
		Assert_ConditionFailed_Fatal( __FILE__, __LINE__, "!ZeltoIsInstanceRunningOnThisThread( this )",
			"a graph instance is destroyed from inside a run of one of its own cursors (a bound function, host call, listener or debugger "
			"callback of that run); destroy it once the call that started the run has returned" );
	}
#endif
	// Shutdown has to come first: it reaches the definition through m_hDef to destroy the values
	// by type, and it clears the history. Only then can the handle and the history go.
	Shutdown( false );
	m_hDef.Release();
	delete m_pExecutionHistory;
}

ZeltoSymbol_t CBaseZeltoGraphInstance::GetDomainSymbol() const { return ZeltoSymbol_t( GetDomainName() ); }

// Accepts the base domain alone, and InitInstance_Internal refuses a definition whose domain is
// not accepted. The second argument has no effect here.
bool CBaseZeltoGraphInstance::IsDomain( const ZeltoSymbol_t &domain, bool ) const { return domain.m_Symbol == BaseDomainSymbol().m_Symbol; }

// The caller receives a bare pointer. Shutdown deletes only the cursors that are in the yielded
// list at that time.
CZeltoExecCursor *CBaseZeltoGraphInstance::CreateCursor( CZeltoExecCursor *pParent ) { return new CZeltoExecCursor( this, pParent ); }

bool CBaseZeltoGraphInstance::AdmitNewCursor( CZeltoExecCursor *pCreator )
{
	// With a limit of 100, a count of 99 is admitted and a count of 100 is refused. The base
	// class's report of a refusal also poisons the instance.
	if ( m_nLiveCursorCount < m_nLiveCursorLimit )
		return true;
	ReportRunawayCursorCreation( pCreator, ZELTO_RUNAWAY_LIVE_CURSOR_LIMIT );
	return false;
}

bool CBaseZeltoGraphInstance::Init( const CStrongHandle &hDef, CZeltoGraphLoadContext *pLoadContext, uint32_t nInstanceID )
{
	// The live values belong to the definition held now: they go before another one is bound.
	if ( m_bInitialized )
		Shutdown( true );
	m_hDef.Assign( hDef );
	m_nInstanceID = nInstanceID;
	// If this fails, the new handle and id stay set, but the instance is left uninitialised
	// because its old values are already gone.
	return InitInstance_Internal( pLoadContext, ZELTO_INSTANCE_INIT_FRESH );
}

bool CBaseZeltoGraphInstance::InitWithoutGraph( uint32_t nInstanceID )
{
	m_nInstanceID = nInstanceID;
	// Counts as initialised although no storage is built, so Shutdown goes through its remaining
	// steps, such as clearing the history, and finds no values to destroy.
	m_bInitialized = true;
	if ( !m_bRegisteredWithSystem )
	{
		ZeltoRuntimeServices()->InstanceCreated( this );
		m_bRegisteredWithSystem = true;
	}
	return true;
}

bool CBaseZeltoGraphInstance::InitInstance_Internal( CZeltoGraphLoadContext *pLoadContext, ZeltoInstanceInitMode_t nMode )
{
	if ( IsTraceEnabled() )
	{
		CResourceNameBuffer name;
		m_hDef.GetResourceName( name );
		LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "CBaseZeltoGraphInstance::InitInstance_Internal( %s; %p ) %s\n",
			ReloadingText( nMode == ZELTO_INSTANCE_INIT_RELOAD ), static_cast<void *>( this ), name.Get() );
	}
	// Tested before anything is changed, so a refused definition leaves the storage and
	// registration as this call found them.
	const CZeltoGraphDef *pDef = GetGraphDef();
	if ( !pDef || !IsDomain( pDef->m_DomainIdentifier, true ) )
		return false;

	// Values are never built over live ones: an instance initialised again gives its old ones back first (and keeps
	// its registration, as a reload does).
	if ( m_bInitialized )
		Shutdown( true );

	// The order is fixed: storage is sized, default values are built in it, and documents are then
	// read over them, since loading writes into values that must already exist. The definition
	// pointer outlasts the Shutdown above, which does not release m_hDef.
	ResizeStorage( int( pDef->GetStorageLayout().m_nSize ) );
	ConstructValues( *pDef );
	if ( pLoadContext )
	{
		LoadVariableValues( *pDef, *pLoadContext );
		LoadCellStates( *pDef, *pLoadContext );
	}
	else
	{
		// No documents: every variable starts with its default document.
		CZeltoGraphLoadContext noDocuments;
		LoadVariableValues( *pDef, noDocuments );
	}
	// Sized anew for each initialisation, as a reloaded definition may have another number of
	// variables; none starts out detached.
	m_DetachedVariables.Resize( pDef->m_Vars.Count() );
	m_DetachedVariables.ClearAll();

	m_bInitialized = true;
	// Still set after a reload, so the system is not told of the same instance twice.
	if ( !m_bRegisteredWithSystem )
	{
		ZeltoRuntimeServices()->InstanceCreated( this );
		m_bRegisteredWithSystem = true;
	}
	// After the registration, which may have given the instance its id.
	CResourceNameBuffer name;
	m_hDef.GetResourceName( name );
	m_pExecutionHistory->m_nInstanceID = m_nInstanceID;
	m_pExecutionHistory->m_strFileName.Set( name.Get() );
	// The debugger is called once values, id and history name are in place, so it meets a complete
	// instance if it looks at it in the call.
	if ( nMode == ZELTO_INSTANCE_INIT_RELOAD && m_pDebugger )
		m_pDebugger->OnGraphInstanceReloaded( this );
	if ( nMode == ZELTO_INSTANCE_INIT_RESTORE )
		return true;

	// Listens to the observable changes of the blackboards its definition references (a restored instance is
	// listened to again through the sources' saved listener lists).
	CUtlVector<ZeltoSymbol_t> blackboards;
	pDef->GetReferencedBlackboards( blackboards );
	for ( const ZeltoSymbol_t &name : blackboards )
	{
		// A blackboard without an instance to listen to is passed over, and the initialisation
		// still succeeds. Listeners are entered by id, another reason to do this after the
		// registration.
		if ( IZeltoBlackboardView *pView = FindListenedBlackboardInstance( name ) )
			pView->AddListener( m_nInstanceID );
	}
	return true;
}

void CBaseZeltoGraphInstance::ResizeStorage( int nBytes )
{
	if ( nBytes < 0 )
		nBytes = 0;
	// Rounds up to whole storage units. If a unit had 16 bytes, 20 bytes would give (20 + 15) / 16
	// = 2 units, and 0 bytes would give none.
	const int nQuads = ( nBytes + int( sizeof( StorageQuad_t ) ) - 1 ) / int( sizeof( StorageQuad_t ) );
	// The values are built afterwards; the bytes hold none while the count changes.
	m_Storage.SetCount( nQuads );
	// Keeps the exact byte count and not the rounded one. Shutdown reads it to tell whether there
	// are values to destroy.
	m_nStorageSize = nBytes;
}

void CBaseZeltoGraphInstance::ConstructValues( const CZeltoGraphDef &def )
{
	// Fetched after ResizeStorage has run, since changing the count may move the block. The
	// offsets in the definition are relative to this start.
	uint8_t *pStorage = GetStorage();
	for ( const CZelto_Variable &var : def.m_Vars )
	{
		if ( HasStorage( var.m_nStorageOffset ) )
			ZeltoInitDefaultValue( var.m_Type.m_nType, pStorage + var.m_nStorageOffset );
	}
	for ( const CZeltoCell_Base *pCell : def.m_StatefulCells )
	{
		if ( HasStorage( pCell->m_nInstanceStateOffset ) )
			pCell->ConstructInstanceState( pStorage + pCell->m_nInstanceStateOffset );
	}
	for ( const CZelto_DomainValue &value : def.m_DomainValues )
	{
		if ( HasStorage( value.m_nStorageOffset ) )
			ZeltoInitDefaultValue( value.m_RequiredRuntimeType.m_nType, pStorage + value.m_nStorageOffset );
	}
}

// The mirror of ConstructValues: the same three lists with the same offset test. A kind of value
// added to one must be added to the other, and the definition must be the one that built the
// storage, or the types and offsets no longer fit the bytes.
void CBaseZeltoGraphInstance::DestroyValues( const CZeltoGraphDef &def )
{
	uint8_t *pStorage = GetStorage();
	for ( const CZelto_Variable &var : def.m_Vars )
	{
		if ( HasStorage( var.m_nStorageOffset ) )
			ZeltoDestroyTypedValue( var.m_Type, pStorage + var.m_nStorageOffset );
	}
	for ( const CZeltoCell_Base *pCell : def.m_StatefulCells )
	{
		if ( HasStorage( pCell->m_nInstanceStateOffset ) )
			pCell->DestroyInstanceState( pStorage + pCell->m_nInstanceStateOffset );
	}
	for ( const CZelto_DomainValue &value : def.m_DomainValues )
	{
		if ( HasStorage( value.m_nStorageOffset ) )
			ZeltoDestroyTypedValue( value.m_RequiredRuntimeType, pStorage + value.m_nStorageOffset );
	}
}

void CBaseZeltoGraphInstance::LoadVariableValues( const CZeltoGraphDef &def, CZeltoGraphLoadContext &loadContext )
{
	COV3TransferLoadContext &context = loadContext.GetLoadContext();
	uint8_t *pStorage = GetStorage();
	for ( const CZelto_Variable &var : def.m_Vars )
	{
		if ( !HasStorage( var.m_nStorageOffset ) )
			continue;
		const char *pszName = var.m_Name.String();
		const COV3MemberName key = COV3MemberName::FromText( pszName ? pszName : "" );
		// Each variable names the document it is kept in. If that document is absent, or has no
		// member of the variable's name, the default document is read instead, so every variable
		// with storage is loaded from something.
		const Orvane3 *pDocument = loadContext.GetDocument( var.m_nKeysSource );
		const Orvane3 *pValue = pDocument ? pDocument->FindMember( key ) : nullptr;
		if ( !pValue )
			pValue = &var.m_DefaultValue;

		loadContext.PushScope( key );
		// The current node and the scope are shared by the whole load. Both are put back after
		// each value, so the next variable starts from the same state.
		Orvane3 *pPrevious = context.GetCurrentNode();
		// The reader takes its node mutable (it may normalise packed arrays); the documents are not changed otherwise.
		context.m_pCurrentNode = const_cast<Orvane3 *>( pValue );
		ZeltoLoadTypedValueFromOV3( var.m_Type, pStorage + var.m_nStorageOffset, context );
		context.m_pCurrentNode = pPrevious;
		loadContext.PopScope();
	}
}

void CBaseZeltoGraphInstance::LoadCellStates( const CZeltoGraphDef &def, CZeltoGraphLoadContext &loadContext )
{
	static constexpr COV3MemberName kCells = COV3MemberName::FromText( "_cells" );
	const Orvane3 *pPrivate = loadContext.GetDocument( ZeltoVariableKeysSource_t::PRIVATE );
	// Cell states are looked for only in the private document, under "_cells". A cell without an
	// entry there keeps the state that ConstructInstanceState gave it.
	const Orvane3 *pCells = pPrivate ? pPrivate->FindMember( kCells ) : nullptr;
	if ( !pCells )
		return;
	COV3TransferLoadContext &context = loadContext.GetLoadContext();
	uint8_t *pStorage = GetStorage();
	for ( const CZeltoCell_Base *pCell : def.m_StatefulCells )
	{
		const Orvane3 *pState = pCells->FindMember( pCell->m_StateMemberName );
		if ( !pState || !HasStorage( pCell->m_nInstanceStateOffset ) )
			continue;
		Orvane3 *pPrevious = context.GetCurrentNode();
		context.m_pCurrentNode = const_cast<Orvane3 *>( pState );
		pCell->LoadInstanceState( pStorage + pCell->m_nInstanceStateOffset, context );
		context.m_pCurrentNode = pPrevious;
	}
}

void CBaseZeltoGraphInstance::Shutdown( bool bReloading )
{
	// Each deletion takes its cursor out of the list (and out of the system's lists), first to last.
	while ( CZeltoExecCursor *pCursor = m_YieldedCursors.Head() )
		delete pCursor;

	// Stands before the test of m_bInitialized on purpose: if a reload shuts the instance down and
	// the new initialisation fails, the instance is still registered though no longer initialised,
	// and the destructor's call must take it off the system's list.
	if ( m_bRegisteredWithSystem && !bReloading )
	{
		ZeltoRuntimeServices()->InstanceDestroyed( this );
		m_bRegisteredWithSystem = false;
	}

	if ( !m_bInitialized )
		return;
	if ( IsTraceEnabled() )
	{
		CResourceNameBuffer name;
		m_hDef.GetResourceName( name );
		LoggingSystem_Log( ZeltoLogChannel(), LS_MESSAGE, "CBaseZeltoGraphInstance::Shutdown( %s; %p ) %s\n", ReloadingText( bReloading ),
			static_cast<void *>( this ), name.Get() );
	}
	// Storage is only ever built by a definition that is loaded; an instance without one (InitWithoutGraph) has none.
	if ( const CZeltoGraphDef *pDef = GetGraphDef(); pDef && m_nStorageSize > 0 )
		DestroyValues( *pDef );
	// The bytes may go only after the values in them are destroyed. With the size at 0 and
	// m_bInitialized cleared below, a repeated Shutdown does not destroy anything twice.
	m_Storage.SetCount( 0 );
	m_nStorageSize = 0;
	// A reload keeps the trace through the document its snapshot saved.
	m_pExecutionHistory->Clear();
	m_bInitialized = false;
}

void CBaseZeltoGraphInstance::GetTime( float &flTime, ZeltoSymbol_t &clockScope ) const
{
	static const ZeltoSymbol_t s_DefaultTime( "DefaultTime" );
	// The platform clock, not a time since the instance began. As a float it moves in steps of
	// 1/64 from 131072 seconds on, about 36 hours.
	flTime = float( Plat_FloatTime() );
	clockScope = s_DefaultTime;
}

void CBaseZeltoGraphInstance::ReportRunawayCursorCreation( CZeltoExecCursor *, uint32_t )
{
	// Every refused cursor ends up here, so this test limits the error to one report per instance.
	if ( m_bPoisoned )
		return;
	CBufferStringN<256> description;
	GetDescription( description );
	ZeltoReportExecError( "Probable runaway cursor creation detected! Permanently disabling this graph instance (%s)", description.Get() );
	// Set after the description was built, so the report itself does not carry the "POISONED "
	// prefix that later descriptions get.
	m_bPoisoned = true;
}

// Only reports. Ending the cursor, which the text announces, is left to the caller, and the
// instance is not poisoned.
void CBaseZeltoGraphInstance::ReportProbableInfiniteLoop( CZeltoExecCursor *, int32_t nCount )
{
	CBufferStringN<256> description;
	GetDescription( description );
	ZeltoReportExecError( "Probable infinite loop detected! Terminating zelto cursor after %d consecutive instructions (%s)", nCount,
		description.Get() );
}

void CBaseZeltoGraphInstance::GetDescription( CBufferString &description ) const
{
	// Text is appended, so whatever the caller's buffer holds stays in front.
	if ( m_bPoisoned )
		description.Append( "POISONED " );
	CResourceNameBuffer name;
	m_hDef.GetResourceName( name );
	const char *pszName = name.Get();
	const char *pszSlash = strrchr( pszName, '/' );
	// Keeps what follows the last forward slash: "graphs/doors/gate" with id 12 gives "gate
	// (uid=12)". A name without a slash is used whole.
	description.AppendFormat( "%s (uid=%d)", pszSlash ? pszSlash + 1 : pszName, int( m_nInstanceID ) );
}

bool CBaseZeltoGraphInstance::FormatValueForDisplay( const CZeltoValueFullType &type, const Orvane3 &value, CBufferString &text ) const
{
	// The plain text is a valid result by itself. Each later step that finds nothing leaves it as
	// it is, and the method returns true on every path.
	value.ToText( text, OV3_TOTEXT_NO_PLACEHOLDER | OV3_TOTEXT_PLACEHOLDER_IS_TEXT );
	if ( type.m_nType != ZVAL_SCHEMA_ENUM || text.IsEmpty() )
		return true;

	// The enumerator's friendly name, from the schema scope of the module's loader.
	const int32_t nScope = ZeltoGetModuleScopeIndex();
	// Any link from here to the enum may be missing. A null is passed along until pEnum is null
	// too, and then the loop below does not run.
	IZeltoSystem *pSystem = ZeltoGetInstalledSystem();
	CZeltoDomainScopeLoader *const *ppRegistry = pSystem ? pSystem->GetDomainScopeRegistry() : nullptr;
	const CZeltoDomainScopeLoader *pLoader = ppRegistry && ZeltoIsRegistryScope( nScope ) ? ppRegistry[ nScope ] : nullptr;
	ISchemaTypeScope *pTypeScope = pLoader ? pLoader->GetSchemaTypeScope() : nullptr;
	const char *pszEnum = type.GetName().String();
	const SchemaEnumInfo_t *pEnum = pTypeScope ? pTypeScope->FindEnumInfo( pszEnum ? pszEnum : "" ) : nullptr;
	for ( uint16_t i = 0; pEnum && pEnum->m_pEnumerators && i < pEnum->m_nEnumeratorCount; ++i )
	{
		const SchemaEnumeratorInfo_t &enumerator = pEnum->m_pEnumerators[ i ];
		// Names are compared without regard to case. The first match decides, and without a
		// friendly name among its metadata the enumerator's own text stays.
		if ( !enumerator.m_pszName || V_stricmp_fast( enumerator.m_pszName, text.Get() ) != 0 )
			continue;
		for ( int32_t m = 0; enumerator.m_pMetadata && m < enumerator.m_nMetadataCount; ++m )
		{
			const SchemaMetadataEntry_t &entry = enumerator.m_pMetadata[ m ];
			if ( entry.m_pszName && strcmp( entry.m_pszName, "MPropertyFriendlyName" ) == 0 )
			{
				// A text entry's value points at the text pointer.
				const char *const *ppText = static_cast<const char *const *>( entry.m_pValue );
				if ( ppText && *ppText )
					text.Set( *ppText );
				return true;
			}
		}
		return true;
	}
	return true;
}

// If several yielded cursors share an id, only the one the map holds for it is returned.
CZeltoExecCursor *CBaseZeltoGraphInstance::FindYieldedCursor( int32_t nCursorID ) const
{
	const int i = m_YieldedByID.Find( nCursorID );
	return i >= 0 ? m_YieldedByID.Element( i ) : nullptr;
}

// The list holds every yielded cursor, the map one per id, and m_nRepeatedYieldedIDs counts the
// listed cursors that the map leaves out. If A and B both have id 5, the list has two, the map
// holds A and the count is 1. An id must not change while its cursor is listed, as removal looks
// it up again.
void CBaseZeltoGraphInstance::AddYieldedCursor( CZeltoExecCursor *pCursor )
{
	m_YieldedCursors.AddToTail( pCursor );
	const int32_t nID = pCursor->GetCursorID();
	if ( m_YieldedByID.Find( nID ) >= 0 )
		++m_nRepeatedYieldedIDs;
	else
		m_YieldedByID.Insert( nID, pCursor );
}

void CBaseZeltoGraphInstance::RemoveYieldedCursor( CZeltoExecCursor *pCursor )
{
	// A cursor that is not listed must not touch the map or the count, which would otherwise lose
	// a cursor that is still yielded.
	if ( !m_YieldedCursors.Remove( pCursor ) )
		return;
	const int32_t nID = pCursor->GetCursorID();
	const int i = m_YieldedByID.Find( nID );
	// The map holds another cursor for this id, so the one removed was a repeat. Removing B from
	// the example of A and B ends here, with A still found by id 5.
	if ( i >= 0 && m_YieldedByID.Element( i ) != pCursor )
	{
		--m_nRepeatedYieldedIDs; // one of the repeats went
		return;
	}
	m_YieldedByID.Remove( nID );
	// Without repeats no other cursor can have this id, which spares the walk through the list.
	if ( m_nRepeatedYieldedIDs == 0 )
		return;
	// The next cursor of that id in the list stands for it now.
	for ( CZeltoExecCursor *pOther : m_YieldedCursors )
	{
		// Removing A from the same example puts B into the map and brings the count back to 0. If
		// the repeats belong to other ids, the walk finds no match and the count stays.
		if ( pOther->GetCursorID() == nID )
		{
			m_YieldedByID.Insert( nID, pOther );
			--m_nRepeatedYieldedIDs;
			return;
		}
	}
}
