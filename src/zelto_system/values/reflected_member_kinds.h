// The member kinds of reflected classes: how a member of one C++ type is written to a document, read back, and
// described to the schema service. A reflected class names its members (reflected_class.h); each member's kind is
// the default kind of its type, or one the member names.
//
// A kind K<V> of members of type V gives:
//   kBuiltin                       the field's builtin type id, or SCHEMA_BUILTIN_NONE
//   SchemaType( types )            the field's type when it is not builtin (operation 0 of the class callback)
//   IsEmpty( value )               true when a host's accepting save filter leaves the member out
//   Write( context, name, value )  adds the member and stores the value (the save filter was asked by the caller)
//   Read( context, node, value )   converts the member's node (found, from the defaults, or the null node)
//
// Default kinds, by member type:
//   bool, int32_t, float           bool, int (32-bit), double nodes; ints read with the range-checking reader
//   32-bit index types             int; the field is the index type's class
//   16-bit index types             int (sign-extended); read with the 16-bit checked reader
//   ZeltoSymbol_t                  text, empty when unset; both symbols made from the text on load
//   CGlobalSymbol(CaseSensitive)   text, empty when null
//   COV3MemberNameWithStorage      text, empty when the name is empty
//   CUtlString                     text, empty when null or ""
//   CZeltoValueFullType            its text form, in a nested step
//   Orvane3                        a deep copy of the node, empty when null
//   GameTime_t                     a double through the context's game-time interface (required: without one the
//                                  member is null, or the value kept on load, and the missing interface reported);
//                                  empty when 0
//   reflected enums                the enumerator's name (a value without one: its decimal text)
//   reflected classes              a nested table of the class's own writer and reader, never empty (ZeltoAtomicRecordKind:
//                                  the same for a type the schema knows only by name)
//   vectors of reflected classes   an array of nested tables, empty when it has no elements; a lean vector being
//                                  loaded takes its storage from the load's scratch pool
//
// Kinds a member names (ZELTO_MEMBER_AS), for owned records behind pointers (null allowed, null in the document):
//   ZeltoOwnedRecordVectorKind     a CUtlVector of owned record pointers: an array of nested tables, empty when it has
//                                  no elements
//   ZeltoOwnedRecordMapKind        a CUtlMap from a 32-bit integer key to owned record pointers: a table whose member
//                                  names are the keys in decimal, ascending; read from such a table or from an array of
//                                  {key, value} tables; never empty
// Both free what they held before they read, and make each record they read through a maker (plain new unless the
// member's kind names another).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "engine/schema_interface.h"
#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3membername.h"
#include "foundation/documents/ov3_transfer.h"
#include "foundation/utlmap.h"
#include "foundation/utlleanvector.h"
#include "foundation/utlvector.h"
#include "kovo0/globalsymbol.h"
#include "kovo0/utlstring.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/game_time.h"
#include "zelto_system/values/lean_vector_accessor.h"
#include "zelto_system/values/record_members.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/schema_vector_glue.h"
#include "zelto_system/values/zelto_symbol.h"

// Index and id records: one integer member m_Value (graphdef_types.h).
template <typename V>
concept ZeltoBoxedInteger = requires { typename V::Integer_t; } && std::is_integral_v<typename V::Integer_t> && sizeof( V ) == sizeof( typename V::Integer_t );

template <typename V> auto &ZeltoIntegerOf( V &value )
{
	if constexpr ( ZeltoBoxedInteger<V> )
		return value.m_Value;
	else
		return value;
}

// The schema type of a reflected class, by the name its description is registered under.
template <typename T> SchemaType_t *ZeltoSchemaClassType( const CZeltoSchemaFieldTypes &types )
{
	return types.Class( ZeltoSchemaClassOf<T>::kInfo.m_pszName );
}

