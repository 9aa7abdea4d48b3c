// The curve cell: the curve's document form and key readers, its normalisation on load, its evaluation, the cell's
// glue (reflected) and its registration.
#include "zelto_system/cells/curve_cell.h"

#include "foundation/documents/ov3_member_protocol.h"
#include "kovo0/strtools.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/cells/key_record_reading.h"
#include "zelto_system/cells/value_cell_eval.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/cursor_cancel_priority.h"
#include "zelto_system/values/value_text.h"

namespace
{

// The position of a name is its mode number: ReadTangent returns the index it finds and
// ZeltoCurveTangentName indexes with the mode. Names must keep the order of the CURVE_TANGENT_
// values, and a new one goes at the end.
const char *const kTangentNames[] = { "CURVE_TANGENT_LINEAR", "CURVE_TANGENT_SPLINE", "CURVE_TANGENT_FREE", "CURVE_TANGENT_MIRROR",
	"CURVE_TANGENT_SINE" };

// The ease constants are single-precision values.
constexpr float kSineSteep = 1.60305f;
constexpr float kSineFlat = 0.0413377f;
// The least distance between two knots' x after a load.
constexpr float kMinKnotSpacing = 0.0001f;

// Accepts a mode as a name, in any letter case, or as a number. An unknown name becomes SPLINE,
// while an unknown number is kept as it is and Normalize then leaves that side's slope as loaded.
int32_t ReadTangent( COV3TransferLoadContext &context, const Orvane3 &node )
{
	if ( node.IsString() )
	{
		const char *pszName = node.GetString();
		for ( int32_t i = 0; i < int32_t( std::size( kTangentNames ) ); ++i )
		{
			if ( V_stricmp_fast( pszName, kTangentNames[ i ] ) == 0 )
				return i;
		}
		return CURVE_TANGENT_SPLINE;
	}
	return int32_t( node.GetUInt32Checked( &context, 0 ) );
}

void SaveFloatPair( COV3TransferSaveContext &context, const COV3MemberName &name, const Vector2D &value )
{
	const float values[ 2 ] = { value.x, value.y };
	context.AddMember( name )->SetFloat32Array( 2, values );
}

} // namespace

// Null for a number outside the table, which tells SaveToOV3 to write the number itself.
const char *ZeltoCurveTangentName( int32_t nMode )
{
	return nMode >= 0 && nMode < int32_t( std::size( kTangentNames ) ) ? kTangentNames[ nMode ] : nullptr;
}

// ---- Key readers ----

void CPiecewiseCurve::LoadKeysFromOV3( COV3TransferLoadContext &context, Orvane3 *pArray, CUtlLeanVector<Knot_t> &knots )
{
	const int nCount = ZeltoKeyCount( pArray );
	// Sized once before the loop, so the reference taken to each knot stays valid while its
	// members are read.
	ZeltoSizeLoadedVector( context, knots, nCount );
	for ( int i = 0; i < nCount; ++i )
	{
		Knot_t &knot = knots[ i ];
		// Reset first, so a member that no read assigns holds the Knot_t default and not a value
		// from an earlier load.
		knot = Knot_t();
		ZeltoReadKeyElement( context, *pArray, i, [ & ] {
			uint32_t nHint = 0;
			// The returned reader runs after readFloat has ended, so it carries the address of the
			// target member with it.
			auto readFloat = [ & ]( float &flOut ) { return [ pflOut = &flOut, &context ]( const Orvane3 &node ) { *pflOut = node.GetFloatChecked( &context ); }; };
			ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "x" ), nHint, readFloat( knot.x ) );
			ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "y" ), nHint, readFloat( knot.y ) );
			ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "m_flSlopeIncoming" ), nHint, readFloat( knot.m_flSlopeIncoming ) );
			ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "m_flSlopeOutgoing" ), nHint, readFloat( knot.m_flSlopeOutgoing ) );
		} );
	}
}

void CPiecewiseCurve::LoadTangentsFromOV3( COV3TransferLoadContext &context, Orvane3 *pArray, CUtlLeanVector<TangentPair_t> &tangents )
{
	const int nCount = ZeltoKeyCount( pArray );
	ZeltoSizeLoadedVector( context, tangents, nCount );
	for ( int i = 0; i < nCount; ++i )
	{
		TangentPair_t &pair = tangents[ i ];
		pair = TangentPair_t();
		ZeltoReadKeyElement( context, *pArray, i, [ & ] {
			uint32_t nHint = 0;
			ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "m_nIncomingTangent" ), nHint,
				[ & ]( const Orvane3 &node ) { pair.m_nIncomingTangent = ReadTangent( context, node ); } );
			ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "m_nOutgoingTangent" ), nHint,
				[ & ]( const Orvane3 &node ) { pair.m_nOutgoingTangent = ReadTangent( context, node ); } );
		} );
	}
}

