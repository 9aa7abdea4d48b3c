// The curve and gradient cells: their keys read from documents, the curve's normalisation and slopes for every
// tangent mode, evaluation at keys, between them and outside them, and their documents written back.
#include <cmath>

#include "graphdef/cells_testing.h"
#include "graphdef/graphdef_documents.h"
#include "support/errorcapture.h"
#include "zelto_system/cells/curve_cell.h"
#include "zelto_system/cells/gradient_cell.h"

namespace
{

using graphdef_testing::Array;
using graphdef_testing::CDocument;
using graphdef_testing::Doc;
using graphdef_testing::Double;
using graphdef_testing::Int;
using graphdef_testing::Null;
using graphdef_testing::Table;
using graphdef_testing::Text;

Doc Knot( double x, double y, double flIn = 0.0, double flOut = 0.0 )
{
	return Table( { { "x", Double( x ) }, { "y", Double( y ) }, { "m_flSlopeIncoming", Double( flIn ) }, { "m_flSlopeOutgoing", Double( flOut ) } } );
}

Doc Modes( const Doc &incoming, const Doc &outgoing ) { return Table( { { "m_nIncomingTangent", incoming }, { "m_nOutgoingTangent", outgoing } } ); }

Doc CurveCell( std::vector<Doc> knots, std::vector<Doc> tangents, double flMinY, double flMaxY )
{
	return Table( { { "_class", Text( "CZeltoCell_Value_Curve" ) }, { "m_nEditorNodeID", Int( 4 ) },
		{ "m_Curve", Table( { { "m_spline", Array( std::move( knots ) ) }, { "m_tangents", Array( std::move( tangents ) ) },
						 { "m_vDomainMins", Array( { Double( 0.0 ), Double( flMinY ) } ) }, { "m_vDomainMaxs", Array( { Double( 0.0 ), Double( flMaxY ) } ) } } ) } } );
}

struct Stop
{
	double m_flPosition;
	Doc m_Color;
};

Doc GradientCell( std::vector<Stop> stops )
{
	std::vector<Doc> docs;
	for ( const Stop &stop : stops )
		docs.push_back( Table( { { "m_flPosition", Double( stop.m_flPosition ) }, { "m_Color", stop.m_Color } } ) );
	return Table( { { "_class", Text( "CZeltoCell_Value_Gradient" ) }, { "m_Gradient", Table( { { "m_Stops", Array( std::move( docs ) ) } } ) } } );
}

Doc Rgb( int r, int g, int b ) { return Array( { Int( r ), Int( g ), Int( b ) } ); }
Doc Rgba( int r, int g, int b, int a ) { return Array( { Int( r ), Int( g ), Int( b ), Int( a ) } ); }

std::string ColorText( const Color &color )
{
	return std::to_string( color.m_r ) + " " + std::to_string( color.m_g ) + " " + std::to_string( color.m_b ) + " " + std::to_string( color.m_a );
}

class CurveGradientCells : public celltest::CellsTest
{
protected:
	// The cell the document describes (a failing test when it does not load one).
	template <typename Cell> const Cell &Load( const Doc &cell, std::string *pErrors = nullptr )
	{
		m_Documents.push_back( std::make_unique<CDocument>( cell ) );
		m_Cells.push_back( std::make_unique<celltest::LoadedCell>() );
		const std::string errors = celltest::LoadCell( *m_Cells.back(), m_Documents.back()->Root() );
		if ( pErrors )
			*pErrors = errors;
		else
			EXPECT_EQ( errors, "" );
		EXPECT_NE( m_Cells.back()->m_pCell, nullptr );
		return *static_cast<const Cell *>( m_Cells.back()->m_pCell );
	}
	static std::string Saved( const CZeltoCell_Base &cell )
	{
		CDocument document;
		EXPECT_EQ( celltest::SaveCell( &cell, document.Root() ), "" );
		return document.Describe();
	}

