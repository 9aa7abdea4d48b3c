/*
 * Checks the load and save contexts of a transfer, which collect error lines, track the current
 * node and the member path, and hand out registered interfaces. Errors come in through ReportError
 * and its variants or through the error listener interface, and end up in one string and an ok
 * flag. The path pushed at the time of a report becomes part of its line, so pushes have to come
 * before the report, and pops take entries off from the last one back.
 */
#include <functional>
#include <string>
#include <vector>

#include "foundation/documents/ov3_transfer.h"
#include "kovo0/errorlistener.h"
#include "ov3_testing.h"

namespace
{

using ov3test::FreeNode;

// A record as the core library's reporters build them.
void Report( IErrorListener &listener, const char *pMessage, int nSeverity, const char *pFile = "", int nLine = 0, int nColumn = 0 )
{
	// Goes through OnError because that is the way in that lets a test choose the severity and the
	// place. The defaults describe a record without file, line or column.
	OV3ErrorInfo_t info;
	info.m_Message.Set( pMessage );
	info.m_nSeverity = nSeverity;
	info.m_SourceFile.Set( pFile );
	info.m_nLine = nLine;
	info.m_nColumn = nColumn;
	listener.OnError( info );
}

TEST( OV3Transfer, ErrorLinesJoinWithOneLineBreakAndLoseTrailingBlanks )
{
	COV3TransferSaveContext save;
	EXPECT_TRUE( save.IsOk() );
	// Without errors the string is empty, not null.
	EXPECT_STREQ( save.GetErrorString(), "" );
	save.ReportError( "first %d", 1 );
	// Tab, blank and line breaks at the end are cut, and a break is put only between two lines, so
	// the joined string does not end in one.
	save.ReportError( "second\t \n\r\n" );
	EXPECT_STREQ( save.GetErrorString(), "first 1\nsecond" );
	EXPECT_FALSE( save.IsOk() );

	COV3TransferLoadContext load;
	load.ReportErrorDirect( "bare %s", "message" );
	EXPECT_STREQ( load.GetErrorString(), "bare message" ) << "no file and no path: the message alone";
	// A new context, so its string holds just these two lines; both variants join them with the
	// same single break.
	COV3TransferSaveContext direct;
	direct.ReportErrorDirect( "a" );
	direct.ReportErrorDup( "b" );
	EXPECT_STREQ( direct.GetErrorString(), "a\nb" );
}

TEST( OV3Transfer, ErrorsPastTheCapAreCountedInOneClosingLine )
{
	COV3TransferLoadContext load;
	// Fills the list exactly to the cap, so the next report is the first one without a line of its
	// own.
	for ( uint32_t i = 0; i < OV3_TRANSFER_MAX_ERROR_LINES; ++i )
		load.ReportError( "error %u", i );
	// The break goes before each line but the first, so the text has none at its end and the
	// closing line can bring its own.
	std::string expected;
	for ( uint32_t i = 0; i < OV3_TRANSFER_MAX_ERROR_LINES; ++i )
		expected += ( i ? "\n" : "" ) + std::string( "error " ) + std::to_string( i );
	EXPECT_EQ( load.GetErrorString(), expected ) << "up to the cap every error has its line";
	load.ReportError( "error %u", OV3_TRANSFER_MAX_ERROR_LINES );
	EXPECT_EQ( load.GetErrorString(), expected + "\n(1 more errors not shown)" );
	// The closing line is replaced and not added again: the 1 error from above and 200000 warnings
	// give 200001. Warnings are counted too, although the line speaks of errors.
	for ( int i = 0; i < 200000; ++i )
		Report( load, "a warning past the cap", V_PARSE_LEVEL_WARNING );
	EXPECT_EQ( load.GetErrorString(), expected + "\n(200001 more errors not shown)" );
	EXPECT_FALSE( load.IsOk() );

	COV3TransferLoadContext warned;
	// Runs one past the cap, so the list is already closed when the error arrives. If the flag
	// were cleared only along with a shown line, this load would still pass as ok.
	for ( uint32_t i = 0; i <= OV3_TRANSFER_MAX_ERROR_LINES; ++i )
		Report( warned, "a warning", V_PARSE_LEVEL_WARNING );
	Report( warned, "an error past the cap", V_PARSE_LEVEL_ERROR );
	EXPECT_FALSE( warned.IsOk() ) << "an error past the cap still fails the transfer";
}

TEST( OV3Transfer, OnlySeverityTwoClearsTheOkFlag )
{
	COV3TransferLoadContext load;
	Report( load, "a warning", V_PARSE_LEVEL_WARNING );
	// Severity 3 gets its line but leaves the flag set, so the level is matched exactly; a check
	// for two or more would fail here.
	Report( load, "a note", 3 );
	EXPECT_TRUE( load.IsOk() );
	EXPECT_STREQ( load.GetErrorString(), "a warning\na note" );
	Report( load, "an error", V_PARSE_LEVEL_ERROR );
	EXPECT_FALSE( load.IsOk() );
	Report( load, "a later warning", V_PARSE_LEVEL_WARNING );
	EXPECT_FALSE( load.IsOk() ) << "never set back";
}

// One error record together with the source name of the context, and the line each of the two
// contexts has to make of it.
struct LocationCase
{
	const char *m_pWhat;
	const char *m_pSourceName;
	const char *m_pFile;
	int m_nLine;
	int m_nColumn;
	const char *m_pLoadLine; // with the path m_Chunks[2]
	const char *m_pSaveLine; // the same record on a save context, which has no path
};

TEST( OV3Transfer, ErrorLineFormats )
{
	// The brackets hold the line alone while the column is 0, and both numbers once a column is
	// given: 3 and 0 give "(3)", 0 and 7 give "(0,7)". The numbers need a name to attach to,
	// either the record's file or the source name, so 5 and 6 are dropped when there is neither.
	const LocationCase cases[] = {
		{ "no file", "", "", 0, 0, "m_Chunks[2]: msg", "msg" },
		{ "a line without a file is not shown", "", "", 5, 6, "m_Chunks[2]: msg", "msg" },
		{ "a file", "", "a.txt", 0, 0, "a.txt|m_Chunks[2]: msg", "a.txt: msg" },
		{ "a file and a line", "", "a.txt", 3, 0, "a.txt(3)|m_Chunks[2]: msg", "a.txt(3): msg" },
		{ "a file and a column", "", "a.txt", 0, 7, "a.txt(0,7)|m_Chunks[2]: msg", "a.txt(0,7): msg" },
		{ "a file, line and column", "", "a.txt", 3, 7, "a.txt(3,7)|m_Chunks[2]: msg", "a.txt(3,7): msg" },
		{ "the source name stands in for a missing file", "doc.vzelto", "", 4, 0, "doc.vzelto(4)|m_Chunks[2]: msg", "doc.vzelto(4): msg" },
		{ "the record's file wins", "doc.vzelto", "a.txt", 0, 0, "a.txt|m_Chunks[2]: msg", "a.txt: msg" },
	};
	for ( const LocationCase &c : cases )
	{
		SCOPED_TRACE( c.m_pWhat );
		COV3TransferLoadContext load;
		load.SetSourceName( c.m_pSourceName );
		// The path becomes "m_Chunks[2]". It follows the location after a bar, or starts the line
		// when there is no location.
		load.PushMemberName( OV3_MEMBER_NAME( "m_Chunks" ) );
		load.PushArrayIndex( 2 );
		// The message ends in a line break here and not in the save case below, yet both expected
		// lines end in "msg".
		Report( load, "msg\n", 2, c.m_pFile, c.m_nLine, c.m_nColumn );
		EXPECT_STREQ( load.GetErrorString(), c.m_pLoadLine );

		COV3TransferSaveContext save;
		save.SetSourceName( c.m_pSourceName );
		Report( save, "msg", 2, c.m_pFile, c.m_nLine, c.m_nColumn );
		EXPECT_STREQ( save.GetErrorString(), c.m_pSaveLine );
	}
}

TEST( OV3Transfer, MemberPathsOfNamesIndicesTokensAndTexts )
{
	COV3TransferLoadContext load;
	CBufferString path;
	// With an empty path the call returns false and adds nothing.
	EXPECT_FALSE( load.AppendMemberPath( path ) );
	EXPECT_STREQ( path.Get(), "" );

	load.PushMemberName( OV3_MEMBER_NAME( "m_Chunks" ) );
	load.PushArrayIndex( 2 );
	load.PushMemberName( OV3_MEMBER_NAME( "m_Instructions" ) );
	load.PushArrayIndex( 5 );
	// Names are joined with a dot, while an index follows its name directly in brackets.
	EXPECT_TRUE( load.AppendMemberPath( path ) );
	EXPECT_STREQ( path.Get(), "m_Chunks[2].m_Instructions[5]" );

	// Each case pushes onto a fresh context. The index -1 is shown as 2^32 - 1 = 4294967295.
	struct Case
	{
		const char *m_pWhat;
		std::function<void( COV3TransferLoadContext & )> m_Push;
		const char *m_pPath;
	} cases[] = {
		{ "an index at the bottom", []( COV3TransferLoadContext &l ) {
			 // With no name in front, the path starts with the bracket and the dot comes only
			 // before the name that follows.
			 l.PushArrayIndex( 3 );
			 l.PushMemberName( OV3_MEMBER_NAME( "m_a" ) );
		 },
		  "[3].m_a" },
		{ "an index shows unsigned", []( COV3TransferLoadContext &l ) { l.PushArrayIndex( -1 ); }, "[4294967295]" },
		{ "map keys and values", []( COV3TransferLoadContext &l ) {
			 l.PushMemberName( OV3_MEMBER_NAME( "m_Map" ) );
			 l.PushArrayIndex( 0 );
			 l.PushPathText( OV3_PATH_MAP_KEY );
			 // Takes off the key alone and keeps index 0, so the value steps into the key's place.
			 // Without this pop both would show in the path.
			 l.PopPath();
			 l.PushPathText( OV3_PATH_MAP_VALUE );
			 l.PushMemberName( OV3_MEMBER_NAME( "m_x" ) );
		 },
		  "m_Map[0].<map_value>.m_x" },
	};
	for ( const Case &c : cases )
	{
		COV3TransferLoadContext l;
		c.m_Push( l );
		CBufferString text;
		l.AppendMemberPath( text );
		EXPECT_STREQ( text.Get(), c.m_pPath ) << c.m_pWhat;
	}

	// A member without text shows its token; without text and token the placeholder.
	COV3TransferLoadContext unnamed;
	unnamed.PushMemberName( OV3_MEMBER_NAME( "m_Table" ) );
	// Filled by hand, because FromText derives the token from the text and could not give a token
	// without one. Such a token is written in braces with no dot before it, while the placeholder
	// gets its dot.
	COV3MemberName byToken;
	byToken.m_nToken = 0x1234abcd;
	byToken.m_pText = "";
	unnamed.PushMemberName( byToken );
	COV3MemberName empty;
	empty.m_nToken = 0;
	empty.m_pText = "";
	unnamed.PushMemberName( empty );
	CBufferString text;
	unnamed.AppendMemberPath( text );
	EXPECT_STREQ( text.Get(), "m_Table{0x1234abcd}.<empty member name>" );

	// Popping returns to the enclosing path.
	unnamed.PopPath();
	unnamed.PopPath();
	// The two pops took off the nameless entry and then the token, so "m_Table" alone is left to
	// start the next error line.
	EXPECT_EQ( unnamed.GetPathDepth(), 1 );
	unnamed.ReportError( "Bad value" );
	EXPECT_STREQ( unnamed.GetErrorString(), "m_Table: Bad value" );
}

TEST( OV3Transfer, ConversionReportsCarryThePathAndFailTheLoadOnlyAtLevelTwo )
{
	COV3Arena arena;
	Orvane3 *pRoot = arena.Root();
	pRoot->InsertMember( OV3_MEMBER_NAME( "m_flValue" ) )->SetDouble( 2.5 );

	COV3TransferLoadContext load;
	// Nodes and path entries are kept on separate stacks, so each needs its own push and its own
	// pop.
	load.PushNode( pRoot );
	load.PushMemberName( OV3_MEMBER_NAME( "m_flValue" ) );
	Orvane3 *pMember = pRoot->FindMember( OV3_MEMBER_NAME( "m_flValue" ) );
	// Both calls return 2 for the stored 2.5 and add the same line; they differ in the severity
	// they report, so only the second one fails the load.
	EXPECT_EQ( pMember->GetInt32CheckedDefaultFlags( &load ), 2 );
	EXPECT_TRUE( load.IsOk() ) << "a warning";
	EXPECT_EQ( pMember->GetInt32Checked( &load ), 2 );
	EXPECT_FALSE( load.IsOk() ) << "an error";
	load.PopPath();
	load.PopNode();
	// The path went into each line when it was reported, so popping it before the string is read
	// does not take the prefix away.
	EXPECT_STREQ( load.GetErrorString(),
				  "m_flValue: Cast of 2.5 loses value information (returning 2)\n"
				  "m_flValue: Cast of 2.5 loses value information (returning 2)" );
}

TEST( OV3Transfer, TransferInterfacesRequiredAndOptional )
{
	// Only the addresses of these ints matter: the context gives back the pointers it was handed.
	int nGameTime = 0;
	int nHandle = 0;
	int nSecond = 0;
	COV3TransferLoadContext load;
	load.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_LOAD ), &nGameTime );
	load.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_EHANDLE_LOAD ), &nHandle );
	// Same name as the first entry with another pointer. The earlier entry is the one found, so
	// registering again does not replace an interface.
	load.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_LOAD ), &nSecond );

	EXPECT_EQ( load.GetTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_GAMETIME_LOAD ), false ), &nGameTime )
		<< "a second registration is never found";
	EXPECT_EQ( load.GetTransferInterface<int>( OV3_MEMBER_NAME( "iov3transferinterface_ehandle_load" ), true ), &nHandle )
		<< "looked up by token: case does not matter";

	// The second argument marks the interface as optional. With true a missing one gives a quiet
	// null; with false, further down, it gives null and an error that fails the load.
	EXPECT_EQ( load.GetTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), true ), nullptr );
	EXPECT_TRUE( load.IsOk() ) << "a missing optional interface is no error";
	EXPECT_STREQ( load.GetErrorString(), "" );

	EXPECT_EQ( load.GetTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), false ), nullptr );
	EXPECT_FALSE( load.IsOk() );
	EXPECT_STREQ( load.GetErrorString(), "Missing required transfer interface: IOV3TransferInterface_ResourceLoad" );
}

