// The document forms of typed values: one row per value type, its writer and its reader.
#include "zelto_system/values/value_document.h"

#include <cstring>

#include "foundation/documents/ov3_member_protocol.h"
#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_transfer.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/globalsymbol.h"
#include "kovo0/stringparse.h"
#include "kovo0/utlstring.h"
#include "kovo0/vector_types.h"
#include "zelto_system/handles/resource_name.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/value_text.h"
#include "zelto_system/values/value_transfer_interfaces.h"
#include "zelto_system/values/variant.h"

namespace
{

// Copies bytes out of the untyped storage instead of dereferencing a cast pointer, so the address
// needs no particular alignment and no aliasing rule is broken. T must be a type that may be
// copied byte by byte; strings, buffers and strong handles are reached through static_cast
// instead.
template <typename T> T Read( const void *pValue )
{
	T value;
	memcpy( &value, pValue, sizeof( T ) );
	return value;
}

// Stores exactly sizeof( T ) bytes and runs no destructor or assignment on what was there. T
// therefore has to match the stored width: callers spell it out where the argument's own type
// would be wrong or unclear.
template <typename T> void Write( void *pValue, const T &value )
{
	memcpy( pValue, &value, sizeof( T ) );
}

// Keys for GetTransferInterface. Each call names the interface class and the key separately, so
// the two must be kept in step, and save and load use different keys. Game time has only a save
// key here because its reader goes through ZeltoLoadGameTime.
constexpr COV3MemberName kWorldspaceSave = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_WORLDSPACE_SAVE );
constexpr COV3MemberName kWorldspaceLoad = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_WORLDSPACE_LOAD );
constexpr COV3MemberName kGameTimeSave = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_SAVE );
constexpr COV3MemberName kEHandleSave = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_EHANDLE_SAVE );
constexpr COV3MemberName kEHandleLoad = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_EHANDLE_LOAD );
constexpr COV3MemberName kResourceLoad = OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD );

// Floats 0 to 2 are the position, 3 the scale and 4 to 7 the rotation. The array is copied to and
// from CTransform as raw bytes, so this count has to match that type's size.
constexpr int kTransformFloats = 8;
constexpr int kTransformScale = 3; // the float of the eight that holds the scale

// The 64 bits of an int or uint node of the pointer subtype, the forms of panel and particle handles.
bool ReadPointerSubtype( const Orvane3 &node, uint64_t &nOut )
{
	const uint8_t nBasicType = node.GetBasicType();
	// On a mismatch nOut stays untouched. Both callers put their fallback in it beforehand and
	// ignore the result, so nothing may be written before this test has passed.
	if ( ( nBasicType != OV3_BASIC_INT && nBasicType != OV3_BASIC_UINT ) || node.GetSubtype() != OV3_SUBTYPE_POINTER )
		return false;
	nOut = node.GetPayload();
	return true;
}

// The number of a sound event guid node.
uint64_t ReadGuidNumber( const Orvane3 &node )
{
	switch ( node.GetBasicType() )
	{
	case OV3_BASIC_BOOL:
		return node.GetBool() ? 1 : 0;
	case OV3_BASIC_INT:
		// The 64 payload bits are taken as they are, without a sign check.
		return node.GetPayload();
	case OV3_BASIC_UINT:
		// A uint of the pointer subtype is treated as a handle rather than a number and gives 0.
		return node.GetSubtype() == OV3_SUBTYPE_POINTER ? 0 : node.GetPayload();
	case OV3_BASIC_DOUBLE:
	{
		// Truncation toward zero; NaN and values outside the unsigned range give 0.
		const double flValue = node.GetDouble();
		// The test comes before the cast because converting an out-of-range double is undefined in
		// C++. The upper bound is 2^64, which a double holds exactly, and it must be excluded. NaN
		// fails both comparisons; 3.9 gives 3 and -0.5 gives 0.
		return ( flValue >= 0.0 && flValue < 18446744073709551616.0 ) ? uint64_t( flValue ) : 0;
	}
	case OV3_BASIC_STRING:
		return V_StringToUint64( node.GetString(), 0 );
	default: // null, invalid, blobs, arrays, tables
		return 0;
	}
}