// The kinds below that need no value of their own share this base.
struct ZeltoMemberKindBase
{
	static constexpr int32_t kBuiltin = SCHEMA_BUILTIN_NONE;
	template <typename V> static bool IsEmpty( const V & ) { return false; }
};

// ---- Scalars ----

template <typename V> struct ZeltoBoolKind : ZeltoMemberKindBase
{
	static constexpr int32_t kBuiltin = SCHEMA_BUILTIN_BOOL;
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, bool bValue ) { context.AddMemberBool( name, bValue ); }
	static void Read( COV3TransferLoadContext &, const Orvane3 &node, bool &bOut ) { bOut = node.GetBool(); }
};

template <typename V> struct ZeltoFloatKind : ZeltoMemberKindBase
{
	static constexpr int32_t kBuiltin = SCHEMA_BUILTIN_FLOAT32;
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, float flValue ) { context.AddMemberFloat( name, flValue ); }
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, float &flOut ) { flOut = node.GetFloatChecked( &context ); }
};

// A 32-bit integer, or a record standing for one.
template <typename V> struct ZeltoInt32Kind : ZeltoMemberKindBase
{
	static constexpr int32_t kBuiltin = ZeltoBoxedInteger<V> ? SCHEMA_BUILTIN_NONE : SCHEMA_BUILTIN_INT32;
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return ZeltoSchemaClassType<V>( types ); }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const V &value )
	{
		context.AddMemberInt32( name, int32_t( value ) );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, V &value ) { ZeltoIntegerOf( value ) = node.GetInt32Checked( &context ); }
};

// A 16-bit index: written as an int, read back with the 16-bit checked reader.
template <typename V> struct ZeltoInt16Kind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return ZeltoSchemaClassType<V>( types ); }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const V &value )
	{
		context.AddMemberInt32( name, int32_t( value ) );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, V &value ) { ZeltoConvertInt16( context, node, value.m_Value ); }
};

// ---- Names and texts ----

template <typename V> struct ZeltoSymbolKind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return types.Atomic( "ZeltoSymbol_t", int32_t( sizeof( ZeltoSymbol_t ) ), int32_t( alignof( ZeltoSymbol_t ) ) );
	}
	// What the context's object test reads: the case-insensitive symbol.
	static bool IsEmpty( const ZeltoSymbol_t &symbol ) { return symbol.m_Symbol.IsNull(); }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const ZeltoSymbol_t &symbol )
	{
		context.AddMemberString( name, symbol.String() );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, ZeltoSymbol_t &symbol ) { ZeltoConvertSymbol( context, node, symbol ); }
};

// An interned name of one case rule (CGlobalSymbol or CGlobalSymbolCaseSensitive).
template <typename V> struct ZeltoGlobalSymbolKind : ZeltoMemberKindBase
{
	static constexpr bool kCaseSensitive = std::is_same_v<V, CGlobalSymbolCaseSensitive>;
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return types.Atomic( kCaseSensitive ? "CGlobalSymbolCaseSensitive" : "CGlobalSymbol", int32_t( sizeof( V ) ), int32_t( alignof( V ) ) );
	}
	static bool IsEmpty( const V &symbol ) { return !*symbol.String(); }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const V &symbol )
	{
		context.AddMemberString( name, symbol.String() );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, V &symbol )
	{
		if constexpr ( kCaseSensitive )
			ZeltoConvertSymbolCaseSensitive( context, node, symbol );
		else
			ZeltoConvertSymbolCaseInsensitive( context, node, symbol );
	}
};

template <typename V> struct ZeltoMemberNameKind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return types.Atomic( "COV3MemberNameWithStorage", int32_t( sizeof( COV3MemberNameWithStorage ) ), int32_t( alignof( COV3MemberNameWithStorage ) ) );
	}
	static bool IsEmpty( const COV3MemberNameWithStorage &memberName ) { return memberName.m_nToken == 0; }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const COV3MemberNameWithStorage &memberName )
	{
		context.AddMemberString( name, memberName.Get() );
	}
	static void Read( COV3TransferLoadContext &, const Orvane3 &node, COV3MemberNameWithStorage &memberName ) { memberName.Set( node.GetString() ); }
};