TEST( OV3Transfer, SixteenInterfacesAllocateNothing )
{
	int nInterfaces[ 17 ] = {};
	// Built before the blocks are counted, so these strings do not disturb the comparison, and
	// declared outside the inner scope, so the texts outlive the context.
	std::vector<std::string> names;
	for ( int i = 0; i < 17; ++i )
		names.push_back( "IInterface" + std::to_string( i ) );
	const int64_t nBefore = ov3test::LiveBlocks();
	{
		// The inner scope ends the context before the last count, which has to be back at the
		// first value: the block taken for the seventeenth entry is released with it.
		COV3TransferSaveContext save;
		for ( int i = 0; i < 16; ++i )
			save.AddTransferInterface( ov3test::N( names[ i ].c_str() ), &nInterfaces[ i ] );
		EXPECT_EQ( ov3test::LiveBlocks(), nBefore );
		save.AddTransferInterface( ov3test::N( names[ 16 ].c_str() ), &nInterfaces[ 16 ] );
		EXPECT_GT( ov3test::LiveBlocks(), nBefore ) << "the seventeenth moves to the heap";
		// Looks up all 17 again, because the first sixteen had to survive the move to the heap
		// with their pointers.
		for ( int i = 0; i < 17; ++i )
			EXPECT_EQ( save.GetTransferInterface( ov3test::N( names[ i ].c_str() ), false ), &nInterfaces[ i ] );
		EXPECT_EQ( save.GetTransferInterfaceCount(), 17 );
	}
	EXPECT_EQ( ov3test::LiveBlocks(), nBefore );
}

