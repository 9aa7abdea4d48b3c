// Console variable and command registration: the creation queues, their flush, direct registration afterwards,
// and unregistration at exit.
//
// Rules kept here:
//  - nothing calls into the console service while it is not bound: such requests are queued (again) instead, and the
//    next Init flushes them; the flags "commands connected" and "variables registered" are never cleared, so a
//    second Init registers nothing twice (the queues are empty by then);
//  - a variable reference always points at a record: a placeholder until the service wrote its own, and again after
//    unregistration or when the service answered with no record;
//  - a queue chunk stays linked until all of its records are registered, and is released right after.
#include "foundation/convar_registration.h"

#include <cstdlib>

#include "kovo0/dbg.h"

IConsoleService *g_pConsoleService = nullptr;

namespace
{

constexpr int32_t kCreationChunkRecords = 100;

template <typename Record_t> struct CreationChunk_t
{
	int32_t m_nCount;
	Record_t m_Records[ kCreationChunkRecords ];
	CreationChunk_t *m_pNext;
};

// Count, records, link.
static_assert( offsetof( CreationChunk_t<ConCommandCreation_t>, m_Records ) == 8 &&
	offsetof( CreationChunk_t<ConCommandCreation_t>, m_pNext ) == 8 + 100 * sizeof( ConCommandCreation_t ) );
static_assert( offsetof( CreationChunk_t<ConVarCreation_t>, m_pNext ) == 8 + 100 * sizeof( ConVarCreation_t ) );

// Singly linked chunks, the newest chunk at the head.
template <typename Record_t> struct CreationQueue_t
{
	CreationChunk_t<Record_t> *m_pHead;

	bool IsEmpty() const { return m_pHead == nullptr; }

	void Append( const Record_t &record );

	// Hands every record to fnRegister: chunks from the newest, records within a chunk in order.
	template <typename Fn> void Flush( Fn &&fnRegister )
	{
		while ( CreationChunk_t<Record_t> *pChunk = m_pHead )
		{
			Assert( pChunk->m_nCount >= 0 && pChunk->m_nCount <= kCreationChunkRecords );
			for ( int32_t i = 0; i < pChunk->m_nCount; ++i )
				fnRegister( pChunk->m_Records[ i ] );
			m_pHead = pChunk->m_pNext;
			delete pChunk;
		}
	}

	void Release()
	{
		while ( CreationChunk_t<Record_t> *pChunk = m_pHead )
		{
			m_pHead = pChunk->m_pNext;
			delete pChunk;
		}
	}
};

typedef CreationQueue_t<ConCommandCreation_t> ConCommandCreationQueue;
typedef CreationQueue_t<ConVarCreation_t> ConVarCreationQueue;

ConCommandCreationQueue s_ConCommandQueue;
ConVarCreationQueue s_ConVarQueue;

uint64_t s_nModuleIdentifier = 0;
bool s_bCommandsConnected = false;
bool s_bVariablesRegistered = false;
bool s_bRegistrationInitialised = false;

// What the module's exit unregisters, newest first.
struct ExitUnregistration_t
{
	uint64_t *m_pCommandHandle; // one of these two is set
	ConVarRef_t *m_pConVarRef;
	ExitUnregistration_t *m_pNext;
};
ExitUnregistration_t *s_pExitList = nullptr;
bool s_bExitHandlerInstalled = false;

void ConsoleRegistration_AtExit() { ConsoleRegistration_RunExitUnregistrations(); }

// Queued memory and arranged unregistrations are both settled at the module's exit (for a loaded module: when it is
// unloaded), so the exit handler is installed with the first of them.
void InstallExitHandler()
{
	if ( s_bExitHandlerInstalled )
		return;
	s_bExitHandlerInstalled = true;
	atexit( &ConsoleRegistration_AtExit );
}

template <typename Record_t> void CreationQueue_t<Record_t>::Append( const Record_t &record )
{
	if ( !m_pHead || m_pHead->m_nCount == kCreationChunkRecords )
	{
		InstallExitHandler();
		CreationChunk_t<Record_t> *pChunk = new CreationChunk_t<Record_t>(); // zeroed, count 0
		pChunk->m_pNext = m_pHead;
		m_pHead = pChunk;
	}
	Assert( m_pHead->m_nCount >= 0 && m_pHead->m_nCount < kCreationChunkRecords );
	m_pHead->m_Records[ m_pHead->m_nCount++ ] = record;
}

void RegisterConCommandNow( const ConCommandCreation_t &creation )
{
	uint64_t nHandle = g_pConsoleService->RegisterConCommand( creation, s_nModuleIdentifier );
	*creation.m_pHandle = nHandle;
	if ( nHandle == CONCOMMAND_HANDLE_INVALID )
		Plat_FatalError( "RegisterConCommand: Unknown error registering con command \"%s\"!\n", creation.m_pszName );
}

void RegisterConVarNow( const ConVarCreation_t &creation )
{
	g_pConsoleService->RegisterConVar( creation, s_nModuleIdentifier, creation.m_pHandle, creation.m_ppData );
	if ( !*creation.m_ppData )
		*creation.m_ppData = GetConVarPlaceholder( creation.m_Setup.m_nTypeIndex );
	if ( *creation.m_pHandle == CONVAR_HANDLE_INVALID )
		Plat_FatalError( "RegisterConVar: Unknown error registering convar \"%s\"!\n", creation.m_pszName );
}

} // namespace

