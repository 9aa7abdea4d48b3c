// The document form of a variant: [ type text, value ].
#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_transfer.h"
#include "kovo0/bufferstring.h"
#include "zelto_system/values/value_document.h"
#include "zelto_system/values/variant.h"

void CZeltoVariant::SaveTypeToOV3( const CZeltoValueFullType &type, COV3TransferSaveContext &ctx )
{
	Orvane3 *pNode = ctx.GetCurrentNode();
	if ( !pNode )
		return;
	pNode->SetNull(); // whatever array it was, the form is a plain array of subtype 11
	pNode->SetArrayCount( 0 );
	CBufferStringN<64> text;
	type.GetText( text );
	pNode->ArrayAddToTail()->SetString( text.Get() );
}

void CZeltoVariant::SaveToOV3( COV3TransferSaveContext &ctx ) const
{
	// For ZVAL_VOID this one-element array is already the whole form. A null current node makes
	// the call do nothing, so the node is tested again below.
	SaveTypeToOV3( m_Type, ctx );
	Orvane3 *pNode = ctx.GetCurrentNode();
	if ( !pNode || m_Type.m_nType == ZVAL_VOID )
		return;
	// The value becomes the second element: it is written with that element as the current node,
	// and PopNode pairs with the push.
	ctx.PushNode( pNode->ArrayAddToTail() );
	ZeltoSaveTypedValueToOV3( m_Type, GetDataPointer(), ctx );
	ctx.PopNode();
}

void CZeltoVariant::LoadFromOV3( COV3TransferLoadContext &ctx )
{
	Orvane3 *pNode = ctx.GetCurrentNode();
	if ( !pNode || !pNode->IsArray() || pNode->GetArrayCount() != 2 )
	{
		Reset();
		return;
	}
	CZeltoValueFullType type;
	type.ParseFromText( pNode->GetArrayElement( 0 )->GetString() );
	// A two-element array naming ZVAL_VOID, such as [ "ZVAL_VOID", 5 ], ends here with its second
	// element unread.
	if ( type.m_nType == ZVAL_VOID )
	{
		Reset();
		return;
	}
	// The type comes first: SetType puts a default value of it behind GetDataPointer(), and the
	// loader then writes into that storage.
	SetType( type );
	ctx.PushNode( pNode->GetArrayElement( 1 ) );
	ZeltoLoadTypedValueFromOV3( m_Type, GetDataPointer(), ctx );
	ctx.PopNode();
}

void ZeltoSaveVariantNested( COV3TransferSaveContext &ctx, const CZeltoVariant *pVariant, Orvane3 *pNode )
{
	OV3SaveNested( ctx, pVariant, pNode, OV3PrepareNull, &CZeltoVariant::SaveToOV3 );
}
