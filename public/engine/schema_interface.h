// The engine's schema service as a module sees it: the reflection registry of the whole engine.
//
// A module describes its classes and enums in static records (SchemaClassInfo_t, SchemaEnumInfo_t) and hands lists
// of them to the service, grouped into named registration scopes. The service answers with bindings: records of the
// same shape that it owns, whose field types are resolved and whose bases point at the bindings of the base
// classes. It writes each binding into the description's binding word, so a module reaches the binding of a class
// through its own static description.
//
// Types live in a type scope, one per module file. A type scope hands out type objects (builtin, atomic, pointer,
// template, collection, declared class, declared enum); the same request gives the same object again.
#pragma once

#include <cstddef>
#include <cstdint>

class CBufferString;
class ISchemaTypeScope;
struct SchemaClassInfo_t;
struct SchemaEnumInfo_t;

// Identifier under which a host's factory (and InstallSchemaBindings) hands out the schema service.
#define SCHEMA_SERVICE_INTERFACE_VERSION "SchemaService_001"

// Version of the description records the registration calls pass.
constexpr int32_t SCHEMA_FORMAT_VERSION = 118;

// Builtin types by id. A field of a builtin type carries the id in its record; every other field gets its type from
// the class callback at registration.
enum SchemaBuiltinType_t : int32_t
{
	SCHEMA_BUILTIN_NONE = -1, // the field's type comes from the class callback
	SCHEMA_BUILTIN_VOID = 0,
	SCHEMA_BUILTIN_CHAR = 1,
	SCHEMA_BUILTIN_CHAR16 = 2,
	SCHEMA_BUILTIN_INT8 = 3,
	SCHEMA_BUILTIN_UINT8 = 4,
	SCHEMA_BUILTIN_INT16 = 5,
	SCHEMA_BUILTIN_UINT16 = 6,
	SCHEMA_BUILTIN_INT32 = 7,
	SCHEMA_BUILTIN_UINT32 = 8,
	SCHEMA_BUILTIN_INT64 = 9,
	SCHEMA_BUILTIN_UINT64 = 10,
	SCHEMA_BUILTIN_FLOAT32 = 11,
	SCHEMA_BUILTIN_FLOAT64 = 12,
	SCHEMA_BUILTIN_BOOL = 13,
	SCHEMA_BUILTIN_COUNT
};

// What a type object stands for.
enum SchemaTypeCategory_t : int32_t
{
	SCHEMA_TYPE_BUILTIN = 0,
	SCHEMA_TYPE_ATOMIC,          // a type the service knows by name, size and alignment only
	SCHEMA_TYPE_ATOMIC_TEMPLATE, // an atomic type over one type argument (for example a strong handle)
	SCHEMA_TYPE_POINTER,
	SCHEMA_TYPE_COLLECTION,      // a vector: its elements are reached through the element accessor
	SCHEMA_TYPE_DECLARED_CLASS,
	SCHEMA_TYPE_DECLARED_ENUM,
};

// Class callback: (operation, argument) -> pointer-sized result. Operations: 0 resolve field types (argument: the
// binding being registered, whose type scope is set), 2 new, 3 delete, 4 construct in place, 5 destruct in place,
// 6 the class binding (of the object given, for polymorphic classes).
typedef intptr_t ( *SchemaClassCallback_t )( uint32_t nOperation, void *pArgument );
enum SchemaClassOperation_t : uint32_t
{
	SCHEMA_CLASS_OP_RESOLVE_FIELD_TYPES = 0,
	SCHEMA_CLASS_OP_NONE = 1,
	SCHEMA_CLASS_OP_NEW = 2,
	SCHEMA_CLASS_OP_DELETE = 3,
	SCHEMA_CLASS_OP_CONSTRUCT = 4,
	SCHEMA_CLASS_OP_DESTRUCT = 5,
	SCHEMA_CLASS_OP_BINDING = 6,
};