	std::vector<std::unique_ptr<CDocument>> m_Documents;
	std::vector<std::unique_ptr<celltest::LoadedCell>> m_Cells;
};

// Two knots (0, 0) and (2, 1) with the same mode on every side: the slopes the load gives, and the values at the
// keys, between them and outside them.
TEST_F( CurveGradientCells, EveryTangentModeGivesItsSlopesAndValues )
{
	const struct
	{
		const char *m_pszMode;
		float m_flSlopes[ 4 ]; // in_0, out_0, in_1, out_1
		float m_flAtHalf;       // t = 0.5
		float m_flAtOne;        // t = 1
	} kCases[] = {
		{ "CURVE_TANGENT_LINEAR", { 0.0f, 0.5f, 0.5f, 0.0f }, 0.25f, 0.5f },
		{ "CURVE_TANGENT_SPLINE", { 0.5f, 0.5f, 0.5f, 0.5f }, 0.25f, 0.5f },
		// As authored: the document's slopes, 0 on both inner sides, give the smooth step.
		{ "CURVE_TANGENT_FREE", { 9.0f, 0.0f, 0.0f, 9.0f }, 0.15625f, 0.5f },
		{ "CURVE_TANGENT_MIRROR", { 0.0f, 0.0f, 0.0f, 0.0f }, 0.15625f, 0.5f },
		{ "CURVE_TANGENT_SINE", { -1.60305f, 0.801525f, -0.02066885f, 0.0413377f }, 0.3836166f, 0.7055485f },
	};
	for ( const auto &c : kCases )
	{
		SCOPED_TRACE( c.m_pszMode );
		const auto &cell = Load<CZeltoCell_Value_Curve>(
			CurveCell( { Knot( 0, 0, 9.0, 0.0 ), Knot( 2, 1, 0.0, 9.0 ) }, { Modes( Text( c.m_pszMode ), Text( c.m_pszMode ) ), Modes( Text( c.m_pszMode ), Text( c.m_pszMode ) ) },
				-10.0, 10.0 ) );
		const CPiecewiseCurve &curve = cell.m_Curve;
		ASSERT_EQ( curve.m_spline.Count(), 2 );
		EXPECT_FLOAT_EQ( curve.m_spline[ 0 ].m_flSlopeIncoming, c.m_flSlopes[ 0 ] );
		EXPECT_FLOAT_EQ( curve.m_spline[ 0 ].m_flSlopeOutgoing, c.m_flSlopes[ 1 ] );
		EXPECT_FLOAT_EQ( curve.m_spline[ 1 ].m_flSlopeIncoming, c.m_flSlopes[ 2 ] );
		EXPECT_FLOAT_EQ( curve.m_spline[ 1 ].m_flSlopeOutgoing, c.m_flSlopes[ 3 ] );
		EXPECT_FLOAT_EQ( cell.Evaluate( 0.0f ), 0.0f ) << "at the first key";
		EXPECT_FLOAT_EQ( cell.Evaluate( 2.0f ), 1.0f ) << "at the last key";
		EXPECT_NEAR( cell.Evaluate( 0.5f ), c.m_flAtHalf, 1e-6 );
		EXPECT_NEAR( cell.Evaluate( 1.0f ), c.m_flAtOne, 1e-6 );
		EXPECT_FLOAT_EQ( cell.Evaluate( -3.0f ), 0.0f ) << "before the keys: the first key's y";
		EXPECT_FLOAT_EQ( cell.Evaluate( 7.0f ), 1.0f ) << "past them: the last key's y";
	}

	// A falling ease starts flat and ends steep; a middle knot's spline slope runs through both neighbours.
	const auto &falling = Load<CZeltoCell_Value_Curve>(
		CurveCell( { Knot( 0, 1 ), Knot( 2, 0 ) }, { Modes( Text( "CURVE_TANGENT_SINE" ), Text( "CURVE_TANGENT_SINE" ) ), Modes( Text( "CURVE_TANGENT_SINE" ), Text( "CURVE_TANGENT_SINE" ) ) }, -10, 10 ) );
	EXPECT_FLOAT_EQ( falling.m_Curve.m_spline[ 0 ].m_flSlopeOutgoing, 0.0413377f / 2.0f );
	EXPECT_FLOAT_EQ( falling.m_Curve.m_spline[ 1 ].m_flSlopeIncoming, -1.60305f / 2.0f );
	EXPECT_NEAR( falling.Evaluate( 0.5f ), 0.9247061f, 1e-6 );
	const Doc spline = Modes( Text( "CURVE_TANGENT_SPLINE" ), Text( "CURVE_TANGENT_SPLINE" ) );
	const auto &three = Load<CZeltoCell_Value_Curve>( CurveCell( { Knot( 0, 0 ), Knot( 1, 2 ), Knot( 3, 2 ) }, { spline, spline, spline }, -10, 10 ) );
	EXPECT_FLOAT_EQ( three.m_Curve.m_spline[ 1 ].m_flSlopeIncoming, 2.0f / 3.0f );
	EXPECT_FLOAT_EQ( three.m_Curve.m_spline[ 1 ].m_flSlopeOutgoing, 2.0f / 3.0f );
	EXPECT_FLOAT_EQ( three.Evaluate( 1.0f ), 2.0f );
	// Linear in, mirror out: the outgoing side takes the incoming slope; mirror in takes the outgoing one.
	const auto &mirrored = Load<CZeltoCell_Value_Curve>( CurveCell( { Knot( 0, 0 ), Knot( 1, 2 ), Knot( 3, 2 ) },
		{ spline, Modes( Text( "CURVE_TANGENT_LINEAR" ), Text( "CURVE_TANGENT_MIRROR" ) ), Modes( Text( "CURVE_TANGENT_MIRROR" ), Text( "CURVE_TANGENT_LINEAR" ) ) },
		-10, 10 ) );
	EXPECT_FLOAT_EQ( mirrored.m_Curve.m_spline[ 1 ].m_flSlopeOutgoing, 2.0f );
	EXPECT_FLOAT_EQ( mirrored.m_Curve.m_spline[ 2 ].m_flSlopeIncoming, 0.0f ) << "the last knot's next side: 0";
}

// The domain's y range clamps every result, raised first and lowered last; fewer than two knots pass the input
// through it.
TEST_F( CurveGradientCells, TheCurveIsClampedToItsDomainAndNeedsTwoKnots )
{
	const Doc linear = Modes( Text( "CURVE_TANGENT_LINEAR" ), Text( "CURVE_TANGENT_LINEAR" ) );
	const auto &unit = Load<CZeltoCell_Value_Curve>( CurveCell( { Knot( 0, 0 ), Knot( 1, 1 ) }, { linear, linear }, 0.0, 1.0 ) );
	EXPECT_FLOAT_EQ( unit.Evaluate( 0.5f ), 0.5f );
	EXPECT_FLOAT_EQ( unit.Evaluate( -3.0f ), 0.0f );
	EXPECT_FLOAT_EQ( unit.Evaluate( 7.0f ), 1.0f );
	const auto &narrow = Load<CZeltoCell_Value_Curve>( CurveCell( { Knot( 0, 0 ), Knot( 1, 1 ) }, { linear, linear }, 0.25, 0.75 ) );
	EXPECT_FLOAT_EQ( narrow.Evaluate( 0.1f ), 0.25f );
	EXPECT_FLOAT_EQ( narrow.Evaluate( 0.9f ), 0.75f );
	const auto &inverted = Load<CZeltoCell_Value_Curve>( CurveCell( { Knot( 0, 0 ), Knot( 1, 1 ) }, { linear, linear }, 1.0, 0.0 ) );
	for ( float t : { -1.0f, 0.5f, 2.0f } )
		EXPECT_FLOAT_EQ( inverted.Evaluate( t ), 0.0f ) << "the upper bound";
	const auto &single = Load<CZeltoCell_Value_Curve>( CurveCell( { Knot( 0, 5 ) }, { linear }, -2.0, 2.0 ) );
	EXPECT_FLOAT_EQ( single.Evaluate( 1.5f ), 1.5f ) << "the input, not the knot's y";
	EXPECT_FLOAT_EQ( single.Evaluate( 3.0f ), 2.0f );
	EXPECT_FLOAT_EQ( single.m_Curve.m_spline[ 0 ].m_flSlopeOutgoing, 0.0f );

	// The default curve: no knots and a domain of zeros, so 0 for every input.
	celltest::CellHolder<CZeltoCell_Value_Curve> fresh( g_SchemaClass_CZeltoCell_Value_Curve );
	for ( float t : { -5.0f, 0.0f, 3.0f } )
		EXPECT_EQ( fresh->Evaluate( t ), 0.0f );
	EXPECT_EQ( Saved( *fresh ), "{_class: \"CZeltoCell_Value_Curve\", m_nEditorNodeID: -1, m_Curve: {m_spline: [], m_tangents: [], m_vDomainMins: [0, 0], "
								"m_vDomainMaxs: [0, 0]}}" );
}

// The load spreads knots apart, keeps one tangent pair per knot, and reads tangent modes by name in any letter case.
TEST_F( CurveGradientCells, TheCurveLoadNormalisesItsKnotsAndReadsItsModes )
{
	const Doc linear = Modes( Text( "CURVE_TANGENT_LINEAR" ), Text( "CURVE_TANGENT_LINEAR" ) );
	const auto &stacked = Load<CZeltoCell_Value_Curve>( CurveCell( { Knot( 1, 0 ), Knot( 1, 1 ), Knot( 1, 2 ) }, { linear, linear, linear }, -9, 9 ) );
	EXPECT_EQ( stacked.m_Curve.m_spline[ 1 ].x, 1.0f + 0.0001f );
	EXPECT_EQ( stacked.m_Curve.m_spline[ 2 ].x, ( 1.0f + 0.0001f ) + 0.0001f );
	const auto &cut = Load<CZeltoCell_Value_Curve>( CurveCell( { Knot( 0, 0 ), Knot( 1, 1 ), Knot( 2, 0 ) }, { linear, linear }, -9, 9 ) );
	EXPECT_EQ( cut.m_Curve.m_spline.Count(), 2 ) << "the knot without modes is dropped";
	EXPECT_EQ( cut.m_Curve.m_tangents.Count(), 2 );

	// Modes: names in any case, an unknown name, a number with no mode, an absent member; a key without "y".
	const auto &modes = Load<CZeltoCell_Value_Curve>( CurveCell( { Knot( 0, 0 ), Table( { { "x", Double( 1.0 ) } } ), Knot( 2, 0 ) },
		{ Modes( Text( "curve_tangent_spline" ), Text( "CURVE_TANGENT_SINE" ) ), Modes( Text( "NoSuchMode" ), Int( 3 ) ),
			Table( { { "m_nOutgoingTangent", Int( 7 ) } } ) },
		-9, 9 ) );
	const CPiecewiseCurve &curve = modes.m_Curve;
	EXPECT_EQ( curve.m_tangents[ 0 ].m_nIncomingTangent, CURVE_TANGENT_SPLINE );
	EXPECT_EQ( curve.m_tangents[ 0 ].m_nOutgoingTangent, CURVE_TANGENT_SINE );
	EXPECT_EQ( curve.m_tangents[ 1 ].m_nIncomingTangent, CURVE_TANGENT_SPLINE );
	EXPECT_EQ( curve.m_tangents[ 1 ].m_nOutgoingTangent, CURVE_TANGENT_MIRROR );
	EXPECT_EQ( curve.m_tangents[ 2 ].m_nIncomingTangent, CURVE_TANGENT_LINEAR );
	EXPECT_EQ( curve.m_tangents[ 2 ].m_nOutgoingTangent, 7 );
	EXPECT_EQ( curve.m_spline[ 1 ].y, 0.0f );
	EXPECT_EQ( curve.m_spline[ 2 ].m_flSlopeOutgoing, 0.0f ) << "an unknown mode keeps the loaded slope";

	// Written back: modes by name, the number without one as a number, the slopes as the load computed them.
	const std::string saved = Saved( modes );
	EXPECT_NE( saved.find( "{m_nIncomingTangent: \"CURVE_TANGENT_SPLINE\", m_nOutgoingTangent: \"CURVE_TANGENT_SINE\"}" ), std::string::npos ) << saved;
	EXPECT_NE( saved.find( "{m_nIncomingTangent: \"CURVE_TANGENT_LINEAR\", m_nOutgoingTangent: 7}" ), std::string::npos ) << saved;
	CDocument document;
	celltest::SaveCell( &modes, document.Root() );
	celltest::Document encoded;
	ASSERT_TRUE( celltest::ThroughEncoding( document.Root(), encoded ) );
	celltest::LoadedCell reloaded;
	EXPECT_EQ( celltest::LoadCell( reloaded, encoded.Root() ), "" );
	EXPECT_EQ( Saved( *reloaded.m_pCell ), saved ) << "a saved curve loads back to itself";
}

TEST_F( CurveGradientCells, KeyReadersReportWhatTheyCannotRead )
{
	// A key that is no table: its members read as absent, each lookup reporting once.
	std::string errors;
	const auto &curve = Load<CZeltoCell_Value_Curve>( CurveCell( { Int( 5 ), Knot( 1, 1 ) }, { Int( 2 ), Modes( Null(), Null() ) }, -9, 9 ), &errors );
	EXPECT_EQ( curve.m_Curve.m_spline[ 0 ].x, 0.0f );
	EXPECT_EQ( curve.m_Curve.m_tangents[ 0 ].m_nIncomingTangent, CURVE_TANGENT_LINEAR );
	size_t nReports = 0;
	for ( size_t at = errors.find( "not a table" ); at != std::string::npos; at = errors.find( "not a table", at + 1 ) )
		++nReports;
	EXPECT_EQ( nReports, 4u + 2u ) << errors;

	CDocument stops( Table( { { "m_Stops", Array( { Text( "x" ) } ) } } ) );
	COV3TransferLoadContext context;
	context.PushNode( stops.Root() );
	CColorGradient loaded;
	loaded.LoadFromOV3( context );
	context.PopNode();
	ASSERT_EQ( loaded.m_Stops.Count(), 1 );
	EXPECT_EQ( ColorText( loaded.m_Stops[ 0 ].m_Color ), "0 0 0 255" );
	EXPECT_NE( std::string( context.GetErrorString() ).find( "Class data is a 'string', not a table" ), std::string::npos ) << context.GetErrorString();
}

// Colours: four channels or three (opaque), low 8 bits each, anything else opaque black.
TEST_F( CurveGradientCells, GradientStopsReadTheirColours )
{
	const struct
	{
		Doc m_Color;
		const char *m_pszExpected;
	} kCases[] = {
		{ Rgb( 10, 20, 30 ), "10 20 30 255" },
		{ Text( "10 20 30 40" ), "10 20 30 40" },
		{ Rgba( 1, 2, 3, 4 ), "1 2 3 4" },
		{ Array( { Int( 1 ), Int( 2 ), Int( 3 ), Int( 4 ), Int( 5 ) } ), "0 0 0 255" },
		{ Null(), "0 0 0 255" },
		{ Rgb( 300, 0, 0 ), "44 0 0 255" },
	};
	for ( const auto &c : kCases )
	{
		const auto &cell = Load<CZeltoCell_Value_Gradient>( GradientCell( { { 0.5, c.m_Color } } ) );
		EXPECT_EQ( ColorText( cell.Evaluate( 0.5f ) ), c.m_pszExpected ) << CDocument( c.m_Color ).Describe();
	}
	const auto &absent = Load<CZeltoCell_Value_Gradient>(
		Table( { { "_class", Text( "CZeltoCell_Value_Gradient" ) }, { "m_Gradient", Table( { { "m_Stops", Array( { Table( {} ) } ) } } ) } } ) );
	EXPECT_EQ( ColorText( absent.m_Gradient.m_Stops[ 0 ].m_Color ), "0 0 0 255" ) << "an absent colour";
	EXPECT_EQ( absent.m_Gradient.m_Stops[ 0 ].m_flPosition, 0.0f );
}

TEST_F( CurveGradientCells, TheGradientBlendsBetweenItsOrderedStops )
{
	const auto &grey = Load<CZeltoCell_Value_Gradient>( GradientCell( { { 0.0, Rgb( 0, 0, 0 ) }, { 1.0, Rgb( 255, 255, 255 ) } } ) );
	EXPECT_EQ( ColorText( grey.Evaluate( 0.5f ) ), "127 127 127 255" ) << "127.5 truncated";
	EXPECT_EQ( ColorText( grey.Evaluate( -1.0f ) ), "0 0 0 255" );
	EXPECT_EQ( ColorText( grey.Evaluate( 2.0f ) ), "255 255 255 255" );
	EXPECT_EQ( ColorText( grey.Evaluate( 1.0f ) ), "255 255 255 255" );

	// Loaded out of order and out of range: clamped, then sorted.
	const auto &sorted = Load<CZeltoCell_Value_Gradient>( GradientCell( { { 0.8, Rgb( 1, 0, 0 ) }, { -0.5, Rgb( 2, 0, 0 ) }, { 1.7, Rgb( 3, 0, 0 ) } } ) );
	ASSERT_EQ( sorted.m_Gradient.m_Stops.Count(), 3 );
	const float kPositions[] = { 0.0f, 0.8f, 1.0f };
	const uint8_t kReds[] = { 2, 1, 3 };
	for ( int i = 0; i < 3; ++i )
	{
		EXPECT_EQ( sorted.m_Gradient.m_Stops[ i ].m_flPosition, kPositions[ i ] );
		EXPECT_EQ( sorted.m_Gradient.m_Stops[ i ].m_Color.m_r, kReds[ i ] );
	}

	// A hard step: each side blends into its own stop of the pair; at the step, one of the two, never a blend.
	const auto &step = Load<CZeltoCell_Value_Gradient>(
		GradientCell( { { 0.0, Rgb( 0, 0, 0 ) }, { 0.5, Rgb( 100, 0, 0 ) }, { 0.5, Rgb( 0, 200, 0 ) }, { 1.0, Rgb( 0, 0, 0 ) } } ) );
	EXPECT_EQ( ColorText( step.Evaluate( 0.25f ) ), "50 0 0 255" );
	EXPECT_EQ( ColorText( step.Evaluate( 0.75f ) ), "0 100 0 255" );
	const std::string atStep = ColorText( step.Evaluate( 0.5f ) );
	EXPECT_TRUE( atStep == "100 0 0 255" || atStep == "0 200 0 255" ) << atStep;

	// Alpha blends like the colour channels; one stop holds for every position; none is opaque white.
	const auto &fading = Load<CZeltoCell_Value_Gradient>( GradientCell( { { 0.0, Rgba( 0, 0, 0, 0 ) }, { 1.0, Rgba( 0, 0, 0, 200 ) } } ) );
	EXPECT_EQ( ColorText( fading.Evaluate( 0.25f ) ), "0 0 0 50" );
	const auto &single = Load<CZeltoCell_Value_Gradient>( GradientCell( { { 0.3, Rgb( 9, 8, 7 ) } } ) );
	for ( float t : { -1.0f, 0.3f, 0.9f } )
		EXPECT_EQ( ColorText( single.Evaluate( t ) ), "9 8 7 255" );
	celltest::CellHolder<CZeltoCell_Value_Gradient> empty( g_SchemaClass_CZeltoCell_Value_Gradient );
	EXPECT_EQ( ColorText( empty->Evaluate( 0.5f ) ), "255 255 255 255" );
	EXPECT_EQ( Saved( *empty ), "{_class: \"CZeltoCell_Value_Gradient\", m_nEditorNodeID: -1, m_Gradient: {m_Stops: []}}" );
}

// Saved stops are in their sorted order, with three channels when opaque and four otherwise, and load back the same.
TEST_F( CurveGradientCells, TheGradientIsWrittenBackInOrder )
{
	const auto &cell = Load<CZeltoCell_Value_Gradient>( GradientCell( { { 0.75, Rgba( 1, 2, 3, 4 ) }, { 0.25, Rgb( 5, 6, 7 ) } } ) );
	const std::string saved = Saved( cell );
	EXPECT_EQ( saved, "{_class: \"CZeltoCell_Value_Gradient\", m_nEditorNodeID: -1, m_Gradient: {m_Stops: [{m_flPosition: 0.25, m_Color: [5u, 6u, 7u]}, "
					  "{m_flPosition: 0.75, m_Color: [1u, 2u, 3u, 4u]}]}}" );
	CDocument document;
	celltest::SaveCell( &cell, document.Root() );
	celltest::Document encoded;
	ASSERT_TRUE( celltest::ThroughEncoding( document.Root(), encoded ) );
	celltest::LoadedCell reloaded;
	EXPECT_EQ( celltest::LoadCell( reloaded, encoded.Root() ), "" );
	EXPECT_EQ( Saved( *reloaded.m_pCell ), saved );
}

} // namespace
