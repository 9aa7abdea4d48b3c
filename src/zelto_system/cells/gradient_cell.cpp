// The gradient cell: the gradient's document form and stop reader, its ordering on load, its evaluation, the cell's
// glue (reflected) and its registration.
#include "zelto_system/cells/gradient_cell.h"

#include <algorithm>

#include "foundation/documents/ov3_member_protocol.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/cells/key_record_reading.h"
#include "zelto_system/cells/value_cell_eval.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"

namespace
{

// Neighbouring stops closer than this are a hard step: no blend across it.
constexpr float kMinBlendDistance = 0.00001f;

// The fraction is cut off, not rounded: 0 to 255 at 0.5 gives 127.5 and so 127. The difference is
// taken in floats, so a falling channel works too: 200 to 100 at 0.25 gives 175. With f between 0
// and 1 the result stays within a byte.
uint8_t BlendChannel( uint8_t nFrom, uint8_t nTo, float f )
{
	const float flValue = float( nFrom ) + ( float( nTo ) - float( nFrom ) ) * f;
	return uint8_t( int32_t( flValue ) );
}

// Four channels are tried first so that a stored alpha is used, then three with full alpha, and
// anything else is opaque black. Channels are narrowed, not clamped: 256 becomes 0 and -1 becomes
// 255.
Color ReadColor( Orvane3 &node )
{
	int32_t channels[ 4 ];
	if ( node.GetInt32Array( 4, channels ) )
		return Color( uint8_t( channels[ 0 ] ), uint8_t( channels[ 1 ] ), uint8_t( channels[ 2 ] ), uint8_t( channels[ 3 ] ) );
	if ( node.GetInt32Array( 3, channels ) )
		return Color( uint8_t( channels[ 0 ] ), uint8_t( channels[ 1 ] ), uint8_t( channels[ 2 ] ), 255 );
	return Color( 0, 0, 0, 255 );
}

} // namespace

void CColorGradient::LoadStopsFromOV3( COV3TransferLoadContext &context, Orvane3 *pArray, CUtlLeanVector<Stop_t> &stops )
{
	const int nCount = ZeltoKeyCount( pArray );
	ZeltoSizeLoadedVector( context, stops, nCount );
	for ( int i = 0; i < nCount; ++i )
	{
		Stop_t &stop = stops[ i ];
		// Resets the slot, so no value of an earlier load stays in it.
		stop = Stop_t();
		ZeltoReadKeyElement( context, *pArray, i, [ & ] {
			// The hint is shared by the two reads of one element and starts again at 0 for the
			// next.
			uint32_t nHint = 0;
			ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "m_flPosition" ), nHint,
				[ & ]( const Orvane3 &node ) { stop.m_flPosition = node.GetFloatChecked( &context ); } );
			ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "m_Color" ), nHint, [ & ]( Orvane3 &node ) { stop.m_Color = ReadColor( node ); } );
		} );
	}
}

void CColorGradient::SaveToOV3( COV3TransferSaveContext &context ) const
{
	Orvane3 *pStops = context.AddMember( OV3_MEMBER_NAME( "m_Stops" ) );
	pStops->SetArrayCount( m_Stops.Count() );
	for ( int i = 0; i < m_Stops.Count(); ++i )
	{
		OV3SaveNested( context, &m_Stops[ i ], pStops->GetArrayElement( i ), OV3PrepareEmptyTable, []( const Stop_t &stop, COV3TransferSaveContext &ctx ) {
			ctx.AddMemberFloat( OV3_MEMBER_NAME( "m_flPosition" ), stop.m_flPosition );
			const uint8_t channels[ 4 ] = { stop.m_Color.m_r, stop.m_Color.m_g, stop.m_Color.m_b, stop.m_Color.m_a };
			// Full alpha is left out and ReadColor puts it back: 10, 20, 30 with alpha 255 is
			// written as three numbers, with alpha 128 as four.
			ctx.AddMember( OV3_MEMBER_NAME( "m_Color" ) )->SetUInt8Array( stop.m_Color.m_a == 255 ? 3 : 4, channels, OV3_SUBTYPE_ARRAY_COLOR );
		} );
	}
}

// The order matters: read, clamp, then sort. Evaluate relies on the outcome, stops in rising
// position within 0 to 1.
void CColorGradient::LoadFromOV3( COV3TransferLoadContext &context )
{
	uint32_t nHint = 0;
	ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "m_Stops" ), nHint, [ & ]( Orvane3 &node ) { LoadStopsFromOV3( context, &node, m_Stops ); } );
	for ( Stop_t &stop : m_Stops )
	{
		// Below 0, and a position that is no number, become 0.
		if ( !( stop.m_flPosition >= 0.0f ) )
			stop.m_flPosition = 0.0f;
		else if ( stop.m_flPosition > 1.0f )
			stop.m_flPosition = 1.0f;
	}
	// The comparison needs real numbers to be a valid ordering, which the clamp above ensures by
	// turning a NaN into 0.
	std::sort( m_Stops.begin(), m_Stops.end(), []( const Stop_t &a, const Stop_t &b ) { return a.m_flPosition < b.m_flPosition; } );
}

