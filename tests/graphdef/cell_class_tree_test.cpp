// The cell class family: the class tree as installed, the constructed base fields, the defaults of the virtual
// interface, IsA, and creation and destruction through the class callbacks.
#include <cstring>

#include "cells_testing.h"
#include "kovo0/bufferstring.h"
#include "testkit.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graph_interface_entry.h"
#include "zelto_system/graphdef/unknown_cell.h"
#include "zelto_system/values/schema_registration.h"

using namespace celltest;

namespace
{

// What a class should look like once installed: its direct base and whether its callback creates
// objects. The tests compare the bindings reached through m_pBinding, not these class infos
// themselves.
struct ClassRow
{
	const SchemaClassInfo_t *m_pClass;
	const SchemaClassInfo_t *m_pBase; // null: the root
	bool m_bInstantiable;
};

// The order matters to the leak test, which takes its baseline on reaching the second row; the
// first row serves as its warm-up. The yielding base is the one class here that cannot be created.
const ClassRow kClassTree[] = {
	{ &g_SchemaClass_CZeltoCell_Base, nullptr, true },
	{ &g_SchemaClass_CZeltoCell_BaseFlow, &g_SchemaClass_CZeltoCell_Base, true },
	{ &g_SchemaClass_CZeltoCell_BaseValue, &g_SchemaClass_CZeltoCell_Base, true },
	{ &g_SchemaClass_CZeltoCell_BaseRequirement, &g_SchemaClass_CZeltoCell_Base, true },
	{ &g_SchemaClass_CZeltoCell_BaseYieldingInflow, &g_SchemaClass_CZeltoCell_BaseFlow, false },
	{ &g_SchemaClass_CZeltoCell_Unknown, &g_SchemaClass_CZeltoCell_Base, true },
	{ &g_SchemaClass_CZeltoCell_Inflow_BaseEntrypoint, &g_SchemaClass_CZeltoCell_BaseFlow, true },
	{ &g_SchemaClass_CZeltoCell_Inflow_Method, &g_SchemaClass_CZeltoCell_Inflow_BaseEntrypoint, true },
	{ &g_SchemaClass_CZeltoCell_Inflow_EventHandler, &g_SchemaClass_CZeltoCell_Inflow_BaseEntrypoint, true },
	{ &g_SchemaClass_CZeltoCell_Inflow_GraphHook, &g_SchemaClass_CZeltoCell_Inflow_BaseEntrypoint, true },
	{ &g_SchemaClass_CZeltoCell_Inflow_EntOutputHandler, &g_SchemaClass_CZeltoCell_Inflow_BaseEntrypoint, true },
	{ &g_SchemaClass_CZeltoCell_Inflow_ObservableVariableListener, &g_SchemaClass_CZeltoCell_Inflow_BaseEntrypoint, true },
};

// A yielding cell that overrides nothing (the yielding base itself is never created).
class CPlainYieldingCell : public CZeltoCell_BaseYieldingInflow
{
};

} // namespace