// ---- Writers: the value at pValue into pNode, the context's current node ----

typedef void ( *SaveFn_t )( const CZeltoValueFullType &type, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext &ctx );
// All rows share these two signatures, so functions leave unused parameters unnamed. pNode has to
// be the current node of ctx, since nested and array forms go on to use the context.
typedef void ( *LoadFn_t )( const CZeltoValueFullType &type, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx );

// Gives the types without a document form a callable row, because the dispatchers call the
// function pointer without a null test. The node keeps whatever it held.
void SaveNothing( const CZeltoValueFullType &, const void *, Orvane3 *, COV3TransferSaveContext & ) {}

void SaveBool( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	// The byte is read as an integer, so any nonzero value counts as true; reading it as a bool
	// would be undefined for bytes other than 0 and 1.
	pNode->SetBool( Read<uint8_t>( pValue ) != 0 );
}

void SaveInt32( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	pNode->SetInt32( Read<int32_t>( pValue ) );
}

void SaveFloat( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	pNode->SetFloat( Read<float>( pValue ) );
}

void SaveString( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	pNode->SetString( static_cast<const CUtlString *>( pValue )->Get() );
}

// N fixes both the bytes read from the value and the length of the written array, so it must equal
// the float count of the row's type. Three-float vectors and angles share the N = 3 instance.
template <int N> void SaveFloats( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	float values[ N ];
	memcpy( values, pValue, sizeof( values ) );
	pNode->SetFloat32Array( N, values );
}

void SaveWorldVector( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext &ctx )
{
	// The context's flag decides only whether a missing interface counts as an error. In both
	// cases the function then returns without touching the node, so an array element stays null
	// from the reset in SaveArray.
	auto *pWorld = ctx.GetTransferInterface<IOV3TransferInterface_Worldspace_Save>( kWorldspaceSave, ctx.m_bWorldspaceInterfaceOptional != 0 );
	if ( !pWorld )
		return;
	const Vector vConverted = pWorld->ConvertVector( Read<Vector>( pValue ) );
	float values[ 3 ];
	memcpy( values, &vConverted, sizeof( values ) );
	pNode->SetFloat32Array( 3, values );
}

void SaveTransform( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	float values[ kTransformFloats ];
	memcpy( values, pValue, sizeof( values ) );
	pNode->SetFloat32Array( kTransformFloats, values, OV3_SUBTYPE_ARRAY_TRANSFORM );
}

void SaveWorldTransform( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext &ctx )
{
	// Always required here: the optional flag that SaveWorldVector honours is not consulted.
	auto *pWorld = ctx.GetTransferInterface<IOV3TransferInterface_Worldspace_Save>( kWorldspaceSave, false );
	if ( !pWorld )
		return;
	const CTransform converted = pWorld->ConvertTransform( Read<CTransform>( pValue ) );
	float values[ kTransformFloats ];
	memcpy( values, &converted, sizeof( values ) );
	// No transform subtype is given, unlike in SaveTransform, so converted and plain transforms
	// differ in the document.
	pNode->SetFloat32Array( kTransformFloats, values );
}

void SaveColor( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	uint8_t rgba[ 4 ];
	memcpy( rgba, pValue, sizeof( rgba ) );
	// Full opacity is left out because LoadColor starts from alpha 255. For example 10, 20, 30,
	// 255 is written as three numbers and comes back unchanged, while 10, 20, 30, 128 needs all
	// four.
	pNode->SetUInt8Array( rgba[ 3 ] == 255 ? 3 : 4, rgba, OV3_SUBTYPE_ARRAY_COLOR );
}

