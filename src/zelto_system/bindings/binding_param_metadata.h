// Editor-metadata writers of binding parameter descriptors: each adds a parameter's editor hints to a document table.
#pragma once

class Orvane3;

// (document table node) -> nothing.
typedef void ( *ZeltoBindingParamMetadataFn_t )( Orvane3 *pTable );

// The writer of parameters without editor hints: writes nothing.
void ZeltoBindingParamMetadata_None( Orvane3 *pTable );
// The writer of polymorphic arguments: adds "polymorphic_arg" = true (a bool, subtype 13) to the table.
void ZeltoBindingParamMetadata_PolymorphicArg( Orvane3 *pTable );