TEST_F( CellsTest, InstalledClassesFormTheTreeAndAnswerTheirOwnNameAndBinding )
{
	for ( const ClassRow &row : kClassTree )
	{
		SCOPED_TRACE( row.m_pClass->m_pszName );
		const SchemaClassInfo_t *pBinding = row.m_pClass->m_pBinding;
		ASSERT_NE( pBinding, nullptr );
		EXPECT_STREQ( pBinding->m_pszName, row.m_pClass->m_pszName );
		if ( row.m_pBase )
		{
			// A single base at offset 0 means that a cell has the same address as its root part.
			// The callback tests depend on this when they cast an untyped object pointer straight
			// to CZeltoCell_Base.
			ASSERT_EQ( pBinding->m_nBaseCount, 1 );
			EXPECT_EQ( pBinding->m_pBases[ 0 ].m_nOffset, 0 );
			EXPECT_EQ( pBinding->m_pBases[ 0 ].m_pClass, row.m_pBase->m_pBinding );
		}
		else
			EXPECT_EQ( pBinding->m_nBaseCount, 0 );
		// The root's own row passes here too, so a class counts as derived from itself.
		EXPECT_TRUE( ZeltoSchemaIsDerivedFrom( pBinding, g_SchemaClass_CZeltoCell_Base.m_pBinding ) );

		// Creation answers null for a class that is not instantiable. The checks after it need an
		// object, so that row ends here.
		CZeltoCell_Base *pCell = ZeltoCreateCellFromBinding( pBinding );
		EXPECT_EQ( pCell != nullptr, row.m_bInstantiable );
		if ( !pCell )
			continue;
		EXPECT_EQ( pCell->GetSchemaClassBinding(), pBinding );
		// Both answers come from the object alone, through a root pointer, so a class that failed
		// to override them would show its base's name here.
		EXPECT_STREQ( pCell->GetClassName(), row.m_pClass->m_pszName );
		// Operation 6 of the root's callback asks the object, so every cell answers with its own class.
		EXPECT_EQ( g_SchemaClass_CZeltoCell_Base.m_pfnCallback( SCHEMA_CLASS_OP_BINDING, pCell ), reinterpret_cast<intptr_t>( pBinding ) );
		ZeltoDeleteCell( pCell );
	}
}

TEST_F( CellsTest, ConstructedCellHasNoNodeNoStateAndAnEmptyStateName )
{
	// The method class is used because it sits at the end of a chain: its constructor also has to
	// run those of the entry, flow and root classes, whose fields are checked along with its own.
	CellHolder<CZeltoCell_Inflow_Method> cell( g_SchemaClass_CZeltoCell_Inflow_Method );
	// Absence has different marks: -1 for the editor node and the entry chunk, 0xFFFF for the
	// state offset, and token 0 for the empty state name. Code that tests for "not set" has to use
	// the right one, as 0 is none of them for the numeric indices.
	EXPECT_EQ( cell->m_nEditorNodeID, -1 );
	EXPECT_EQ( cell->m_nInstanceStateOffset, 0xFFFF );
	EXPECT_STREQ( cell->m_StateMemberName.Get(), "" );
	EXPECT_EQ( cell->m_StateMemberName.m_nToken, 0u );
	EXPECT_EQ( cell->m_EntryChunk, -1 );
	EXPECT_TRUE( cell->m_RegisterMap.IsEmpty() );
	EXPECT_TRUE( cell->m_MethodName.IsEmpty() );
	EXPECT_TRUE( cell->m_Description.IsEmpty() );
	EXPECT_FALSE( cell->m_bIsPublic );
	EXPECT_EQ( cell->m_ReturnType.GetType(), ZVAL_VOID );
	EXPECT_EQ( cell->m_Args.Count(), 0 );

	CellHolder<CZeltoCell_Inflow_ObservableVariableListener> listener( g_SchemaClass_CZeltoCell_Inflow_ObservableVariableListener );
	// The reference uses -1 for "none" as well; a document that lacks the member gives the same
	// value through the class defaults.
	EXPECT_EQ( listener->m_nBlackboardReference, -1 );
	EXPECT_FALSE( listener->m_bSelfReference );

	CellHolder<CZeltoCell_Unknown> unknown( g_SchemaClass_CZeltoCell_Unknown );
	EXPECT_TRUE( unknown->m_UnknownKeys.IsNull() );
}