void SaveGameTime( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext &ctx )
{
	const float flTime = Read<float>( pValue );
	// A time of exactly 0 can do without the interface, since the null written below reads back as
	// 0. For any other time a missing interface is an error, and the null loses the time. When the
	// interface exists, 0 is converted like every other time.
	auto *pGameTime = ctx.GetTransferInterface<IOV3TransferInterface_GameTime_Save>( kGameTimeSave, flTime == 0.0f );
	if ( !pGameTime )
	{
		pNode->SetNull();
		return;
	}
	pNode->SetDouble( pGameTime->ConvertGameTime( double( flTime ) ), OV3_SUBTYPE_FLOAT64 );
}

void SaveEHandle( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext &ctx )
{
	// Tested before the interface is requested, so an unset handle can be saved in a context that
	// has no entity handle support.
	if ( Read<uint32_t>( pValue ) == ZELTO_INVALID_HANDLE32 )
	{
		pNode->SetNull();
		return;
	}
	if ( auto *pEHandles = ctx.GetTransferInterface<IOV3TransferInterface_EHandle_Save>( kEHandleSave, false ) )
		pEHandles->SaveEHandle( ctx, pNode, static_cast<const uint32_t *>( pValue ) );
}

void SaveResource( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	CResourceNameBuffer name;
	// The document gets the resource's name, not the handle; LoadResource turns the name back into
	// a handle.
	static_cast<const CStrongHandle *>( pValue )->GetResourceName( name );
	pNode->SetStringWithSubtype( name.Get(), OV3_SUBTYPE_STRING_RESOURCE );
}

void SaveResourceName( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	pNode->SetStringWithSubtype( static_cast<const CResourceNameBuffer *>( pValue )->Get(), OV3_SUBTYPE_STRING_RESOURCE_NAME );
}

void SaveSndEvtGuid( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext &ctx )
{
	ZeltoSaveSndEvtGuidToOV3( ctx, pValue, pNode );
}

void SaveSndEvtName( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	pNode->SetStringWithSubtype( static_cast<const CBufferString *>( pValue )->Get(), OV3_SUBTYPE_STRING_SOUND_EVENT );
}

void SaveEntityName( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	// The symbol's text is written, never its own bits; LoadEntityName makes a symbol from the
	// text again.
	pNode->SetStringWithSubtype( Read<CGlobalSymbol>( pValue ).String(), OV3_SUBTYPE_STRING_ENTITY_NAME );
}

void SaveHandle32( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	// The 32 bits are widened and written for every handle. There is no null form for an invalid
	// one, unlike in SaveEHandle.
	pNode->SetUInt64( Read<uint32_t>( pValue ), OV3_SUBTYPE_UINT32 );
}

void SaveVariant( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext &ctx )
{
	ZeltoSaveVariantNested( ctx, static_cast<const CZeltoVariant *>( pValue ), pNode );
}

void SaveSchemaEnum( const CZeltoValueFullType &type, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	CBufferStringN<128> text;
	// The enum lookup may give null, which the formatter accepts by falling back to decimal text.
	// The value is read as 64 bits whatever the enum, so its storage must be eight bytes wide.
	ZeltoFormatSchemaEnumDocumentText( ZeltoFindSchemaEnumOfType( type ), Read<int64_t>( pValue ), text );
	pNode->SetString( text.Get() );
}

void SavePanelHandle( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	const uint64_t nHandle = Read<uint64_t>( pValue );
	// The invalid handle gets the plain subtype on purpose: ReadPointerSubtype rejects it, and
	// LoadPanelHandle then keeps its preset invalid handle, so the value survives a round trip.
	pNode->SetUInt64( nHandle, nHandle == ZELTO_INVALID_HANDLE64 ? OV3_SUBTYPE_UINT64 : OV3_SUBTYPE_POINTER );
}

