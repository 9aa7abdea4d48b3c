// Cell tables to cells by "_class": the classes that resolve, the unknown cell that keeps and writes back a table
// whose class is missing (with its log line, and without it under minimal definition loading), and the tables that
// yield no cell.
#include "cells_testing.h"
#include "module_schema.h"
#include "testkit.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/unknown_cell.h"
#include "zelto_system/system/zelto_system.h"

using namespace celltest;

namespace
{

// The trailing newline belongs to the expected text, so a captured record must carry it too for
// the exact comparison in the first test to hold.
const char kMissingClassLine[] = "Missing cell class '%s', replacing with 'CZeltoCell_Unknown'\n";

std::string MissingClassLine( const char *pszClass )
{
	// The fixed text takes 59 characters, which leaves room for a class name of up to 196 before
	// snprintf cuts the line short and the comparison fails.
	char szLine[ 256 ];
	snprintf( szLine, sizeof( szLine ), kMissingClassLine, pszClass );
	return szLine;
}

// A cell table of a class this module has never heard of, with members no class knows.
void FillFutureCell( Document &document, bool bWithNodeID = true )
{
	// Cell() inserts "_class" first, so with a node ID the table holds five members in a fixed
	// order: "_class", "m_nEditorNodeID", "m_Tagline", "m_Settings", "m_Samples". The round-trip
	// test compares that order by name.
	TableBuilder cell = document.Cell( "CZeltoCell_FromANewerEditor" );
	if ( bWithNodeID )
		cell.Int( "m_nEditorNodeID", 7 );
	cell.Text( "m_Tagline", "a member no class knows" );
	// The nested builder points into the parent's new member, and it is filled completely before
	// "m_Samples" is added, so it is not used again once the parent grows.
	TableBuilder nested = cell.Table( "m_Settings" );
	nested.Bool( "m_bLoud", true ).Int( "m_nVolume", 11 );
	// The list's floats are only guaranteed to exist until the end of this statement, so the
	// pointer from begin() must not be kept for later use.
	cell.Add( "m_Samples" )->SetFloat32Array( 3, std::initializer_list<float>{ 0.5f, 1.5f, -2.0f }.begin() );
}

std::vector<testkit::CapturedRecord> MissingClassRecords( const testkit::LogCapture &log )
{
	std::vector<testkit::CapturedRecord> found;
	for ( const testkit::CapturedRecord &record : log.OnChannel( "Zelto" ) )
	{
		// Matches on the fixed part of the line and not on a class name, so a replacement reported
		// for an unexpected class is found as well.
		if ( record.m_Text.find( "Missing cell class" ) != std::string::npos )
			found.push_back( record );
	}
	return found;
}

} // namespace

TEST_F( CellsTest, TableOfAMissingClassLoadsAsUnknownAndSavesBackUnchanged )
{
	Document document;
	FillFutureCell( document );
	Document decoded;
	// The cell is loaded from the decoded copy but compared with the original document below, so
	// the checks cover both the encoding step and the cell's own load and save.
	ASSERT_TRUE( ThroughEncoding( document.Root(), decoded ) );
	testkit::LogCapture log;
	LoadedCell loaded;
	EXPECT_EQ( LoadCell( loaded, decoded.Root() ), "" );
	// Has to be an ASSERT: operator-> returns m_pCell unchecked, and the lines below go through
	// it.
	ASSERT_NE( loaded.m_pCell, nullptr );
	EXPECT_EQ( loaded->GetSchemaClassBinding(), g_SchemaClass_CZeltoCell_Unknown.m_pBinding );
	EXPECT_STREQ( loaded->GetClassName(), "CZeltoCell_Unknown" );
	// The base member is still read out of the table, although the rest of the table means nothing
	// to the replacement cell.
	EXPECT_EQ( loaded->m_nEditorNodeID, 7 );

	const std::vector<testkit::CapturedRecord> records = MissingClassRecords( log );
	ASSERT_EQ( records.size(), 1u );
	EXPECT_EQ( records[ 0 ].m_nSeverity, LS_ERROR );
	EXPECT_EQ( records[ 0 ].m_Text, MissingClassLine( "CZeltoCell_FromANewerEditor" ) );

	// The kept table is a copy: the cell does not depend on the document it came from.
	auto *pUnknown = static_cast<CZeltoCell_Unknown *>( loaded.m_pCell );
	EXPECT_TRUE( pUnknown->m_UnknownKeys.IsFreeStanding() );
	EXPECT_TRUE( pUnknown->m_UnknownKeys.IsEqual( document.Root() ) );

	Document saved;
	EXPECT_EQ( SaveCell( loaded.m_pCell, saved.Root() ), "" );
	EXPECT_TRUE( saved.Root()->IsEqual( document.Root() ) );
	// Compares the sequence of names on its own, so a reordered table fails here whatever IsEqual
	// makes of member order.
	EXPECT_EQ( MemberNames( *saved.Root() ), MemberNames( *document.Root() ) );
	// The written class is the one from the kept table. Writing the cell's real class,
	// "CZeltoCell_Unknown", would lose the original name for good.
	EXPECT_STREQ( saved.Root()->GetMemberString( N( "_class" ), "" ), "CZeltoCell_FromANewerEditor" );

	CBufferString text;
	loaded->Describe( nullptr, text );
	EXPECT_STREQ( text.Get(), "CZeltoCell_Unknown" );
}