TEST( OV3Transfer, NodeStacksAndTheNestingLimit )
{
	// One more than 64, so that the save context below can go past the limit and not just reach
	// it.
	FreeNode nodes[ 65 ];
	COV3TransferLoadContext load;
	EXPECT_EQ( load.GetCurrentNode(), nullptr );
	for ( int i = 0; i < 63; ++i )
	{
		// The check comes after the push and looks at the depth that includes the new node, so 63
		// is the deepest that passes.
		load.PushNode( nodes[ i ].Get() );
		ASSERT_TRUE( load.CheckDepthLimit() ) << "depth " << load.GetDepth();
	}
	EXPECT_EQ( load.GetDepth(), 63 );
	EXPECT_EQ( load.GetCurrentNode(), nodes[ 62 ].Get() );

	// The 64th nested record is not transferred.
	load.PushNode( nodes[ 63 ].Get() );
	// The push has taken effect even though the check then refuses the depth, so a caller has to
	// pop the node after a failed check as well.
	EXPECT_EQ( load.GetCurrentNode(), nodes[ 63 ].Get() );
	EXPECT_FALSE( load.CheckDepthLimit() );
	// PopNode returns the depth that is left: 64 - 1 = 63.
	EXPECT_EQ( load.PopNode(), 63 );
	EXPECT_EQ( load.GetCurrentNode(), nodes[ 62 ].Get() );
	// Going back below the limit does not undo the failure.
	EXPECT_FALSE( load.IsOk() );
	EXPECT_STREQ( load.GetErrorString(), "Stack depth limit hit (64)" );

	COV3TransferSaveContext save;
	save.PushNode( nodes[ 0 ].Get() );
	save.PushNode( nodes[ 1 ].Get() );
	EXPECT_EQ( save.GetCurrentNode(), nodes[ 1 ].Get() );
	EXPECT_EQ( save.m_NodeStack.Capacity(), 4 ) << "four at the first push";
	EXPECT_EQ( save.PopNode(), 1 );
	EXPECT_EQ( save.GetCurrentNode(), nodes[ 0 ].Get() );
	EXPECT_EQ( save.PopNode(), 0 );
	EXPECT_EQ( save.GetCurrentNode(), nullptr ) << "the bottom: no current node";
	// Pushing does not stop at the limit by itself. With no check on the way the stack reaches 65,
	// and the message shows that depth and not the limit.
	for ( int i = 0; i < 65; ++i )
		save.PushNode( nodes[ i ].Get() );
	EXPECT_FALSE( save.CheckDepthLimit() );
	EXPECT_STREQ( save.GetErrorString(), "Stack depth limit hit (65)" );
}