template <typename V> struct ZeltoTextKind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return types.Atomic( "CUtlString", int32_t( sizeof( CUtlString ) ), int32_t( alignof( CUtlString ) ) );
	}
	static bool IsEmpty( const CUtlString &text ) { return !text.Get() || !*text.Get(); }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const CUtlString &text )
	{
		context.AddMemberString( name, text.Get() );
	}
	static void Read( COV3TransferLoadContext &, const Orvane3 &node, CUtlString &text ) { node.ToUtlString( text ); }
};

// ---- Values ----

template <typename V> struct ZeltoFullTypeKind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return types.Atomic( "CZeltoValueFullType", int32_t( sizeof( CZeltoValueFullType ) ), int32_t( alignof( CZeltoValueFullType ) ) );
	}
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const CZeltoValueFullType &type )
	{
		ZeltoAddMemberFullType( context, name, type );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, CZeltoValueFullType &type ) { ZeltoConvertFullType( context, node, type ); }
};

template <typename V> struct ZeltoDocumentKind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return types.Atomic( "Orvane3", int32_t( sizeof( Orvane3 ) ), int32_t( alignof( Orvane3 ) ) );
	}
	static bool IsEmpty( const Orvane3 &value ) { return value.IsNull(); }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const Orvane3 &value )
	{
		ZeltoAddMemberDocument( context, name, value );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, Orvane3 &value ) { ZeltoConvertDocument( context, node, value ); }
};

// A game time: the schema's declared class "GameTime_t"; the double goes through the game-time interfaces.
template <typename V> struct ZeltoGameTimeKind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return types.Class( "GameTime_t" ); }
	static bool IsEmpty( const GameTime_t &time ) { return time.m_Value == 0.0f; }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const GameTime_t &time )
	{
		ZeltoAddMemberGameTime( context, name, time );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, GameTime_t &time ) { ZeltoReadGameTime( context, node, time ); }
};

// An enumeration described to the schema service.
template <typename V> struct ZeltoEnumKind : ZeltoMemberKindBase
{
	static const SchemaEnumInfo_t &Enum() { return ZeltoSchemaEnumOf<V>::kInfo; }
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return types.Enum( Enum().m_pszName ); }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, V nValue )
	{
		ZeltoAddMemberEnum( context, name, Enum(), int64_t( nValue ) );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, V &nValue )
	{
		int32_t nRead = int32_t( nValue );
		ZeltoConvertEnum{ Enum() }( context, node, nRead );
		nValue = V( nRead );
	}
};

// ---- Nested records ----

// A member that is a reflected class, in a table of its own.
template <typename V> struct ZeltoRecordKind : ZeltoMemberKindBase
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return ZeltoSchemaClassType<V>( types ); }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const V &record )
	{
		OV3AddMemberNested( context, name, &record, OV3PrepareEmptyTable, &V::SaveToOV3 );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, V &record )
	{
		// Readers only read the nodes they enter.
		OV3LoadNested( context, const_cast<Orvane3 *>( &node ), record, &V::LoadFromOV3 );
	}
};

// A member saved and read like a record, in a table of its own, whose type is no class described to the schema
// service: the field's type is the atomic type V::kSchemaAtomicName.
template <typename V> struct ZeltoAtomicRecordKind : ZeltoRecordKind<V>
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return types.Atomic( V::kSchemaAtomicName, int32_t( sizeof( V ) ), int32_t( alignof( V ) ) );
	}
};

// The element accessor the schema service gets for a vector field.
template <typename Vector> constexpr SchemaCollectionAccessor_t ZeltoFieldVectorAccessor = &ZeltoSchemaVectorAccessor<Vector>;
template <typename E> constexpr SchemaCollectionAccessor_t ZeltoFieldVectorAccessor<CUtlLeanVector<E>> = &ZeltoCheckedLeanVectorAccessor<E>;