TEST_F( CellsTest, CellsThatOverrideNothingKeepTheDefaultsOfTheInterface )
{
	// Built directly on the stack, since the schema refuses to create the yielding base. That the
	// empty subclass compiles shows that the base leaves no pure virtual method open.
	CPlainYieldingCell yielding;
	CellHolder<CZeltoCell_BaseRequirement> requirement( g_SchemaClass_CZeltoCell_BaseRequirement );
	CellHolder<CZeltoCell_BaseValue> value( g_SchemaClass_CZeltoCell_BaseValue );
	CellHolder<CZeltoCell_Inflow_EventHandler> handler( g_SchemaClass_CZeltoCell_Inflow_EventHandler );
	// One cell for each of four branches, all held by root pointers, so the calls below go through
	// the virtual interface.
	const CZeltoCell_Base *const cells[] = { &yielding, requirement.m_pCell, value.m_pCell, handler.m_pCell };
	for ( const CZeltoCell_Base *pCell : cells )
	{
		const ZeltoCellStateLayout_t layout = pCell->GetInstanceStateLayout();
		EXPECT_EQ( layout.m_nSize, 0u );
		// The alignment of a cell without state is 1, not 0, so rounding an offset up to it stays
		// valid and adds no padding.
		EXPECT_EQ( layout.m_nAlignment, 1u );
		EXPECT_FALSE( layout.HasState() );
		ZeltoGraphInterfaceEntryList_t entries;
		// The list starts empty, and a cell without interface entries must leave it so.
		pCell->CollectInterfaceEntries( entries );
		EXPECT_EQ( entries.Count(), 0 );
	}

	// Yielding defaults: no per-cursor state, nothing to transfer (success), no reaction.
	EXPECT_EQ( yielding.CreateCursorState(), nullptr );
	COV3TransferSaveContext saveContext;
	COV3TransferLoadContext loadContext;
	// Null is what CreateCursorState returned, so it is also what these calls have to accept. True
	// means that nothing failed, not that something was written; false would make a stateless cell
	// look like a failed transfer.
	EXPECT_TRUE( yielding.SaveCursorState( nullptr, saveContext ) );
	EXPECT_TRUE( yielding.LoadCursorState( nullptr, loadContext ) );
	EXPECT_FALSE( yielding.OnObservableVariableChanged( nullptr, ZeltoSymbol_t( "score" ), 12 ) );
	IZeltoCellDebugInfo info;
	EXPECT_FALSE( yielding.FillDebugInfo( nullptr, &info ) );

	EXPECT_EQ( requirement->CreateRequirementState(), nullptr );
	// The name is an empty text and not null, so it can be compared or printed without a check.
	EXPECT_STREQ( requirement->GetRequirementStateClassName(), "" );
}

TEST_F( CellsTest, DefaultDescriptionReplacesTheTextWithTheClassName )
{
	CellHolder<CZeltoCell_Inflow_BaseEntrypoint> entry( g_SchemaClass_CZeltoCell_Inflow_BaseEntrypoint );
	CellHolder<CZeltoCell_BaseValue> value( g_SchemaClass_CZeltoCell_BaseValue );
	CBufferString text;
	// Old text in the buffer shows whether Describe replaces or appends. The buffer is used again
	// for the second cell, which must likewise remove the first cell's name. The null argument
	// shows that the default description does without it.
	text.Set( "something left from before" );
	entry->Describe( nullptr, text );
	EXPECT_STREQ( text.Get(), "CZeltoCell_Inflow_BaseEntrypoint" );
	value->Describe( nullptr, text );
	EXPECT_STREQ( text.Get(), "CZeltoCell_BaseValue" );
}

