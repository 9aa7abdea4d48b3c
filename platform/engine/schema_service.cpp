// Stand-in schema service.
//
// Rules kept here:
//  - type objects and bindings are never freed before the service goes, so every pointer handed out stays valid;
//  - the same type request gives the same type object (keyed by everything the request names);
//  - a class registration either registers every class of its list or changes nothing: bindings are built aside and
//    committed only when every field has a type and every base is bound;
//  - only the service's own bindings count as registered: a description whose binding word was written by another
//    service object is registered afresh.
#include "engine/schema_service.h"

#include <cstring>
#include <set>

#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"

// The service's own copy of one class description. The name, field and base pointers in m_Info
// lead into m_Name, m_Fields and m_Bases of the same object, so a binding must stay at one
// address; it is held by unique_ptr and never copied.
struct CSchemaService::ClassBinding_t
{
	SchemaClassInfo_t m_Info;
	std::string m_Name;
	std::vector<SchemaFieldInfo_t> m_Fields;
	std::vector<SchemaBaseClassInfo_t> m_Bases;
	// Compared by address to tell a repeated registration from a second class of the same name.
	const SchemaClassInfo_t *m_pDescription;
	SchemaType_t *m_pType; // the declared-class type of the name
	std::string m_Scope;
	bool m_bFinished = false;
};

// Same scheme as the class binding, but only the name is redirected to the copy; the enumerator
// pointer is still the one from the description.
struct CSchemaService::EnumBinding_t
{
	SchemaEnumInfo_t m_Info;
	std::string m_Name;
	const SchemaEnumInfo_t *m_pDescription;
	std::string m_Scope;
};