// The schema type of a vector element: a reflected class, or a pointer to one.
template <typename E> SchemaType_t *ZeltoSchemaElementType( const CZeltoSchemaFieldTypes &types )
{
	if constexpr ( std::is_pointer_v<E> )
		return types.PointerTo( ZeltoSchemaClassType<std::remove_pointer_t<E>>( types ) );
	else
		return ZeltoSchemaClassType<E>( types );
}

template <typename Vector> SchemaType_t *ZeltoSchemaFieldVectorType( const CZeltoSchemaFieldTypes &types )
{
	typedef typename ZeltoSchemaVectorTraits<Vector>::Element_t Element_t;
	return ZeltoSchemaVectorType<Vector>( types, ZeltoSchemaElementType<Element_t>( types ), ZeltoFieldVectorAccessor<Vector> );
}

// Sizes a vector of records being loaded: a lean vector through the load's scratch pool, any other on the heap.
template <typename E> void ZeltoSizeLoadedRecords( COV3TransferLoadContext &context, CUtlLeanVector<E> &vector, int nCount )
{
	ZeltoSizeLoadedVector( context, vector, nCount );
}
template <typename E> void ZeltoSizeLoadedRecords( COV3TransferLoadContext &, CUtlVector<E> &vector, int nCount ) { vector.SetCount( nCount ); }

// A vector of records held by value: an array of one table per element. A member that is not an array reads as an
// empty vector; an element the array lacks reads the null node.
template <typename V> struct ZeltoRecordVectorKind : ZeltoMemberKindBase
{
	typedef typename ZeltoSchemaVectorTraits<V>::Element_t Element_t;
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return ZeltoSchemaFieldVectorType<V>( types ); }
	static bool IsEmpty( const V &vector ) { return vector.Count() == 0; }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const V &vector )
	{
		const int nCount = vector.Count();
		Orvane3 *pArray = ZeltoAddMemberArray( context, name, nCount, sizeof( Element_t ) );
		for ( int i = 0; i < nCount; ++i )
			OV3SaveNested( context, &vector[ i ], pArray->GetArrayElement( i ), OV3PrepareEmptyTable, &Element_t::SaveToOV3 );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, V &vector )
	{
		const int nCount = node.IsArray() ? node.GetArrayCount() : 0;
		ZeltoSizeLoadedRecords( context, vector, nCount );
		for ( int i = 0; i < nCount; ++i )
			OV3LoadNestedElement( context, const_cast<Orvane3 *>( &node ), i, vector[ i ], &Element_t::LoadFromOV3 );
	}
};

// ---- Owned records behind pointers ----

// How the owned-record kinds make a record they read.
template <typename T> struct ZeltoNewRecordMaker
{
	static T *Make( COV3TransferLoadContext & ) { return new T(); }
};

// One owned record from a node: none from a missing node, from a null one, and (bTablesOnly) from anything but a
// table; else a new record (none when the maker makes none) that read reads from the node.
template <typename T, template <typename> class Maker, typename ReadFn>
T *ZeltoReadOwnedRecord( COV3TransferLoadContext &context, const Orvane3 *pNode, bool bTablesOnly, ReadFn &&read )
{
	if ( !pNode || pNode->IsNull() || ( bTablesOnly && !pNode->IsTable() ) )
		return nullptr;
	T *pRecord = Maker<T>::Make( context );
	if ( pRecord )
		read( *pRecord );
	return pRecord;
}