void SaveArray( const CZeltoValueFullType &type, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext &ctx )
{
	// The value itself is only a pointer to the block that holds the count and elements.
	const ZeltoTypedArrayHeader_t *pBlock = Read<const ZeltoTypedArrayHeader_t *>( pValue );
	const CZeltoValueFullType &elementType = ZeltoTypedArray_GetElementType( type );
	const int nCount = ZeltoTypedArray_GetCount( pBlock );
	// From null: elements whose form writes nothing must not keep what the node held before.
	pNode->SetNull();
	pNode->SetArrayCount( nCount );
	for ( int i = 0; i < nCount; ++i )
	{
		// ZeltoSaveTypedValueToOV3 takes its node from the context, so the element must be made
		// current first. Every push needs its pop, or the next element and the caller would work
		// on the wrong node. With the ints 4 and 9, SaveInt32 runs twice, once on each element
		// node; an array of arrays comes back into this function through the same call.
		ctx.PushNode( pNode->GetArrayElement( i ) );
		ZeltoSaveTypedValueToOV3( elementType, ZeltoTypedArray_GetElement( pBlock, type, i ), ctx );
		ctx.PopNode();
	}
}

void SaveInt64( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	pNode->SetInt64( Read<int64_t>( pValue ), OV3_SUBTYPE_INT64 );
}

void SaveParticleHandle( const CZeltoValueFullType &, const void *pValue, Orvane3 *pNode, COV3TransferSaveContext & )
{
	// The pointer subtype is used for every value, 0 included, because LoadParticleHandle accepts
	// no other.
	pNode->SetUInt64( Read<uint64_t>( pValue ), OV3_SUBTYPE_POINTER );
}

// ---- Readers: pNode, the context's current node, into the live value at pValue ----

void LoadNothing( const CZeltoValueFullType &, void *, Orvane3 *, COV3TransferLoadContext & ) {}

void LoadBool( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext & )
{
	// The explicit uint8_t matters: the conditional expression is an int, and letting T be deduced
	// would write four bytes over a one-byte value.
	Write<uint8_t>( pValue, pNode->GetBool() ? 1 : 0 );
}

void LoadInt32( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx )
{
	Write<int32_t>( pValue, pNode->GetInt32Checked( &ctx ) );
}

void LoadFloat( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx )
{
	Write<float>( pValue, pNode->GetFloatChecked( &ctx ) );
}

void LoadString( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext & )
{
	// The target must already be a constructed string, as the text is assigned to it.
	pNode->ToUtlString( *static_cast<CUtlString *>( pValue ) );
}

template <int N> void LoadFloats( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext & )
{
	float values[ N ];
	// The local array starts uninitialised and is copied whole, so this relies on the parser
	// setting all N floats whatever the node holds.
	ZeltoParseFloatList( pNode, N, values );
	memcpy( pValue, values, sizeof( values ) );
}

void LoadWorldVector( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx )
{
	// Fetched before anything is parsed, so a missing interface leaves the old vector in place.
	// Loading always requires it, even where saving may treat it as optional.
	auto *pWorld = ctx.GetTransferInterface<IOV3TransferInterface_Worldspace_Load>( kWorldspaceLoad, false );
	if ( !pWorld )
		return;
	float values[ 3 ];
	ZeltoParseFloatList( pNode, 3, values );
	Vector vRead;
	memcpy( &vRead, values, sizeof( vRead ) );
	Write( pValue, pWorld->ConvertVector( vRead ) );
}

void LoadTransform( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext & )
{
	float values[ kTransformFloats ];
	// Seven numbers are recognised only in a real array of that length; every other node, text
	// included, goes to the eight-number branch.
	if ( pNode->IsArray() && pNode->GetArrayCount() == kTransformFloats - 1 )
	{
		// Position and rotation only: the scale is 1.
		float read[ kTransformFloats - 1 ];
		ZeltoParseFloatList( pNode, kTransformFloats - 1, read );
		// Opens a gap for the scale: 1, 2, 3, 0, 0, 0, 1 becomes 1, 2, 3, 1, 0, 0, 0, 1. The
		// scale's index doubles as the number of position floats before it.
		memcpy( values, read, sizeof( float ) * kTransformScale );
		values[ kTransformScale ] = 1.0f;
		memcpy( values + kTransformScale + 1, read + kTransformScale, sizeof( float ) * ( kTransformFloats - 1 - kTransformScale ) );
	}
	else
	{
		ZeltoParseFloatList( pNode, kTransformFloats, values );
		// Only an exact zero is replaced. A transform saved with scale 0 therefore comes back with
		// scale 1.
		if ( values[ kTransformScale ] == 0.0f )
			values[ kTransformScale ] = 1.0f;
	}
	memcpy( pValue, values, sizeof( values ) );
}