// ---- Document form ----

void CPiecewiseCurve::SaveToOV3( COV3TransferSaveContext &context ) const
{
	Orvane3 *pKnots = context.AddMember( OV3_MEMBER_NAME( "m_spline" ) );
	pKnots->SetArrayCount( m_spline.Count() );
	for ( int i = 0; i < m_spline.Count(); ++i )
	{
		OV3SaveNested( context, &m_spline[ i ], pKnots->GetArrayElement( i ), OV3PrepareEmptyTable, []( const Knot_t &knot, COV3TransferSaveContext &ctx ) {
			ctx.AddMemberFloat( OV3_MEMBER_NAME( "x" ), knot.x );
			ctx.AddMemberFloat( OV3_MEMBER_NAME( "y" ), knot.y );
			ctx.AddMemberFloat( OV3_MEMBER_NAME( "m_flSlopeIncoming" ), knot.m_flSlopeIncoming );
			ctx.AddMemberFloat( OV3_MEMBER_NAME( "m_flSlopeOutgoing" ), knot.m_flSlopeOutgoing );
		} );
	}
	Orvane3 *pTangents = context.AddMember( OV3_MEMBER_NAME( "m_tangents" ) );
	pTangents->SetArrayCount( m_tangents.Count() );
	for ( int i = 0; i < m_tangents.Count(); ++i )
	{
		OV3SaveNested( context, &m_tangents[ i ], pTangents->GetArrayElement( i ), OV3PrepareEmptyTable,
			[]( const TangentPair_t &pair, COV3TransferSaveContext &ctx ) {
				// A mode without a name is written as its number, which ReadTangent takes back
				// unchanged. Such a curve survives a save and load without turning into SPLINE.
				auto saveMode = [ & ]( const COV3MemberName &name, int32_t nMode ) {
					if ( const char *pszName = ZeltoCurveTangentName( nMode ) )
						ctx.AddMemberString( name, pszName );
					else
						ctx.AddMemberInt32( name, nMode );
				};
				saveMode( OV3_MEMBER_NAME( "m_nIncomingTangent" ), pair.m_nIncomingTangent );
				saveMode( OV3_MEMBER_NAME( "m_nOutgoingTangent" ), pair.m_nOutgoingTangent );
			} );
	}
	SaveFloatPair( context, OV3_MEMBER_NAME( "m_vDomainMins" ), m_vDomainMins );
	SaveFloatPair( context, OV3_MEMBER_NAME( "m_vDomainMaxs" ), m_vDomainMaxs );
}

void CPiecewiseCurve::LoadFromOV3( COV3TransferLoadContext &context )
{
	uint32_t nHint = 0;
	ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "m_spline" ), nHint, [ & ]( Orvane3 &node ) { LoadKeysFromOV3( context, &node, m_spline ); } );
	ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "m_tangents" ), nHint, [ & ]( Orvane3 &node ) { LoadTangentsFromOV3( context, &node, m_tangents ); } );
	auto readCorner = []( Vector2D &corner ) {
		return [ pCorner = &corner ]( Orvane3 &node ) {
			float values[ 2 ];
			ZeltoParseFloatList( &node, 2, values );
			*pCorner = Vector2D{ values[ 0 ], values[ 1 ] };
		};
	};
	ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "m_vDomainMins" ), nHint, readCorner( m_vDomainMins ) );
	ZeltoReadKeyMember( context, OV3_MEMBER_NAME( "m_vDomainMaxs" ), nHint, readCorner( m_vDomainMaxs ) );
	// Comes last because it needs both lists: it pairs knots with tangents by index and derives
	// slopes from neighbouring knots. Of the slopes just read, it keeps those of FREE sides and of
	// sides whose number has no mode.
	Normalize();
}

// ---- Normalisation ----