// Element accessor of a collection: (operation, vector, index i, number n) -> pointer-sized result. Operations:
// 0 count, 1 and 2 address of element i, 3 swap elements i and n, 4 insert n elements before i, 5 remove n elements
// from i, 6 set the count to i; any other operation answers -1.
typedef intptr_t ( *SchemaCollectionAccessor_t )( uint32_t nOperation, void *pVector, int32_t i, int32_t n );
enum SchemaCollectionOperation_t : uint32_t
{
	SCHEMA_COLLECTION_OP_COUNT = 0,
	SCHEMA_COLLECTION_OP_ELEMENT = 1,
	SCHEMA_COLLECTION_OP_ELEMENT_CONST = 2,
	SCHEMA_COLLECTION_OP_SWAP = 3,
	SCHEMA_COLLECTION_OP_INSERT = 4,
	SCHEMA_COLLECTION_OP_REMOVE = 5,
	SCHEMA_COLLECTION_OP_SET_COUNT = 6,
};

// A type object. The service owns it; its texts live as long as the service.
struct SchemaType_t
{
	SchemaTypeCategory_t m_nCategory;
	int32_t m_nBuiltinId;            // builtin types, else SCHEMA_BUILTIN_NONE
	const char *m_pszName;           // builtin: the id's name; pointer: "" (see m_pInner)
	int32_t m_nSize;                 // bytes; 0 for declared classes and enums until registered
	int32_t m_nAlignment;
	ISchemaTypeScope *m_pTypeScope;  // the scope that made it
	SchemaType_t *m_pInner;          // pointer target, template argument or element type
	int32_t m_nElementSize;          // collections
	SchemaCollectionAccessor_t m_pfnAccessor; // collections
	const SchemaClassInfo_t *m_pClassInfo;    // declared classes: the binding, null until registered
	const SchemaEnumInfo_t *m_pEnumInfo;       // declared enums: the binding, null until registered
};

// One metadata entry: a name and a pointer to its value (for a text: a pointer to the text pointer; null for an
// entry that is a name alone).
struct SchemaMetadataEntry_t
{
	const char *m_pszName;
	const void *m_pValue;
};

struct SchemaEnumeratorInfo_t
{
	const char *m_pszName;
	int64_t m_nValue;
	int32_t m_nMetadataCount;
	const SchemaMetadataEntry_t *m_pMetadata;
};

// Enum flags.
constexpr uint8_t SCHEMA_ENUM_FLAG_FLAGS_ENUM = 16; // the values are bit flags

// Enum description, and (the same record owned by the service) enum binding.
struct SchemaEnumInfo_t
{
	SchemaEnumInfo_t *m_pBinding; // written by the service; a binding's binding word is itself
	const char *m_pszName;
	uint8_t m_nSize;
	uint8_t m_nAlignment;
	uint8_t m_nFlags;
	uint16_t m_nEnumeratorCount;
	const SchemaEnumeratorInfo_t *m_pEnumerators; // in declaration order
	int32_t m_nMetadataCount;
	const SchemaMetadataEntry_t *m_pMetadata;
	ISchemaTypeScope *m_pTypeScope; // bindings: the scope they belong to; null in descriptions
};

// One field of a class.
struct SchemaFieldInfo_t
{
	const char *m_pszName;
	SchemaType_t *m_pType;  // resolved by the class callback (null in a description)
	int32_t m_nBuiltinType; // SchemaBuiltinType_t of a builtin field, SCHEMA_BUILTIN_NONE otherwise
	int32_t m_nOffset;      // bytes from the start of the class
	int32_t m_nMetadataCount;
	const SchemaMetadataEntry_t *m_pMetadata;
};

// One base class: where it lies in the class, and its description (in a binding: its binding).
struct SchemaBaseClassInfo_t
{
	int32_t m_nOffset;
	const SchemaClassInfo_t *m_pClass;
};

// Class flags the module reads.
constexpr uint32_t SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION = 0x2;  // the service must not create objects of it
constexpr uint32_t SCHEMA_CLASS_FLAG_ALLOCATABLE = 0x100;         // objects may be created from the binding
constexpr uint32_t SCHEMA_CLASS_FLAG_ABSTRACT = 0x200;
constexpr uint32_t SCHEMA_CLASS_FLAG_OVERALIGNED_NEW_OK = 0x8000; // its operator new honours its alignment
// The flags that decide allocation from a binding, and the one pattern that allows it.
constexpr uint32_t SCHEMA_CLASS_ALLOCATION_MASK = SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION | SCHEMA_CLASS_FLAG_ALLOCATABLE | SCHEMA_CLASS_FLAG_ABSTRACT;
constexpr uint8_t SCHEMA_CLASS_ALIGNMENT_UNSET = 255;

