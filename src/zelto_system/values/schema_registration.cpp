// Installation of the module's schema data and the reads of reflected descriptions.
//
// Rules kept here:
//  - every pass of a phase asks every registration object, those done in an earlier pass included: the service
//    takes a repeated registration as done, and a scope may depend on one registered later in the same pass;
//  - the failure-reason buffer goes only with the last pass of a phase, so the service formats a reason once;
//  - installation runs once per module, whichever of InstallSchemaBindings and the post-connect callback comes first.
#include "zelto_system/values/schema_registration.h"

#include <cstring>

#include "kovo0/bufferstring.h"

ISchemaService *g_pSchemaService = nullptr;
bool g_bZeltoSchemaInstalled = false;

LoggingChannelID_t LOG_SKRIVO = LOGGING_CHANNEL_INVALID;
LoggingChannelID_t LOG_SKRIVO_DBG = LOGGING_CHANNEL_INVALID;

CSchemaRegistration *CSchemaRegistration::s_pHead = nullptr;

void CSchemaRegistration::Link()
{
	for ( CSchemaRegistration *p = s_pHead; p; p = p->m_pNext )
	{
		// Linking twice would close the list into a loop.
		if ( p == this )
			return;
	}
	m_pNext = s_pHead;
	s_pHead = this;
}

bool ZeltoSchemaInstallScopePhase( const ZeltoSchemaScopeContents_t &contents, SchemaType_t **ppScopeType, ISchemaService *pService,
	int32_t nPhase, CBufferString *pReason )
{
	static SchemaEnumInfo_t *const kNoEnums[] = { nullptr };
	static SchemaClassInfo_t *const kNoClasses[] = { nullptr };
	SchemaEnumInfo_t *const *ppEnums = contents.m_ppEnums ? contents.m_ppEnums : kNoEnums;
	SchemaClassInfo_t *const *ppClasses = contents.m_ppClasses ? contents.m_ppClasses : kNoClasses;

	switch ( nPhase )
	{
	case 0:
	{
		ISchemaTypeScope *pScope = pService->FindOrCreateTypeScopeForModule( ZELTO_SCHEMA_MODULE_NAME, 0 );
		if ( !pScope )
		{
			if ( pReason )
				pReason->Format( "no type scope for module %s", ZELTO_SCHEMA_MODULE_NAME );
			return false;
		}
		SchemaType_t *pScopeType = nullptr;
		for ( int32_t i = 0; i < contents.m_nBuiltinIdCount; ++i )
		{
			SchemaType_t *pType = pScope->GetBuiltinType( contents.m_pBuiltinIds[ i ] );
			if ( contents.m_pBuiltinIds[ i ] == 0 )
				pScopeType = pType;
		}
		for ( int32_t i = 0; i < contents.m_nAtomicTypeCount; ++i )
		{
			const ZeltoSchemaAtomicType_t &atomic = contents.m_pAtomicTypes[ i ];
			pScope->GetAtomicType( atomic.m_pszName, atomic.m_nSize, atomic.m_nAlignment );
		}
		*ppScopeType = pScopeType;
		// Every later call names the scope through this type: without it nothing can be registered.
		if ( !pScopeType )
		{
			if ( pReason )
				pReason->Format( "no builtin type 0 in the type scope of %s", ZELTO_SCHEMA_MODULE_NAME );
			return false;
		}
		return true;
	}
	case 1:
		if ( contents.m_ppAtomicDeclarations )
			pService->RegisterAtomicDeclarations( ZELTO_SCHEMA_MODULE_NAME, contents.m_pszScopeName, *ppScopeType, SCHEMA_FORMAT_VERSION,
				contents.m_ppAtomicDeclarations );
		pService->RegisterEnums( ZELTO_SCHEMA_MODULE_NAME, contents.m_pszScopeName, *ppScopeType, SCHEMA_FORMAT_VERSION, ppEnums );
		return true;
	case 2:
		return pService->RegisterClasses( ZELTO_SCHEMA_MODULE_NAME, contents.m_pszScopeName, *ppScopeType, SCHEMA_FORMAT_VERSION, ppClasses,
			pReason );
	case 3:
		pService->FinishClassRegistrations( ppClasses, nPhase, pReason );
		return true;
	default:
		return true;
	}
}

void ZeltoInstallSchemaData( ISchemaService *pService )
{
	CBufferString reason;
	for ( int32_t nPhase = 0; nPhase < 4; ++nPhase )
	{
		bool bDone = false;
		for ( int nPass = 0; nPass < ZELTO_SCHEMA_INSTALL_MAX_PASSES && !bDone; ++nPass )
		{
			CBufferString *pReason = nPass == ZELTO_SCHEMA_INSTALL_MAX_PASSES - 1 ? &reason : nullptr;
			bDone = true;
			for ( CSchemaRegistration *pRegistration = CSchemaRegistration::GetListHead(); pRegistration;
				  pRegistration = pRegistration->GetNext() )
			{
				if ( !pRegistration->InstallPhase( pService, nPhase, pReason ) )
					bDone = false;
			}
		}
		if ( !bDone )
		{
			if ( reason.IsEmpty() )
				reason.Set( "<no failure reason set>" );
			Plat_FatalError( "unable to register all schema data: %s\n", reason.Get() );
		}
	}
	pService->ModuleInstallationComplete( ZELTO_SCHEMA_MODULE_NAME );
}

