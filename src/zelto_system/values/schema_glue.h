// The glue every reflected class carries: its description record, its class callback and, for each vector field,
// an element accessor. All of it follows one pattern, written here once as templates. The module's classes get it
// from their member lists (reflected_class.h), which build on these pieces; by hand, a class gets its glue from one
// line each:
//
//   // Field types the builtin ids do not cover, resolved at registration (field indices as in the description).
//   void ResolveOutflowConnectionTypes( CZeltoSchemaFieldTypes &types )
//   {
//       types.Set( 0, types.Atomic( "ZeltoSymbol_t", 16, 8 ) );
//       types.Set( 1, types.Class( "ZeltoRuntimeChunkIndex_t" ) );
//       types.Set( 3, types.Class( "ZeltoRegisterMap_t" ) );
//   }
//   SchemaFieldInfo_t g_OutflowConnectionFields[] = {
//       ZELTO_SCHEMA_FIELD( CZelto_OutflowConnection, m_SourceOutflowName, SCHEMA_BUILTIN_NONE ),
//       ...
//   };
//   SchemaClassInfo_t g_SchemaClass_CZelto_OutflowConnection = ZeltoSchemaClassInfo<CZelto_OutflowConnection>(
//       "CZelto_OutflowConnection", g_OutflowConnectionFields, SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION,
//       &ZeltoSchemaClassCallback<CZelto_OutflowConnection, g_SchemaClass_CZelto_OutflowConnection, ZELTO_SCHEMA_GLUE_FIELD_TYPES,
//           &ResolveOutflowConnectionTypes> );
//
// Naming: the description object of a class is g_SchemaClass_<class name>, of an enum g_SchemaEnum_<enum name>,
// with "::" written "_"; the scope files list them by these names.
//
// Rules kept here:
//  - operation 0 writes types only into the binding the service hands it, never into the static description;
//  - objects made by operation 2 are freed by operation 3 of the same class (global operator new and delete, aligned
//    forms for over-aligned classes); a class-specific operator new would not pair with that, so none may have one;
//  - operation 6 of a class with a GetSchemaClassBinding member asks the object, so a derived object answers with
//    its own class; with no object it answers with the class's own binding.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/schema_interface.h"
#include "kovo0/dbg.h"

// The operations a class callback answers besides 6 (the binding, always answered).
enum ZeltoSchemaGlue_t : uint32_t
{
	ZELTO_SCHEMA_GLUE_BINDING = 0,     // nothing else (operation 0 answers 0)
	ZELTO_SCHEMA_GLUE_FIELD_TYPES = 1, // 0: the service never creates objects of the class
	ZELTO_SCHEMA_GLUE_FACTORY = 2,     // 0 and 2 to 5
};

// What operation 0 is given: the binding being registered. Field types are set by field index.
class CZeltoSchemaFieldTypes
{
public:
	explicit CZeltoSchemaFieldTypes( SchemaClassInfo_t *pBinding ) : m_pBinding( pBinding ) {}

	ISchemaTypeScope *Scope() const { return m_pBinding->m_pTypeScope; }
	SchemaClassInfo_t *Binding() const { return m_pBinding; }

	SchemaType_t *Builtin( int32_t nBuiltinId ) const { return Scope()->GetBuiltinType( nBuiltinId ); }
	SchemaType_t *Atomic( const char *pszName, int32_t nSize, int32_t nAlignment ) const
	{
		return Scope()->GetAtomicType( pszName, nSize, nAlignment );
	}
	SchemaType_t *Class( const char *pszName ) const { return Scope()->FindDeclaredClass( pszName ); }
	SchemaType_t *Enum( const char *pszName ) const { return Scope()->FindDeclaredEnum( pszName ); }
	SchemaType_t *PointerTo( SchemaType_t *pTarget ) const { return Scope()->GetPointerType( pTarget ); }
	SchemaType_t *Template( const char *pszName, int32_t nSize, int32_t nAlignment, SchemaType_t *pArgument ) const
	{
		return Scope()->GetAtomicTemplateType( pszName, nSize, nAlignment, pArgument );
	}
	SchemaType_t *Collection( const char *pszName, int32_t nSize, int32_t nAlignment, int32_t nElementSize, SchemaType_t *pElement,
		SchemaCollectionAccessor_t pfnAccessor ) const
	{
		return Scope()->GetCollectionType( pszName, nSize, nAlignment, nElementSize, pElement, 0, pfnAccessor );
	}

	// Stores the type of field nField (a type the scope could not give stays null, and the service refuses the
	// class until it can).
	void Set( int32_t nField, SchemaType_t *pType ) const
	{
		Assert( nField >= 0 && nField < m_pBinding->m_nFieldCount );
		if ( nField >= 0 && nField < m_pBinding->m_nFieldCount )
			m_pBinding->m_pFields[ nField ].m_pType = pType;
	}

private:
	SchemaClassInfo_t *m_pBinding;
};