void CPiecewiseCurve::Normalize()
{
	// Knots and tangents are parallel arrays, so the longer one is cut to the shorter: 5 knots
	// with 3 tangent pairs leave 3 of each. With no tangents at all the curve ends up without
	// knots.
	const int n = m_spline.Count() < m_tangents.Count() ? m_spline.Count() : m_tangents.Count();
	m_spline.SetCount( n );
	m_tangents.SetCount( n );
	if ( n == 0 )
		return;

	for ( int i = 1; i < n; ++i )
	{
		// Works from left to right on values already corrected, so a run of equal positions fans
		// out: 0, 0, 0 becomes 0, 0.0001, 0.0002. A knot that lies before its predecessor is moved
		// up to it, not sorted.
		const float flLeast = m_spline[ i - 1 ].x + kMinKnotSpacing;
		// Written as a negated >= so that a NaN position, which fails every comparison, is
		// replaced as well.
		if ( !( m_spline[ i ].x >= flLeast ) )
			m_spline[ i ].x = flLeast;
	}

	for ( int i = 0; i < n; ++i )
	{
		Knot_t &knot = m_spline[ i ];
		const TangentPair_t &modes = m_tangents[ i ];
		// Slopes of the segments on either side of the knot. For (0,0), (1,2), (3,3) the middle
		// knot gets flPrev = 2 and flNext = 0.5. A side without a neighbour stays 0.
		float flPrev = 0.0f, flDyPrev = 0.0f, flDxPrev = 0.0f;
		if ( i > 0 )
		{
			flDyPrev = knot.y - m_spline[ i - 1 ].y;
			flDxPrev = knot.x - m_spline[ i - 1 ].x;
			flPrev = flDyPrev / flDxPrev;
		}
		float flNext = 0.0f, flDyNext = 0.0f, flDxNext = 0.0f;
		if ( i < n - 1 )
		{
			flDyNext = m_spline[ i + 1 ].y - knot.y;
			flDxNext = m_spline[ i + 1 ].x - knot.x;
			flNext = flDyNext / flDxNext;
		}
		// The slope across both neighbours, skipping the knot itself: in the same example ( 3 - 0
		// ) / ( 3 - 0 ) = 1. The end knots have one neighbour and take that segment's slope; a
		// lone knot gets 0.
		float flCentral = 0.0f;
		if ( i > 0 && i < n - 1 )
			flCentral = ( m_spline[ i + 1 ].y - m_spline[ i - 1 ].y ) / ( m_spline[ i + 1 ].x - m_spline[ i - 1 ].x );
		else if ( i == 0 )
			flCentral = flNext;
		else
			flCentral = flPrev;
		// A width of exactly 0 (the last knot's next side) leaves the ease constant undivided.
		auto perWidth = []( float flConstant, float flWidth ) { return flWidth == 0.0f ? flConstant : flConstant / flWidth; };

		switch ( modes.m_nIncomingTangent )
		{
		case CURVE_TANGENT_LINEAR: knot.m_flSlopeIncoming = i > 0 ? flPrev : 0.0f; break;
		case CURVE_TANGENT_SPLINE: knot.m_flSlopeIncoming = flCentral; break;
		// A placeholder: the real value is copied from the outgoing side after both switches. When
		// both sides are MIRROR, this 0 is what they share.
		case CURVE_TANGENT_MIRROR: knot.m_flSlopeIncoming = 0.0f; break;
		case CURVE_TANGENT_SINE:
			knot.m_flSlopeIncoming = i == 0 ? -kSineSteep : perWidth( flDyPrev > 0.0f ? -kSineFlat : -kSineSteep, flDxPrev );
			break;
		default: break; // free, or a value without a mode: as loaded
		}
		switch ( modes.m_nOutgoingTangent )
		{
		case CURVE_TANGENT_LINEAR: knot.m_flSlopeOutgoing = flNext; break;
		case CURVE_TANGENT_SPLINE: knot.m_flSlopeOutgoing = flCentral; break;
		// Relies on the incoming slope being settled above, so the incoming switch has to run
		// first.
		case CURVE_TANGENT_MIRROR: knot.m_flSlopeOutgoing = knot.m_flSlopeIncoming; break;
		// Evaluate multiplies slopes by the segment width, so dividing by it here cancels out and
		// the ease keeps its shape at any width. A rising segment of width 2 stores 1.60305 / 2 =
		// 0.801525, and the product is 1.60305 again.
		case CURVE_TANGENT_SINE: knot.m_flSlopeOutgoing = perWidth( flDyNext > 0.0f ? kSineSteep : kSineFlat, flDxNext ); break;
		default: break;
		}
		// Closes the mirror from the other side: incoming MIRROR with an outgoing slope of 2 goes
		// from 0 to 2. It must follow the outgoing switch, which decides the slope to copy.
		if ( modes.m_nIncomingTangent == CURVE_TANGENT_MIRROR )
			knot.m_flSlopeIncoming = knot.m_flSlopeOutgoing;
	}
}

// ---- Evaluation ----

