// Bound value functions: the invoke function of a plain C++ function whose arguments and result are plain values, so
// that a library declares a callable as the function, its parameter list and one binding record:
//
//   float Lerp( float a, float b, float t );
//   { "CZeltoMathlib::Lerp", ..., &LerpArgs, &FloatResult, ..., &ZeltoInvokeValueFunction<&Lerp> }
//
// Rules to keep:
//  - the binding's parameter types are the C++ types, in order (ZeltoPlainValueType; asserted in debug builds), so
//    every argument is read where the frame holds it, usually the caller's register itself, without a copy;
//  - the result is written to result 0, under the name and type the binding declares for it ("retval" and the C++
//    type's when it declares none): into the caller's register when the invoke path bound it there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "foundation/documents/ov3_node.h"
#include "kovo0/dbg.h"
#include "kovo0/vector_types.h"
#include "zelto_system/runtime/argument_frame.h"

// An argument the function reads has no value (a parameter list longer than a frame holds).
constexpr int32_t ZELTO_INVOKE_ARGUMENT_MISSING = -3;

// The value type of a plain C++ value type; other types have none.
template <typename T> struct ZeltoPlainValueType;
template <> struct ZeltoPlainValueType<bool> { static constexpr ZeltoValueType_t TYPE = ZVAL_BOOL; };
template <> struct ZeltoPlainValueType<int32_t> { static constexpr ZeltoValueType_t TYPE = ZVAL_INT; };
template <> struct ZeltoPlainValueType<float> { static constexpr ZeltoValueType_t TYPE = ZVAL_FLOAT; };
template <> struct ZeltoPlainValueType<Vector2D> { static constexpr ZeltoValueType_t TYPE = ZVAL_VEC2; };
template <> struct ZeltoPlainValueType<Vector> { static constexpr ZeltoValueType_t TYPE = ZVAL_VEC3; };
template <> struct ZeltoPlainValueType<QAngle> { static constexpr ZeltoValueType_t TYPE = ZVAL_QANGLE; };
template <> struct ZeltoPlainValueType<Vector4D> { static constexpr ZeltoValueType_t TYPE = ZVAL_VEC4; };

namespace ZeltoBoundFunctionDetail
{

template <typename T> using Plain_t = std::remove_cvref_t<T>;

template <typename R, typename... A> constexpr size_t Arity( R ( * )( A... ) )
{
	return sizeof...( A );
}

inline bool HasType( const CZeltoArgumentFrame &frame, int32_t i, ZeltoValueType_t nType )
{
	const CZeltoValueFullType *pType = frame.GetArgumentFullType( i );
	return pType && pType->m_nType == nType;
}

template <typename R, typename... A, size_t... I>
int32_t Call( R ( *pfn )( A... ), CZeltoArgumentFrame &arguments, CZeltoArgumentFrame &results, std::index_sequence<I...> )
{
	void *const pValues[ sizeof...( A ) + 1 ] = { arguments.GetArgumentValue( int32_t( I ) )..., nullptr };
	for ( size_t i = 0; i < sizeof...( A ); ++i )
	{
		if ( !pValues[ i ] )
			return ZELTO_INVOKE_ARGUMENT_MISSING;
	}
	Assert( ( HasType( arguments, int32_t( I ), ZeltoPlainValueType<Plain_t<A>>::TYPE ) && ... ) );
	if constexpr ( std::is_void_v<R> )
	{
		pfn( *static_cast<const Plain_t<A> *>( pValues[ I ] )... );
	}
	else
	{
		const R result = pfn( *static_cast<const Plain_t<A> *>( pValues[ I ] )... );
		// The declared result type when there is one: recording the signature's own type stores nothing.
		void *pResult;
		if ( const CZeltoValueFullType *pDeclared = results.GetArgumentFullType( 0 ) )
		{
			Assert( pDeclared->m_nType == ZeltoPlainValueType<R>::TYPE );
			pResult = results.PrepareReturnValue( results.GetArgumentName( 0 ), *pDeclared );
		}
		else
		{
			pResult = results.PrepareReturnValue( OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZeltoPlainValueType<R>::TYPE ) );
		}
		*static_cast<R *>( pResult ) = result;
	}
	return ZELTO_INVOKE_OK;
}

} // namespace ZeltoBoundFunctionDetail

// The invoke function of Fn: reads argument i as Fn's parameter i, calls Fn, writes its result to result 0.
template <auto Fn>
int32_t ZeltoInvokeValueFunction( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame *pResults )
{
	return ZeltoBoundFunctionDetail::Call( Fn, *pArguments, *pResults, std::make_index_sequence<ZeltoBoundFunctionDetail::Arity( Fn )>() );
}