TEST_F( CellsTest, UnknownCellWithoutNodeIDTakesTheBaseDefaultAndKeepsTheTableAsItWas )
{
	Document document;
	FillFutureCell( document, false );
	testkit::LogCapture log;
	LoadedCell loaded;
	EXPECT_EQ( LoadCell( loaded, document.Root() ), "" );
	ASSERT_NE( loaded.m_pCell, nullptr );
	// Nothing was read, so the constructed value -1 remains in the cell.
	EXPECT_EQ( loaded->m_nEditorNodeID, -1 );
	Document saved;
	EXPECT_EQ( SaveCell( loaded.m_pCell, saved.Root() ), "" );
	// The default of -1 must not leak into the saved table: the save reproduces the kept members
	// and adds none of its own.
	EXPECT_EQ( saved.Root()->FindMember( N( "m_nEditorNodeID" ) ), nullptr );
	EXPECT_TRUE( saved.Root()->IsEqual( document.Root() ) );
}

TEST_F( CellsTest, MinimalDefinitionLoadingReplacesMissingClassesSilently )
{
	// Minimal definition loading, once switched on, stays on for the rest of the process.
	if ( !testkit::InFreshProcess() )
		return;
	g_pZeltoSystem = ZeltoGetSystemObject();
	g_pZeltoSystem->EnableMinimalDefinitionLoading();
	Document document;
	FillFutureCell( document );
	testkit::LogCapture log;
	LoadedCell loaded;
	// Only the log line goes away under this mode. The load still reports no error and still
	// yields the unknown cell.
	EXPECT_EQ( LoadCell( loaded, document.Root() ), "" );
	ASSERT_NE( loaded.m_pCell, nullptr );
	EXPECT_EQ( loaded->GetSchemaClassBinding(), g_SchemaClass_CZeltoCell_Unknown.m_pBinding );
	EXPECT_TRUE( MissingClassRecords( log ).empty() );
	g_pZeltoSystem = nullptr;
}

TEST_F( CellsTest, MissingClassLineNeedsTheChannelAtErrorSeverity )
{
	// The line is logged at LS_ERROR, which lies below LS_FATAL and is therefore dropped. The
	// object is declared first so that the raised threshold lasts for the whole load.
	testkit::ChannelSeverity quiet( ZeltoLogChannel(), LS_FATAL );
	Document document;
	FillFutureCell( document );
	testkit::LogCapture log;
	LoadedCell loaded;
	EXPECT_EQ( LoadCell( loaded, document.Root() ), "" );
	EXPECT_NE( loaded.m_pCell, nullptr );
	EXPECT_TRUE( MissingClassRecords( log ).empty() );
}