template <typename V, template <typename> class Maker = ZeltoNewRecordMaker> struct ZeltoOwnedRecordVectorKind : ZeltoMemberKindBase
{
	typedef std::remove_pointer_t<typename ZeltoSchemaVectorTraits<V>::Element_t> Record_t;
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return ZeltoSchemaFieldVectorType<V>( types ); }
	static bool IsEmpty( const V &vector ) { return vector.Count() == 0; }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const V &vector )
	{
		const int nCount = vector.Count();
		Orvane3 *pArray = ZeltoAddMemberArray( context, name, nCount, sizeof( Record_t * ) );
		for ( int i = 0; i < nCount; ++i )
			OV3SaveNested( context, vector[ i ], pArray->GetArrayElement( i ), OV3PrepareEmptyTable, &Record_t::SaveToOV3 );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, V &vector )
	{
		for ( Record_t *pRecord : vector )
			delete pRecord;
		vector.RemoveAll();
		Orvane3 &array = const_cast<Orvane3 &>( node );
		const int nCount = node.IsArray() ? node.GetArrayCount() : 0;
		for ( int i = 0; i < nCount; ++i )
		{
			// An element that is no table holds no record.
			vector.AddToTail( ZeltoReadOwnedRecord<Record_t, Maker>( context, array.GetArrayElement( i ), true,
				[ & ]( Record_t &record ) { OV3LoadNestedElement( context, &array, i, record, &Record_t::LoadFromOV3 ); } ) );
		}
	}
};

template <typename V, template <typename> class Maker = ZeltoNewRecordMaker> struct ZeltoOwnedRecordMapKind;
template <typename T, template <typename> class Maker> struct ZeltoOwnedRecordMapKind<CUtlMap<int32_t, T *>, Maker> : ZeltoMemberKindBase
{
	typedef CUtlMap<int32_t, T *> Map_t;
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return types.Template( "CUtlOrderedMap", int32_t( sizeof( Map_t ) ), int32_t( alignof( Map_t ) ), types.PointerTo( ZeltoSchemaClassType<T>( types ) ) );
	}
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const Map_t &map )
	{
		Orvane3 *pTable = context.AddMember( name );
		pTable->MakeEmptyTable();
		for ( int i = map.FirstInorder(); i != map.InvalidIndex(); i = map.NextInorder( i ) )
		{
			char szKey[ 16 ];
			snprintf( szKey, sizeof( szKey ), "%d", map.Key( i ) );
			if ( Orvane3 *pMember = pTable->InsertMember( COV3MemberName::FromText( szKey ) ) )
				OV3SaveNested( context, map.Element( i ), pMember, OV3PrepareEmptyTable, &T::SaveToOV3 );
		}
		if ( pTable->GetMemberCount() != map.Count() )
			context.ReportError( "Only wrote %d (of %d) values when saving map!", pTable->GetMemberCount(), map.Count() );
	}
	// A key read twice keeps its first value.
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, Map_t &map )
	{
		for ( int i = map.FirstInorder(); i != map.InvalidIndex(); i = map.NextInorder( i ) )
			delete map.Element( i );
		map.RemoveAll();
		Orvane3 &source = const_cast<Orvane3 &>( node );
		const auto readFrom = [ & ]( Orvane3 *pNode ) {
			// A value that is no table is reported by the nested read.
			return ZeltoReadOwnedRecord<T, Maker>( context, pNode, false, [ & ]( T &record ) { OV3LoadNested( context, pNode, record, &T::LoadFromOV3 ); } );
		};
		if ( node.IsArray() )
		{
			for ( int i = 0; i < node.GetArrayCount(); ++i )
			{
				Orvane3 *pPair = source.GetArrayElement( i );
				if ( !pPair || !pPair->IsTable() )
					continue;
				context.PushArrayIndex( i );
				context.PushPathText( OV3_PATH_MAP_KEY );
				const Orvane3 *pKey = pPair->FindMember( OV3_MEMBER_NAME( "key" ) );
				const int32_t nKey = pKey ? pKey->GetInt32Checked( &context ) : 0;
				context.PopPath();
				context.PushPathText( OV3_PATH_MAP_VALUE );
				T *pRecord = readFrom( pPair->FindMember( OV3_MEMBER_NAME( "value" ) ) );
				context.PopPath();
				context.PopPath();
				if ( map.Find( nKey ) != map.InvalidIndex() )
					delete pRecord;
				else
					map.Insert( nKey, pRecord );
			}
			return;
		}
		for ( int i = 0; node.IsTable() && i < node.GetMemberCount(); ++i )
		{
			context.PushPathText( OV3_PATH_MAP_KEY );
			char *pEnd = nullptr;
			const char *pszKey = node.GetMemberNameText( i );
			const long nKey = strtol( pszKey, &pEnd, 10 );
			const bool bKey = pEnd != pszKey && *pEnd == '\0' && nKey >= INT32_MIN && nKey <= INT32_MAX;
			if ( !bKey )
				context.ReportError( "Map key '%s' is not a decimal integer", pszKey );
			context.PopPath();
			if ( !bKey || map.Find( int32_t( nKey ) ) != map.InvalidIndex() )
				continue;
			context.PushPathText( OV3_PATH_MAP_VALUE );
			map.Insert( int32_t( nKey ), readFrom( source.GetMemberNode( i ) ) );
			context.PopPath();
		}
	}
};

