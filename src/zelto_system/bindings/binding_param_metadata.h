// Editor-side writers of binding parameter descriptors: the editor hints of a parameter, and its default value.
#pragma once

#include <cstdint>

#include "zelto_system/values/variant.h"

class Orvane3;

// (document table node) -> nothing.
typedef void ( *ZeltoBindingParamMetadataFn_t )( Orvane3 *pTable );

// The writer of parameters without editor hints: writes nothing.
void ZeltoBindingParamMetadata_None( Orvane3 *pTable );
// The writer of polymorphic arguments: adds "polymorphic_arg" = true (a bool, subtype 13) to the table.
void ZeltoBindingParamMetadata_PolymorphicArg( Orvane3 *pTable );

// (document node) -> nothing: writes a parameter's default value into the node.
typedef void ( *ZeltoBindingParamDefaultWriterFn_t )( Orvane3 *pNode );

// The node becomes the variant's document: [ type text, value ].
void ZeltoWriteBindingParamDefault( Orvane3 *pNode, const CZeltoVariant &value );

// Default-value writers of the parameters whose default is a constant: [ "ZVAL_FLOAT", Value ], [ "ZVAL_INT", Value ].
template <float Value> void ZeltoBindingParamDefault_Float( Orvane3 *pNode )
{
	CZeltoVariant value;
	value.SetFloat( Value );
	ZeltoWriteBindingParamDefault( pNode, value );
}
template <int32_t Value> void ZeltoBindingParamDefault_Int( Orvane3 *pNode )
{
	CZeltoVariant value;
	value.SetInt( Value );
	ZeltoWriteBindingParamDefault( pNode, value );
}
