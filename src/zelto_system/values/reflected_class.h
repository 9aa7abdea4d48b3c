// Reflected classes state their members once. One list per class, in declaration (and document) order, feeds:
// the member names, the schema field table, the field types operation 0 resolves, the class description and its
// callback, the class-defaults document, the member writer and the member reader.
//
//   // In the class's header, in place of the extern declaration of its description:
//   ZELTO_DECLARE_SCHEMA_CLASS( CZelto_CallInfo );
//
//   // In its source file:
//   template <> struct ZeltoReflection<CZelto_CallInfo> : ZeltoRecordReflection<CZelto_CallInfo>
//   {
//       static constexpr auto Members()
//       {
//           return std::tuple{ ZELTO_MEMBER( m_PortName ), ZELTO_MEMBER( m_nEditorNodeID ), ZELTO_MEMBER( m_RegisterMap ) };
//       }
//   };
//   ZELTO_DEFINE_REFLECTED_RECORD( CZelto_CallInfo );
//
// A member's kind (reflected_member_kinds.h) follows from its type; ZELTO_MEMBER_AS( m_nDestChunk, Kind ) names
// another. The reflection base says the class's form:
//   ZeltoRecordReflection<T>        a record: filtered saves, loads from its class defaults, created by the service
//   ZeltoCellReflection<T, Base>    a cell: the same, base members first, defaults saved as a class node
//   ZeltoPlainReflection<T>         a record that asks no save filter and has no defaults (absent members read the
//                                   null node, also when the context keeps absent members); not created by the service
//   ZeltoSchemaOnlyReflection<T>    described only: its callback answers operation 6
//   ZeltoDescribedReflection<T>     described only, with fields: operations 0 and 6 (objects the service never makes
//                                   and documents never hold as a record; a base may be given to both)
// A specialisation may set kDefaults, kFlags, kGlue or kMetadata (a class that publishes defaults and further metadata
// lists its defaults pair first itself), and add AfterLoad( object, context ), which runs after the members are read.
// A class with a schema base (the cells) reaches its base's members through the base's SaveMembers, LoadMembers and
// GetOV3MemberDefaults (cell_base.h), so each class's list stays in its own source.
//
// Rules kept here:
//  - members are written and read in list order, the base's first; each member asks the save filter exactly once
//    (records and cells), and is read by the position hint that runs through the whole object;
//  - a class without a defaults document of its own (kDefaults other than ZELTO_DEFAULTS_OWN) reads its members with
//    the defaults of its nearest base that has one;
//  - the field table, the bases and the description are constant-initialised; field types are written only by
//    operation 0, into the binding it is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "engine/schema_interface.h"
#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/values/record_members.h"
#include "zelto_system/values/reflected_member_kinds.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/transfer_interfaces.h"

// Specialised once per reflected class, in its source file.
template <typename T> struct ZeltoReflection;

enum class ZeltoDocumentForm_t
{
	NONE,   // not in documents
	RECORD, // filtered saves, defaults on load
	PLAIN,  // no filter, no defaults
};

enum class ZeltoDefaults_t
{
	OWN,   // a class-defaults document of its own, published as its MGetOV3ClassDefaults
	EMPTY, // publishes a getter that gives no defaults (the empty pair)
	NONE,  // publishes nothing
};

template <typename T, typename Base = void> struct ZeltoReflectionBase
{
	typedef T Self;
	typedef Base Base_t;
	static constexpr ZeltoDocumentForm_t kForm = ZeltoDocumentForm_t::RECORD;
	static constexpr ZeltoDefaults_t kDefaults = ZeltoDefaults_t::OWN;
	static constexpr bool kPolymorphic = false;
	static constexpr uint32_t kFlags = SCHEMA_CLASS_FLAG_ALLOCATABLE;
	static constexpr ZeltoSchemaGlue_t kGlue = ZELTO_SCHEMA_GLUE_FACTORY;
	// Class metadata of a class that publishes no defaults getter.
	static constexpr const SchemaMetadataEntry_t *kMetadata = nullptr;
	static constexpr int32_t kMetadataCount = 0;

	static constexpr auto Members() { return std::tuple<>{}; }
};

template <typename T> struct ZeltoRecordReflection : ZeltoReflectionBase<T>
{
};

template <typename T, typename Base> struct ZeltoCellReflection : ZeltoReflectionBase<T, Base>
{
	static constexpr bool kPolymorphic = true;
};

template <typename T> struct ZeltoPlainReflection : ZeltoReflectionBase<T>
{
	static constexpr ZeltoDocumentForm_t kForm = ZeltoDocumentForm_t::PLAIN;
	static constexpr ZeltoDefaults_t kDefaults = ZeltoDefaults_t::NONE;
	static constexpr uint32_t kFlags = SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION;
	static constexpr ZeltoSchemaGlue_t kGlue = ZELTO_SCHEMA_GLUE_FIELD_TYPES;
};

