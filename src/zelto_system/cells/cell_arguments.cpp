/*
 * Reads one positional argument of a call through a shared template that checks presence first,
 * then type, and converts only on a mismatch.
 */
#include "zelto_system/cells/cell_arguments.h"

#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/values/value_convert.h"

namespace
{

template <typename T> T ArgumentAs( const CZeltoArgumentFrame *pArguments, int32_t i, ZeltoValueType_t nType, T defaultValue )
{
	const void *pValue = pArguments ? pArguments->GetArgumentValue( i ) : nullptr;
	if ( !pValue )
		return defaultValue;
	const CZeltoValueFullType *pType = pArguments->GetArgumentFullType( i );
	// A missing type counts as a match, so nType has to name the value type stored as T.
	if ( !pType || pType->m_nType == nType )
		return *static_cast<const T *>( pValue );
	// Starts as the default, which stands if the conversion writes nothing.
	T value = defaultValue;
	ZeltoConvertTypedValue( *pType, pValue, CZeltoValueFullType( nType ), &value );
	return value;
}

} // namespace

bool ZeltoBoolArgument( const CZeltoArgumentFrame *pArguments, int32_t i, bool bDefault ) { return ArgumentAs( pArguments, i, ZVAL_BOOL, bDefault ); }

float ZeltoFloatArgument( const CZeltoArgumentFrame *pArguments, int32_t i, float flDefault ) { return ArgumentAs( pArguments, i, ZVAL_FLOAT, flDefault ); }