void RegisterConCommand( uint64_t *pHandle, const char *pName, ConCommandCallback_t callback, uint8_t nCallbackKind, const char *pHelp,
	uint64_t nFlags, ConCommandCompletion_t completion )
{
	*pHandle = CONCOMMAND_HANDLE_INVALID;
	ConCommandCreation_t creation;
	creation.m_pszName = pName;
	creation.m_pszHelpString = pHelp;
	creation.m_nFlags = nFlags;
	creation.m_Callback = callback;
	creation.m_nCallbackKind = nCallbackKind;
	creation.m_Completion = completion;
	creation.m_pHandle = pHandle;
	if ( s_bCommandsConnected && g_pConsoleService )
		RegisterConCommandNow( creation );
	else
		s_ConCommandQueue.Append( creation );
}

void RegisterConCommand( uint64_t *pHandle, const char *pName, FnConCommandCallback_t fnCallback, const char *pHelp, uint64_t nFlags )
{
	ConCommandCallback_t callback;
	callback.m_fnCallback = fnCallback;
	RegisterConCommand( pHandle, pName, callback, CONCOMMAND_CALLBACK_FUNCTION, pHelp, nFlags, ConCommandCompletion_t{ nullptr, nullptr } );
}

void RegisterConVar( ConVarRef_t *pRef, const char *pName, const char *pHelp, uint64_t nFlags, const ConVarSetup_t &setup )
{
	pRef->m_pData = GetConVarPlaceholder( setup.m_nTypeIndex );
	pRef->m_nHandle = CONVAR_HANDLE_INVALID;
	ConVarCreation_t creation;
	creation.m_pszName = pName;
	creation.m_pszHelpString = pHelp;
	creation.m_nFlags = nFlags;
	creation.m_Setup = setup;
	creation.m_pHandle = &pRef->m_nHandle;
	creation.m_ppData = &pRef->m_pData;
	if ( s_bVariablesRegistered && g_pConsoleService )
		RegisterConVarNow( creation );
	else
		s_ConVarQueue.Append( creation );
}

void ConVarRef_Init( ConVarRef_t *pRef, int32_t nHandleIndex, int16_t nTypeIndex )
{
	pRef->m_nHandle = CONVAR_HANDLE_INVALID;
	pRef->m_pData = nullptr;
	if ( g_pConsoleService )
		pRef->m_pData = g_pConsoleService->FindConVarData( nHandleIndex, nTypeIndex );
	if ( !pRef->m_pData )
		pRef->m_pData = GetConVarPlaceholder( nTypeIndex );
}

void ConCommand_RegisterQueued()
{
	if ( !g_pConsoleService )
		return;
	s_bCommandsConnected = true;
	s_ConCommandQueue.Flush( []( const ConCommandCreation_t &creation ) { RegisterConCommandNow( creation ); } );
}

void ConVar_Register()
{
	if ( !g_pConsoleService || ( s_bVariablesRegistered && s_ConVarQueue.IsEmpty() ) )
		return;
	g_pConsoleService->SetBatchRegistration( true );
	s_bVariablesRegistered = true;
	s_ConVarQueue.Flush( []( const ConVarCreation_t &creation ) { RegisterConVarNow( creation ); } );
	g_pConsoleService->SetBatchRegistration( false );
}

void ConsoleRegistration_Init()
{
	if ( !g_pConsoleService || s_bRegistrationInitialised )
		return;
	s_bRegistrationInitialised = true;
	s_nModuleIdentifier = 0;
	if ( !s_bCommandsConnected || !s_ConCommandQueue.IsEmpty() )
		ConCommand_RegisterQueued();
	ConVar_Register();
}

void ConsoleRegistration_Shutdown()
{
	if ( g_pConsoleService )
		s_bRegistrationInitialised = false;
}

void ConCommand_Unregister( uint64_t *pHandle )
{
	if ( *pHandle == CONCOMMAND_HANDLE_INVALID || !g_pConsoleService )
		return;
	g_pConsoleService->UnregisterConCommand( *pHandle );
	*pHandle = CONCOMMAND_HANDLE_INVALID;
}

void ConVarRef_Unregister( ConVarRef_t *pRef )
{
	if ( pRef->m_nHandle == CONVAR_HANDLE_INVALID || !g_pConsoleService )
		return;
	// The record goes away with the registration: the reference falls back to the placeholder of its type.
	int16_t nTypeIndex = pRef->m_pData ? pRef->m_pData->m_nTypeIndex : int16_t( CONVAR_TYPE_INVALID );
	g_pConsoleService->UnregisterConVar( pRef->m_nHandle );
	pRef->m_nHandle = CONVAR_HANDLE_INVALID;
	pRef->m_pData = GetConVarPlaceholder( nTypeIndex );
}

void ConCommand_UnregisterAtExit( uint64_t *pHandle )
{
	InstallExitHandler();
	s_pExitList = new ExitUnregistration_t{ pHandle, nullptr, s_pExitList };
}

void ConVarRef_UnregisterAtExit( ConVarRef_t *pRef )
{
	InstallExitHandler();
	s_pExitList = new ExitUnregistration_t{ nullptr, pRef, s_pExitList };
}

void ConsoleRegistration_RunExitUnregistrations()
{
	while ( ExitUnregistration_t *pEntry = s_pExitList )
	{
		s_pExitList = pEntry->m_pNext;
		if ( pEntry->m_pCommandHandle )
			ConCommand_Unregister( pEntry->m_pCommandHandle );
		else
			ConVarRef_Unregister( pEntry->m_pConVarRef );
		delete pEntry;
	}
	s_ConCommandQueue.Release();
	s_ConVarQueue.Release();
}
