// The engine's console service as a module sees it: console variables (typed values with a name and help text)
// and console commands (a name, help text and a callback that receives the command's arguments).
//
// A module fills a creation record per variable or command and hands it to the service; the service keeps its own
// copies of every text. Variable values live in the service's ConVarData_t records, at a fixed place, so a module
// reads a variable by reading its record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kovo0/vector_types.h"

// Identifier under which a host's factory hands out the console service.
#define CONSOLE_SERVICE_INTERFACE_VERSION "ConsoleService_001"

// Handles the service gives out. A command handle of 0xffff and a variable handle of 0xffffffff mean "not registered".
constexpr uint64_t CONCOMMAND_HANDLE_INVALID = 0xffff;
constexpr uint64_t CONVAR_HANDLE_INVALID = 0xffffffff;

// Flag of a variable record that stands in for a variable not registered yet. The service gives the other flag bits
// no meaning of their own: it keeps and reports them.
constexpr uint64_t CONVAR_FLAG_PLACEHOLDER = 0x400;

// The value types of console variables.
enum ConVarType_t : int16_t
{
	CONVAR_TYPE_INVALID = -1,
	CONVAR_TYPE_BOOL = 0,
	CONVAR_TYPE_INT16,
	CONVAR_TYPE_UINT16,
	CONVAR_TYPE_INT32,
	CONVAR_TYPE_UINT32,
	CONVAR_TYPE_INT64,
	CONVAR_TYPE_UINT64,
	CONVAR_TYPE_FLOAT32,
	CONVAR_TYPE_FLOAT64,
	CONVAR_TYPE_STRING,
	CONVAR_TYPE_COLOR,
	CONVAR_TYPE_VECTOR2,
	CONVAR_TYPE_VECTOR3,
	CONVAR_TYPE_VECTOR4,
	CONVAR_TYPE_QANGLE,
	CONVAR_TYPE_COUNT
};

// Colour value: four unsigned bytes in this order.
struct ConVarColor_t
{
	uint8_t r, g, b, a;
};

// Storage of one value of any console-variable type. A string is one text pointer, null when empty: in a variable
// record it points at text the service owns; in a setup it points at text the caller keeps alive.
union ConVarValue_t
{
	bool m_bValue;
	int16_t m_i16Value;
	uint16_t m_u16Value;
	int32_t m_i32Value;
	uint32_t m_u32Value;
	int64_t m_i64Value;
	uint64_t m_u64Value;
	float m_fl32Value;
	double m_fl64Value;
	const char *m_pszString;
	ConVarColor_t m_Color;
	Vector2D m_vec2Value;
	Vector m_vec3Value;
	Vector4D m_vec4Value;
	QAngle m_angValue;
	uint8_t m_Bytes[ 16 ];
};
static_assert( sizeof( ConVarValue_t ) == 16 );
static_assert( sizeof( ConVarColor_t ) == 4 );

// A console variable's record. The service owns its records; the value is read in place.
struct ConVarData_t
{
	const char *m_pszName;
	const char *m_pszHelpString;
	int16_t m_nTypeIndex; // ConVarType_t
	uint64_t m_nFlags;
	ConVarValue_t m_Value;
};
static_assert( offsetof( ConVarData_t, m_nTypeIndex ) == 16 && offsetof( ConVarData_t, m_nFlags ) == 24 && offsetof( ConVarData_t, m_Value ) == 32 &&
	sizeof( ConVarData_t ) == 48 );

// Told after the service changed a variable's value (never for the default it starts with).
typedef void ( *FnConVarChangeCallback_t )( ConVarData_t *pVar, const ConVarValue_t &oldValue );

// How a module describes a new variable. It is plain data: a module may copy it whole. Without a default the value
// starts as the type's zero (empty for a string); minimum and maximum, when given, clamp every value set.
struct ConVarSetup_t
{
	ConVarValue_t m_DefaultValue{};
	ConVarValue_t m_MinValue{};
	ConVarValue_t m_MaxValue{};
	FnConVarChangeCallback_t m_fnChangeCallback = nullptr;
	bool m_bHasDefault = false;
	bool m_bHasMin = false;
	bool m_bHasMax = false;
	int16_t m_nTypeIndex = CONVAR_TYPE_INVALID;
};

// The arguments of one command line: argument 0 is the command's name. Texts live as long as the call.
class CConCommandArgs
{
public:
	CConCommandArgs( int nCount, const char *const *ppArgs, const char *pArgsText )
		: m_nCount( nCount ), m_ppArgs( ppArgs ), m_pArgsText( pArgsText ? pArgsText : "" )
	{
	}

