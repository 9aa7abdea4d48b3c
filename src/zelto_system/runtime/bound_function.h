// Bound value functions: the invoke function of a plain C++ function whose arguments and results are plain values, so
// that a library declares a callable as the function, its parameter lists and one binding record:
//
//   float Lerp( float a, float b, float t );
//   { "CZeltoMathlib::Lerp", ..., &LerpArgs, &FloatResult, ..., &ZeltoInvokeValueFunction<&Lerp, &FloatResult> }
//
// A function with several results returns them as a std::tuple, in result order.
//
// Rules to keep:
//  - the binding's parameter types are the C++ types, in order (ZeltoPlainValueType; asserted in debug builds), so
//    every argument is read where the frame holds it, usually the caller's register itself, without a copy;
//  - result i is written through PrepareArgumentValue (PrepareReturnValue for result 0), each exactly once, and
//    nothing is read back from the results frame (a result may be bound to the caller's register);
//  - the results take the names and types of the result list given with the function; without one, those the
//    results frame declares, else "retval" and the C++ type's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include "foundation/documents/ov3_node.h"
#include "kovo0/dbg.h"
#include "kovo0/utlstring.h"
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
template <> struct ZeltoPlainValueType<CTransform> { static constexpr ZeltoValueType_t TYPE = ZVAL_TRANSFORM; };
template <> struct ZeltoPlainValueType<Color> { static constexpr ZeltoValueType_t TYPE = ZVAL_COLOR_RGB; };
// Texts are read in place; a function cannot return one (its storage owns a copy).
template <> struct ZeltoPlainValueType<CUtlString> { static constexpr ZeltoValueType_t TYPE = ZVAL_STRING; };

// The kinds whose layout is another kind's, as C++ types of their own, so that a signature says which kind it means.
struct ZeltoWorldVector_t : Vector
{
};
struct ZeltoWorldTransform_t : CTransform
{
};
struct ZeltoGameTime_t
{
	float m_flTime;
};
static_assert( sizeof( ZeltoWorldVector_t ) == 12 && sizeof( ZeltoWorldTransform_t ) == 32 && alignof( ZeltoWorldTransform_t ) == 16 );
static_assert( sizeof( ZeltoGameTime_t ) == 4 );
template <> struct ZeltoPlainValueType<ZeltoWorldVector_t> { static constexpr ZeltoValueType_t TYPE = ZVAL_VEC3_WORLDSPACE; };
template <> struct ZeltoPlainValueType<ZeltoWorldTransform_t> { static constexpr ZeltoValueType_t TYPE = ZVAL_TRANSFORM_WORLDSPACE; };
template <> struct ZeltoPlainValueType<ZeltoGameTime_t> { static constexpr ZeltoValueType_t TYPE = ZVAL_GAMETIME; };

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

template <typename T> struct IsTuple : std::false_type
{
};
template <typename... T> struct IsTuple<std::tuple<T...>> : std::true_type
{
};

// Writes result i: under the result list's name and type when there is a list, else as the frame declares it, else
// as "retval" of the C++ type.
template <typename T> void WriteResult( CZeltoArgumentFrame &results, const ZeltoBindingParamList_t *pList, int32_t i, const T &value )
{
	static_assert( !std::is_same_v<T, CUtlString>, "a bound value function returns no text" );
	void *pResult;
	if ( pList )
	{
		Assert( i < pList->m_nCount && pList->m_pParams[ i ].m_Type.m_nType == ZeltoPlainValueType<T>::TYPE );
		pResult = results.PrepareArgumentValue( i, pList->m_pParams[ i ].m_Name, pList->m_pParams[ i ].m_Type );
	}
	else if ( void *pBound = results.GetBoundDeclaredResult( i ) )
	{
		// The caller bound the result under the type the frame declares for it: what preparing it would give.
		pResult = pBound;
	}
	else if ( const CZeltoValueFullType *pDeclared = results.GetArgumentFullType( i ) )
	{
		// The declared result type: recording the signature's own type stores nothing.
		Assert( pDeclared->m_nType == ZeltoPlainValueType<T>::TYPE );
		pResult = results.PrepareArgumentValue( i, results.GetArgumentName( i ), *pDeclared );
	}
	else
	{
		pResult = results.PrepareArgumentValue( i, OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZeltoPlainValueType<T>::TYPE ) );
	}
	if ( pResult ) // null only for an index the frame cannot hold, which it has reported
		*static_cast<T *>( pResult ) = value;
}

template <typename R, size_t... J>
void WriteResults( CZeltoArgumentFrame &results, const ZeltoBindingParamList_t *pList, const R &values, std::index_sequence<J...> )
{
	( WriteResult( results, pList, int32_t( J ), std::get<J>( values ) ), ... );
}

template <typename R, typename... A, size_t... I>
int32_t Call( R ( *pfn )( A... ), ZeltoBindingParamGetterFn_t pfnResults, CZeltoArgumentFrame &arguments, CZeltoArgumentFrame &results,
	std::index_sequence<I...> )
{
	// One count test for all the arguments, then one test of every value.
	if ( arguments.m_nArgumentCount < sizeof...( A ) )
		return ZELTO_INVOKE_ARGUMENT_MISSING;
	void *const pValues[ sizeof...( A ) + 1 ] = { arguments.m_pArgumentValues[ I ]..., nullptr };
	if ( ( !pValues[ I ] || ... ) )
		return ZELTO_INVOKE_ARGUMENT_MISSING;
	Assert( ( HasType( arguments, int32_t( I ), ZeltoPlainValueType<Plain_t<A>>::TYPE ) && ... ) );
	if constexpr ( std::is_void_v<R> )
	{
		pfn( *static_cast<const Plain_t<A> *>( pValues[ I ] )... );
	}
	else
	{
		const R result = pfn( *static_cast<const Plain_t<A> *>( pValues[ I ] )... );
		const ZeltoBindingParamList_t list = pfnResults ? pfnResults() : ZeltoBindingParamList_t{ 0, nullptr };
		const ZeltoBindingParamList_t *pList = pfnResults ? &list : nullptr;
		if constexpr ( IsTuple<R>::value )
			WriteResults( results, pList, result, std::make_index_sequence<std::tuple_size_v<R>>() );
		else
			WriteResult( results, pList, 0, result );
	}
	return ZELTO_INVOKE_OK;
}

} // namespace ZeltoBoundFunctionDetail

// The invoke function of Fn: reads argument i as Fn's parameter i, calls Fn, writes its results (one value, or each
// element of a tuple) to results 0, 1, ...; under the names and types of the list pfnResults returns when given.
template <auto Fn, ZeltoBindingParamGetterFn_t pfnResults = nullptr>
int32_t ZeltoInvokeValueFunction( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame *pResults )
{
	return ZeltoBoundFunctionDetail::Call( Fn, pfnResults, *pArguments, *pResults, std::make_index_sequence<ZeltoBoundFunctionDetail::Arity( Fn )>() );
}
