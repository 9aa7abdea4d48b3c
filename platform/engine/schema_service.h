// Stand-in of the engine's schema service: one type scope per module file, class and enum bindings built from the
// modules' descriptions, atomic, pointer, template and collection types, lookup by name. For tests it has a
// readiness switch, can refuse class registrations a given number of times (with a failure reason), and records
// every call in order.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/schema_interface.h"

// One entry of the service's log.
struct SchemaServiceEvent_t
{
	enum Kind_t
	{
		FIND_OR_CREATE_TYPE_SCOPE,
		FIND_TYPE_SCOPE,
		IS_READY,
		MODULE_INSTALLATION_COMPLETE,
		REGISTER_ATOMIC_DECLARATIONS,
		REGISTER_ENUMS,
		REGISTER_CLASSES,
		FINISH_CLASS_REGISTRATIONS,
		// Type-scope requests (m_Module is the scope's module, m_Name the type's name).
		GET_BUILTIN_TYPE,
		GET_POINTER_TYPE,
		GET_ATOMIC_TYPE,
		GET_ATOMIC_TEMPLATE_TYPE,
		GET_COLLECTION_TYPE,
		FIND_DECLARED_CLASS,
		FIND_DECLARED_ENUM,
		FIND_ENUM_INFO,
	};
	Kind_t m_nKind;
	std::string m_Module;  // module file name
	std::string m_Name;    // registration scope name, or the type's name for type-scope requests
	int32_t m_nNumber;     // format version, phase of FinishClassRegistrations, builtin id, size of an atomic type
	int32_t m_nListCount;  // entries of a registration list
	bool m_bReasonGiven;   // a failure-reason buffer came with the call
	bool m_bResult;        // the answer (true for calls without one)
};

class CSchemaService : public ISchemaService
{
public:
	CSchemaService();
	virtual ~CSchemaService();
	CSchemaService( const CSchemaService & ) = delete;
	CSchemaService &operator=( const CSchemaService & ) = delete;

	// ISchemaService. Registration calls check the module name, the scope type (a builtin type of id 0 from that
	// module's type scope) and the format version; enum and atomic registrations that fail a check are ignored,
	// class registrations that fail one answer false with a reason.
	//
	// Class registration builds every binding of the list, calls each class callback with operation 0, gives each
	// field still without a type its builtin type, and binds the bases; it answers false, and changes nothing, when
	// a field has no type, a base class is not registered (in this list or before), a name is taken by another
	// description, or the refusal switch below says so. A class registered before from the same description keeps
	// its binding, so a list may be registered again.
	ISchemaTypeScope *FindOrCreateTypeScopeForModule( const char *pszModuleName, int32_t nFlags ) override;
	ISchemaTypeScope *FindTypeScopeForModule( const char *pszModuleName, int32_t nFlags ) override;
	bool IsReady() override;
	void ModuleInstallationComplete( const char *pszModuleName ) override;
	void RegisterAtomicDeclarations( const char *pszModuleName, const char *pszScopeName, SchemaType_t *pScopeType, int32_t nVersion,
		const SchemaAtomicDeclaration_t *const *ppDeclarations ) override;
	void RegisterEnums( const char *pszModuleName, const char *pszScopeName, SchemaType_t *pScopeType, int32_t nVersion,
		SchemaEnumInfo_t *const *ppEnums ) override;
	bool RegisterClasses( const char *pszModuleName, const char *pszScopeName, SchemaType_t *pScopeType, int32_t nVersion,
		SchemaClassInfo_t *const *ppClasses, CBufferString *pReason ) override;
	// Marks the bindings of the listed classes finished; classes without a binding of this service are skipped.
	void FinishClassRegistrations( SchemaClassInfo_t *const *ppClasses, int32_t nPhase, CBufferString *pReason ) override;

	// Test switches. The service starts ready. RefuseClassRegistrations makes the next nCount class registrations
	// (of the registration scope pszScopeName only, when it is given) answer false, every one for a negative count,
	// writing pReason into the reason buffer when the call gives one and pReason is not null. A count of 0 ends
	// the refusals.
	void SetReady( bool bReady ) { m_bReady = bReady; }
	void RefuseClassRegistrations( int nCount, const char *pReason = nullptr, const char *pszScopeName = nullptr );

	// Lookups by name (null when there is none); they leave no entry in the log.
	ISchemaTypeScope *GetTypeScope( const char *pszModuleName );
	const SchemaClassInfo_t *FindClassBinding( const char *pszModuleName, const char *pszClassName );
	const SchemaEnumInfo_t *FindEnumBinding( const char *pszModuleName, const char *pszEnumName );
	// The registration scope a class or enum binding was registered in ("" when it is no binding of this service).
	std::string GetRegistrationScope( const void *pBinding ) const;
	bool IsClassFinished( const SchemaClassInfo_t *pBinding ) const;
	bool IsAtomicDeclared( const char *pszModuleName, const char *pszName );
	bool IsModuleInstalled( const char *pszModuleName ) const;

	const std::vector<SchemaServiceEvent_t> &GetEventLog() const { return m_Events; }
	int CountEvents( SchemaServiceEvent_t::Kind_t nKind ) const;
	void ClearEventLog() { m_Events.clear(); }

	class CTypeScope;
	struct ClassBinding_t;
	struct EnumBinding_t;

private:
	friend class CTypeScope;
	void Log( SchemaServiceEvent_t::Kind_t nKind, const char *pModule, const char *pName, int32_t nNumber = 0, int32_t nListCount = 0,
		bool bReasonGiven = false, bool bResult = true );
	// The type scope named by a registration call, or null with the reason why.
	CTypeScope *CheckRegistration( const char *pszModuleName, SchemaType_t *pScopeType, int32_t nVersion, std::string *pWhy );
	CTypeScope *FindScope( const char *pszModuleName ) const;
	ClassBinding_t *FindOwnClassBinding( const SchemaClassInfo_t *pInfo ) const;

	std::vector<std::unique_ptr<CTypeScope>> m_Scopes;
	std::vector<std::string> m_InstalledModules;
	bool m_bReady = true;
	int m_nRefusalsLeft = 0;
	bool m_bHasRefusalReason = false;
	std::string m_RefusalReason;
	bool m_bHasRefusalScope = false;
	std::string m_RefusalScope;
	std::vector<SchemaServiceEvent_t> m_Events;
};