namespace
{

struct BuiltinTypeDesc_t
{
	const char *m_pszName;
	int32_t m_nSize;
	int32_t m_nAlignment;
};

// Indexed by builtin id, so the order of the rows is the numbering. Row 0, "void", is the type
// CheckRegistration demands as scope type.
const BuiltinTypeDesc_t kBuiltinTypes[ SCHEMA_BUILTIN_COUNT ] = {
	{ "void", 0, 1 },
	{ "char", 1, 1 },
	{ "char16", 2, 2 },
	{ "int8", 1, 1 },
	{ "uint8", 1, 1 },
	{ "int16", 2, 2 },
	{ "uint16", 2, 2 },
	{ "int32", 4, 4 },
	{ "uint32", 4, 4 },
	{ "int64", 8, 8 },
	{ "uint64", 8, 8 },
	{ "float32", 4, 4 },
	{ "float64", 8, 8 },
	{ "bool", 1, 1 },
};

// Building a std::string from null is undefined, so names from callers pass through here first.
const char *TextOrEmpty( const char *p ) { return p ? p : ""; }

// Builds the text that identifies a type request. Key( "atomic", "X", 8, 4 ) starts with
// "atomic|X|8|4|0|", followed by the two pointers. Inner types go in by address, which works
// because each is itself unique and never freed.
std::string Key( const char *pszCategory, const char *pszName, int64_t a = 0, int64_t b = 0, int64_t c = 0, const void *p = nullptr,
	const void *q = nullptr )
{
	// Three 64-bit numbers of at most 20 characters, five bars and two pointers of about 18
	// characters come to roughly 101, so nothing is cut off.
	char szNumbers[ 128 ];
	snprintf( szNumbers, sizeof( szNumbers ), "|%lld|%lld|%lld|%p|%p", (long long)a, (long long)b, (long long)c, p, q );
	return std::string( pszCategory ) + "|" + TextOrEmpty( pszName ) + szNumbers;
}

void WriteReason( CBufferString *pReason, const std::string &why )
{
	// The reason buffer is optional in the registration calls.
	if ( pReason )
		pReason->Set( why.c_str() );
}

// Lists end with a null entry: { a, b, nullptr } counts 2, and a null list counts 0.
template <typename T> int CountList( T *const *ppList )
{
	int n = 0;
	for ( ; ppList && ppList[ n ]; ++n )
	{
	}
	return n;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

class CSchemaService::CTypeScope final : public ISchemaTypeScope
{
public:
	CTypeScope( CSchemaService *pService, const char *pszModuleName ) : m_pService( pService ), m_Module( pszModuleName ) {}

	const SchemaEnumInfo_t *FindEnumInfo( const char *pszName ) override
	{
		m_pService->Log( SchemaServiceEvent_t::FIND_ENUM_INFO, m_Module.c_str(), pszName );
		EnumBinding_t *pBinding = FindEnum( pszName );
		return pBinding ? &pBinding->m_Info : nullptr;
	}

	// The override logs and leaves the work to Builtin, so that the service's own use of Builtin
	// during a registration adds no log entry.
	SchemaType_t *GetBuiltinType( int32_t nBuiltinId ) override
	{
		// The range is tested here too, because the table is read for the name before Builtin has
		// checked the id.
		m_pService->Log( SchemaServiceEvent_t::GET_BUILTIN_TYPE, m_Module.c_str(),
			nBuiltinId >= 0 && nBuiltinId < SCHEMA_BUILTIN_COUNT ? kBuiltinTypes[ nBuiltinId ].m_pszName : "", nBuiltinId );
		return Builtin( nBuiltinId );
	}

	SchemaType_t *GetPointerType( SchemaType_t *pTarget ) override
	{
		m_pService->Log( SchemaServiceEvent_t::GET_POINTER_TYPE, m_Module.c_str(), pTarget ? pTarget->m_pszName : "" );
		if ( !pTarget )
			return nullptr;
		// A pointer type has no name of its own; the target's address in the key sets one pointer
		// type apart from another.
		return Make( Key( "pointer", "", 0, 0, 0, pTarget ), SCHEMA_TYPE_POINTER, "", 8, 8, pTarget );
	}

	SchemaType_t *GetAtomicType( const char *pszName, int32_t nSize, int32_t nAlignment ) override
	{
		m_pService->Log( SchemaServiceEvent_t::GET_ATOMIC_TYPE, m_Module.c_str(), pszName, nSize );
		if ( !pszName || !*pszName )
			return nullptr;
		// Size and alignment are part of the key, so the same name asked for with another size
		// gives a second type object.
		return Make( Key( "atomic", pszName, nSize, nAlignment ), SCHEMA_TYPE_ATOMIC, pszName, nSize, nAlignment );
	}

	SchemaType_t *GetAtomicTemplateType( const char *pszName, int32_t nSize, int32_t nAlignment, SchemaType_t *pArgument ) override
	{
		m_pService->Log( SchemaServiceEvent_t::GET_ATOMIC_TEMPLATE_TYPE, m_Module.c_str(), pszName, nSize );
		if ( !pszName || !*pszName || !pArgument )
			return nullptr;
		return Make( Key( "template", pszName, nSize, nAlignment, 0, pArgument ), SCHEMA_TYPE_ATOMIC_TEMPLATE, pszName, nSize, nAlignment,
			pArgument );
	}

	SchemaType_t *GetCollectionType( const char *pszName, int32_t nSize, int32_t nAlignment, int32_t nElementSize, SchemaType_t *pElement,
		int32_t nElementFlags, SchemaCollectionAccessor_t pfnAccessor ) override
	{
		m_pService->Log( SchemaServiceEvent_t::GET_COLLECTION_TYPE, m_Module.c_str(), pszName, nSize );
		if ( !pszName || !*pszName || !pElement )
			return nullptr;
		// Element size and flags share one number: size 4 and flags 1 give ( 4 << 32 ) | 1 =
		// 17179869185. The cast to uint32_t keeps negative flags from spreading their sign into
		// the upper half.
		SchemaType_t *pType = Make( Key( "collection", pszName, nSize, nAlignment, ( int64_t( nElementSize ) << 32 ) | uint32_t( nElementFlags ),
										pElement, reinterpret_cast<const void *>( pfnAccessor ) ),
			SCHEMA_TYPE_COLLECTION, pszName, nSize, nAlignment, pElement );
		// Make does not take these two. Both are in the key, so a repeated request writes the same
		// values again. The flags live in the key only.
		pType->m_nElementSize = nElementSize;
		pType->m_pfnAccessor = pfnAccessor;
		return pType;
	}

	// Looks in three places in turn: registered classes, the list being registered, then the
	// engine's own classes. An unknown name gives null.
	SchemaType_t *FindDeclaredClass( const char *pszName ) override
	{
		m_pService->Log( SchemaServiceEvent_t::FIND_DECLARED_CLASS, m_Module.c_str(), pszName );
		if ( !pszName )
			return nullptr;
		auto it = m_Classes.find( pszName );
		if ( it != m_Classes.end() )
			return it->second->m_pType;
		// Lets classes of one list refer to each other, in either order. The type may still have
		// size 0 here; the commit in RegisterClasses fills in the same object, so the pointer
		// handed out now becomes complete.
		if ( m_pPending && m_pPending->count( pszName ) )
			return DeclaredClassType( pszName );
		return EngineClassType( pszName );
	}

	// The engine's own classes that module fields may have, by name: a declared class of the engine's size and
	// alignment, without a description the module could read.
	SchemaType_t *EngineClassType( const char *pszName )
	{
		struct EngineClass_t
		{
			const char *m_pszName;
			int32_t m_nSize;
			int32_t m_nAlignment;
		};
		static const EngineClass_t kEngineClasses[] = { { "GameTime_t", 4, 4 } };
		for ( const EngineClass_t &engineClass : kEngineClasses )
		{
			if ( strcmp( engineClass.m_pszName, pszName ) == 0 )
			{
				// DeclaredClassType creates the object with size and alignment 0, so both are
				// written afterwards.
				SchemaType_t *pType = DeclaredClassType( pszName );
				pType->m_nSize = engineClass.m_nSize;
				pType->m_nAlignment = engineClass.m_nAlignment;
				return pType;
			}
		}
		return nullptr;
	}

	SchemaType_t *FindDeclaredEnum( const char *pszName ) override
	{
		m_pService->Log( SchemaServiceEvent_t::FIND_DECLARED_ENUM, m_Module.c_str(), pszName );
		// Enums have no pending set as classes do: a class callback that asks for an enum gets
		// null unless RegisterEnums has already added it.
		if ( !pszName || !FindEnum( pszName ) )
			return nullptr;
		return DeclaredEnumType( pszName );
	}

	SchemaType_t *Builtin( int32_t nBuiltinId )
	{
		if ( nBuiltinId < 0 || nBuiltinId >= SCHEMA_BUILTIN_COUNT )
			return nullptr;
		const BuiltinTypeDesc_t &desc = kBuiltinTypes[ nBuiltinId ];
		SchemaType_t *pType = Make( Key( "builtin", "", nBuiltinId ), SCHEMA_TYPE_BUILTIN, desc.m_pszName, desc.m_nSize, desc.m_nAlignment );
		// Make marks every new type as SCHEMA_BUILTIN_NONE, so the real id has to be set after it.
		pType->m_nBuiltinId = nBuiltinId;
		return pType;
	}

	// The zeros count only when the object is first made. Later calls return the cached one with
	// whatever size the commit or EngineClassType has given it.
	SchemaType_t *DeclaredClassType( const std::string &name )
	{
		return Make( Key( "class", name.c_str() ), SCHEMA_TYPE_DECLARED_CLASS, name.c_str(), 0, 0 );
	}

	SchemaType_t *DeclaredEnumType( const std::string &name )
	{
		SchemaType_t *pType = Make( Key( "enum", name.c_str() ), SCHEMA_TYPE_DECLARED_ENUM, name.c_str(), 0, 0 );
		// Runs on every call, cached type or not, so a type made before its enum was registered is
		// completed by the next call.
		if ( EnumBinding_t *pBinding = FindEnum( name.c_str() ) )
		{
			pType->m_pEnumInfo = &pBinding->m_Info;
			pType->m_nSize = pBinding->m_Info.m_nSize;
			pType->m_nAlignment = pBinding->m_Info.m_nAlignment;
		}
		return pType;
	}

	EnumBinding_t *FindEnum( const char *pszName )
	{
		if ( !pszName )
			return nullptr;
		auto it = m_Enums.find( pszName );
		return it != m_Enums.end() ? it->second : nullptr;
	}

	ClassBinding_t *FindClass( const char *pszName )
	{
		if ( !pszName )
			return nullptr;
		auto it = m_Classes.find( pszName );
		return it != m_Classes.end() ? it->second : nullptr;
	}

	// Not owned: the service holds its scopes, so it outlives them.
	CSchemaService *m_pService;
	std::string m_Module;
	// The two maps are name indexes into the owning vectors below; an entry is added to both
	// together.
	std::map<std::string, ClassBinding_t *> m_Classes;
	std::map<std::string, EnumBinding_t *> m_Enums;
	std::set<std::string> m_AtomicDeclarations;
	// The unique_ptr keeps each binding at a fixed address while the vector grows; modules, types
	// and derived classes hold pointers to m_Info.
	std::vector<std::unique_ptr<ClassBinding_t>> m_OwnedClasses;
	std::vector<std::unique_ptr<EnumBinding_t>> m_OwnedEnums;
	// The classes of the registration in progress, by name.
	const std::map<std::string, ClassBinding_t *> *m_pPending = nullptr;

private:
	// The type's name pointer leads into m_Name beside it, so an entry stays on the heap where it
	// was made.
	struct TypeEntry_t
	{
		SchemaType_t m_Type;
		std::string m_Name;
	};

	// Returns the type stored under the key, or makes it. On a hit the other arguments are
	// ignored, so whatever tells two requests apart must be in the key. pszName must not be null.
	SchemaType_t *Make( const std::string &key, SchemaTypeCategory_t nCategory, const char *pszName, int32_t nSize, int32_t nAlignment,
		SchemaType_t *pInner = nullptr )
	{
		auto it = m_Types.find( key );
		if ( it != m_Types.end() )
			return &it->second->m_Type;
		auto pEntry = std::make_unique<TypeEntry_t>();
		pEntry->m_Name = pszName;
		SchemaType_t &type = pEntry->m_Type;
		type = SchemaType_t{};
		type.m_nCategory = nCategory;
		type.m_nBuiltinId = SCHEMA_BUILTIN_NONE;
		// Taken from the entry's own copy, since the caller's string may not last. A short string
		// can sit inside the std::string object itself, which is why only the unique_ptr is moved
		// below, not the entry.
		type.m_pszName = pEntry->m_Name.c_str();
		type.m_nSize = nSize;
		type.m_nAlignment = nAlignment;
		// CheckRegistration compares this to reject a type that came from another module's scope.
		type.m_pTypeScope = this;
		type.m_pInner = pInner;
		// Read before the move, which leaves pEntry empty.
		SchemaType_t *pType = &pEntry->m_Type;
		m_Types.emplace( key, std::move( pEntry ) );
		return pType;
	}

	std::map<std::string, std::unique_ptr<TypeEntry_t>> m_Types;
};

// ---------------------------------------------------------------------------------------------------------------

CSchemaService::CSchemaService() = default;
// Defined here because the header only declares CTypeScope, and destroying the unique_ptrs to it
// needs the complete class.
CSchemaService::~CSchemaService() = default;

void CSchemaService::Log( SchemaServiceEvent_t::Kind_t nKind, const char *pModule, const char *pName, int32_t nNumber, int32_t nListCount,
	bool bReasonGiven, bool bResult )
{
	// The strings are copied, so the log does not depend on the caller's memory; null is stored as
	// "".
	m_Events.push_back( { nKind, TextOrEmpty( pModule ), TextOrEmpty( pName ), nNumber, nListCount, bReasonGiven, bResult } );
}

int CSchemaService::CountEvents( SchemaServiceEvent_t::Kind_t nKind ) const
{
	int n = 0;
	for ( const SchemaServiceEvent_t &event : m_Events )
		n += event.m_nKind == nKind ? 1 : 0;
	return n;
}

CSchemaService::CTypeScope *CSchemaService::FindScope( const char *pszModuleName ) const
{
	if ( !pszModuleName )
		return nullptr;
	for ( const std::unique_ptr<CTypeScope> &pScope : m_Scopes )
	{
		if ( pScope->m_Module == pszModuleName )
			return pScope.get();
	}
	return nullptr;
}

// One scope per module name: a second call gives the same scope, with the types and bindings it
// already holds. A null or empty name is logged but gets no scope.
ISchemaTypeScope *CSchemaService::FindOrCreateTypeScopeForModule( const char *pszModuleName, int32_t nFlags )
{
	Log( SchemaServiceEvent_t::FIND_OR_CREATE_TYPE_SCOPE, pszModuleName, "", nFlags );
	if ( !pszModuleName || !*pszModuleName )
		return nullptr;
	if ( CTypeScope *pScope = FindScope( pszModuleName ) )
		return pScope;
	m_Scopes.push_back( std::make_unique<CTypeScope>( this, pszModuleName ) );
	return m_Scopes.back().get();
}

ISchemaTypeScope *CSchemaService::FindTypeScopeForModule( const char *pszModuleName, int32_t nFlags )
{
	CTypeScope *pScope = FindScope( pszModuleName );
	// Logged after the search, since the entry records whether a scope was found.
	Log( SchemaServiceEvent_t::FIND_TYPE_SCOPE, pszModuleName, "", nFlags, 0, false, pScope != nullptr );
	return pScope;
}

bool CSchemaService::IsReady()
{
	Log( SchemaServiceEvent_t::IS_READY, "", "", 0, 0, false, m_bReady );
	return m_bReady;
}

void CSchemaService::ModuleInstallationComplete( const char *pszModuleName )
{
	Log( SchemaServiceEvent_t::MODULE_INSTALLATION_COMPLETE, pszModuleName, "" );
	// A repeated call is logged again but adds the name only once.
	if ( pszModuleName && !IsModuleInstalled( pszModuleName ) )
		m_InstalledModules.emplace_back( pszModuleName );
}

// Common gate of the three registration calls. Returns the scope, or null with the first failed
// check described in pWhy, which must not be null.
CSchemaService::CTypeScope *CSchemaService::CheckRegistration( const char *pszModuleName, SchemaType_t *pScopeType, int32_t nVersion,
	std::string *pWhy )
{
	CTypeScope *pScope = FindScope( pszModuleName );
	if ( !pScope )
	{
		*pWhy = std::string( "no type scope for module '" ) + TextOrEmpty( pszModuleName ) + "'";
		return nullptr;
	}
	// The null test has to come first, as the rest read the type. Past FindScope the module name
	// is known not to be null, so the message can use it directly.
	if ( !pScopeType || pScopeType->m_pTypeScope != pScope || pScopeType->m_nCategory != SCHEMA_TYPE_BUILTIN || pScopeType->m_nBuiltinId != 0 )
	{
		*pWhy = std::string( "the scope type is not the builtin type 0 of module '" ) + pszModuleName + "'";
		return nullptr;
	}
	if ( nVersion != SCHEMA_FORMAT_VERSION )
	{
		*pWhy = "format version " + std::to_string( nVersion ) + " is not " + std::to_string( SCHEMA_FORMAT_VERSION );
		return nullptr;
	}
	return pScope;
}

void CSchemaService::RegisterAtomicDeclarations( const char *pszModuleName, const char *pszScopeName, SchemaType_t *pScopeType, int32_t nVersion,
	const SchemaAtomicDeclaration_t *const *ppDeclarations )
{
	Log( SchemaServiceEvent_t::REGISTER_ATOMIC_DECLARATIONS, pszModuleName, pszScopeName, nVersion, CountList( ppDeclarations ) );
	// This call has no way to answer, so the reason is dropped and a failed check just ends it.
	std::string why;
	CTypeScope *pScope = CheckRegistration( pszModuleName, pScopeType, nVersion, &why );
	if ( !pScope )
		return;
	for ( int i = 0; ppDeclarations && ppDeclarations[ i ]; ++i )
	{
		// Only the name is kept; an entry without one is skipped, and repeats collapse in the set.
		if ( ppDeclarations[ i ]->m_pszName )
			pScope->m_AtomicDeclarations.insert( ppDeclarations[ i ]->m_pszName );
	}
}

void CSchemaService::RegisterEnums( const char *pszModuleName, const char *pszScopeName, SchemaType_t *pScopeType, int32_t nVersion,
	SchemaEnumInfo_t *const *ppEnums )
{
	Log( SchemaServiceEvent_t::REGISTER_ENUMS, pszModuleName, pszScopeName, nVersion, CountList( ppEnums ) );
	std::string why;
	CTypeScope *pScope = CheckRegistration( pszModuleName, pScopeType, nVersion, &why );
	if ( !pScope )
		return;
	for ( int i = 0; ppEnums && ppEnums[ i ]; ++i )
	{
		SchemaEnumInfo_t *pDesc = ppEnums[ i ];
		if ( !pDesc->m_pszName || !*pDesc->m_pszName )
			continue;
		// A name keeps the enum registered first; the same description again is already done.
		if ( pScope->FindEnum( pDesc->m_pszName ) )
		{
			// A different description under a taken name is passed over, and its binding word is
			// left as it was.
			EnumBinding_t *pExisting = pScope->FindEnum( pDesc->m_pszName );
			if ( pExisting->m_pDescription == pDesc )
				pDesc->m_pBinding = &pExisting->m_Info;
			continue;
		}
		auto pBinding = std::make_unique<EnumBinding_t>();
		pBinding->m_Name = pDesc->m_pszName;
		pBinding->m_pDescription = pDesc;
		pBinding->m_Scope = TextOrEmpty( pszScopeName );
		// Copies the whole description first; the lines below then replace what must belong to the
		// binding. Reversed, the copy would overwrite them.
		pBinding->m_Info = *pDesc;
		pBinding->m_Info.m_pszName = pBinding->m_Name.c_str();
		pBinding->m_Info.m_pBinding = &pBinding->m_Info;
		pBinding->m_Info.m_pTypeScope = pScope;
		// A count without an array becomes 0, so that a reader looping up to the count never
		// touches the null pointer.
		if ( pBinding->m_Info.m_nEnumeratorCount && !pBinding->m_Info.m_pEnumerators )
			pBinding->m_Info.m_nEnumeratorCount = 0;
		// Written into the module's own description, which is how the module gets from it to the
		// binding.
		pDesc->m_pBinding = &pBinding->m_Info;
		pScope->m_Enums[ pBinding->m_Name ] = pBinding.get();
		pScope->m_OwnedEnums.push_back( std::move( pBinding ) );
		// Must follow the m_Enums entry, because DeclaredEnumType finds the binding there. The
		// name comes from pDesc, as pBinding has been moved away.
		pScope->DeclaredEnumType( pDesc->m_pszName ); // fills the type in, should it exist already
	}
}

// Compares addresses only and never reads through pInfo, so a binding word left by another service
// object can be tested. All scopes are searched, so a class of another module counts too.
CSchemaService::ClassBinding_t *CSchemaService::FindOwnClassBinding( const SchemaClassInfo_t *pInfo ) const
{
	if ( !pInfo )
		return nullptr;
	for ( const std::unique_ptr<CTypeScope> &pScope : m_Scopes )
	{
		for ( const std::unique_ptr<ClassBinding_t> &pBinding : pScope->m_OwnedClasses )
		{
			if ( &pBinding->m_Info == pInfo )
				return pBinding.get();
		}
	}
	return nullptr;
}

// Works in stages: copy the new descriptions into pending bindings, resolve field types, bind the
// bases, then commit. Every refusal comes before the commit, so the bindings built so far are
// simply dropped on return.
bool CSchemaService::RegisterClasses( const char *pszModuleName, const char *pszScopeName, SchemaType_t *pScopeType, int32_t nVersion,
	SchemaClassInfo_t *const *ppClasses, CBufferString *pReason )
{
	const int nCount = CountList( ppClasses );
	// The exits below go through here, so each call leaves one log entry, and a refusal also
	// writes its reason.
	auto answer = [ & ]( bool bResult, const std::string &why ) {
		if ( !bResult )
			WriteReason( pReason, why );
		Log( SchemaServiceEvent_t::REGISTER_CLASSES, pszModuleName, pszScopeName, nVersion, nCount, pReason != nullptr, bResult );
		return bResult;
	};

	// A count of 2 refuses two matching calls and then stops at 0; a negative count is never
	// lowered and refuses without end. Calls from another registration scope do not use up the
	// count.
	if ( m_nRefusalsLeft != 0 && ( !m_bHasRefusalScope || m_RefusalScope == TextOrEmpty( pszScopeName ) ) )
	{
		if ( m_nRefusalsLeft > 0 )
			--m_nRefusalsLeft;
		// Without a configured reason the buffer stays untouched, which is why this exit does not
		// use answer.
		if ( m_bHasRefusalReason && pReason )
			pReason->Set( m_RefusalReason.c_str() );
		Log( SchemaServiceEvent_t::REGISTER_CLASSES, pszModuleName, pszScopeName, nVersion, nCount, pReason != nullptr, false );
		return false;
	}

	std::string why;
	CTypeScope *pScope = CheckRegistration( pszModuleName, pScopeType, nVersion, &why );
	if ( !pScope )
		return answer( false, why );

	// Build the bindings of the classes not registered yet, aside.
	std::vector<std::unique_ptr<ClassBinding_t>> pending;
	std::map<std::string, ClassBinding_t *> pendingByName;
	std::map<const SchemaClassInfo_t *, ClassBinding_t *> pendingByDesc;
	for ( int i = 0; i < nCount; ++i )
	{
		SchemaClassInfo_t *pDesc = ppClasses[ i ];
		if ( !pDesc->m_pszName || !*pDesc->m_pszName )
			return answer( false, "a class without a name" );
		// A class already bound from this description is left out of pending: it keeps its binding
		// and its callback is not run again.
		if ( ClassBinding_t *pExisting = pScope->FindClass( pDesc->m_pszName ) )
		{
			if ( pExisting->m_pDescription != pDesc )
				return answer( false, std::string( "class '" ) + pDesc->m_pszName + "' is registered already from another description" );
			continue;
		}
		// Catches the same description given twice as well, since neither copy is in m_Classes
		// yet.
		if ( pendingByName.count( pDesc->m_pszName ) )
			return answer( false, std::string( "class '" ) + pDesc->m_pszName + "' is listed twice" );
		// Has to precede the copy below, which computes the end of the field array from this
		// count.
		if ( pDesc->m_nFieldCount < 0 || ( pDesc->m_nFieldCount > 0 && !pDesc->m_pFields ) ||
			( pDesc->m_nBaseCount > 0 && !pDesc->m_pBases ) )
			return answer( false, std::string( "class '" ) + pDesc->m_pszName + "' has a malformed description" );

		auto pBinding = std::make_unique<ClassBinding_t>();
		pBinding->m_Name = pDesc->m_pszName;
		pBinding->m_pDescription = pDesc;
		pBinding->m_Scope = TextOrEmpty( pszScopeName );
		// Types are resolved in this copy, so the module's field array is not written to.
		pBinding->m_Fields.assign( pDesc->m_pFields, pDesc->m_pFields + pDesc->m_nFieldCount );
		pBinding->m_Info = *pDesc;
		pBinding->m_Info.m_pszName = pBinding->m_Name.c_str();
		pBinding->m_Info.m_pBinding = &pBinding->m_Info;
		pBinding->m_Info.m_pFields = pBinding->m_Fields.empty() ? nullptr : pBinding->m_Fields.data();
		pBinding->m_Info.m_pTypeScope = pScope;
		// Two indexes over the pending bindings: by name for FindDeclaredClass during the
		// callbacks, by description for the base lookup.
		pendingByName[ pBinding->m_Name ] = pBinding.get();
		pendingByDesc[ pDesc ] = pBinding.get();
		pending.push_back( std::move( pBinding ) );
	}

	// Field types: the callbacks first, then the builtin ids. The scope answers for the classes of this list too.
	pScope->m_pPending = &pendingByName;
	// Only the first failure is kept. The loop still runs to its end, so there is no early return
	// while m_pPending is set.
	std::string failure;
	for ( const std::unique_ptr<ClassBinding_t> &pBinding : pending )
	{
		// The callback gets the binding, not the description: its field pointer leads to m_Fields,
		// so types set through it are seen by the loop below.
		if ( pBinding->m_Info.m_pfnCallback )
			pBinding->m_Info.m_pfnCallback( SCHEMA_CLASS_OP_RESOLVE_FIELD_TYPES, &pBinding->m_Info );
		for ( SchemaFieldInfo_t &field : pBinding->m_Fields )
		{
			// A type set by the callback wins; the builtin id is used only where none was set.
			if ( !field.m_pType && field.m_nBuiltinType != SCHEMA_BUILTIN_NONE )
				field.m_pType = pScope->Builtin( field.m_nBuiltinType );
			if ( !field.m_pType && failure.empty() )
				failure = "field '" + std::string( TextOrEmpty( field.m_pszName ) ) + "' of class '" + pBinding->m_Name + "' has no type";
		}
	}
	// pendingByName is a local, so the scope must let go of it before any return.
	pScope->m_pPending = nullptr;
	if ( !failure.empty() )
		return answer( false, failure );

	// Bases: bound before, or in this list.
	for ( const std::unique_ptr<ClassBinding_t> &pBinding : pending )
	{
		const SchemaClassInfo_t *pDesc = pBinding->m_pDescription;
		for ( int i = 0; i < pDesc->m_nBaseCount; ++i )
		{
			const SchemaClassInfo_t *pBase = pDesc->m_pBases[ i ].m_pClass;
			const SchemaClassInfo_t *pBaseBinding = nullptr;
			// Three forms of base are accepted: a description bound by this service, a binding
			// itself, or a description from this list. One whose binding word belongs to another
			// service fails the first two and can still match the third.
			if ( pBase && FindOwnClassBinding( pBase->m_pBinding ) )
				pBaseBinding = pBase->m_pBinding;
			else if ( pBase && FindOwnClassBinding( pBase ) )
				pBaseBinding = pBase; // a binding given as the base
			else if ( pBase && pendingByDesc.count( pBase ) )
				pBaseBinding = &pendingByDesc[ pBase ]->m_Info;
			if ( !pBaseBinding )
				return answer( false, "base class '" + std::string( pBase ? TextOrEmpty( pBase->m_pszName ) : "" ) + "' of class '" +
					pBinding->m_Name + "' is not registered" );
			// A pending base can be pointed to already, because the commit moves only its
			// unique_ptr and the binding keeps its address.
			pBinding->m_Bases.push_back( { pDesc->m_pBases[ i ].m_nOffset, pBaseBinding } );
		}
		// Set after the last push_back, since growth of the vector moves its data.
		pBinding->m_Info.m_pBases = pBinding->m_Bases.empty() ? nullptr : pBinding->m_Bases.data();
	}

	// Commit.
	for ( std::unique_ptr<ClassBinding_t> &pBinding : pending )
	{
		// May return an object already handed out during the callbacks; filling it completes those
		// field types as well.
		SchemaType_t *pType = pScope->DeclaredClassType( pBinding->m_Name );
		pType->m_pClassInfo = &pBinding->m_Info;
		pType->m_nSize = pBinding->m_Info.m_nSize;
		pType->m_nAlignment = pBinding->m_Info.m_nAlignment;
		pBinding->m_pType = pType;
		// The description came in through a non-const list; only the binding's own pointer to it
		// is const.
		const_cast<SchemaClassInfo_t *>( pBinding->m_pDescription )->m_pBinding = &pBinding->m_Info;
		// The raw pointer is taken before the move on the next line empties pBinding.
		pScope->m_Classes[ pBinding->m_Name ] = pBinding.get();
		pScope->m_OwnedClasses.push_back( std::move( pBinding ) );
	}
	return answer( true, "" );
}

// The phase is only logged, and the reason buffer is only noted as given, never written.
void CSchemaService::FinishClassRegistrations( SchemaClassInfo_t *const *ppClasses, int32_t nPhase, CBufferString *pReason )
{
	Log( SchemaServiceEvent_t::FINISH_CLASS_REGISTRATIONS, "", "", nPhase, CountList( ppClasses ), pReason != nullptr );
	for ( int i = 0; ppClasses && ppClasses[ i ]; ++i )
	{
		if ( ClassBinding_t *pBinding = FindOwnClassBinding( ppClasses[ i ]->m_pBinding ) )
			pBinding->m_bFinished = true;
	}
}

// Replaces the earlier setting as a whole. The flags keep null apart from "": a null scope name
// matches every registration, an empty one only those whose scope name is empty or null.
void CSchemaService::RefuseClassRegistrations( int nCount, const char *pReason, const char *pszScopeName )
{
	m_nRefusalsLeft = nCount;
	m_bHasRefusalScope = pszScopeName != nullptr;
	m_RefusalScope = TextOrEmpty( pszScopeName );
	m_bHasRefusalReason = pReason != nullptr;
	m_RefusalReason = TextOrEmpty( pReason );
}

ISchemaTypeScope *CSchemaService::GetTypeScope( const char *pszModuleName ) { return FindScope( pszModuleName ); }

const SchemaClassInfo_t *CSchemaService::FindClassBinding( const char *pszModuleName, const char *pszClassName )
{
	CTypeScope *pScope = FindScope( pszModuleName );
	ClassBinding_t *pBinding = pScope ? pScope->FindClass( pszClassName ) : nullptr;
	return pBinding ? &pBinding->m_Info : nullptr;
}

const SchemaEnumInfo_t *CSchemaService::FindEnumBinding( const char *pszModuleName, const char *pszEnumName )
{
	CTypeScope *pScope = FindScope( pszModuleName );
	EnumBinding_t *pBinding = pScope ? pScope->FindEnum( pszEnumName ) : nullptr;
	return pBinding ? &pBinding->m_Info : nullptr;
}

// Takes an untyped pointer because class and enum bindings are both accepted; it is only compared,
// never read.
std::string CSchemaService::GetRegistrationScope( const void *pBinding ) const
{
	for ( const std::unique_ptr<CTypeScope> &pScope : m_Scopes )
	{
		for ( const std::unique_ptr<ClassBinding_t> &pClass : pScope->m_OwnedClasses )
		{
			if ( &pClass->m_Info == pBinding )
				return pClass->m_Scope;
		}
		for ( const std::unique_ptr<EnumBinding_t> &pEnum : pScope->m_OwnedEnums )
		{
			if ( &pEnum->m_Info == pBinding )
				return pEnum->m_Scope;
		}
	}
	return "";
}

bool CSchemaService::IsClassFinished( const SchemaClassInfo_t *pBinding ) const
{
	ClassBinding_t *pOwn = FindOwnClassBinding( pBinding );
	return pOwn && pOwn->m_bFinished;
}

bool CSchemaService::IsAtomicDeclared( const char *pszModuleName, const char *pszName )
{
	CTypeScope *pScope = FindScope( pszModuleName );
	return pScope && pszName && pScope->m_AtomicDeclarations.count( pszName ) != 0;
}

bool CSchemaService::IsModuleInstalled( const char *pszModuleName ) const
{
	for ( const std::string &module : m_InstalledModules )
	{
		// A null name matches nothing and gives false.
		if ( pszModuleName && module == pszModuleName )
			return true;
	}
	return false;
}
