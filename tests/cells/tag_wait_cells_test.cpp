// The tag wait cells as bindings, registrations and documents see them: the Wait inflows, the order their nodes are
// linked in, each class's defaults and editor texts, the kill priority by name, and the answers of the three tag-wait
// operations.
#include <climits>
#include <string>
#include <vector>

#include "graphdef/cells_testing.h"
#include "zelto_system/bindings/cell_class_registration.h"
#include "zelto_system/cells/cursor_funcs.h"
#include "zelto_system/cells/tag_wait_cells.h"

using namespace celltest;

namespace
{

std::vector<std::string> ParamNames( ZeltoBindingParamGetterFn_t pfnGet )
{
	std::vector<std::string> names;
	for ( int32_t i = 0; pfnGet && i < pfnGet().m_nCount; ++i )
		names.push_back( pfnGet().m_pParams[ i ].m_Name.m_pText );
	return names;
}

std::vector<std::string> MetadataKeys( const SchemaClassInfo_t &description )
{
	std::vector<std::string> keys;
	for ( int i = 0; i < description.m_nMetadataCount; ++i )
		keys.push_back( description.m_pMetadata[ i ].m_pszName );
	return keys;
}

// Position of the first node of each name, in list order (newest first).
template <typename Node, typename Name> std::vector<int> Positions( const Node *pHead, Name name, std::vector<std::string> wanted )
{
	std::vector<int> positions( wanted.size(), -1 );
	int i = 0;
	for ( const Node *p = pHead; p; p = p->m_pNext, ++i )
		for ( size_t k = 0; k < wanted.size(); ++k )
			if ( positions[ k ] < 0 && name( p ) && wanted[ k ] == name( p ) )
				positions[ k ] = i;
	return positions;
}

} // namespace

// Both Wait inflows are flows that yield, answer -2 without their cell, and are linked after the cursor functions
// (newest first, so just before them in the lists).
TEST( TagWaitCells, TheWaitInflowsAndTheirRegistration )
{
	const ZeltoFunctionBinding_t &wait = g_CZeltoCell_WaitForCursorsWithTag_Bindings[ 0 ];
	const ZeltoFunctionBinding_t &queue = g_CZeltoCell_CursorQueue_Bindings[ 0 ];
	EXPECT_STREQ( wait.m_pszBindingName, "CZeltoCell_WaitForCursorsWithTag::Wait" );
	EXPECT_STREQ( queue.m_pszBindingName, "CZeltoCell_CursorQueue::Wait" );
	for ( const ZeltoFunctionBinding_t *pBinding : { &wait, &queue } )
	{
		EXPECT_STREQ( pBinding->m_pszFriendlyName, "Wait" );
		EXPECT_STREQ( pBinding->m_pszDescription, "" );
		EXPECT_EQ( pBinding->m_nFlags, 0x800000100ull );
		EXPECT_EQ( pBinding->m_nMetadataCount, 0 );
		EXPECT_EQ( pBinding->m_pfnGetOutputs, nullptr );
		EXPECT_EQ( pBinding->m_pfnInvoke( nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr ), ZELTO_INVOKE_TARGET_MISSING );
	}
	// The tag parameters are the cursor functions' own descriptors.
	EXPECT_EQ( ParamNames( wait.m_pfnGetArgs ), ( std::vector<std::string>{ "pTagName", "tagValue" } ) );
	EXPECT_EQ( wait.m_pfnGetArgs().m_pParams, g_CZeltoCursorFuncs_Bindings[ 0 ].m_pfnGetArgs().m_pParams );
	EXPECT_EQ( queue.m_pfnGetArgs, nullptr );

	const std::vector<int> bindingNodes = Positions( ZeltoGetFunctionBindingRegistrations(),
		[]( const ZeltoFunctionBindingRegistration_t *p ) { return p->m_pszClassName; },
		{ "CZeltoCell_CursorQueue", "CZeltoCell_WaitForCursorsWithTag", "CZeltoCursorFuncs" } );
	ASSERT_GE( bindingNodes[ 0 ], 0 );
	EXPECT_EQ( bindingNodes, ( std::vector<int>{ bindingNodes[ 0 ], bindingNodes[ 0 ] + 1, bindingNodes[ 0 ] + 2 } ) );
	const std::vector<int> classNodes = Positions( ZeltoGetCellClassRegistrations(),
		[]( const ZeltoCellClassRegistration_t *p ) { return p->m_pszClassName; }, { "CZeltoCell_CursorQueue", "CZeltoCell_WaitForCursorsWithTag" } );
	ASSERT_GE( classNodes[ 0 ], 0 );
	EXPECT_EQ( classNodes[ 1 ], classNodes[ 0 ] + 1 );
}

