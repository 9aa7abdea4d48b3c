// Calling the math library's records as the invoke path does: an argument frame on the record's parameter list holding
// the given values, a results frame (on the record's result list, or without one), the record's invoke function.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zelto_system/libraries/mathlib.h"
#include "zelto_system/module/module_init.h"
#include "zelto_system/runtime/argument_frame.h"

namespace mathlib_testing
{

inline uint32_t Bits( float fl ) { return std::bit_cast<uint32_t>( fl ); }
inline float FromBits( uint32_t n ) { return std::bit_cast<float>( n ); }

// The record of CZeltoMathlib::<function>, or null.
inline const ZeltoFunctionBinding_t *FindMathRecord( const std::string &function )
{
	const std::string name = "CZeltoMathlib::" + function;
	for ( int32_t i = 0; i < CZeltoMathlib::GetBindingCount(); ++i )
	{
		if ( name == CZeltoMathlib::GetBindings()[ i ].m_pszBindingName )
			return &CZeltoMathlib::GetBindings()[ i ];
	}
	return nullptr;
}

// A value of the type holding the bytes of value.
template <typename T> CZeltoVariant Value( ZeltoValueType_t nType, const T &value )
{
	CZeltoVariant variant;
	variant.SetType( CZeltoValueFullType( nType ) );
	std::memcpy( variant.GetDataPointer(), &value, sizeof( T ) );
	return variant;
}
inline CZeltoVariant Float( float fl ) { return Value( ZVAL_FLOAT, fl ); }
inline CZeltoVariant Int( int32_t n ) { return Value( ZVAL_INT, n ); }
inline CZeltoVariant Text( const char *pszText )
{
	CZeltoVariant variant;
	variant.SetString( pszText );
	return variant;
}

// What a call left in its results frame.
struct MathCall_t
{
	int32_t m_nCode = -1;
	std::vector<std::string> m_Names;       // of every result the frame holds
	std::vector<CZeltoVariant> m_Results;   // copies, typed as the frame holds them

	template <typename T> T Get( size_t i ) const
	{
		T value{};
		if ( i < m_Results.size() && !m_Results[ i ].IsEmpty() )
			std::memcpy( &value, m_Results[ i ].GetDataPointer(), sizeof( T ) );
		return value;
	}
	float GetFloat( size_t i = 0 ) const { return Get<float>( i ); }
	ZeltoValueType_t Type( size_t i ) const { return i < m_Results.size() ? m_Results[ i ].GetValueType() : ZVAL_VOID; }
};

// Invokes the record with the arguments (each converted to its parameter's type as a frame does).
inline MathCall_t CallMath( const std::string &function, const std::vector<CZeltoVariant> &args, bool bResultSignature = true )
{
	MathCall_t call;
	ZeltoModuleStaticInit(); // the shared constants, as the module's load sets them
	const ZeltoFunctionBinding_t *pRecord = FindMathRecord( function );
	EXPECT_NE( pRecord, nullptr ) << function;
	if ( !pRecord )
		return call;
	const ZeltoBindingParamList_t argList = pRecord->m_pfnGetArgs();
	const ZeltoBindingParamList_t resultList = pRecord->m_pfnGetOutputs();
	EXPECT_EQ( size_t( argList.m_nCount ), args.size() ) << function;
	CZeltoArgumentFrame inputs, outputs;
	inputs.SetSignature( &argList );
	for ( int32_t i = 0; i < argList.m_nCount && size_t( i ) < args.size(); ++i )
		EXPECT_TRUE( inputs.SetArgument( argList.m_pParams[ i ].m_Name, i, args[ size_t( i ) ], CZeltoValueFullType() ) ) << function << " argument " << i;
	if ( bResultSignature )
		outputs.SetSignature( &resultList );
	call.m_nCode = pRecord->m_pfnInvoke( nullptr, nullptr, nullptr, nullptr, &inputs, 0, &outputs );
	for ( int32_t i = 0; i < outputs.GetArgumentCount(); ++i )
	{
		call.m_Names.emplace_back( outputs.GetArgumentName( i ).m_pText );
		call.m_Results.emplace_back();
		outputs.GetArgument( i, call.m_Results.back() );
	}
	return call;
}

} // namespace mathlib_testing