// A binary search finds the stop at or below t, then the colour is blended towards the next one.
// With stops at 0, 0.5 and 1 and t = 0.75, k ends at 1, f is 0.25 / 0.5 = 0.5, and the result lies
// halfway between the last two colours.
Color CColorGradient::Evaluate( float t ) const
{
	const int n = m_Stops.Count();
	if ( n == 0 )
		return Color( 255, 255, 255, 255 );
	// A stop at t, else the last stop below t (-1: t lies below every stop).
	int lo = 0, hi = n - 1, k = -1;
	while ( lo <= hi )
	{
		const int mid = lo + ( hi - lo ) / 2;
		// An exact hit ends the search; with a next stop far enough away f is then 0, which gives
		// this stop's own colour.
		if ( m_Stops[ mid ].m_flPosition == t )
		{
			k = mid;
			break;
		}
		// For a t that is NaN both comparisons fail at each step, so k stays -1 and the first
		// stop's colour is returned.
		if ( m_Stops[ mid ].m_flPosition < t )
		{
			k = mid;
			lo = mid + 1;
		}
		else
			hi = mid - 1;
	}
	if ( k < 0 )
		return m_Stops[ 0 ].m_Color;
	// Also covers a gradient of one stop, and must come before the read of stop k + 1.
	if ( k == n - 1 )
		return m_Stops[ n - 1 ].m_Color;
	const Stop_t &from = m_Stops[ k ];
	const Stop_t &to = m_Stops[ k + 1 ];
	const float d = to.m_flPosition - from.m_flPosition;
	// Tested before the division, so two stops at the same position cannot divide by zero.
	if ( d < kMinBlendDistance )
		return from.m_Color;
	const float f = ( t - from.m_flPosition ) / d;
	return Color( BlendChannel( from.m_Color.m_r, to.m_Color.m_r, f ), BlendChannel( from.m_Color.m_g, to.m_Color.m_g, f ),
		BlendChannel( from.m_Color.m_b, to.m_Color.m_b, f ), BlendChannel( from.m_Color.m_a, to.m_Color.m_a, f ) );
}

// ---- The cell ----

namespace
{

// The metadata entry holds the address of this pointer, so it has to be an object that lives as
// long as the table.
const char *const kGradientFriendlyName = "Gradient";
const SchemaMetadataEntry_t kGradientMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Value_Gradient ),
	{ "MPropertyFriendlyName", &kGradientFriendlyName },
};

} // namespace

template <> struct ZeltoReflection<CZeltoCell_Value_Gradient> : ZeltoCellReflection<CZeltoCell_Value_Gradient, CZeltoCell_BaseValue>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kGradientMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kGradientMetadata ) );
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER_AS( m_Gradient, ZeltoAtomicRecordKind ) }; }
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Value_Gradient )

namespace
{

ZeltoBindingParamList_t GradientArgs()
{
	// Static, so the parameter array is built once, on the first call, and outlives it.
	static const ZeltoBindingParam_t s_Args[] = {
		{ OV3_MEMBER_NAME( "t" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Args );
}

// Serves both as the binding's description and as the template argument of its invoker, so the two
// name the same result type.
ZeltoBindingParamList_t GradientResult()
{
	static const ZeltoBindingParam_t s_Results[] = {
		{ OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZVAL_COLOR_RGB ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Results );
}

} // namespace

// The position is not checked here: since stops lie within 0 to 1, a t below 0 gets the first
// stop's colour and one above 1 the last's.
const ZeltoFunctionBinding_t g_CZeltoCell_Value_Gradient_Bindings[ 1 ] = {
	{ "CZeltoCell_Value_Gradient::Eval", "Eval", "Evaluate the gradient at a position between 0 and 1", &GradientArgs, &GradientResult, 0, nullptr,
		0, 0, &ZeltoInvokeCellEval<&CZeltoCell_Value_Gradient::Evaluate, &GradientResult> },
};

void ZeltoGradientCell_Register()
{
	// Static for the same reason as the parameter arrays: the registration must stay valid after
	// this returns.
	static ZeltoCellRegistration_t s_Cell = ZeltoBaseDomainCell( "CZeltoCell_Value_Gradient", g_CZeltoCell_Value_Gradient_Bindings );
	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
	ZeltoRegisterCell( s_Cell );
}