MODULE_EXPORT int InstallSchemaBindings( const char *pszInterfaceName, ISchemaService *pService )
{
	if ( !pszInterfaceName || strcmp( pszInterfaceName, SCHEMA_SERVICE_INTERFACE_VERSION ) != 0 )
		return 0;
	if ( g_bZeltoSchemaInstalled )
		return 1;
	// Nothing can be installed into no service; the identifier alone does not make it done.
	if ( !pService )
		return 0;
	g_pSchemaService = pService;
	ZeltoInstallSchemaData( pService );
	g_bZeltoSchemaInstalled = true;
	return 1;
}

int32_t CSchemaInstallCallback::OnPostConnect()
{
	if ( !g_pSchemaService || !g_pSchemaService->IsReady() )
		return 1;
	if ( g_bZeltoSchemaInstalled )
		return 0;
	ZeltoInstallSchemaData( g_pSchemaService );
	g_bZeltoSchemaInstalled = true;
	return 0;
}

void ZeltoSchemaInstall_StaticInit()
{
	LOG_SKRIVO = LoggingSystem_RegisterLoggingChannel( "Skrivo", nullptr, 0, LS_WARNING, Color( 0xffeeaff5 ) );
	LOG_SKRIVO_DBG = LoggingSystem_RegisterLoggingChannel( "SkrivoDbg", nullptr, 0, LS_WARNING, Color( 0xffc075ee ) );
	// Built here, not at file scope: constructing it links it, and links happen in the module initialiser's order.
	static CSchemaInstallCallback s_SchemaInstallCallback;
}

ISchemaTypeScope *ZeltoGetSchemaTypeScope()
{
	if ( !g_pSchemaService )
		return nullptr;
	return g_pSchemaService->FindTypeScopeForModule( ZELTO_SCHEMA_MODULE_NAME, 0 );
}

namespace
{

// The walk both first-base queries share; bOnlyAtOffsetZero stops at a first base placed elsewhere in the object.
bool ReachesAlongFirstBases( const SchemaClassInfo_t *pClass, const SchemaClassInfo_t *pWanted, bool bOnlyAtOffsetZero )
{
	if ( !pWanted )
		return false;
	while ( pClass )
	{
		if ( pClass == pWanted )
			return true;
		if ( pClass->m_nBaseCount == 0 || !pClass->m_pBases || ( bOnlyAtOffsetZero && pClass->m_pBases[ 0 ].m_nOffset != 0 ) )
			return false;
		pClass = pClass->m_pBases[ 0 ].m_pClass;
	}
	return false;
}

} // namespace

bool ZeltoSchemaIsDerivedFrom( const SchemaClassInfo_t *a, const SchemaClassInfo_t *b ) { return ReachesAlongFirstBases( a, b, true ); }

bool ZeltoSchemaReachesAlongFirstBases( const SchemaClassInfo_t *pClass, const SchemaClassInfo_t *pWanted )
{
	return ReachesAlongFirstBases( pClass, pWanted, false );
}

void *ZeltoSchemaAllocateFromBinding( const SchemaClassInfo_t *pClass )
{
	const char *pszName = pClass && pClass->m_pszName ? pClass->m_pszName : "<no class>";
	if ( !pClass || ( pClass->m_nFlags & SCHEMA_CLASS_ALLOCATION_MASK ) != SCHEMA_CLASS_FLAG_ALLOCATABLE )
		Plat_FatalError( "%s: %s\n", "Class does not allow allocation from its schema binding", pszName );
	if ( pClass->m_pfnCallback )
	{
		// operator new gives 16-byte alignment to blocks of a multiple of 16 bytes and 8 to any other.
		int32_t nSafeAlignment = pClass->m_nSize % 16 == 0 ? 16 : 8;
		if ( pClass->m_nAlignment > nSafeAlignment && !( pClass->m_nFlags & SCHEMA_CLASS_FLAG_OVERALIGNED_NEW_OK ) )
			Plat_FatalError( "%s: %s\n", "Not safe to 'new' this class due to alignment requirements", pszName );
		void *pObject = reinterpret_cast<void *>( pClass->m_pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ) );
		if ( pObject )
			return pObject;
	}
	Plat_FatalError( "%s: %s\n", "Cannot allocate abstract class", pszName );
}

const SchemaEnumeratorInfo_t *ZeltoSchemaFindEnumerator( const SchemaEnumInfo_t *pEnum, const char *pszName )
{
	if ( !pEnum || !pszName || !pEnum->m_pEnumerators )
		return nullptr;
	for ( uint16_t i = 0; i < pEnum->m_nEnumeratorCount; ++i )
	{
		const SchemaEnumeratorInfo_t &enumerator = pEnum->m_pEnumerators[ i ];
		if ( enumerator.m_pszName && strcmp( enumerator.m_pszName, pszName ) == 0 )
			return &enumerator;
	}
	return nullptr;
}

void ZeltoSchemaEmptyCallback() {}
