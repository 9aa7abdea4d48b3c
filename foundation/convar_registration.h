// Registration of the module's console variables and commands with the engine's console service.
//
// The module declares its variables and commands from its initialisers, long before the host binds the console
// service. Until then every request is queued; the system's Init flushes the queues (ConsoleRegistration_Init) and
// later requests go to the service at once. A variable reference always points at a record: the service's once the
// variable is registered, before that (and after it is unregistered) a placeholder of the variable's type whose value
// reads as zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/console_interface.h"
#include "foundation/convar_types.h"

// A console variable as the module holds it.
struct ConVarRef_t
{
	uint64_t m_nHandle;     // CONVAR_HANDLE_INVALID while not registered
	ConVarData_t *m_pData;  // the service's record, or a placeholder; never null once initialised
};

static_assert( offsetof( ConVarRef_t, m_pData ) == 8 && sizeof( ConVarRef_t ) == 16 );

// The console service; bound by the system's Connect, null before (and after Disconnect).
extern IConsoleService *g_pConsoleService;

// Registers a command, or queues it while the service cannot take it yet. The handle reads CONCOMMAND_HANDLE_INVALID
// until the registration happened. A command the service refuses ends the process. The caller arranges the
// unregistration at exit (ConCommand_UnregisterAtExit).
void RegisterConCommand( uint64_t *pHandle, const char *pName, ConCommandCallback_t callback, uint8_t nCallbackKind, const char *pHelp,
	uint64_t nFlags, ConCommandCompletion_t completion );
// The same for a plain callback function without completion.
void RegisterConCommand( uint64_t *pHandle, const char *pName, FnConCommandCallback_t fnCallback, const char *pHelp, uint64_t nFlags );

// Registers a variable, or queues it while the service cannot take it yet; until then the reference points at the
// placeholder of setup's type. A variable the service refuses ends the process. pRef, pName, pHelp and texts in the
// setup must stay valid until the registration happened (the module passes static data).
void RegisterConVar( ConVarRef_t *pRef, const char *pName, const char *pHelp, uint64_t nFlags, const ConVarSetup_t &setup );

// Initialises a reference: the service's record of that handle index and type when the service is bound and has
// one, else the type's placeholder. The handle stays invalid until a registration writes it.
void ConVarRef_Init( ConVarRef_t *pRef, int32_t nHandleIndex, int16_t nTypeIndex );

// A setup of type T with a default value and no limits (T is one of the value types of ConVarTypeIndexOf).
template <typename T> ConVarSetup_t ConVarSetup_WithDefault( const T &defaultValue )
{
	ConVarSetup_t setup;
	setup.m_nTypeIndex = ConVarTypeIndexOf<T>::value;
	memcpy( &setup.m_DefaultValue, &defaultValue, sizeof( T ) );
	setup.m_bHasDefault = true;
	return setup;
}

// The value of a variable of type T as its record holds it. A reference whose record is of another type reads
// the zero value of T.
template <typename T> T ConVarRef_GetValue( const ConVarRef_t &ref )
{
	T value{};
	if ( ref.m_pData && ref.m_pData->m_nTypeIndex == ConVarTypeIndexOf<T>::value )
		memcpy( &value, &ref.m_pData->m_Value, sizeof( T ) );
	return value;
}

// The text of a string variable, "" when it is empty or the record is not a string's.
inline const char *ConVarRef_GetString( const ConVarRef_t &ref )
{
	const char *pText = ConVarRef_GetValue<const char *>( ref );
	return pText ? pText : "";
}

// Flushes the queued commands into the bound service (a refusal ends the process) and from then on registers
// commands directly. Does nothing while the service is not bound.
void ConCommand_RegisterQueued();
// Flushes the queued variables inside one batch bracket (a refusal ends the process) and from then on registers
// variables directly. Does nothing while the service is not bound or once done with nothing queued.
void ConVar_Register();

// The system's Init: when the service is bound and registration is not initialised yet, marks it initialised and
// flushes both queues. The system's Shutdown: clears that mark when the service is bound.
void ConsoleRegistration_Init();
void ConsoleRegistration_Shutdown();

// Unregisters now: a registered command (the handle then reads invalid), a registered variable (the reference then
// points at its type's placeholder). Nothing happens for what is not registered or while the service is not bound.
void ConCommand_Unregister( uint64_t *pHandle );
void ConVarRef_Unregister( ConVarRef_t *pRef );

// Arranges the unregistration above for the module's exit. Unregistrations run newest first; the queues of requests
// never registered are released then too.
void ConCommand_UnregisterAtExit( uint64_t *pHandle );
void ConVarRef_UnregisterAtExit( ConVarRef_t *pRef );

// What the module's exit runs: every arranged unregistration, then the queues are released. Safe to call more than
// once; later calls find nothing left to do.
void ConsoleRegistration_RunExitUnregistrations();