template <typename T, typename Base = void> struct ZeltoSchemaOnlyReflection : ZeltoReflectionBase<T, Base>
{
	static constexpr ZeltoDocumentForm_t kForm = ZeltoDocumentForm_t::NONE;
	static constexpr ZeltoDefaults_t kDefaults = ZeltoDefaults_t::NONE;
	static constexpr uint32_t kFlags = SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION;
	static constexpr ZeltoSchemaGlue_t kGlue = ZELTO_SCHEMA_GLUE_BINDING;
};

template <typename T, typename Base = void> struct ZeltoDescribedReflection : ZeltoSchemaOnlyReflection<T, Base>
{
	static constexpr ZeltoSchemaGlue_t kGlue = ZELTO_SCHEMA_GLUE_FIELD_TYPES;
};

// ---- Members ----

// One member: where it lives (pMember), how it is transferred (Kind), its document name and its offset.
template <auto pMember, typename Kind> struct ZeltoMember_t
{
	typedef Kind Kind_t;

	COV3MemberName m_Name;
	int32_t m_nOffset;

	template <typename T> static decltype( auto ) Of( T &object ) { return ( object.*pMember ); }
	constexpr SchemaFieldInfo_t Field() const { return SchemaFieldInfo_t{ m_Name.m_pText, nullptr, Kind::kBuiltin, m_nOffset, 0, nullptr }; }
};