	int Count() const { return m_nCount; }
	// The argument at nIndex, "" outside 0 .. Count() - 1.
	const char *Arg( int nIndex ) const { return nIndex >= 0 && nIndex < m_nCount ? m_ppArgs[ nIndex ] : ""; }
	const char *operator[]( int nIndex ) const { return Arg( nIndex ); }
	// The text after the command's name as it was written (leading blanks removed).
	const char *ArgsText() const { return m_pArgsText; }

private:
	int m_nCount;
	const char *const *m_ppArgs;
	const char *m_pArgsText;
};

// A command callback is a plain function or a handler object (which carries its own context).
typedef void ( *FnConCommandCallback_t )( const CConCommandArgs &args );

class IConCommandHandler
{
public:
	virtual void OnConCommand( const CConCommandArgs &args ) = 0;

protected:
	~IConCommandHandler() = default;
};

enum ConCommandCallbackKind_t : uint8_t
{
	CONCOMMAND_CALLBACK_FUNCTION = 0, // m_fnCallback
	CONCOMMAND_CALLBACK_HANDLER = 1,  // m_pHandler
};

union ConCommandCallback_t
{
	FnConCommandCallback_t m_fnCallback;
	IConCommandHandler *m_pHandler;
};

// Completion of a partly typed command line: fills up to nMaxCandidates texts and returns how many. The service
// keeps it with the command.
typedef int ( *FnConCommandCompletion_t )( void *pContext, const char *pPartialLine, const char **ppCandidates, int nMaxCandidates );

struct ConCommandCompletion_t
{
	FnConCommandCompletion_t m_fnCompletion;
	void *m_pContext;
};

// Creation records, as a module queues them and hands them to the service. Texts are the caller's (static) texts.
struct ConCommandCreation_t
{
	const char *m_pszName;
	const char *m_pszHelpString;
	uint64_t m_nFlags;
	ConCommandCallback_t m_Callback;
	uint8_t m_nCallbackKind; // ConCommandCallbackKind_t
	ConCommandCompletion_t m_Completion;
	uint64_t *m_pHandle;
};

struct ConVarCreation_t
{
	const char *m_pszName;
	const char *m_pszHelpString;
	uint64_t m_nFlags;
	ConVarSetup_t m_Setup;
	uint64_t *m_pHandle;
	ConVarData_t **m_ppData;
};

static_assert( offsetof( ConCommandCreation_t, m_Callback ) == 24 && offsetof( ConCommandCreation_t, m_nCallbackKind ) == 32 &&
	offsetof( ConCommandCreation_t, m_Completion ) == 40 && offsetof( ConCommandCreation_t, m_pHandle ) == 56 && sizeof( ConCommandCreation_t ) == 64 );
static_assert( offsetof( ConVarCreation_t, m_Setup ) == 24 && offsetof( ConVarCreation_t, m_ppData ) == offsetof( ConVarCreation_t, m_pHandle ) + 8 );

class IConsoleService
{
public:
	// Writes the new variable's handle through pHandle and its record through ppData; on refusal the handle written
	// is CONVAR_HANDLE_INVALID and the record pointer is left as it was.
	virtual void RegisterConVar( const ConVarCreation_t &creation, uint64_t nModuleId, uint64_t *pHandle, ConVarData_t **ppData ) = 0;
	// The record goes away: references to it must be pointed elsewhere first.
	virtual void UnregisterConVar( uint64_t nHandle ) = 0;
	// Brackets a batch of registrations: true before the first, false after the last.
	virtual void SetBatchRegistration( bool bBegin ) = 0;
	// The live record of handle nHandleIndex when its type is nTypeIndex (CONVAR_TYPE_INVALID accepts any), else null.
	virtual ConVarData_t *FindConVarData( int32_t nHandleIndex, int16_t nTypeIndex ) = 0;
	// The new command's handle, CONCOMMAND_HANDLE_INVALID on refusal.
	virtual uint64_t RegisterConCommand( const ConCommandCreation_t &creation, uint64_t nModuleId ) = 0;
	virtual void UnregisterConCommand( uint64_t nHandle ) = 0;
	// The help text of a live command, "" for any other handle.
	virtual const char *GetConCommandHelpText( uint64_t nHandle ) = 0;

protected:
	~IConsoleService() = default;
};