void LoadWorldTransform( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx )
{
	auto *pWorld = ctx.GetTransferInterface<IOV3TransferInterface_Worldspace_Load>( kWorldspaceLoad, false );
	if ( !pWorld )
		return;
	float values[ kTransformFloats ];
	// Always asks for eight numbers. The seven-number form and the zero-scale replacement of
	// LoadTransform do not apply, so the scale goes to the conversion as read.
	ZeltoParseFloatList( pNode, kTransformFloats, values );
	CTransform read;
	memcpy( &read, values, sizeof( read ) );
	Write( pValue, pWorld->ConvertTransform( read ) );
}

void LoadColor( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext & )
{
	int32_t components[ 4 ];
	// This default serves twice: it is the whole result when neither array read succeeds, and it
	// supplies alpha when only three components are read.
	uint8_t rgba[ 4 ] = { 0, 0, 0, 255 };
	if ( pNode->GetInt32Array( 4, components ) )
	{
		// The cast keeps the low eight bits and does not clamp, so 256 becomes 0 and -1 becomes
		// 255.
		for ( int i = 0; i < 4; ++i )
			rgba[ i ] = uint8_t( components[ i ] );
	}
	else if ( pNode->GetInt32Array( 3, components ) )
	{
		for ( int i = 0; i < 3; ++i )
			rgba[ i ] = uint8_t( components[ i ] );
	}
	memcpy( pValue, rgba, sizeof( rgba ) );
}

void LoadGameTime( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx )
{
	// Handled before any interface is involved, matching SaveGameTime, which can write null
	// without one.
	if ( pNode->IsNull() )
	{
		Write<float>( pValue, 0.0f );
		return;
	}
	// Seeded with the present time, so that if ZeltoLoadGameTime sets nothing, the write below
	// puts the old value back.
	float flTime = Read<float>( pValue );
	ZeltoLoadGameTime( ctx, pNode, &flTime );
	Write( pValue, flTime );
}

void LoadEHandle( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx )
{
	// There is no null test, although SaveEHandle writes null for the invalid handle: every node,
	// null included, is handed to the interface.
	if ( auto *pEHandles = ctx.GetTransferInterface<IOV3TransferInterface_EHandle_Load>( kEHandleLoad, false ) )
		pEHandles->LoadEHandle( ctx, pNode, static_cast<uint32_t *>( pValue ), 0 );
}

void LoadResource( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx )
{
	CStrongHandle *pHandle = static_cast<CStrongHandle *>( pValue );
	// An empty name is settled before the interface is requested, so clearing a handle works
	// without a resource loader. The first character is read straight away, so GetString has to
	// return a non-null text for any node that arrives here.
	if ( !pNode->GetString()[ 0 ] )
	{
		pHandle->Release();
		return;
	}
	if ( auto *pResources = ctx.GetTransferInterface<IOV3TransferInterface_ResourceLoad>( kResourceLoad, false ) )
		pResources->LoadResourceHandle( ctx, pNode, 0, pHandle );
}

void LoadResourceName( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext & )
{
	CResourceNameBuffer &name = *static_cast<CResourceNameBuffer *>( pValue );
	name.m_Name.Set( pNode->GetString() );
	// Normalises the name in place, so it must follow the assignment of the raw text.
	FixupResourceName( name, 0 );
}