TEST_F( CellsTest, ClassNamesResolveToInstantiableCellClassesOnly )
{
	struct Case
	{
		const char *m_pszClass;
		const SchemaClassInfo_t *m_pExpected;
	} cases[] = {
		{ "CZeltoCell_BaseFlow", &g_SchemaClass_CZeltoCell_BaseFlow },          // member-less, yet a cell class
		{ "CZeltoCell_Inflow_Method", &g_SchemaClass_CZeltoCell_Inflow_Method },
		{ "CZeltoCell_BaseYieldingInflow", &g_SchemaClass_CZeltoCell_Unknown }, // not instantiable
		{ "CZelto_Chunk", &g_SchemaClass_CZeltoCell_Unknown },                  // instantiable, but no cell
		{ "ZeltoDocNodeID_t", &g_SchemaClass_CZeltoCell_Unknown },
		{ "czeltocell_inflow_method", &g_SchemaClass_CZeltoCell_Unknown },      // class names are exact
		{ "CZeltoCell_Unknown", &g_SchemaClass_CZeltoCell_Unknown },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pszClass );
		Document document;
		// The same node ID goes into each table, since a resolved cell and an unknown cell must
		// both read the base member.
		document.Cell( c.m_pszClass ).Int( "m_nEditorNodeID", 21 );
		testkit::LogCapture log;
		LoadedCell loaded;
		EXPECT_EQ( LoadCell( loaded, document.Root() ), "" );
		ASSERT_NE( loaded.m_pCell, nullptr );
		EXPECT_EQ( loaded->GetSchemaClassBinding(), c.m_pExpected->m_pBinding );
		EXPECT_EQ( loaded->m_nEditorNodeID, 21 );
		// Asking for "CZeltoCell_Unknown" by name counts as replaced too, so its own row expects a
		// log line. Five of the seven rows expect one record, and the first two expect none.
		const bool bReplaced = c.m_pExpected == &g_SchemaClass_CZeltoCell_Unknown;
		EXPECT_EQ( MissingClassRecords( log ).size(), bReplaced ? 1u : 0u );
	}

	// A class text that is not a text is read by its text form.
	Document document;
	// The member is created as text and then overwritten with the integer 5. Its text form names
	// no class, so the result is the unknown cell and not the error for a missing "_class".
	document.Cell( "" ).Node()->FindMember( N( "_class" ) )->SetInt32( 5 );
	testkit::LogCapture log;
	LoadedCell loaded;
	EXPECT_EQ( LoadCell( loaded, document.Root() ), "" );
	ASSERT_NE( loaded.m_pCell, nullptr );
	EXPECT_STREQ( loaded->GetClassName(), "CZeltoCell_Unknown" );
}

TEST_F( CellsTest, TablesWithoutClassOrWithoutValueYieldNoCell )
{
	{
		LoadedCell loaded;
		// A null pointer and a null value both mean "no cell here", which is a valid result: the
		// error text stays empty. The same holder can serve both calls because the first leaves it
		// null.
		EXPECT_EQ( LoadCell( loaded, nullptr ), "" );
		EXPECT_EQ( loaded.m_pCell, nullptr );
		Orvane3 null;
		null.InitNull();
		EXPECT_EQ( LoadCell( loaded, &null ), "" );
		EXPECT_EQ( loaded.m_pCell, nullptr );
	}
	const char *const kNoClass = "Tried to load a polymorphic pointer with no '_class' key";
	{
		Document document;
		document.Cell( "" ).Int( "m_nEditorNodeID", 3 );
		testkit::LogCapture log;
		LoadedCell loaded;
		EXPECT_EQ( LoadCell( loaded, document.Root() ), kNoClass );
		EXPECT_EQ( loaded.m_pCell, nullptr );
	}
	{
		Document document;
		// Builds on the root directly, because going through Cell() would add the "_class" member
		// that this case has to lack.
		TableBuilder( document.Root() ).Int( "m_nEditorNodeID", 3 );
		testkit::LogCapture log;
		LoadedCell loaded;
		EXPECT_EQ( LoadCell( loaded, document.Root() ), kNoClass );
		EXPECT_EQ( loaded.m_pCell, nullptr );
		// The table is shown for whoever debugs the definition.
		EXPECT_FALSE( log.OnChannel( "General" ).empty() );
	}
	{
		// The text spells a class that does resolve, yet it is a bare value and not a table with a
		// "_class" member, so it must not be taken as a class name.
		Orvane3 text;
		text.InitNull();
		text.SetString( "CZeltoCell_Inflow_Method" );
		testkit::LogCapture log;
		LoadedCell loaded;
		EXPECT_EQ( LoadCell( loaded, &text ), kNoClass );
		EXPECT_EQ( loaded.m_pCell, nullptr );
		// This value lives on the stack outside any arena, so its text is released by hand.
		text.ReleaseValue();
	}
}

