// Member kinds for vectors of 32-bit integers (plain, or index and id records standing for one): a document array
// of integers, written either with one integer node per element (ZeltoIntegerVectorKind) or in the packed form of
// the integer-array setter, which keeps up to 31 values packed (ZeltoPackedIntegerVectorKind). Both read either
// form back: the vector gets the array's length (new elements constructed default) and each element goes through
// the checked integer reader with its index on the member path; a member that is no array reads as empty.
#pragma once

#include <cstdint>
#include <type_traits>

#include "foundation/utlvector.h"
#include "zelto_system/values/reflected_member_kinds.h"

template <typename V> struct ZeltoIntegerVectorKindBase : ZeltoMemberKindBase
{
	typedef typename ZeltoSchemaVectorTraits<V>::Element_t Element_t;
	static_assert( sizeof( Element_t ) == sizeof( int32_t ) && ( std::is_same_v<Element_t, int32_t> || ZeltoBoxedInteger<Element_t> ) );

	static SchemaType_t *ElementType( const CZeltoSchemaFieldTypes &types )
	{
		if constexpr ( ZeltoBoxedInteger<Element_t> )
			return ZeltoSchemaClassType<Element_t>( types );
		else
			return types.Builtin( SCHEMA_BUILTIN_INT32 );
	}
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return ZeltoSchemaVectorType<V>( types, ElementType( types ), &ZeltoSchemaVectorAccessor<V> );
	}
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, V &vector )
	{
		Orvane3 &array = const_cast<Orvane3 &>( node ); // read only; a packed array is normalised on the way
		const int nCount = array.IsArray() ? array.GetArrayCount() : 0;
		vector.SetCount( nCount );
		for ( int i = 0; i < nCount; ++i )
		{
			context.PushArrayIndex( i );
			ZeltoIntegerOf( vector[ i ] ) = array.GetArrayElement( i )->GetInt32Checked( &context );
			context.PopPath();
		}
	}
};

template <typename V> struct ZeltoIntegerVectorKind : ZeltoIntegerVectorKindBase<V>
{
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const V &vector )
	{
		Orvane3 *pArray = ZeltoAddMemberArray( context, name, vector.Count(), sizeof( int32_t ) );
		for ( int i = 0; i < vector.Count(); ++i )
			pArray->GetArrayElement( i )->SetInt32( int32_t( vector[ i ] ) );
	}
};

template <typename V> struct ZeltoPackedIntegerVectorKind : ZeltoIntegerVectorKindBase<V>
{
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const V &vector )
	{
		const int nCount = vector.Count();
		Orvane3 *pArray = context.AddMember( name );
		context.AddScratchBytes( ( uint64_t( nCount ) * sizeof( int32_t ) + 15 ) & ~uint64_t( 15 ) );
		pArray->SetInt32Array( nCount, reinterpret_cast<const int32_t *>( vector.Base() ) );
	}
};
