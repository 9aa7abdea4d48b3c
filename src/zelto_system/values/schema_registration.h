// Registration of the module's classes and enums with the engine's schema service, and the small reads of reflected
// descriptions the rest of the module makes (type scope, derivation, allocation from a binding, enumerator lookup).
//
// The module describes its types in two registration scopes, "zelto_system" and "zelto_runtime_lib", both of the
// module file "libzelto_system.so". Installation runs once, started by whichever comes first: the host calling
// InstallSchemaBindings, or the post-connect run after the service reports ready. It runs four phases over every
// registration object (type scope and basic types; atomic declarations and enums; classes; finishing the classes),
// each retried until every object is done.
#pragma once

#include <cstdint>

#include "engine/schema_interface.h"
#include "foundation/interface_registry.h"
#include "kovo0/dbg.h"

class CBufferString;

// The module file name the service knows the module by.
#define ZELTO_SCHEMA_MODULE_NAME "libzelto_system.so"

// Passes of one phase before installation gives up.
constexpr int ZELTO_SCHEMA_INSTALL_MAX_PASSES = 999;

// The schema service: bound by the system's Connect or handed over by InstallSchemaBindings; null before.
extern ISchemaService *g_pSchemaService;
// Set once the schema data are installed.
extern bool g_bZeltoSchemaInstalled;

// The log channels of reflection, registered by the schema-install unit.
extern LoggingChannelID_t LOG_SKRIVO;
extern LoggingChannelID_t LOG_SKRIVO_DBG;

// One registration scope of the module. Objects are static, linked into the registration list from the module
// initialiser (newest first) and never unlinked.
class CSchemaRegistration
{
public:
	// Runs one phase (0..3) of this scope's installation; pReason, when given, receives the service's failure
	// reason. True when the phase is done for this scope.
	virtual bool InstallPhase( ISchemaService *pService, int32_t nPhase, CBufferString *pReason ) = 0;

	CSchemaRegistration *GetNext() const { return m_pNext; }
	static CSchemaRegistration *GetListHead() { return s_pHead; }
	// Links the object at the head of the list. A linked object is not linked again.
	void Link();

protected:
	constexpr CSchemaRegistration() = default;
	~CSchemaRegistration() = default;
	CSchemaRegistration( const CSchemaRegistration & ) = delete;
	CSchemaRegistration &operator=( const CSchemaRegistration & ) = delete;

private:
	CSchemaRegistration *m_pNext = nullptr;
	static CSchemaRegistration *s_pHead;
};

// Virtual table and link.
static_assert( sizeof( CSchemaRegistration ) == 16 );

// An atomic type a scope makes known in phase 0.
struct ZeltoSchemaAtomicType_t
{
	const char *m_pszName;
	int32_t m_nSize;
	int32_t m_nAlignment;
};

// What one registration scope installs. Lists end with null; a scope without atomic declarations has none at all
// (it makes no atomic-declaration call).
struct ZeltoSchemaScopeContents_t
{
	const char *m_pszScopeName;
	const int32_t *m_pBuiltinIds; // phase 0, id 0 first (its type names the scope in the later calls)
	int32_t m_nBuiltinIdCount;
	const ZeltoSchemaAtomicType_t *m_pAtomicTypes; // phase 0
	int32_t m_nAtomicTypeCount;
	const SchemaAtomicDeclaration_t *const *m_ppAtomicDeclarations; // phase 1, or null
	SchemaEnumInfo_t *const *m_ppEnums;                              // phase 1
	SchemaClassInfo_t *const *m_ppClasses;                           // phases 2 and 3
};

// One phase of a scope's installation; *ppScopeType keeps the scope's builtin type of id 0 from phase 0 on. Phase 0
// is not done while the service gives no type scope or no type of id 0; phase 2 not while the service refuses the
// classes; every other phase, and any phase number outside 0..3, is done at once.
bool ZeltoSchemaInstallScopePhase( const ZeltoSchemaScopeContents_t &contents, SchemaType_t **ppScopeType, ISchemaService *pService,
	int32_t nPhase, CBufferString *pReason );

// Runs the four phases over every registration object, each phase in up to 999 passes (the failure-reason buffer
// goes only with the last pass), then tells the service the module's installation is complete. A phase still not
// done after the last pass ends the process with "unable to register all schema data: <reason>".
void ZeltoInstallSchemaData( ISchemaService *pService );

// The post-connect callback that installs the schema data once the service is ready. It runs after every other
// post-connect callback.
class CSchemaInstallCallback final : public CPostConnectCallback
{
public:
	static constexpr int32_t PRIORITY = 0x7fffffff;
	CSchemaInstallCallback() : CPostConnectCallback( PRIORITY ) {}
	~CSchemaInstallCallback() = default;

	// 1 (run again at the next connect) while no service is bound or it is not ready; 0 once installed.
	int32_t OnPostConnect() override;
};

// The module's type scope, null while no service is bound or the module has none.
ISchemaTypeScope *ZeltoGetSchemaTypeScope();

// True when a is b or reaches b through first bases at offset 0 (a null a or b: false).
bool ZeltoSchemaIsDerivedFrom( const SchemaClassInfo_t *a, const SchemaClassInfo_t *b );

// True when pClass is pWanted or reaches it through first bases wherever they sit in the object (a null pClass or
// pWanted: false).
bool ZeltoSchemaReachesAlongFirstBases( const SchemaClassInfo_t *pClass, const SchemaClassInfo_t *pWanted );

// A new object of the class through its callback. Ends the process when the flags forbid allocation ("Class does
// not allow allocation from its schema binding"), when the alignment is beyond what operator new gives ("Not safe
// to 'new' this class due to alignment requirements"), or when there is no callback or it creates nothing
// ("Cannot allocate abstract class").
void *ZeltoSchemaAllocateFromBinding( const SchemaClassInfo_t *pClass );

// The first enumerator whose name equals pszName exactly, or null.
const SchemaEnumeratorInfo_t *ZeltoSchemaFindEnumerator( const SchemaEnumInfo_t *pEnum, const char *pszName );

// Empty hook the system's Connect calls before it runs the post-connect callbacks.
void ZeltoSchemaEmptyCallback();

// The schema-install unit's initialiser: registers the log channels "Skrivo" and "SkrivoDbg" and links the
// schema-install post-connect callback. Runs from the module initialiser, first of the units.
void ZeltoSchemaInstall_StaticInit();

// Exported: hands the module the schema service and installs the schema data, once. 1 when pszInterfaceName is the
// schema service's identifier (exactly) and a service is given, else 0 and nothing changes.
MODULE_EXPORT int InstallSchemaBindings( const char *pszInterfaceName, ISchemaService *pService );