// Inside a ZeltoReflection specialisation: a member of the class, of its type's default kind or of the kind given
// (a template over the member's type).
#define ZELTO_MEMBER_AS( Member, Kind ) \
	ZeltoMember_t<&Self::Member, Kind<decltype( Self::Member )>> { OV3_MEMBER_NAME( #Member ), ZELTO_SCHEMA_OFFSETOF( Self, Member ) }
#define ZELTO_MEMBER( Member ) ZELTO_MEMBER_AS( Member, ZeltoDefaultKindOf )

template <typename V> using ZeltoDefaultKindOf = ZeltoDefaultKind_t<V>;

template <typename T> inline constexpr auto g_ZeltoReflectedMembers = ZeltoReflection<T>::Members();
template <typename T> inline constexpr int32_t g_nZeltoReflectedMembers = int32_t( std::tuple_size_v<std::remove_const_t<decltype( g_ZeltoReflectedMembers<T> )>> );

template <typename T> constexpr bool ZeltoHasReflectedBase = !std::is_void_v<typename ZeltoReflection<T>::Base_t>;

// ---- Documents ----

template <typename Member, typename T> void ZeltoSaveMember( COV3RecordSaver &save, const Member &member, const T &object )
{
	if ( save.Allows( Member::Kind_t::IsEmpty( member.Of( object ) ) ) )
		Member::Kind_t::Write( save.Context(), member.m_Name, member.Of( object ) );
}

template <typename Member, typename T> void ZeltoLoadMember( COV3RecordLoader &load, const Member &member, T &object )
{
	load.Member( member.m_Name, member.Of( object ),
		[]( COV3TransferLoadContext &context, const Orvane3 &node, auto &value ) { Member::Kind_t::Read( context, node, value ); } );
}

// The member lines of a record or cell (base members first) through the saver, each asking the save filter once.
template <typename T> void ZeltoSaveMembers( COV3RecordSaver &save, const T &object )
{
	if constexpr ( ZeltoHasReflectedBase<T> )
		static_cast<const typename ZeltoReflection<T>::Base_t &>( object ).SaveMembers( save );
	std::apply( [ & ]( const auto &...member ) { ( ZeltoSaveMember( save, member, object ), ... ); }, g_ZeltoReflectedMembers<T> );
}

// The member lines of a record or cell (base members first) through the loader and its defaults.
template <typename T> void ZeltoLoadMembers( COV3RecordLoader &load, T &object )
{
	if constexpr ( ZeltoHasReflectedBase<T> )
		static_cast<typename ZeltoReflection<T>::Base_t &>( object ).LoadMembers( load );
	std::apply( [ & ]( const auto &...member ) { ( ZeltoLoadMember( load, member, object ), ... ); }, g_ZeltoReflectedMembers<T> );
}

// A class-defaults document is the module's own transfer: the no-op interfaces stand in for a host's, so members
// that need one (game times, entity handles, world-space values) save their default values.
template <typename T> void ZeltoSaveClassDefaults( const T &object, COV3TransferSaveContext &context )
{
	CZeltoInterfaceHelpers_Save_NoOp interfaces( context );
	object.SaveToOV3( context );
}

// The class-defaults pair a class publishes (the empty pair when it has no document of its own).
template <typename T> const COV3ClassDefaults &ZeltoReflectedClassDefaults()
{
	typedef ZeltoReflection<T> R;
	if constexpr ( R::kDefaults == ZeltoDefaults_t::OWN && R::kPolymorphic )
		return OV3GetPolymorphicClassDefaults<T, &ZeltoSaveClassDefaults<T>>();
	else if constexpr ( R::kDefaults == ZeltoDefaults_t::OWN )
		return OV3GetClassDefaults<T, &ZeltoSaveClassDefaults<T>>();
	else
	{
		static const COV3ClassDefaults s_None;
		return s_None;
	}
}

// The defaults a class's members are read with: its own, else its nearest base's, else none.
template <typename T> const COV3ClassDefaults &ZeltoLoadDefaults()
{
	typedef ZeltoReflection<T> R;
	if constexpr ( R::kDefaults != ZeltoDefaults_t::OWN && ZeltoHasReflectedBase<T> )
		return R::Base_t::GetOV3MemberDefaults();
	else
		return ZeltoReflectedClassDefaults<T>();
}

// Writes the object's members into the context's current table.
template <typename T> void ZeltoReflectedSave( const T &object, COV3TransferSaveContext &context )
{
	typedef ZeltoReflection<T> R;
	if constexpr ( R::kForm == ZeltoDocumentForm_t::PLAIN )
	{
		static_assert( !ZeltoHasReflectedBase<T> );
		std::apply(
			[ & ]( const auto &...member ) { ( std::decay_t<decltype( member )>::Kind_t::Write( context, member.m_Name, member.Of( object ) ), ... ); },
			g_ZeltoReflectedMembers<T> );
	}
	else
	{
		static_assert( R::kForm == ZeltoDocumentForm_t::RECORD );
		COV3RecordSaver save( context );
		ZeltoSaveMembers( save, object );
	}
}

// A plain record's member: the document's, with its name on the path, else the null node.
template <typename Member, typename V> void ZeltoLoadPlainMember( COV3TransferLoadContext &context, const Member &member, V &value )
{
	uint32_t nHint = 0;
	if ( Orvane3 *pNode = context.FindMember( member.m_Name, nHint ) )
	{
		context.PushMemberName( member.m_Name );
		Member::Kind_t::Read( context, *pNode, value );
		context.PopPath();
		return;
	}
	Member::Kind_t::Read( context, Orvane3::GlobalNull, value );
}

// Reads the object's members from the context's current node, then runs the class's AfterLoad.
template <typename T> void ZeltoReflectedLoad( T &object, COV3TransferLoadContext &context )
{
	typedef ZeltoReflection<T> R;
	if constexpr ( R::kForm == ZeltoDocumentForm_t::PLAIN )
	{
		std::apply( [ & ]( const auto &...member ) { ( ZeltoLoadPlainMember( context, member, member.Of( object ) ), ... ); }, g_ZeltoReflectedMembers<T> );
	}
	else
	{
		static_assert( R::kForm == ZeltoDocumentForm_t::RECORD );
		COV3RecordLoader load( context, ZeltoLoadDefaults<T>() );
		ZeltoLoadMembers( load, object );
	}
	if constexpr ( requires { R::AfterLoad( object, context ); } )
		R::AfterLoad( object, context );
}

// ---- Schema ----

template <typename T>
constinit inline std::array<SchemaFieldInfo_t, size_t( g_nZeltoReflectedMembers<T> )> g_ZeltoReflectedFields =
	std::apply( []( const auto &...member ) { return std::array<SchemaFieldInfo_t, sizeof...( member )>{ member.Field()... }; },
		g_ZeltoReflectedMembers<T> );

template <typename T>
constinit inline const SchemaBaseClassInfo_t g_ZeltoReflectedBases[ 1 ] = { { 0, &ZeltoSchemaClassOf<typename ZeltoReflection<T>::Base_t>::kInfo } };

template <typename T>
inline const SchemaMetadataEntry_t g_ZeltoClassDefaultsMetadata[ 1 ] = { { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &T::GetOV3ClassDefaults ) } };

// The class-defaults pair of class T, first of a class's own metadata list when it has more to publish.
#define ZELTO_CLASS_DEFAULTS_METADATA( T ) \
	SchemaMetadataEntry_t { ZELTO_SCHEMA_META_CLASS_DEFAULTS, reinterpret_cast<const void *>( &T::GetOV3ClassDefaults ) }

template <typename Member> void ZeltoResolveFieldType( CZeltoSchemaFieldTypes &types, int32_t nField )
{
	if constexpr ( Member::Kind_t::kBuiltin == SCHEMA_BUILTIN_NONE )
		types.Set( nField, Member::Kind_t::SchemaType( types ) );
}

// Operation 0: the type of every field whose kind is not builtin, by field index.
template <typename T> void ZeltoResolveReflectedFieldTypes( CZeltoSchemaFieldTypes &types )
{
	int32_t nField = 0;
	std::apply(
		[ & ]( const auto &...member ) { ( ZeltoResolveFieldType<std::decay_t<decltype( member )>>( types, nField++ ), ... ); },
		g_ZeltoReflectedMembers<T> );
}

// The class callback. (Operation 0 is answered here: the address of a resolver template is no constant that the
// class-callback template could test in every build.)
template <typename T> intptr_t ZeltoReflectedClassCallback( uint32_t nOperation, void *pArgument )
{
	typedef ZeltoReflection<T> R;
	if constexpr ( R::kGlue != ZELTO_SCHEMA_GLUE_BINDING )
	{
		if ( nOperation == SCHEMA_CLASS_OP_RESOLVE_FIELD_TYPES )
			return ZeltoSchemaResolveFieldTypes( pArgument, &ZeltoResolveReflectedFieldTypes<T> );
	}
	return ZeltoSchemaClassCallback<T, ZeltoSchemaClassOf<T>::kInfo, R::kGlue>( nOperation, pArgument );
}

// The description of class T.
template <typename T> constexpr SchemaClassInfo_t ZeltoReflectedClassInfo( const char *pszName, SchemaClassCallback_t pfnCallback )
{
	typedef ZeltoReflection<T> R;
	constexpr int32_t nFields = g_nZeltoReflectedMembers<T>;
	static_assert( nFields < 0x8000 && alignof( T ) < SCHEMA_CLASS_ALIGNMENT_UNSET );
	ZeltoSchemaClassExtras_t extras;
	if constexpr ( ZeltoHasReflectedBase<T> )
		extras = extras.WithBases( g_ZeltoReflectedBases<T> );
	if constexpr ( R::kDefaults != ZeltoDefaults_t::NONE && R::kMetadataCount == 0 )
		extras = extras.WithMetadata( g_ZeltoClassDefaultsMetadata<T> );
	else
	{
		// A class publishing defaults and more lists every pair itself, its defaults getter first
		// (ZELTO_CLASS_DEFAULTS_METADATA).
		extras.m_pMetadata = R::kMetadata;
		extras.m_nMetadataCount = R::kMetadataCount;
	}
	SchemaFieldInfo_t *pFields = nullptr;
	if constexpr ( nFields > 0 )
		pFields = g_ZeltoReflectedFields<T>.data();
	return SchemaClassInfo_t{ nullptr, pszName, int32_t( sizeof( T ) ), int16_t( nFields ), uint8_t( alignof( T ) ), extras.m_nBaseCount, pFields,
		extras.m_pBases, extras.m_nMetadataCount, extras.m_pMetadata, R::kFlags, pfnCallback, nullptr };
}

// ---- Definitions ----

// A record's description g_SchemaClass_<Id> under the schema name Name, and its glue.
#define ZELTO_DEFINE_REFLECTED_RECORD_AS( Class, Id, Name )                                                                          \
	SchemaClassInfo_t g_SchemaClass_##Id = ZeltoReflectedClassInfo<Class>( Name, &Class::SchemaClassInfoCallback );                 \
	intptr_t Class::SchemaClassInfoCallback( uint32_t nOperation, void *pArgument )                                                 \
	{                                                                                                                                \
		return ZeltoReflectedClassCallback<Class>( nOperation, pArgument );                                                          \
	}                                                                                                                                \
	void Class::SaveToOV3( COV3TransferSaveContext &context ) const { ZeltoReflectedSave( *this, context ); }                     \
	void Class::LoadFromOV3( COV3TransferLoadContext &context ) { ZeltoReflectedLoad( *this, context ); }                         \
	const COV3ClassDefaults &Class::GetOV3ClassDefaults() { return ZeltoReflectedClassDefaults<Class>(); }
#define ZELTO_DEFINE_REFLECTED_RECORD( Class ) ZELTO_DEFINE_REFLECTED_RECORD_AS( Class, Class, #Class )

// A schema-only class's description.
#define ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( Class ) \
	SchemaClassInfo_t g_SchemaClass_##Class = ZeltoReflectedClassInfo<Class>( #Class, &ZeltoReflectedClassCallback<Class> )
// The same under the schema name Name, for a nested class (g_SchemaClass_<Id>).
#define ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS_AS( Class, Id, Name ) \
	SchemaClassInfo_t g_SchemaClass_##Id = ZeltoReflectedClassInfo<Class>( Name, &ZeltoReflectedClassCallback<Class> )
