// zelto turtle: the host runs a turtle graph's Go hook and writes what it drew, as text lines or as an SVG picture
// that an XML parser reads back; the bundled examples draw; what is no turtle graph, or a picture that would
// overwrite the resource, fails with a message.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <expat.h>
#include <gtest/gtest.h>

#include "testkit.h"

namespace
{

std::string ReadFile( const std::string &path )
{
	std::ifstream in( path, std::ios::binary );
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// What an XML parser reads of a picture: the elements in order, each with its attributes as "name=value".
struct Element
{
	std::string m_Name;
	std::vector<std::string> m_Attributes;
};

std::vector<Element> ParseXml( const std::string &text, std::string *pError )
{
	std::vector<Element> elements;
	XML_Parser parser = XML_ParserCreate( "UTF-8" );
	XML_SetUserData( parser, &elements );
	XML_SetStartElementHandler( parser, []( void *pData, const XML_Char *pName, const XML_Char **ppAttributes ) {
		Element element{ pName, {} };
		for ( int i = 0; ppAttributes[ i ]; i += 2 )
			element.m_Attributes.push_back( std::string( ppAttributes[ i ] ) + "=" + ppAttributes[ i + 1 ] );
		static_cast<std::vector<Element> *>( pData )->push_back( element );
	} );
	if ( XML_Parse( parser, text.data(), int( text.size() ), 1 ) == XML_STATUS_ERROR )
		*pError = XML_ErrorString( XML_GetErrorCode( parser ) );
	XML_ParserFree( parser );
	return elements;
}

class HostTurtle : public ::testing::Test
{
protected:
	// Packs a document into a resource of the folder.
	void Pack( const std::string &documentPath, const std::string &name ) const
	{
		testkit::CommandRun pack = testkit::RunHost( "pack '" + documentPath + "' '" + Path( name ) + "'" );
		ASSERT_EQ( pack.m_nExitCode, 0 ) << pack.m_Stderr;
	}
	// Go: Move( 10 ), Turn( 90 ), SetColor( 255 0 0 128 ), Move( 5 ).
	void PackSmallGraph() const { Pack( Data( "small.ov3" ), "small.vzelto" ); }
	std::string Path( const std::string &name ) const { return m_Dir.Path() + "/" + name; }
	testkit::CommandRun Turtle( const std::string &args ) const { return testkit::RunHost( "turtle " + args, m_Dir.Path() ); }
	static std::string Data( const char *pszName ) { return std::string( ZELTO_TEST_DATA_DIR ) + "/turtle/" + pszName; }
	static std::string Example( const char *pszName ) { return std::string( ZELTO_TEST_DATA_DIR ) + "/../../examples/" + pszName; }

	testkit::TempDirectory m_Dir;
};

} // namespace

TEST_F( HostTurtle, WithoutAFileEachSegmentIsOneTextLine )
{
	PackSmallGraph();
	testkit::CommandRun run = Turtle( "small.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "line 0 0 10 0 #FFFFFFFF\nline 10 0 10 5 #FF000080\n" );
	EXPECT_EQ( run.m_Stderr, "" );
}

TEST_F( HostTurtle, AGraphThatWaitsIsRunFrameByFrameUntilItIsDone )
{
	// Go: Move( 10 ), Wait( 0.05 ), Move( 5 ).
	Pack( Data( "waiting.ov3" ), "waiting.vzelto" );
	testkit::CommandRun run = Turtle( "waiting.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "line 0 0 10 0 #FFFFFFFF\nline 10 0 15 0 #FFFFFFFF\n" ) << "the move after the wait is drawn too";
}

// A drawing cut short (by the wait limit, or by the module stopping a runaway cursor) is written as far as it got, and
// the run fails.
TEST_F( HostTurtle, ADrawingCutShortIsWrittenAndFails )
{
	const std::string waiting = ReadFile( Data( "waiting.ov3" ) );
	std::string longWait = waiting;
	longWait.replace( longWait.find( "f32 0.05" ), 8, "f32 30" );
	m_Dir.Write( "long_wait.ov3", longWait );
	Pack( Path( "long_wait.ov3" ), "long_wait.vzelto" );
	testkit::CommandRun run = Turtle( "--wait-limit 0.2 long_wait.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stdout, "line 0 0 10 0 #FFFFFFFF\n" );
	EXPECT_EQ( run.m_Stderr, "zelto: long_wait.vzelto: the graph still waits after 0.2 seconds (--wait-limit): the drawing is cut short there\n" );
	run = Turtle( "--wait-limit 0.2 long_wait.vzelto -o long.svg" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_NE( ReadFile( Path( "long.svg" ) ).find( "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\"" ), std::string::npos );

	// After the second move the hook jumps to itself for ever.
	std::string spinning = waiting;
	spinning.replace( spinning.find( "{ m_nCode = \"RETURN_VOID\" }" ), 27, "{ m_nCode = \"JUMP\", m_nDestInstruction = i32 6 }" );
	m_Dir.Write( "spinning.ov3", spinning );
	Pack( Path( "spinning.ov3" ), "spinning.vzelto" );
	run = Turtle( "spinning.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stdout, "line 0 0 10 0 #FFFFFFFF\nline 10 0 15 0 #FFFFFFFF\n" );
	EXPECT_NE( run.m_Stderr.find( "Probable infinite loop detected!" ), std::string::npos ) << run.m_Stderr;
	EXPECT_NE( run.m_Stderr.find( "zelto: spinning.vzelto: the module reported an error as the graph ran (above): the drawing may be cut short\n" ),
		std::string::npos )
		<< run.m_Stderr;
}

// Moves by NaN, by infinity, or past the float range leave ends that are no numbers: the picture leaves those segments
// out and stays a picture; the text lines show them as they are.
TEST_F( HostTurtle, SegmentsWithoutFiniteEndsAreLeftOutOfThePicture )
{
	const std::string waiting = ReadFile( Data( "waiting.ov3" ) );
	for ( const char *pszFirstMove : { "nan", "inf", "-inf" } )
	{
		SCOPED_TRACE( pszFirstMove );
		std::string document = waiting;
		document.replace( document.find( "f32 10" ), 6, std::string( "f32 " ) + pszFirstMove );
		m_Dir.Write( "odd.ov3", document );
		Pack( Path( "odd.ov3" ), "odd.vzelto" );
		testkit::CommandRun run = Turtle( "odd.vzelto -o odd.svg" );
		EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
		EXPECT_EQ( run.m_Stderr, "zelto: warning: odd.svg: 2 segments with an end that is not a finite number left out of the picture\n" );
		std::string error;
		const std::vector<Element> elements = ParseXml( ReadFile( Path( "odd.svg" ) ), &error );
		ASSERT_EQ( error, "" );
		ASSERT_EQ( elements.size(), 2u ) << "the picture and its background only";
		EXPECT_EQ( elements[ 0 ].m_Attributes[ 1 ], "viewBox=-1 -1 2 2" );
	}
	// Two moves of 3e38 leave the float range on the second.
	std::string document = waiting;
	document.replace( document.find( "f32 10" ), 6, "f32 3e38" );
	document.replace( document.find( "f32 5" ), 5, "f32 3e38" );
	m_Dir.Write( "far.ov3", document );
	Pack( Path( "far.ov3" ), "far.vzelto" );
	testkit::CommandRun run = Turtle( "far.vzelto -o far.svg" );
	EXPECT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stderr, "zelto: warning: far.svg: 1 segment with an end that is not a finite number left out of the picture\n" );
	const std::string svg = ReadFile( Path( "far.svg" ) );
	EXPECT_EQ( svg.find( "nan" ), std::string::npos ) << svg;
	EXPECT_EQ( svg.find( "inf" ), std::string::npos ) << svg;
	run = Turtle( "far.vzelto" );
	EXPECT_EQ( run.m_Stdout, "line 0 0 3e+38 0 #FFFFFFFF\nline 3e+38 0 inf 0 #FFFFFFFF\n" );
}

TEST_F( HostTurtle, ThePictureFramesTheDrawingAndReadsBackAsXml )
{
	PackSmallGraph();
	testkit::CommandRun run = Turtle( "small.vzelto -o small.svg" );
	ASSERT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	EXPECT_EQ( run.m_Stdout, "" );
	const std::string svg = ReadFile( Path( "small.svg" ) );
	// The drawing spans 0..10 by 0..5: a margin of 1 (5% of 10 is less than that) on each side, y pointing down.
	EXPECT_EQ( svg, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
					"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-1 -1 12 7\" stroke-width=\"0.06\" stroke-linecap=\"round\">\n"
					"<rect x=\"-1\" y=\"-1\" width=\"12\" height=\"7\" fill=\"#000000\"/>\n"
					"<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" stroke=\"#FFFFFF\" stroke-opacity=\"1\"/>\n"
					"<line x1=\"10\" y1=\"0\" x2=\"10\" y2=\"5\" stroke=\"#FF0000\" stroke-opacity=\"0.501961\"/>\n"
					"</svg>\n" );

	std::string error;
	const std::vector<Element> elements = ParseXml( svg, &error );
	ASSERT_EQ( error, "" );
	ASSERT_EQ( elements.size(), 4u );
	EXPECT_EQ( elements[ 0 ].m_Name, "svg" );
	EXPECT_EQ( elements[ 0 ].m_Attributes[ 0 ], "xmlns=http://www.w3.org/2000/svg" );
	EXPECT_EQ( elements[ 0 ].m_Attributes[ 1 ], "viewBox=-1 -1 12 7" );
	EXPECT_EQ( elements[ 2 ].m_Name, "line" );
	EXPECT_EQ( elements[ 2 ].m_Attributes,
		( std::vector<std::string>{ "x1=0", "y1=0", "x2=10", "y2=0", "stroke=#FFFFFF", "stroke-opacity=1" } ) );
	EXPECT_EQ( elements[ 3 ].m_Attributes,
		( std::vector<std::string>{ "x1=10", "y1=0", "x2=10", "y2=5", "stroke=#FF0000", "stroke-opacity=0.501961" } ) );
}

TEST_F( HostTurtle, TheExamplesDraw )
{
	Pack( Example( "square_spiral.ov3" ), "square_spiral.vzelto" );
	testkit::CommandRun run = Turtle( "square_spiral.vzelto" );
	ASSERT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	// Forty sides, each 4 longer than the one before, turning clockwise on screen.
	std::istringstream spiral( run.m_Stdout );
	std::vector<std::string> lines;
	for ( std::string line; std::getline( spiral, line ); )
		lines.push_back( line );
	ASSERT_EQ( lines.size(), 40u );
	EXPECT_EQ( lines[ 0 ], "line 0 0 4 0 #FFC800FF" );
	EXPECT_EQ( lines[ 1 ], "line 4 0 4 8 #FFC800FF" );
	EXPECT_EQ( lines[ 2 ], "line 4 8 -8 8 #FFC800FF" );

	Pack( Example( "branching_star.ov3" ), "branching_star.vzelto" );
	run = Turtle( "branching_star.vzelto -o star.svg" );
	ASSERT_EQ( run.m_nExitCode, 0 ) << run.m_Stderr;
	std::string error;
	const std::vector<Element> elements = ParseXml( ReadFile( Path( "star.svg" ) ), &error );
	ASSERT_EQ( error, "" );
	// The red hub's four sides, then three segments from each of the twelve children: every child starts white at
	// the origin, whatever the parent's pen.
	int nLines = 0, nFromOrigin = 0;
	for ( const Element &element : elements )
	{
		if ( element.m_Name != "line" )
			continue;
		++nLines;
		if ( element.m_Attributes[ 0 ] == "x1=0" && element.m_Attributes[ 1 ] == "y1=0" )
		{
			++nFromOrigin;
			EXPECT_EQ( element.m_Attributes[ 4 ], "stroke=#FFFFFF" );
		}
	}
	EXPECT_EQ( nLines, 4 + 12 * 3 );
	EXPECT_EQ( nFromOrigin, 12 );
}

TEST_F( HostTurtle, AGraphOfAnotherDomainOrAPictureOverTheResourceFails )
{
	// A graph of a domain the module does not know does not load; one of the base domain runs in any domain, but
	// without a Go hook there is nothing to draw from.
	Pack( Example( "add_ints.ov3" ), "add_ints.vzelto" );
	testkit::CommandRun run = Turtle( "add_ints.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stdout, "" );
	EXPECT_EQ( run.m_Stderr, "zelto: add_ints.vzelto: the graph has no \"Go\" hook (\"CZeltoGraphInstance_TurtleGraphics::Go\"), which a turtle graph "
							 "draws from\n" );

	m_Dir.Write( "other.ov3", "%ov3-text 1 vzelto_c2 {0a77a200-ffb7-471f-a0b3-137267336f06}\n"
							  "{ m_DomainIdentifier = \"OtherDomain\" m_Chunks = [ { m_Instructions = [ { m_nCode = \"RETURN_VOID\" } ] } ] }\n" );
	Pack( Path( "other.ov3" ), "other.vzelto" );
	run = Turtle( "other.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stdout, "" );
	EXPECT_NE( run.m_Stderr.find( "zelto: other.vzelto: " ), std::string::npos ) << run.m_Stderr;

	PackSmallGraph();
	const std::string before = ReadFile( Path( "small.vzelto" ) );
	run = Turtle( "small.vzelto -o small.vzelto" );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stderr, "zelto: small.vzelto: the picture would overwrite the resource\n" );
	EXPECT_EQ( ReadFile( Path( "small.vzelto" ) ), before );

	// run cannot draw: it says which command does.
	run = testkit::RunHost( "run small.vzelto Go", m_Dir.Path() );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stderr, "zelto: small.vzelto: a turtle graph runs from its Go hook, which draws: zelto turtle small.vzelto [-o FILE.svg]\n" );

	run = Turtle( "small.vzelto -o ." );
	EXPECT_EQ( run.m_nExitCode, 1 );
	EXPECT_EQ( run.m_Stdout, "" );
}
