// Arrays and calls for the array library tests: array values that hold their own reference, and one call of a
// library binding with its argument frames set up as the invoke path sets them (parameters from the binding, arrays
// bound by reference to the caller's value, other arguments converted into values of the frame's own).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kovo0/utlstring.h"
#include "runtime/runtime_testing.h"
#include "zelto_system/libraries/array_library.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/variant.h"

namespace array_testing
{

inline CZeltoValueFullType ArrayOf( ZeltoValueType_t nElement, const char *pszName = nullptr )
{
	CZeltoValueFullType type( ZVAL_ARRAY );
	type.m_pElementType->InitWithName( nElement, pszName );
	return type;
}

using runtime_testing::FloatValue;
using runtime_testing::IntValue;
using runtime_testing::TextValue;

// An array value of one full type (the null array until something is put in), holding its own reference.
class ArrayValue
{
public:
	explicit ArrayValue( const CZeltoValueFullType &type ) : m_Type( type ) {}
	ArrayValue( const ArrayValue &other ) : m_Type( other.m_Type ) { Share( other ); }
	ArrayValue &operator=( const ArrayValue & ) = delete;
	~ArrayValue() { ZeltoTypedArray_Release( &m_pBlock, m_Type ); }

	static ArrayValue Ints( std::initializer_list<int32_t> values )
	{
		ArrayValue array( ArrayOf( ZVAL_INT ) );
		for ( int32_t n : values )
			array.Append( &n );
		return array;
	}
	static ArrayValue Texts( std::initializer_list<const char *> texts )
	{
		ArrayValue array( ArrayOf( ZVAL_STRING ) );
		for ( const char *pszText : texts )
		{
			CUtlString text( pszText );
			array.Append( &text );
		}
		return array;
	}

	// Appends a value of the element type.
	void Append( const void *pValue )
	{
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &m_pBlock, m_Type );
		const int n = pBlock->m_nCount;
		ZeltoTypedArray_Resize( pBlock, m_Type, n + 1 );
		ZeltoCopyTypedValue( ZeltoTypedArray_GetElementType( m_Type ), pValue, ZeltoTypedArray_GetElement( pBlock, m_Type, n ) );
	}
	// Holds the other's block as well (one more reference).
	void Share( const ArrayValue &other ) { ZeltoCopyTypedValue( m_Type, &other.m_pBlock, &m_pBlock ); }

	const CZeltoValueFullType &Type() const { return m_Type; }
	ZeltoTypedArrayHeader_t *&Block() { return m_pBlock; }
	const ZeltoTypedArrayHeader_t *Block() const { return m_pBlock; }
	int Count() const { return ZeltoTypedArray_GetCount( m_pBlock ); }
	template <typename T> T &At( int i ) { return *static_cast<T *>( ZeltoTypedArray_GetElement( m_pBlock, m_Type, i ) ); }

	std::vector<int32_t> Ints() const { return IntsOf( m_pBlock, m_Type ); }
	std::vector<std::string> Texts() const
	{
		std::vector<std::string> texts;
		for ( int i = 0; i < Count(); ++i )
			texts.push_back( static_cast<const CUtlString *>( ZeltoTypedArray_GetElement( m_pBlock, m_Type, i ) )->Get() );
		return texts;
	}
	static std::vector<int32_t> IntsOf( const ZeltoTypedArrayHeader_t *pBlock, const CZeltoValueFullType &type )
	{
		std::vector<int32_t> values;
		for ( int i = 0; i < ZeltoTypedArray_GetCount( pBlock ); ++i )
			values.push_back( *static_cast<const int32_t *>( ZeltoTypedArray_GetElement( pBlock, type, i ) ) );
		return values;
	}

private:
	CZeltoValueFullType m_Type;
	ZeltoTypedArrayHeader_t *m_pBlock = nullptr;
};

// The library's binding of that function name ("ArrayAppend"); null when there is none.
inline const ZeltoFunctionBinding_t *FindArrayBinding( const std::string &function )
{
	const ZeltoFunctionBinding_t *pBindings = ZeltoArraylib_GetBindings();
	for ( int32_t i = 0; i < ZELTO_ARRAYLIB_BINDING_COUNT; ++i )
	{
		if ( "CZeltoArraylib::" + function == pBindings[ i ].m_pszBindingName )
			return &pBindings[ i ];
	}
	return nullptr;
}

