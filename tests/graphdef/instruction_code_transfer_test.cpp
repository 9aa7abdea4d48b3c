// Instruction codes in documents: the text written for every code, and the code every kind of node gives with the
// warnings a lossy node reports.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "foundation/documents/ov3_node.h"
#include "kovo0/errorlistener.h"
#include "testkit.h"
#include "zelto_system/graphdef/instruction_code_transfer.h"

namespace
{

// Collects the records a conversion reports.
class CRecordingListener : public IErrorListener
{
public:
	// Keeps the text and the severity in two parallel vectors, so index i in both belongs to the
	// same report. The text is stored as a std::string of its own and stays readable after the
	// conversion has returned.
	void OnError( const OV3ErrorInfo_t &info ) override
	{
		m_Messages.push_back( info.m_Message.Get() );
		m_Severities.push_back( info.m_nSeverity );
	}
	std::vector<std::string> m_Messages;
	std::vector<int> m_Severities;
};

// A free-standing node, released when the test case ends.
struct CNode
{
	CNode() { m_Node.InitNull(); }
	~CNode() { m_Node.ReleaseValue(); }
	Orvane3 m_Node;
};

TEST( InstructionCodeTransfer, CodesAreWrittenByNameAndOthersAsDecimalTexts )
{
	// One buffer serves every call below, so each text is compared, or set in a node, before the
	// next call may overwrite it.
	char szBuffer[ ZELTO_INSTRUCTION_CODE_TEXT_SIZE ];
	// Row i of the table must be the row of code i; a row out of value order would give the wrong
	// name here.
	for ( int i = 0; i < ZELTO_INSTRUCTION_CODE_COUNT; ++i )
		EXPECT_STREQ( ZeltoInstructionCodeToText( ZeltoInstructionCode_t( i ), szBuffer ), g_ZeltoInstructions[ i ].m_pszName );
	// The table ends at code 124, so 125 is the first value without a name, and 65535 is the
	// largest a 16-bit code can hold.
	EXPECT_STREQ( ZeltoInstructionCodeToText( ZeltoInstructionCode_t( 125 ), szBuffer ), "125" );
	EXPECT_STREQ( ZeltoInstructionCodeToText( ZeltoInstructionCode_t( 65535 ), szBuffer ), "65535" );

	// Whatever is written reads back as the same code, without a word.
	for ( int i : { 0, 4, 43, 44, 124, 125, 126, 1000, 65535 } )
	{
		// A fresh node and listener for each value keep a report about one code from being counted
		// against the next. Codes 0, 4, 43, 44 and 124 travel as names, the other four as digits,
		// so both ways of reading are covered.
		CNode node;
		node.m_Node.SetString( ZeltoInstructionCodeToText( ZeltoInstructionCode_t( i ), szBuffer ) );
		CRecordingListener listener;
		EXPECT_EQ( int( ZeltoInstructionCodeFromNode( node.m_Node, &listener ) ), i );
		EXPECT_TRUE( listener.m_Messages.empty() ) << i;
	}
}

// Text and numbers fail differently. Text that is no name and no 16-bit number gives 0, while a
// number outside the range keeps its low 16 bits: "70000" as text gives 0, but the integer 70000
// gives 70000 - 65536 = 4464, and -1 gives 65535. A double first loses its fraction, so 9.5 gives
// 9.
TEST( InstructionCodeTransfer, EveryKindOfNodeGivesACodeAndReportsWhatItLoses )
{
	struct Case
	{
		const char *m_pszWhat;
		// A plain function pointer is enough because the lambdas below capture nothing; each
		// writes one value into the node it is handed.
		void ( *m_pfnMake )( Orvane3 & );
		int m_nCode;
		const char *m_pszMessage; // null: no report
	} cases[] = {
		{ "name", []( Orvane3 &n ) { n.SetString( "NOP" ); }, 4, nullptr },
		{ "long name", []( Orvane3 &n ) { n.SetString( "GET_CONST_INLINE_STORAGE" ); }, 124, nullptr },
		{ "lower-case name", []( Orvane3 &n ) { n.SetString( "nop" ); }, 0, "Failed to parse \"nop\" as uint16 (returning 0)\n" },
		{ "mixed-case name", []( Orvane3 &n ) { n.SetString( "Nop" ); }, 0, "Failed to parse \"Nop\" as uint16 (returning 0)\n" },
		{ "decimal text", []( Orvane3 &n ) { n.SetString( "9" ); }, 9, nullptr },
		{ "text out of range", []( Orvane3 &n ) { n.SetString( "70000" ); }, 0, "Value \"70000\" is out of range for uint16 (returning 0)\n" },
		{ "empty text", []( Orvane3 &n ) { n.SetString( "" ); }, 0, "Failed to parse \"\" as uint16 (returning 0)\n" },
		{ "null", []( Orvane3 &n ) { n.SetNull(); }, 0, nullptr },
		{ "true", []( Orvane3 &n ) { n.SetBool( true ); }, 1, nullptr },
		{ "false", []( Orvane3 &n ) { n.SetBool( false ); }, 0, nullptr },
		{ "int", []( Orvane3 &n ) { n.SetInt32( 9 ); }, 9, nullptr },
		{ "int 65535", []( Orvane3 &n ) { n.SetInt64( 65535 ); }, 65535, nullptr },
		{ "int -1", []( Orvane3 &n ) { n.SetInt32( -1 ); }, 65535, "Cast of -1 loses value information (returning 65535)\n" },
		{ "int 70000", []( Orvane3 &n ) { n.SetInt32( 70000 ); }, 70000 - 65536, "Cast of 70000 loses value information (returning 4464)\n" },
		{ "uint", []( Orvane3 &n ) { n.SetUInt64( 12, OV3_SUBTYPE_UINT32 ); }, 12, nullptr },
		{ "uint 65536", []( Orvane3 &n ) { n.SetUInt64( 65536 ); }, 0, "Cast of 65536 loses value information (returning 0)\n" },
		{ "pointer", []( Orvane3 &n ) { n.SetUInt64( 5, OV3_SUBTYPE_POINTER ); }, 0, "Pointers cannot be used as numeric values" },
		{ "whole double", []( Orvane3 &n ) { n.SetDouble( 12.0 ); }, 12, nullptr },
		{ "double 9.5", []( Orvane3 &n ) { n.SetDouble( 9.5 ); }, 9, "Cast of 9.5 loses value information (returning 9)\n" },
		{ "double -2", []( Orvane3 &n ) { n.SetDouble( -2.0 ); }, 65534, "Cast of -2 loses value information (returning 65534)\n" },
		{ "NaN", []( Orvane3 &n ) { n.SetDouble( std::numeric_limits<double>::quiet_NaN() ); }, 0, nullptr },
		{ "table", []( Orvane3 &n ) { n.MakeEmptyTable(); }, 0, "Unsupported OV3 basic type 'table' (9)!" },
		{ "array", []( Orvane3 &n ) { n.SetArrayCount( 2 ); }, 0, "Unsupported OV3 basic type 'array' (8)!" },
		{ "blob", []( Orvane3 &n ) { n.SetBlob( "ab", 2 ); }, 0, "Unsupported OV3 basic type 'binary_blob' (7)!" },
	};
	for ( const Case &c : cases )
	{
		CNode node;
		c.m_pfnMake( node.m_Node );
		CRecordingListener listener;
		EXPECT_EQ( int( ZeltoInstructionCodeFromNode( node.m_Node, &listener ) ), c.m_nCode ) << c.m_pszWhat;
		// The NaN row has a null message although a report is expected, so it must be handled
		// before the null check below, which would demand an empty listener.
		if ( std::string( c.m_pszWhat ) == "NaN" )
		{
			// NaN never equals what it became: reported, whatever its text.
			ASSERT_EQ( listener.m_Messages.size(), 1u );
			EXPECT_NE( listener.m_Messages[ 0 ].find( "loses value information (returning 0)" ), std::string::npos );
			continue;
		}
		// The text streamed after the expectation is evaluated only when it fails, which means at
		// least one message exists and index 0 is valid.
		if ( !c.m_pszMessage )
		{
			EXPECT_TRUE( listener.m_Messages.empty() ) << c.m_pszWhat << ": " << listener.m_Messages[ 0 ];
			continue;
		}
		// An assertion rather than an expectation: with no report, reading element 0 of either
		// vector below would be out of bounds. A failure here also ends the test, so later rows
		// are not run.
		ASSERT_EQ( listener.m_Messages.size(), 1u ) << c.m_pszWhat;
		EXPECT_EQ( listener.m_Messages[ 0 ], c.m_pszMessage ) << c.m_pszWhat;
		EXPECT_EQ( listener.m_Severities[ 0 ], V_PARSE_LEVEL_WARNING ) << c.m_pszWhat << ": a lossy code is a warning";
	}
}

} // namespace
