// The invoke function of a value cell's "Eval": a const member function of the cell over plain values (bound_function.h)
// whose one result is written under the binding's result name and type:
//
//   float CZeltoCell_Value_Curve::Evaluate( float t ) const;
//   { "CZeltoCell_Value_Curve::Eval", ..., &ZeltoInvokeCellEval<&CZeltoCell_Value_Curve::Evaluate, &FloatResult> }
//
// Rules to keep:
//  - without its cell object the call does nothing and answers ZELTO_INVOKE_TARGET_MISSING (no result is written);
//  - arguments are read in place, in parameter order; one the frame lacks answers ZELTO_INVOKE_ARGUMENT_MISSING.
#pragma once

#include <cstdint>
#include <utility>

#include "zelto_system/runtime/bound_function.h"

namespace ZeltoCellEvalDetail
{

template <typename M> struct MemberTraits;
template <typename C, typename R, typename... A> struct MemberTraits<R ( C::* )( A... ) const>
{
	typedef C Cell_t;
	static constexpr size_t kArity = sizeof...( A );
	template <auto Eval, size_t... I>
	static int32_t Call( const C &cell, ZeltoBindingParamGetterFn_t pfnResults, CZeltoArgumentFrame &arguments, CZeltoArgumentFrame &results,
		std::index_sequence<I...> )
	{
		void *const pValues[ sizeof...( A ) + 1 ] = { arguments.GetArgumentValue( int32_t( I ) )..., nullptr };
		for ( size_t i = 0; i < sizeof...( A ); ++i )
		{
			if ( !pValues[ i ] )
				return ZELTO_INVOKE_ARGUMENT_MISSING;
		}
		Assert( ( ZeltoBoundFunctionDetail::HasType( arguments, int32_t( I ), ZeltoPlainValueType<std::remove_cvref_t<A>>::TYPE ) && ... ) );
		const R result = ( cell.*Eval )( *static_cast<const std::remove_cvref_t<A> *>( pValues[ I ] )... );
		const ZeltoBindingParamList_t list = pfnResults();
		ZeltoBoundFunctionDetail::WriteResult( results, &list, 0, result );
		return ZELTO_INVOKE_OK;
	}
};

} // namespace ZeltoCellEvalDetail

template <auto Eval, ZeltoBindingParamGetterFn_t pfnResults>
int32_t ZeltoInvokeCellEval( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *pArguments,
	uint64_t, CZeltoArgumentFrame *pResults )
{
	typedef ZeltoCellEvalDetail::MemberTraits<decltype( Eval )> Traits;
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	return Traits::template Call<Eval>( *static_cast<const typename Traits::Cell_t *>( pObject ), pfnResults, *pArguments, *pResults,
		std::make_index_sequence<Traits::kArity>() );
}