// Makes what the library and these helpers build on first use and keep until exit (every descriptor list, the
// global symbol table behind type names), so that counts of live blocks taken afterwards see only what calls make.
inline void MakeLastingStatics()
{
	const ZeltoFunctionBinding_t *pBindings = ZeltoArraylib_GetBindings();
	for ( int32_t i = 0; i < ZELTO_ARRAYLIB_BINDING_COUNT; ++i )
	{
		pBindings[ i ].m_pfnGetArgs();
		pBindings[ i ].m_pfnGetOutputs();
	}
	ArrayOf( ZVAL_INT );
}

// One call of a library function.
class ArrayCall
{
public:
	explicit ArrayCall( const std::string &function ) : m_pBinding( FindArrayBinding( function ) )
	{
		EXPECT_NE( m_pBinding, nullptr ) << function;
		if ( !m_pBinding )
			return;
		m_Args = m_pBinding->m_pfnGetArgs();
		m_Results = m_pBinding->m_pfnGetOutputs();
		m_Inputs.SetSignature( &m_Args );
		m_Inputs.EnsureArgumentCount( m_Args.m_nCount - 1 );
		m_Outputs.SetSignature( &m_Results );
		m_Outputs.EnsureArgumentCount( 0 );
	}
	ArrayCall( const ArrayCall & ) = delete;
	ArrayCall &operator=( const ArrayCall & ) = delete;

	// Argument i is the array itself, as a register of its type is passed.
	ArrayCall &Array( int32_t i, ArrayValue &array )
	{
		m_Inputs.BindArgumentToStorage( i, array.Type(), &array.Block() );
		return *this;
	}
	// Argument i is the value, converted to the parameter's type (an element goes in a variant).
	ArrayCall &Value( int32_t i, const CZeltoVariant &value )
	{
		EXPECT_TRUE( m_Inputs.SetArgument( m_Args.m_pParams[ i ].m_Name, i, value, CZeltoValueFullType() ) );
		return *this;
	}
	ArrayCall &Int( int32_t i, int32_t n ) { return Value( i, IntValue( n ) ); }
	// The result goes into the array's value, as into a register the caller bound for it.
	ArrayCall &ResultInto( ArrayValue &array )
	{
		m_Outputs.BindArgumentToStorage( 0, array.Type(), &array.Block() );
		return *this;
	}
	ArrayCall &Movable( uint64_t nMask )
	{
		m_nMovableMask = nMask;
		return *this;
	}

	void Run()
	{
		ASSERT_NE( m_pBinding, nullptr );
		EXPECT_EQ( m_pBinding->m_pfnInvoke( nullptr, nullptr, nullptr, nullptr, &m_Inputs, m_nMovableMask, &m_Outputs ), ZELTO_INVOKE_OK );
	}

	const CZeltoValueFullType *ResultType() const { return m_Outputs.GetArgumentFullType( 0 ); }
	ZeltoTypedArrayHeader_t *ResultBlock() const
	{
		void *pValue = m_Outputs.GetArgumentValue( 0 );
		return pValue ? *static_cast<ZeltoTypedArrayHeader_t **>( pValue ) : nullptr;
	}
	std::vector<int32_t> ResultInts() const { return ArrayValue::IntsOf( ResultBlock(), *ResultType() ); }
	int32_t ResultInt() const
	{
		const void *pValue = m_Outputs.GetArgumentValue( 0 );
		return pValue ? *static_cast<const int32_t *>( pValue ) : INT32_MIN;
	}
	const CZeltoArgumentFrame &Outputs() const { return m_Outputs; }

private:
	const ZeltoFunctionBinding_t *m_pBinding;
	ZeltoBindingParamList_t m_Args{ 0, nullptr };
	ZeltoBindingParamList_t m_Results{ 0, nullptr };
	CZeltoArgumentFrame m_Inputs;
	CZeltoArgumentFrame m_Outputs;
	uint64_t m_nMovableMask = 0;
};

} // namespace array_testing
