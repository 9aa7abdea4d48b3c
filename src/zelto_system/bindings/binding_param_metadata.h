// Editor-side writers of binding parameter descriptors: the editor hints of a parameter, and its default value.
#pragma once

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

// The node becomes the variant's document, [ type text, value ]: what a default-value writer writes.
void ZeltoWriteBindingParamDefault( Orvane3 *pNode, const CZeltoVariant &value );