TEST_F( CellsTest, IsAFollowsTheFirstBasesUpToTheRoot )
{
	CellHolder<CZeltoCell_Inflow_Method> method( g_SchemaClass_CZeltoCell_Inflow_Method );
	CellHolder<CZeltoCell_Inflow_GraphHook> hook( g_SchemaClass_CZeltoCell_Inflow_GraphHook );
	CellHolder<CZeltoCell_Unknown> unknown( g_SchemaClass_CZeltoCell_Unknown );
	// The comparison starts at the cell's own class and follows its bases by name. A class that
	// exists but lies off that path gives false just as an unknown or empty name does, so false
	// does not tell whether the class exists.
	struct Case
	{
		const CZeltoCell_Base *m_pCell;
		const char *m_pszClass;
		bool m_bExpected;
	} cases[] = {
		{ method.m_pCell, "CZeltoCell_Inflow_Method", true },
		{ method.m_pCell, "CZeltoCell_Inflow_BaseEntrypoint", true },
		{ method.m_pCell, "CZeltoCell_BaseFlow", true },
		{ method.m_pCell, "CZeltoCell_Base", true },
		{ method.m_pCell, "CZeltoCell_Inflow_EventHandler", false }, // a sibling
		{ method.m_pCell, "CZeltoCell_BaseValue", false },
		{ method.m_pCell, "CZelto_Chunk", false },                   // a class of the scope, not a base
		{ method.m_pCell, "CZeltoCell_NoSuchClass", false },
		{ method.m_pCell, "", false },
		{ hook.m_pCell, "CZeltoCell_Inflow_Method", false },
		{ hook.m_pCell, "CZeltoCell_Base", true },
		{ unknown.m_pCell, "CZeltoCell_Base", true },
		{ unknown.m_pCell, "CZeltoCell_BaseFlow", false },
	};
	for ( const Case &c : cases )
		EXPECT_EQ( c.m_pCell->IsA( c.m_pszClass ), c.m_bExpected ) << c.m_pCell->GetClassName() << " IsA " << c.m_pszClass;
}

TEST_F( CellsTest, ClassCallbacksCreateAndDestroyCellsWithoutLeaks )
{
	int64_t nBefore = 0;
	// The row has to stay a reference: the test for the second row compares addresses, and a copy
	// would never match, leaving the baseline at 0.
	for ( const ClassRow &row : kClassTree )
	{
		// Whatever the test framework keeps for its first trace is not the cells'.
		if ( &row == &kClassTree[ 1 ] )
			nBefore = LiveBlocks();
		SCOPED_TRACE( row.m_pClass->m_pszName );
		const SchemaClassCallback_t pfnCallback = row.m_pClass->m_pfnCallback;
		ASSERT_NE( pfnCallback, nullptr );
		EXPECT_EQ( pfnCallback( SCHEMA_CLASS_OP_NONE, nullptr ), 0 );
		// An operation number that the callback does not know is answered with 0, as is the "none"
		// operation.
		EXPECT_EQ( pfnCallback( 7, nullptr ), 0 );
		if ( !row.m_bInstantiable )
		{
			// For a class that cannot be created, 0 means that the operation is not offered. Even
			// deleting null gives 0 here, while an instantiable class answers 1 to the same call.
			EXPECT_EQ( pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ), 0 );
			EXPECT_EQ( pfnCallback( SCHEMA_CLASS_OP_DELETE, nullptr ), 0 );
			continue;
		}
		EXPECT_EQ( pfnCallback( SCHEMA_CLASS_OP_DELETE, nullptr ), 1 );

		// Allocate and free.
		void *pObject = reinterpret_cast<void *>( pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ) );
		ASSERT_NE( pObject, nullptr );
		// The cast from an untyped pointer holds because the root part lies at offset 0. The value
		// proves that the constructor ran and the memory was not merely allocated.
		EXPECT_EQ( static_cast<CZeltoCell_Base *>( pObject )->m_nEditorNodeID, -1 );
		EXPECT_EQ( pfnCallback( SCHEMA_CLASS_OP_DELETE, pObject ), 1 );

		// Construct and destruct in place.
		alignas( 16 ) unsigned char storage[ 512 ];
		// Must come before the construction: a class that outgrew the 512 bytes would otherwise
		// write past the array. Enlarge the array if a cell class gets bigger.
		ASSERT_LE( size_t( row.m_pClass->m_nSize ), sizeof( storage ) );
		// Fills the storage with a pattern, so a field that the constructor leaves alone reads as
		// 0xcd bytes and not by luck as its expected value.
		memset( storage, 0xcd, sizeof( storage ) );
		EXPECT_EQ( pfnCallback( SCHEMA_CLASS_OP_CONSTRUCT, storage ), reinterpret_cast<intptr_t>( storage ) );
		CZeltoCell_Base *pInPlace = reinterpret_cast<CZeltoCell_Base *>( storage );
		EXPECT_EQ( pInPlace->m_nInstanceStateOffset, 0xFFFF );
		EXPECT_EQ( pInPlace->GetSchemaClassBinding(), row.m_pClass->m_pBinding );
		// The destruct operation ends the object but leaves its memory alone. The delete operation
		// would pass this stack array to the allocator.
		EXPECT_EQ( pfnCallback( SCHEMA_CLASS_OP_DESTRUCT, storage ), 1 );
	}
	EXPECT_EQ( LiveBlocks(), nBefore );
}

