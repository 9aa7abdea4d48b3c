// Editor-side writers of binding parameter descriptors.
#include "zelto_system/bindings/binding_param_metadata.h"

#include "foundation/documents/ov3_node.h"
#include "zelto_system/bindings/invoke_binding_args.h"

// Fills document nodes with a parameter's editor hints or default value; the assertion pins the
// token hash of the one member name written here.
static_assert( MakeStringTokenLiteral( "polymorphic_arg" ) == 0x57a0ac4cu );

void ZeltoBindingParamMetadata_None( Orvane3 *pTable ) {}

void ZeltoBindingParamMetadata_PolymorphicArg( Orvane3 *pTable )
{
	pTable->InsertMember( OV3_MEMBER_NAME( "polymorphic_arg" ) )->SetBool( true );
}

void ZeltoWriteBindingParamDefault( Orvane3 *pNode, const CZeltoVariant &value )
{
	// A null node is accepted and nothing is written.
	if ( pNode )
		ZeltoWriteVariantDocument( *pNode, value );
}