void LoadSndEvtGuid( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx )
{
	// The nested call makes pNode current before the lambda runs, which is why the lambda takes
	// its node from the nested context. It captures nothing and receives pValue as pGuid.
	OV3LoadNested( ctx, pNode, pValue, []( void *pGuid, COV3TransferLoadContext &nested ) {
		const uint64_t nNumber = ReadGuidNumber( *nested.GetCurrentNode() );
		// The size comes from the type services, not from a struct. It must be at least 8: the
		// number fills the first eight bytes and the remainder is cleared, and a smaller size
		// would make the subtraction wrap around.
		const int32_t nSize = ZeltoGetValueTypeSizeAndAlignment( ZVAL_SNDEVT_GUID ).m_nSize;
		memcpy( pGuid, &nNumber, sizeof( nNumber ) );
		memset( static_cast<char *>( pGuid ) + sizeof( nNumber ), 0, size_t( nSize ) - sizeof( nNumber ) );
	} );
}

void LoadSndEvtName( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext & )
{
	static_cast<CBufferString *>( pValue )->Set( pNode->GetString() );
}

void LoadEntityName( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext & )
{
	Write( pValue, _MakeGlobalSymbol( pNode->GetString() ) );
}

void LoadHandle32( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx )
{
	// Leaving here keeps the handle already stored; going on would overwrite it with the result of
	// the checked read.
	if ( pNode->IsNull() )
		return;
	Write<uint32_t>( pValue, pNode->GetUInt32Checked( &ctx, 0 ) );
}

void LoadVariant( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx )
{
	OV3LoadNested( ctx, pNode, *static_cast<CZeltoVariant *>( pValue ), &CZeltoVariant::LoadFromOV3 );
}

void LoadSchemaEnum( const CZeltoValueFullType &type, void *pValue, Orvane3 *pNode, COV3TransferLoadContext & )
{
	// A node that is not a string counts as empty text, which the reader turns into 0. So the text
	// "5" gives 5, but an integer node holding 5 gives 0.
	const char *pText = pNode->IsString() ? pNode->GetString() : "";
	// Starts from the present value because a flags text in which no name matches leaves it
	// unchanged, and the result is written back unconditionally.
	int64_t nValue = Read<int64_t>( pValue );
	// The enum lookup is skipped for empty text, whose result does not depend on a description.
	ZeltoReadSchemaEnumDocumentText( pText[ 0 ] ? ZeltoFindSchemaEnumOfType( type ) : nullptr, pText, &nValue );
	Write( pValue, nValue );
}

void LoadPanelHandle( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext & )
{
	// The fallback for every node that is not of the pointer subtype. A null node therefore resets
	// the handle instead of keeping it, unlike in LoadHandle32.
	uint64_t nHandle = ZELTO_INVALID_HANDLE64;
	ReadPointerSubtype( *pNode, nHandle );
	Write( pValue, nHandle );
}

void LoadArray( const CZeltoValueFullType &type, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx )
{
	// Comes before any change: a block may be shared with other array values, and resizing or
	// loading into it directly would alter them too.
	ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( static_cast<ZeltoTypedArrayHeader_t **>( pValue ), type );
	const CZeltoValueFullType &elementType = ZeltoTypedArray_GetElementType( type );
	const int nCount = pNode->GetArrayCount();
	// Must precede the loop, since each element is loaded onto a live value that has to exist
	// already.
	ZeltoTypedArray_Resize( pBlock, type, nCount );
	for ( int i = 0; i < nCount; ++i )
	{
		ctx.PushNode( pNode->GetArrayElement( i ) );
		ZeltoLoadTypedValueFromOV3( elementType, ZeltoTypedArray_GetElement( pBlock, type, i ), ctx );
		ctx.PopNode();
	}
}

void LoadInt64( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext &ctx )
{
	Write<int64_t>( pValue, pNode->GetInt64Checked( &ctx, 0 ) );
}