TEST_F( CellsTest, CellsAreDestroyedThroughTheirOwnClassCallbackWithEverythingTheyHold )
{
	// Declared outside the inner block, so the document's own blocks are alive both at the
	// baseline and at the final count and cancel out.
	Document document;
	int64_t nBefore = 0;
	{
		TableBuilder cell = document.Cell( "CZeltoCell_Inflow_Method" );
		// The long texts, nested types and argument list make the cell own several heap blocks.
		// Deleting it as a plain root object would leave those behind, and the final count would
		// show it.
		cell.Int( "m_nEditorNodeID", 3 ).Text( "m_MethodName", "A method name longer than the inline text of a node" );
		cell.Text( "m_Description", "Its description, long enough to need a heap block of its own" );
		TableBuilder map = cell.Table( "m_RegisterMap" );
		map.Table( "m_Inparams" ).Int( "a", 0 ).Int( "b", 1 );
		map.Table( "m_Outparams" ).Int( "retval", 2 );
		cell.Text( "m_ReturnType", "ZVAL_ARRAY:ZVAL_ARRAY:ZVAL_STRING" );
		Orvane3 *pArgs = cell.Add( "m_Args" );
		// The array gets its size first; the elements are then fetched and filled in place. The
		// second one has no type, so loading also meets an argument with a member missing.
		pArgs->SetArrayCount( 2 );
		TableBuilder( pArgs->GetArrayElement( 0 ) ).Text( "m_Name", "the first argument's long name" ).Text( "m_Type", "ZVAL_ARRAY:ZVAL_INT" );
		TableBuilder( pArgs->GetArrayElement( 1 ) ).Text( "m_Name", "b" ).Text( "m_Description", "a long description of the second one" );

		for ( int i = 0; i < 3; ++i )
		{
			// The first load builds the class defaults and interns the names, which stay for the module's life.
			if ( i == 1 )
			{
				// The log grows with each class lookup. It is emptied before both counts, or its
				// records would look like leaked cells.
				m_Service.ClearEventLog(); // the service's own record of the class lookups
				nBefore = LiveBlocks();
			}
			LoadedCell loaded;
			EXPECT_EQ( LoadCell( loaded, document.Root() ), "" );
			ASSERT_NE( loaded.m_pCell, nullptr );
			EXPECT_EQ( static_cast<CZeltoCell_Inflow_Method *>( loaded.m_pCell )->m_Args.Count(), 2 );
		}
		// A slot that holds a cell gets the new one; the old one is destroyed.
		LoadedCell reused;
		// The second load finds the slot occupied. If it only overwrote the pointer, the first
		// cell would be lost and the count below would be too high.
		EXPECT_EQ( LoadCell( reused, document.Root() ), "" );
		EXPECT_EQ( LoadCell( reused, document.Root() ), "" );
		// Deleting a null cell does nothing, so callers need no check.
		ZeltoDeleteCell( nullptr );
	}
	m_Service.ClearEventLog();
	EXPECT_EQ( LiveBlocks(), nBefore );
}