// The base and the queue allow no other tagged cursor but the queue's places less one (the lowest count lets nobody
// pass rather than wrapping round); only the queue's tag is scoped to the frame it was taken in.
TEST_F( CellsTest, TheTagWaitOperationsPerClass )
{
	CellHolder<CZeltoCell_WaitForCursorsWithTagBase> base( g_SchemaClass_CZeltoCell_WaitForCursorsWithTagBase );
	CellHolder<CZeltoCell_WaitForCursorsWithTag> wait( g_SchemaClass_CZeltoCell_WaitForCursorsWithTag );
	CellHolder<CZeltoCell_CursorQueue> queue( g_SchemaClass_CZeltoCell_CursorQueue );
	EXPECT_EQ( base->GetOtherCursorsAllowedToRun(), 0 );
	EXPECT_FALSE( base->ShouldTagCursorWhenComplete() );
	EXPECT_FALSE( base->ShouldRemoveTagWhenOutOfScope() );
	EXPECT_EQ( wait->GetOtherCursorsAllowedToRun(), 0 );
	EXPECT_FALSE( wait->ShouldTagCursorWhenComplete() );
	wait->m_bTagSelfWhenComplete = true;
	EXPECT_TRUE( wait->ShouldTagCursorWhenComplete() );
	EXPECT_FALSE( wait->ShouldRemoveTagWhenOutOfScope() );
	EXPECT_TRUE( queue->ShouldTagCursorWhenComplete() );
	EXPECT_TRUE( queue->ShouldRemoveTagWhenOutOfScope() );
	const std::pair<int32_t, int32_t> places[] = { { 1, 0 }, { 3, 2 }, { 0, -1 }, { -5, -6 }, { INT32_MIN, INT32_MIN } };
	for ( const auto &[ nParallel, nOthers ] : places )
	{
		queue->m_nCursorsAllowedToRunParallel = nParallel;
		EXPECT_EQ( queue->GetOtherCursorsAllowedToRun(), nOthers ) << nParallel;
	}
}

// Each class's defaults: the base's members, then its own, the kill priority by its enumerator's name; the editor
// texts follow the defaults in the class metadata, the members' descriptions are their fields'. The cursor state is
// described with its name field alone.
TEST_F( CellsTest, TheTagWaitCellsDefaultsAndEditorTexts )
{
	struct Case
	{
		const COV3ClassDefaults &m_Defaults;
		const SchemaClassInfo_t &m_Description;
		std::vector<std::string> m_Members;
		std::vector<std::string> m_Metadata;
	};
	const std::vector<std::string> kEditorTexts = { "MGetOV3ClassDefaults", "MPropertyFriendlyName", "MPropertyDescription", "MZeltoEditorHeaderIcon" };
	const Case cases[] = {
		{ CZeltoCell_WaitForCursorsWithTagBase::GetOV3ClassDefaults(), g_SchemaClass_CZeltoCell_WaitForCursorsWithTagBase,
			{ "_class", "m_nEditorNodeID", "m_nCursorsAllowedToWait", "m_WaitComplete" }, { "MGetOV3ClassDefaults", "MZeltoEditorCanvasItemSpecOV3" } },
		{ CZeltoCell_WaitForCursorsWithTag::GetOV3ClassDefaults(), g_SchemaClass_CZeltoCell_WaitForCursorsWithTag,
			{ "_class", "m_nEditorNodeID", "m_nCursorsAllowedToWait", "m_WaitComplete", "m_bTagSelfWhenComplete", "m_nDesiredKillPriority" }, kEditorTexts },
		{ CZeltoCell_CursorQueue::GetOV3ClassDefaults(), g_SchemaClass_CZeltoCell_CursorQueue,
			{ "_class", "m_nEditorNodeID", "m_nCursorsAllowedToWait", "m_WaitComplete", "m_nCursorsAllowedToRunParallel" }, kEditorTexts },
	};
	for ( const Case &test : cases )
	{
		SCOPED_TRACE( test.m_Description.m_pszName );
		const Orvane3 *pDefaults = test.m_Defaults.m_pDefaults;
		ASSERT_TRUE( pDefaults && pDefaults->IsTable() );
		EXPECT_EQ( MemberNames( *pDefaults ), test.m_Members );
		EXPECT_EQ( pDefaults->FindMember( N( "m_nCursorsAllowedToWait" ) )->GetInt(), -1 );
		EXPECT_EQ( pDefaults->FindMember( N( "m_WaitComplete" ) )->FindMember( N( "m_nDestChunk" ) )->GetInt(), -1 );
		ASSERT_NE( test.m_Description.m_pBinding, nullptr );
		EXPECT_EQ( MetadataKeys( *test.m_Description.m_pBinding ), test.m_Metadata );
	}
	const Orvane3 *pWait = CZeltoCell_WaitForCursorsWithTag::GetOV3ClassDefaults().m_pDefaults;
	EXPECT_FALSE( pWait->FindMember( N( "m_bTagSelfWhenComplete" ) )->GetBool() );
	EXPECT_STREQ( pWait->FindMember( N( "m_nDesiredKillPriority" ) )->GetString(), "None" );
	EXPECT_EQ( CZeltoCell_CursorQueue::GetOV3ClassDefaults().m_pDefaults->FindMember( N( "m_nCursorsAllowedToRunParallel" ) )->GetInt(), 1 );

	// The configurable members carry their editor descriptions; the resume point carries none.
	struct Field
	{
		const SchemaClassInfo_t &m_Class;
		int m_nField;
		const char *m_pszName, *m_pszDescription;
	};
	const Field fields[] = {
		{ g_SchemaClass_CZeltoCell_WaitForCursorsWithTagBase, 0, "m_nCursorsAllowedToWait",
			"Any extra waiting cursors will be terminated. -1 for infinite cursors." },
		{ g_SchemaClass_CZeltoCell_WaitForCursorsWithTagBase, 1, "m_WaitComplete", nullptr },
		{ g_SchemaClass_CZeltoCell_WaitForCursorsWithTag, 1, "m_nDesiredKillPriority", "When we start waiting, how should we handle existing cursors?" },
		{ g_SchemaClass_CZeltoCell_CursorQueue, 0, "m_nCursorsAllowedToRunParallel", "Any cursors above this count will wait, up to the limit." },
	};
	for ( const Field &field : fields )
	{
		const SchemaFieldInfo_t &info = field.m_Class.m_pFields[ field.m_nField ];
		EXPECT_STREQ( info.m_pszName, field.m_pszName );
		if ( !field.m_pszDescription )
		{
			EXPECT_EQ( info.m_nMetadataCount, 0 ) << field.m_pszName;
			continue;
		}
		ASSERT_EQ( info.m_nMetadataCount, 1 ) << field.m_pszName;
		EXPECT_STREQ( info.m_pMetadata[ 0 ].m_pszName, "MPropertyDescription" );
		EXPECT_STREQ( *static_cast<const char *const *>( info.m_pMetadata[ 0 ].m_pValue ), field.m_pszDescription );
	}

	const SchemaClassInfo_t &state = g_SchemaClass_CZeltoCell_WaitForCursorsWithTagBase_CursorState_t;
	EXPECT_STREQ( state.m_pszName, "CZeltoCell_WaitForCursorsWithTagBase::CursorState_t" );
	ASSERT_EQ( state.m_nFieldCount, 1 );
	EXPECT_STREQ( state.m_pFields[ 0 ].m_pszName, "m_TagName" );
	EXPECT_EQ( state.m_nMetadataCount, 0 );
}