typedef void ( *ZeltoSchemaResolveFieldTypesFn_t )( CZeltoSchemaFieldTypes &types );

// Operation 0: the binding given (null: nothing) has its field types set by pfnResolve; answers the binding.
inline intptr_t ZeltoSchemaResolveFieldTypes( void *pArgument, ZeltoSchemaResolveFieldTypesFn_t pfnResolve )
{
	if ( !pArgument )
		return 0;
	CZeltoSchemaFieldTypes types( static_cast<SchemaClassInfo_t *>( pArgument ) );
	pfnResolve( types );
	return reinterpret_cast<intptr_t>( pArgument );
}

// Classes whose objects name their own binding (polymorphic classes).
template <typename T>
concept ZeltoSchemaHasOwnBinding = requires( const T *p ) {
	{ p->GetSchemaClassBinding() } -> std::convertible_to<const SchemaClassInfo_t *>;
};

// The callback of class T only ever destroys objects of exactly T (cells have no virtual destructor by design), so
// the destructor is called by its qualified name.
template <typename T> void ZeltoSchemaDeleteObject( T *pObject )
{
	pObject->T::~T();
	if constexpr ( alignof( T ) > __STDCPP_DEFAULT_NEW_ALIGNMENT__ )
		::operator delete( pObject, std::align_val_t( alignof( T ) ) );
	else
		::operator delete( pObject );
}

// The class callback of T. classInfo is T's description (its binding word answers operation 6).
template <typename T, SchemaClassInfo_t &classInfo, ZeltoSchemaGlue_t eGlue, ZeltoSchemaResolveFieldTypesFn_t pfnResolveFieldTypes = nullptr>
intptr_t ZeltoSchemaClassCallback( uint32_t nOperation, void *pArgument )
{
	constexpr bool bFactory = eGlue == ZELTO_SCHEMA_GLUE_FACTORY;
	switch ( nOperation )
	{
	case SCHEMA_CLASS_OP_RESOLVE_FIELD_TYPES:
		if constexpr ( eGlue != ZELTO_SCHEMA_GLUE_BINDING && pfnResolveFieldTypes != nullptr )
			return ZeltoSchemaResolveFieldTypes( pArgument, pfnResolveFieldTypes );
		return 0;
	case SCHEMA_CLASS_OP_NEW:
		if constexpr ( bFactory )
			return reinterpret_cast<intptr_t>( new T() );
		return 0;
	case SCHEMA_CLASS_OP_DELETE:
		if constexpr ( bFactory )
		{
			if ( pArgument )
				ZeltoSchemaDeleteObject( static_cast<T *>( pArgument ) );
			return 1;
		}
		return 0;
	case SCHEMA_CLASS_OP_CONSTRUCT:
		if constexpr ( bFactory )
			return pArgument ? reinterpret_cast<intptr_t>( ::new ( pArgument ) T() ) : 0;
		return 0;
	case SCHEMA_CLASS_OP_DESTRUCT:
		if constexpr ( bFactory )
		{
			if ( pArgument )
				static_cast<T *>( pArgument )->T::~T();
			return 1;
		}
		return 0;
	case SCHEMA_CLASS_OP_BINDING:
		if constexpr ( ZeltoSchemaHasOwnBinding<T> )
		{
			if ( pArgument )
				return reinterpret_cast<intptr_t>( static_cast<const T *>( pArgument )->GetSchemaClassBinding() );
		}
		return reinterpret_cast<intptr_t>( classInfo.m_pBinding );
	default:
		return 0;
	}
}

// The description of a reflected class found from its C++ type, and of a reflected enum: declared beside the type
// (replacing the extern declaration of its description object), so the glue of other classes can name it in field
// types, bases and record lookups.
template <typename T> struct ZeltoSchemaClassOf;
template <typename E> struct ZeltoSchemaEnumOf;

#define ZELTO_DECLARE_SCHEMA_CLASS_AS( Class, Id )                   \
	extern SchemaClassInfo_t g_SchemaClass_##Id;                     \
	template <> struct ZeltoSchemaClassOf<Class>                     \
	{                                                                \
		static constexpr SchemaClassInfo_t &kInfo = g_SchemaClass_##Id; \
	}
#define ZELTO_DECLARE_SCHEMA_CLASS( Class ) ZELTO_DECLARE_SCHEMA_CLASS_AS( Class, Class )
#define ZELTO_DECLARE_SCHEMA_ENUM( Enum )                          \
	extern SchemaEnumInfo_t g_SchemaEnum_##Enum;                   \
	template <> struct ZeltoSchemaEnumOf<Enum>                     \
	{                                                              \
		static constexpr SchemaEnumInfo_t &kInfo = g_SchemaEnum_##Enum; \
	}