void LoadParticleHandle( const CZeltoValueFullType &, void *pValue, Orvane3 *pNode, COV3TransferLoadContext & )
{
	// Here the fallback is 0, not the invalid handle constant used for panel handles.
	uint64_t nHandle = 0;
	ReadPointerSubtype( *pNode, nHandle );
	Write( pValue, nHandle );
}

// ---- The form table ----

struct ValueDocumentForm_t
{
	// Read only by the compile-time order check; at run time a row is found by its position.
	ZeltoValueType_t m_nType;
	// Both functions get an untyped pointer and must agree with each other, and with the row's
	// type, on what is stored there. No compiler check covers that when a row is added or edited.
	SaveFn_t m_pfnSave;
	LoadFn_t m_pfnLoad;
};

// One row per type id 0 to 30.
constexpr ValueDocumentForm_t s_Forms[] = {
	{ ZVAL_BOOL, &SaveBool, &LoadBool },
	{ ZVAL_INT, &SaveInt32, &LoadInt32 },
	{ ZVAL_FLOAT, &SaveFloat, &LoadFloat },
	{ ZVAL_STRING, &SaveString, &LoadString },
	{ ZVAL_VEC2, &SaveFloats<2>, &LoadFloats<2> },
	{ ZVAL_VEC3, &SaveFloats<3>, &LoadFloats<3> },
	{ ZVAL_QANGLE, &SaveFloats<3>, &LoadFloats<3> },
	{ ZVAL_VEC3_WORLDSPACE, &SaveWorldVector, &LoadWorldVector },
	{ ZVAL_VEC4, &SaveFloats<4>, &LoadFloats<4> },
	{ ZVAL_TRANSFORM, &SaveTransform, &LoadTransform },
	{ ZVAL_TRANSFORM_WORLDSPACE, &SaveWorldTransform, &LoadWorldTransform },
	{ ZVAL_COLOR_RGB, &SaveColor, &LoadColor },
	{ ZVAL_GAMETIME, &SaveGameTime, &LoadGameTime },
	{ ZVAL_EHANDLE, &SaveEHandle, &LoadEHandle },
	{ ZVAL_RESOURCE, &SaveResource, &LoadResource },
	{ ZVAL_RESOURCE_NAME, &SaveResourceName, &LoadResourceName },
	{ ZVAL_SNDEVT_GUID, &SaveSndEvtGuid, &LoadSndEvtGuid },
	{ ZVAL_SNDEVT_NAME, &SaveSndEvtName, &LoadSndEvtName },
	{ ZVAL_ENTITY_NAME, &SaveEntityName, &LoadEntityName },
	{ ZVAL_OPAQUE_HANDLE, &SaveHandle32, &LoadHandle32 },
	{ ZVAL_TYPESAFE_INT, &SaveInt32, &LoadInt32 },
	{ ZVAL_MODEL_MATERIAL_GROUP, &SaveString, &LoadString },
	{ ZVAL_CURSOR_FLOW, &SaveNothing, &LoadNothing },
	{ ZVAL_VARIANT, &SaveVariant, &LoadVariant },
	{ ZVAL_UNKNOWN, &SaveNothing, &LoadNothing },
	{ ZVAL_SCHEMA_ENUM, &SaveSchemaEnum, &LoadSchemaEnum },
	{ ZVAL_LUMORA_PANEL_HANDLE, &SavePanelHandle, &LoadPanelHandle },
	{ ZVAL_TEST_HANDLE, &SaveHandle32, &LoadHandle32 },
	{ ZVAL_ARRAY, &SaveArray, &LoadArray },
	{ ZVAL_TYPESAFE_INT64, &SaveInt64, &LoadInt64 },
	{ ZVAL_PARTICLE_EHANDLE, &SaveParticleHandle, &LoadParticleHandle },
};

// The array's length is deduced from its rows, so a type id added without a row, or a surplus row,
// stops the build here.
static_assert( sizeof( s_Forms ) / sizeof( s_Forms[ 0 ] ) == ZVAL_COUNT );