// The kill priority reads back from its name, an integer, or a decimal text; the members come back whole.
TEST_F( CellsTest, TheTagWaitCellsLoadTheirMembers )
{
	struct Case
	{
		const char *m_pszText; // null: the integer 2
		ZeltoCursorCancelPriority_t m_nExpected;
	};
	const Case cases[] = { { "HardCancel", ZeltoCursorCancelPriority_t::HardCancel }, { nullptr, ZeltoCursorCancelPriority_t::SoftCancel },
		{ "1", ZeltoCursorCancelPriority_t::CancelOnSucceeded } };
	for ( const Case &test : cases )
	{
		SCOPED_TRACE( test.m_pszText ? test.m_pszText : "2" );
		Document document;
		TableBuilder table = document.Cell( "CZeltoCell_WaitForCursorsWithTag" );
		table.Int( "m_nEditorNodeID", 12 ).Int( "m_nCursorsAllowedToWait", 3 ).Bool( "m_bTagSelfWhenComplete", true );
		table.Table( "m_WaitComplete" ).Int( "m_nDestChunk", 1 ).Int( "m_nInstruction", 4 );
		if ( test.m_pszText )
			table.Text( "m_nDesiredKillPriority", test.m_pszText );
		else
			table.Int( "m_nDesiredKillPriority", 2 );
		LoadedCell cell;
		EXPECT_EQ( LoadCell( cell, document.Root() ), "" );
		ASSERT_NE( cell.m_pCell, nullptr );
		ASSERT_STREQ( cell->GetClassName(), "CZeltoCell_WaitForCursorsWithTag" );
		const CZeltoCell_WaitForCursorsWithTag &wait = *static_cast<const CZeltoCell_WaitForCursorsWithTag *>( cell.m_pCell );
		EXPECT_EQ( wait.m_nDesiredKillPriority, test.m_nExpected );
		EXPECT_EQ( int32_t( wait.m_nEditorNodeID ), 12 );
		EXPECT_EQ( wait.m_nCursorsAllowedToWait, 3 );
		EXPECT_TRUE( wait.m_bTagSelfWhenComplete );
		EXPECT_EQ( int32_t( wait.m_WaitComplete.m_nDestChunk ), 1 );
		EXPECT_EQ( wait.m_WaitComplete.m_nInstruction, 4 );
	}
	Document document;
	document.Cell( "CZeltoCell_CursorQueue" ).Int( "m_nEditorNodeID", 5 ).Int( "m_nCursorsAllowedToRunParallel", 4 );
	LoadedCell cell;
	EXPECT_EQ( LoadCell( cell, document.Root() ), "" );
	ASSERT_STREQ( cell->GetClassName(), "CZeltoCell_CursorQueue" );
	const CZeltoCell_CursorQueue &queue = *static_cast<const CZeltoCell_CursorQueue *>( cell.m_pCell );
	EXPECT_EQ( queue.m_nCursorsAllowedToRunParallel, 4 );
	EXPECT_EQ( queue.m_nCursorsAllowedToWait, -1 ) << "from the class defaults";
}