TEST( OV3Transfer, FreshContextsAndTheOwnerObject )
{
	COV3TransferSaveContext save;
	EXPECT_EQ( save.m_bOk, 1u );
	EXPECT_EQ( save.GetScratchTotal(), 0u );
	EXPECT_EQ( save.m_bWorldspaceInterfaceOptional, 1 );
	EXPECT_EQ( save.GetSaveFilter(), nullptr );
	EXPECT_STREQ( save.SourceName(), "" );
	EXPECT_FALSE( save.HasOwnerObject() );
	// The total is a running sum: 0 + 32 + 16 = 48.
	save.AddScratchBytes( 32 );
	save.AddScratchBytes( 16 );
	EXPECT_EQ( save.GetScratchTotal(), 48u );

	COV3TransferLoadContext load;
	EXPECT_EQ( load.m_pScratchPool, nullptr );
	EXPECT_EQ( load.m_bNoDefaults, 0 );
	EXPECT_EQ( load.GetDepth(), 0 );
	EXPECT_EQ( load.GetPathDepth(), 0 );
	EXPECT_FALSE( load.KeepsAbsentMembers() );
	int nOwner = 0;
	load.SetOwnerObject( &nOwner );
	EXPECT_TRUE( load.KeepsAbsentMembers() ) << "an owner object loads as with the no-defaults flag";
	// The owner is taken away before the flag is set, so each of the two is seen to be enough on
	// its own.
	load.SetOwnerObject( nullptr );
	load.m_bNoDefaults = 1;
	EXPECT_TRUE( load.KeepsAbsentMembers() );

	// The parse-error reporter reaches the context through its listener interface.
	V_StringParseError( V_PARSE_LEVEL_WARNING, &load, "warned %d", 3 );
	EXPECT_STREQ( load.GetErrorString(), "warned 3" );
	// The warning level arrives with the message, so the line is added and the flag stays set.
	EXPECT_TRUE( load.IsOk() );
}

} // namespace