// ---- Default kinds ----

template <typename V> struct ZeltoDefaultKind;
template <> struct ZeltoDefaultKind<bool> { typedef ZeltoBoolKind<bool> type; };
template <> struct ZeltoDefaultKind<int32_t> { typedef ZeltoInt32Kind<int32_t> type; };
template <> struct ZeltoDefaultKind<float> { typedef ZeltoFloatKind<float> type; };
template <> struct ZeltoDefaultKind<ZeltoSymbol_t> { typedef ZeltoSymbolKind<ZeltoSymbol_t> type; };
template <> struct ZeltoDefaultKind<CGlobalSymbol> { typedef ZeltoGlobalSymbolKind<CGlobalSymbol> type; };
template <> struct ZeltoDefaultKind<CGlobalSymbolCaseSensitive> { typedef ZeltoGlobalSymbolKind<CGlobalSymbolCaseSensitive> type; };
template <> struct ZeltoDefaultKind<COV3MemberNameWithStorage> { typedef ZeltoMemberNameKind<COV3MemberNameWithStorage> type; };
template <> struct ZeltoDefaultKind<CUtlString> { typedef ZeltoTextKind<CUtlString> type; };
template <> struct ZeltoDefaultKind<CZeltoValueFullType> { typedef ZeltoFullTypeKind<CZeltoValueFullType> type; };
template <> struct ZeltoDefaultKind<Orvane3> { typedef ZeltoDocumentKind<Orvane3> type; };
template <> struct ZeltoDefaultKind<GameTime_t> { typedef ZeltoGameTimeKind<GameTime_t> type; };
template <typename V>
	requires ZeltoBoxedInteger<V>
struct ZeltoDefaultKind<V>
{
	typedef std::conditional_t<sizeof( V ) == 2, ZeltoInt16Kind<V>, ZeltoInt32Kind<V>> type;
};
template <typename V>
	requires ZeltoSchemaReflectedEnum<V>
struct ZeltoDefaultKind<V>
{
	typedef ZeltoEnumKind<V> type;
};
template <typename V>
	requires( ZeltoSchemaReflected<V> && !ZeltoBoxedInteger<V> )
struct ZeltoDefaultKind<V>
{
	typedef ZeltoRecordKind<V> type;
};
template <typename E> struct ZeltoDefaultKind<CUtlLeanVector<E>> { typedef ZeltoRecordVectorKind<CUtlLeanVector<E>> type; };
template <typename E> struct ZeltoDefaultKind<CUtlVector<E>> { typedef ZeltoRecordVectorKind<CUtlVector<E>> type; };

template <typename V> using ZeltoDefaultKind_t = typename ZeltoDefaultKind<V>::type;