// Class description, and (the same record owned by the service) class binding.
struct SchemaClassInfo_t
{
	SchemaClassInfo_t *m_pBinding; // written by the service; a binding's binding word is itself
	const char *m_pszName;
	int32_t m_nSize;
	int16_t m_nFieldCount;
	uint8_t m_nAlignment; // SCHEMA_CLASS_ALIGNMENT_UNSET when not known
	uint8_t m_nBaseCount;
	SchemaFieldInfo_t *m_pFields;
	const SchemaBaseClassInfo_t *m_pBases; // first base first
	int32_t m_nMetadataCount;
	const SchemaMetadataEntry_t *m_pMetadata;
	uint32_t m_nFlags;
	SchemaClassCallback_t m_pfnCallback; // null: the class has no callback
	ISchemaTypeScope *m_pTypeScope;      // bindings: the scope they belong to; null in descriptions
};

// Declaration of an atomic type of a scope: the type name, the name it is written as, its kind, metadata.
struct SchemaAtomicDeclaration_t
{
	const char *m_pszName;
	const char *m_pszTypeName;
	int32_t m_nKind;
	int32_t m_nMetadataCount;
	const SchemaMetadataEntry_t *m_pMetadata;
};

// The types of one module. Operations in the order the service declares them.
class ISchemaTypeScope
{
public:
	// The enum binding of that name, null when no such enum is registered.
	virtual const SchemaEnumInfo_t *FindEnumInfo( const char *pszName ) = 0;
	// Null for an id outside 0 .. SCHEMA_BUILTIN_COUNT - 1.
	virtual SchemaType_t *GetBuiltinType( int32_t nBuiltinId ) = 0;
	// Null for a null type.
	virtual SchemaType_t *GetPointerType( SchemaType_t *pTarget ) = 0;
	virtual SchemaType_t *GetAtomicType( const char *pszName, int32_t nSize, int32_t nAlignment ) = 0;
	// Null for a null type argument.
	virtual SchemaType_t *GetAtomicTemplateType( const char *pszName, int32_t nSize, int32_t nAlignment, SchemaType_t *pArgument ) = 0;
	// Null for a null element type.
	virtual SchemaType_t *GetCollectionType( const char *pszName, int32_t nSize, int32_t nAlignment, int32_t nElementSize,
		SchemaType_t *pElement, int32_t nElementFlags, SchemaCollectionAccessor_t pfnAccessor ) = 0;
	// The type of a class registered in this scope, or being registered by the call in progress; null otherwise.
	virtual SchemaType_t *FindDeclaredClass( const char *pszName ) = 0;
	// The type of an enum registered in this scope; null otherwise.
	virtual SchemaType_t *FindDeclaredEnum( const char *pszName ) = 0;

protected:
	~ISchemaTypeScope() = default;
};

// Operations in the order the service declares them. Registration calls take the module file name, the scope's
// name, the scope's builtin type of id 0 (it names the type scope) and the format version; lists end with null.
class ISchemaService
{
public:
	virtual ISchemaTypeScope *FindOrCreateTypeScopeForModule( const char *pszModuleName, int32_t nFlags ) = 0;
	// Null when the module has no type scope yet.
	virtual ISchemaTypeScope *FindTypeScopeForModule( const char *pszModuleName, int32_t nFlags ) = 0;
	// True when the service can take registrations.
	virtual bool IsReady() = 0;
	virtual void ModuleInstallationComplete( const char *pszModuleName ) = 0;
	virtual void RegisterAtomicDeclarations( const char *pszModuleName, const char *pszScopeName, SchemaType_t *pScopeType,
		int32_t nVersion, const SchemaAtomicDeclaration_t *const *ppDeclarations ) = 0;
	virtual void RegisterEnums( const char *pszModuleName, const char *pszScopeName, SchemaType_t *pScopeType, int32_t nVersion,
		SchemaEnumInfo_t *const *ppEnums ) = 0;
	// True when every class of the list is registered. False asks for a later retry; the reason goes into pReason
	// when it is given.
	virtual bool RegisterClasses( const char *pszModuleName, const char *pszScopeName, SchemaType_t *pScopeType, int32_t nVersion,
		SchemaClassInfo_t *const *ppClasses, CBufferString *pReason ) = 0;
	virtual void FinishClassRegistrations( SchemaClassInfo_t *const *ppClasses, int32_t nPhase, CBufferString *pReason ) = 0;

protected:
	~ISchemaService() = default;
};