// The count alone would not notice two swapped rows, which would make FormOf hand a value to the
// wrong functions. This compares every row's id with its index during compilation.
constexpr bool FormsAreInTypeOrder()
{
	for ( int i = 0; i < ZVAL_COUNT; ++i )
	{
		if ( s_Forms[ i ].m_nType != i )
			return false;
	}
	return true;
}
static_assert( FormsAreInTypeOrder() );

const ValueDocumentForm_t *FormOf( int32_t nType )
{
	// Indexing is valid because row i is proven to describe type i. Ids on either side of the
	// range give null, which both public functions treat as nothing to do.
	return ( nType >= 0 && nType < ZVAL_COUNT ) ? &s_Forms[ nType ] : nullptr;
}

} // namespace

// Picks the row by type id and passes on the context's current node. SaveArray calls back into
// this for each element, so it has to work at any nesting level.
void ZeltoSaveTypedValueToOV3( const CZeltoValueFullType &type, const void *pValue, COV3TransferSaveContext &ctx )
{
	const ValueDocumentForm_t *pForm = FormOf( type.m_nType );
	Orvane3 *pNode = ctx.GetCurrentNode();
	if ( !pForm || !pNode )
		return;
	pForm->m_pfnSave( type, pValue, pNode, ctx );
}

// Mirrors the save side. Without a row or a current node the value keeps its content, and
// LoadArray comes back here for its elements.
void ZeltoLoadTypedValueFromOV3( const CZeltoValueFullType &type, void *pValue, COV3TransferLoadContext &ctx )
{
	const ValueDocumentForm_t *pForm = FormOf( type.m_nType );
	Orvane3 *pNode = ctx.GetCurrentNode();
	if ( !pForm || !pNode )
		return;
	pForm->m_pfnLoad( type, pValue, pNode, ctx );
}

void ZeltoSaveSndEvtGuidToOV3( COV3TransferSaveContext &ctx, const void *pValue, Orvane3 *pNode )
{
	// The value is handled as plain bytes, so the nested call gets a reference to the first one
	// and the lambda reads eight bytes starting at its address. OV3PrepareNull is passed so that
	// the node is null until the lambda fills it.
	OV3SaveNested( ctx, static_cast<const unsigned char *>( pValue ), pNode, OV3PrepareNull,
		[]( const unsigned char &guid, COV3TransferSaveContext &nested ) {
			nested.GetCurrentNode()->SetUInt64( Read<uint64_t>( &guid ), OV3_SUBTYPE_UINT64 );
		} );
}

void ZeltoLoadNamedValuesFromOV3( const ZeltoNamedValueStore_t &store, COV3TransferLoadContext &ctx )
{
	for ( int32_t i = 0; i < store.m_nCount; ++i )
	{
		const char *pText = store.m_pNames[ i ].Get();
		// Keyed afresh from the text; the empty name is key 0, which no member has.
		const COV3MemberName name( pText && pText[ 0 ] ? MakeStringToken( pText ) : 0, -1, pText ? pText : "" );
		// The pop at the end of each pass makes the table current again, so every name is looked
		// up in the same table.
		Orvane3 *pTable = ctx.GetCurrentNode();
		if ( !pTable || !pTable->IsTable() )
			continue;
		Orvane3 *pMember = pTable->FindMember( name );
		// Null counts as absent, so the type's reader never runs. This matters for forms that give
		// null a meaning: a null member does not set a game time to 0 or a panel handle to
		// invalid, though a null array element does.
		if ( !pMember || pMember->IsNull() )
			continue;
		ctx.PushNode( pMember );
		// Offsets are in bytes, hence the char pointer. The address must hold a live value of the
		// matching type.
		ZeltoLoadTypedValueFromOV3( store.m_pTypes[ i ], static_cast<char *>( store.m_pStorage ) + store.m_pOffsets[ i ], ctx );
		ctx.PopNode();
	}
}