TEST_F( CellsTest, CellTableAtTheNestingLimitKeepsItsConstructedValues )
{
	Document document;
	document.Cell( "CZeltoCell_Inflow_EventHandler" ).Int( "m_nEditorNodeID", 6 ).Text( "m_EventName", "OnUse" );
	// With 63 nodes already pushed, the cell's own table would be the 64th, and that push is the
	// one refused at the limit.
	Orvane3 outer[ 63 ];
	COV3TransferLoadContext context;
	for ( Orvane3 &node : outer )
	{
		node.InitNull();
		context.PushNode( &node );
	}
	LoadedCell loaded;
	// Called directly because LoadCell makes a fresh context, which would start at depth zero.
	LoadPolymorphicCellFromOV3( context, &loaded.m_pCell, document.Root() );
	EXPECT_STREQ( context.GetErrorString(), "Stack depth limit hit (64)" );
	ASSERT_NE( loaded.m_pCell, nullptr );
	// The cell is created before its table is pushed, so it exists but has read nothing: the ID
	// stays -1 and not 6, and the event name stays empty.
	EXPECT_EQ( loaded->m_nEditorNodeID, -1 );
	EXPECT_TRUE( static_cast<const CZeltoCell_Inflow_EventHandler *>( loaded.m_pCell )->m_EventName.IsEmpty() );
	// The refused push must not be matched by a pop, or the count would drop to 62 and the
	// caller's stack would be out of step.
	EXPECT_EQ( context.GetDepth(), 63 );
}

TEST_F( CellsTest, UnknownCellLoadedOrSavedOntoItsOwnTableKeepsIt )
{
	CellHolder<CZeltoCell_Unknown> unknown( g_SchemaClass_CZeltoCell_Unknown );
	TableBuilder( &unknown->m_UnknownKeys ).Text( "_class", "CZeltoCell_Gone" ).Int( "m_nEditorNodeID", 4 ).Int( "m_nCount", 2 );
	testkit::LogCapture log;
	COV3TransferLoadContext load;
	// Source and destination are the same table here. A load that cleared m_UnknownKeys before
	// copying would wipe its own input, and the count of three below would fail.
	load.PushNode( &unknown->m_UnknownKeys );
	unknown->LoadFromOV3( load );
	load.PopNode();
	EXPECT_EQ( unknown->m_nEditorNodeID, 4 );
	EXPECT_EQ( unknown->m_UnknownKeys.GetMemberCount(), 3 );

	COV3TransferSaveContext save;
	// The save has the same overlap in the other direction: the kept table is also the target.
	save.PushNode( &unknown->m_UnknownKeys );
	unknown->SaveToOV3( save );
	save.PopNode();
	// The extra parentheses keep the preprocessor from splitting the braced list at its commas
	// into more macro arguments.
	EXPECT_EQ( MemberNames( unknown->m_UnknownKeys ), ( std::vector<std::string>{ "_class", "m_nEditorNodeID", "m_nCount" } ) );
}

// Without the schema data no class resolves, not even the unknown cell.
TEST( CellsWithoutSchema, NoClassCanBeCreated )
{
	// A plain TEST is used since the CellsTest fixture would install the schema data. This object
	// must stay alive across the load.
	testkit::NoModuleSchema noSchema;
	Document document;
	document.Cell( "CZeltoCell_Inflow_Method" );
	LoadedCell loaded;
	// The error names the class that was asked for, even though the unknown cell could not be
	// created either.
	EXPECT_EQ( LoadCell( loaded, document.Root() ), "Failed to allocate an instance of class 'CZeltoCell_Inflow_Method'" );
	EXPECT_EQ( loaded.m_pCell, nullptr );
}