float CPiecewiseCurve::Evaluate( float t ) const
{
	const int n = m_spline.Count();
	// With fewer than two knots there is no segment to evaluate, and the input itself goes on to
	// the clamp.
	float v = t;
	if ( n >= 2 )
	{
		// The smallest k in 1 .. n - 1 with x_k >= t, else n - 1.
		int lo = 1, hi = n - 1;
		// Knots at x = 0, 1, 2, 3 and t = 1.5: mid 2 passes and hi becomes 2, mid 1 fails and lo
		// becomes 2, so the segment runs from knot 1 to knot 2. Starting at 1 keeps lo - 1 a valid
		// index. The search needs ascending x, which Normalize sets up.
		while ( lo < hi )
		{
			const int mid = lo + ( hi - lo ) / 2;
			if ( m_spline[ mid ].x >= t )
				hi = mid;
			else
				lo = mid + 1;
		}
		const Knot_t &k0 = m_spline[ lo - 1 ];
		const Knot_t &k1 = m_spline[ lo ];
		const float dx = k1.x - k0.x;
		const float dy = k1.y - k0.y;
		float s = dx == 0.0f ? t - k0.x : ( t - k0.x ) / dx;
		// Outside the knots the curve is flat: t before the first knot gives s = 0 and its y, t
		// past the last gives s = 1 and the last y.
		s = s < 0.0f ? 0.0f : ( s > 1.0f ? 1.0f : s );
		const float m0 = k0.m_flSlopeOutgoing, m1 = k1.m_flSlopeIncoming;
		// Coefficients of the cubic Hermite segment in s, with slopes scaled by dx because they
		// are per unit of x. From (0,0) to (2,4) with both slopes 0: a = -8, b = 12, c = 0, and s
		// = 0.5 gives 2. At s = 1 the three add up to dy, so the segment ends exactly on k1 in y,
		// apart from rounding.
		const float a = ( m0 + m1 ) * dx - 2.0f * dy;
		const float b = 3.0f * dy - ( 2.0f * m0 + m1 ) * dx;
		const float c = m0 * dx;
		v = ( ( a * s + b ) * s + c ) * s + k0.y;
	}
	// Raised first, lowered last: an inverted range gives its upper bound.
	if ( v < m_vDomainMins.y )
		v = m_vDomainMins.y;
	if ( v > m_vDomainMaxs.y )
		v = m_vDomainMaxs.y;
	return v;
}

// ---- The cell ----

namespace
{

const char *const kCurveFriendlyName = "Curve";
const SchemaMetadataEntry_t kCurveMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Value_Curve ),
	{ "MPropertyFriendlyName", &kCurveFriendlyName },
};

} // namespace

template <> struct ZeltoReflection<CZeltoCell_Value_Curve> : ZeltoCellReflection<CZeltoCell_Value_Curve, CZeltoCell_BaseValue>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kCurveMetadata;
	// Taken from the array, so a further metadata entry needs no change here.
	static constexpr int32_t kMetadataCount = int32_t( std::size( kCurveMetadata ) );
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER_AS( m_Curve, ZeltoAtomicRecordKind ) }; }
};

ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Value_Curve )

namespace
{

// The one parameter mirrors Evaluate( float t ): a change to that signature has to be repeated
// here.
ZeltoBindingParamList_t CurveArgs()
{
	static const ZeltoBindingParam_t s_Args[] = {
		{ OV3_MEMBER_NAME( "t" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Args );
}

ZeltoBindingParamList_t CurveResult()
{
	static const ZeltoBindingParam_t s_Results[] = {
		{ OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr },
	};
	return ZeltoMakeBindingParamList( s_Results );
}

} // namespace

// The generic invoker is instantiated with Evaluate and with CurveResult, so the declared result
// type has to stay the float that Evaluate returns.
const ZeltoFunctionBinding_t g_CZeltoCell_Value_Curve_Bindings[ 1 ] = {
	{ "CZeltoCell_Value_Curve::Eval", "Eval", "Evaluate the curve at the specified input position", &CurveArgs, &CurveResult, 0, nullptr, 0, 0,
		&ZeltoInvokeCellEval<&CZeltoCell_Value_Curve::Evaluate, &CurveResult> },
};

void ZeltoCurveCell_Register()
{
	// Static so that the record handed to registration remains after this function returns.
	static ZeltoCellRegistration_t s_Cell = ZeltoBaseDomainCell( "CZeltoCell_Value_Curve", g_CZeltoCell_Value_Curve_Bindings );
	ZeltoBindingSchemaEnumTraits_t<ZeltoCursorCancelPriority_t>::RegisterType();
	ZeltoRegisterCell( s_Cell );
}