// Inside a reflected record: its document glue and class callback, defined by ZELTO_DEFINE_REFLECTED_RECORD
// (reflected_class.h): the members into the context's current table and back, the class-defaults pair (the empty
// pair for a record without one).
#define ZELTO_RECORD_GLUE_DECLS()                                                                  \
	void SaveToOV3( class COV3TransferSaveContext &context ) const;                                \
	void LoadFromOV3( class COV3TransferLoadContext &context );                                    \
	static const struct COV3ClassDefaults &GetOV3ClassDefaults();                                  \
	static intptr_t SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )

template <typename T>
concept ZeltoSchemaReflected = requires { ZeltoSchemaClassOf<T>::kInfo; };
template <typename E>
concept ZeltoSchemaReflectedEnum = requires { ZeltoSchemaEnumOf<E>::kInfo; };

// Offset of a member, for field records (reflected classes need not be standard-layout; none has a virtual base).
#define ZELTO_SCHEMA_OFFSETOF( Class, Member )                                                                         \
	( [] {                                                                                                             \
		_Pragma( "GCC diagnostic push" ) _Pragma( "GCC diagnostic ignored \"-Winvalid-offsetof\"" ) constexpr int32_t \
			nOffset = int32_t( offsetof( Class, Member ) );                                                            \
		_Pragma( "GCC diagnostic pop" ) return nOffset;                                                                \
	}() )

// A field record: its type is the builtin id, or (SCHEMA_BUILTIN_NONE) set by operation 0.
#define ZELTO_SCHEMA_FIELD( Class, Member, nBuiltinType ) \
	SchemaFieldInfo_t { #Member, nullptr, nBuiltinType, ZELTO_SCHEMA_OFFSETOF( Class, Member ), 0, nullptr }
// The same with field metadata (an array of SchemaMetadataEntry_t).
#define ZELTO_SCHEMA_FIELD_META( Class, Member, nBuiltinType, Metadata )                                              \
	SchemaFieldInfo_t                                                                                                  \
	{                                                                                                                  \
		#Member, nullptr, nBuiltinType, ZELTO_SCHEMA_OFFSETOF( Class, Member ), int32_t( sizeof( Metadata ) / sizeof( ( Metadata )[ 0 ] ) ), \
			Metadata                                                                                                   \
	}

// The parts of a description beyond name, fields, flags and callback:
//   ZeltoSchemaClassExtras_t{}.WithBases( kBases ).WithMetadata( kMetadata )
struct ZeltoSchemaClassExtras_t
{
	const SchemaBaseClassInfo_t *m_pBases = nullptr;
	uint8_t m_nBaseCount = 0;
	const SchemaMetadataEntry_t *m_pMetadata = nullptr;
	int32_t m_nMetadataCount = 0;

	template <size_t nBases> constexpr ZeltoSchemaClassExtras_t WithBases( const SchemaBaseClassInfo_t ( &bases )[ nBases ] ) const
	{
		static_assert( nBases < 256 );
		ZeltoSchemaClassExtras_t extras = *this;
		extras.m_pBases = bases;
		extras.m_nBaseCount = uint8_t( nBases );
		return extras;
	}
	template <size_t nEntries> constexpr ZeltoSchemaClassExtras_t WithMetadata( const SchemaMetadataEntry_t ( &metadata )[ nEntries ] ) const
	{
		ZeltoSchemaClassExtras_t extras = *this;
		extras.m_pMetadata = metadata;
		extras.m_nMetadataCount = int32_t( nEntries );
		return extras;
	}
};

// Description of class T: size and alignment from the type; fields from the array.
template <typename T, size_t nFields>
constexpr SchemaClassInfo_t ZeltoSchemaClassInfo( const char *pszName, SchemaFieldInfo_t ( &fields )[ nFields ], uint32_t nFlags,
	SchemaClassCallback_t pfnCallback, const ZeltoSchemaClassExtras_t &extras = {} )
{
	static_assert( nFields < 0x8000 );
	static_assert( alignof( T ) < SCHEMA_CLASS_ALIGNMENT_UNSET );
	return SchemaClassInfo_t{ nullptr, pszName, int32_t( sizeof( T ) ), int16_t( nFields ), uint8_t( alignof( T ) ), extras.m_nBaseCount, fields,
		extras.m_pBases, extras.m_nMetadataCount, extras.m_pMetadata, nFlags, pfnCallback, nullptr };
}

// The same for a class without fields.
template <typename T>
constexpr SchemaClassInfo_t ZeltoSchemaClassInfo( const char *pszName, uint32_t nFlags, SchemaClassCallback_t pfnCallback,
	const ZeltoSchemaClassExtras_t &extras = {} )
{
	static_assert( alignof( T ) < SCHEMA_CLASS_ALIGNMENT_UNSET );
	return SchemaClassInfo_t{ nullptr, pszName, int32_t( sizeof( T ) ), 0, uint8_t( alignof( T ) ), extras.m_nBaseCount, nullptr, extras.m_pBases,
		extras.m_nMetadataCount, extras.m_pMetadata, nFlags, pfnCallback, nullptr };
}
