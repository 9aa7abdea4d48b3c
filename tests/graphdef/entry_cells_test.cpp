// The entry-point cells: their one-line descriptions (with the register map's text) and the entries they add to
// the graph interface description.
#include "cells_testing.h"
#include "foundation/stringtoken.h"
#include "kovo0/bufferstring.h"
#include "testkit.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graph_interface_entry.h"
#include "zelto_system/graphdef/graphdef.h"

using namespace celltest;

namespace
{

// Inputs a (register 1) and b (register 2, movable), output c (register 3).
void FillSampleMap( ZeltoRegisterMap_t &map )
{
	// Each member maps a parameter name to its register number.
	TableBuilder( &map.m_Inparams ).Int( "a", 1 ).Int( "b", 2 );
	// The 1 here is a flag and not a register. The register of "b" is still the 2 from m_Inparams,
	// which is why the text below reads "R2*MOVE=>b".
	TableBuilder( &map.m_InparamsWhichCanBeMoved ).Int( "b", 1 );
	TableBuilder( &map.m_Outparams ).Int( "c", 3 );
}

std::string Describe( const CZeltoCell_Base &cell, const CZeltoGraphDef *pDefinition = nullptr )
{
	CBufferString text;
	// The leftover text shows that Describe replaces the buffer's content: if it appended, every
	// comparison would begin with "old text".
	text.Set( "old text" );
	cell.Describe( pDefinition, text );
	return text.Get();
}

} // namespace

TEST_F( CellsTest, EntryCellsDescribeThemselvesOnOneLine )
{
	CellHolder<CZeltoCell_Inflow_Method> method( g_SchemaClass_CZeltoCell_Inflow_Method );
	// A freshly made cell has an empty name, entry chunk -1 and empty maps, and an empty map
	// prints as "{}" without inner spaces.
	EXPECT_EQ( Describe( *method ), "CZeltoCell_Inflow_Method '' --> Chunk-1:  in {} out {}" );
	method->m_MethodName.SetText( "Spawn" );
	method->m_EntryChunk = 3;
	FillSampleMap( method->m_RegisterMap );
	// Inputs read register to name and outputs name to register, following the direction of the
	// data. The movable input swaps "->" for "*MOVE=>".
	EXPECT_EQ( Describe( *method ), "CZeltoCell_Inflow_Method 'Spawn' --> Chunk3:  in { R1->a, R2*MOVE=>b } out { c->R3 }" );

	CellHolder<CZeltoCell_Inflow_EventHandler> event( g_SchemaClass_CZeltoCell_Inflow_EventHandler );
	event->m_EventName.SetText( "OnDamaged" );
	// Chunk 0 is a real entry chunk, distinct from the unset -1 above.
	event->m_EntryChunk = 0;
	EXPECT_EQ( Describe( *event ), "CZeltoCell_Inflow_EventHandler 'OnDamaged' --> Chunk0:  in {} out {}" );

	CellHolder<CZeltoCell_Inflow_GraphHook> hook( g_SchemaClass_CZeltoCell_Inflow_GraphHook );
	hook->m_HookName.SetText( "Think" );
	hook->m_EntryChunk = 12;
	TableBuilder( &hook->m_RegisterMap.m_Outparams ).Int( "retval", 4 );
	EXPECT_EQ( Describe( *hook ), "CZeltoCell_Inflow_GraphHook 'Think' --> Chunk12:  in {} out { retval->R4 }" );

	CellHolder<CZeltoCell_Inflow_EntOutputHandler> output( g_SchemaClass_CZeltoCell_Inflow_EntOutputHandler );
	output->m_SourceEntity.SetText( "door" );
	output->m_SourceOutput.SetText( "OnOpen" );
	output->m_EntryChunk = 2;
	// This cell is identified by two names, the source entity and its output, quoted separately
	// and joined by a dot.
	EXPECT_EQ( Describe( *output ), "CZeltoCell_Inflow_EntOutputHandler 'door'.'OnOpen' --> Chunk2:  in {} out {}" );
}

TEST_F( CellsTest, VariableListenerNamesItsVariableFromTheDefinitionsReference )
{
	CZeltoGraphDef definition;
	// Two references are made and only the second is filled in, so a lookup that ignored the index
	// and took the first would not find "Alarm".
	ZeltoGraphDef_SetBlackboardReferencesCount( &definition.m_BlackboardReferences, 2 );
	definition.m_BlackboardReferences[ 1 ].m_BlackboardResource.SetText( "blackboards/level.vzelto" );
	definition.m_BlackboardReferences[ 1 ].m_NodeName = _MakeGlobalSymbol( "Alarm" );
	definition.m_BlackboardReferences[ 1 ].m_nNodeID = 77;

	CellHolder<CZeltoCell_Inflow_ObservableVariableListener> listener( g_SchemaClass_CZeltoCell_Inflow_ObservableVariableListener );
	listener->m_nBlackboardReference = 1;
	listener->m_EntryChunk = 4;
	TableBuilder( &listener->m_RegisterMap.m_Outparams ).Int( "previous_value", 0 ).Int( "current_value", 1 );
	// The quoted variable part combines two fields of reference 1: the node name "Alarm" and, in
	// brackets, the node ID 77.
	EXPECT_EQ( Describe( *listener, &definition ),
		"CZeltoCell_Inflow_ObservableVariableListener 'blackboards/level.vzelto'.'Alarm (77)' --> Chunk4:  in {} out { previous_value->R0, "
		"current_value->R1 }" );

	// A variable of the graph itself: "self", whatever the reference's resource is.
	listener->m_bSelfReference = true;
	// Only the resource text changes to "self". The name and ID still come from reference 1, so
	// the index has to stay valid for a self reference too.
	EXPECT_EQ( Describe( *listener, &definition ),
		"CZeltoCell_Inflow_ObservableVariableListener 'self'.'Alarm (77)' --> Chunk4:  in {} out { previous_value->R0, current_value->R1 }" );

	// An index the definition has no reference for (or no definition) names nothing, and reads nothing outside.
	listener->m_bSelfReference = false;
	// With two references the valid indices are 0 and 1. The values tried are one below the range,
	// the first one past its end, and one far outside.
	for ( int16_t nIndex : { int16_t( -1 ), int16_t( 2 ), int16_t( 30000 ) } )
	{
		listener->m_nBlackboardReference = nIndex;
		// With no reference found, the resource and name are empty and the ID prints as
		// 4294967295, which is -1 taken as an unsigned 32-bit number.
		EXPECT_EQ( Describe( *listener, &definition ),
			"CZeltoCell_Inflow_ObservableVariableListener ''.' (4294967295)' --> Chunk4:  in {} out { previous_value->R0, current_value->R1 }" );
	}
	// The index is made valid again, so the missing definition alone accounts for the empty names.
	listener->m_nBlackboardReference = 1;
	EXPECT_EQ( Describe( *listener, nullptr ),
		"CZeltoCell_Inflow_ObservableVariableListener ''.' (4294967295)' --> Chunk4:  in {} out { previous_value->R0, current_value->R1 }" );
}

TEST_F( CellsTest, MethodCellAddsOneMethodEntryPublicOrNot )
{
	CellHolder<CZeltoCell_Inflow_Method> method( g_SchemaClass_CZeltoCell_Inflow_Method );
	method->m_MethodName.SetText( "GetScore" );
	method->m_Description.Set( "The player's score." );
	method->m_ReturnType.InitWithName( ZVAL_SCHEMA_ENUM, "ScoreKind_t" );
	method->m_Args.SetCount( 2 ); // the second argument has no name and no description
	// The reference points into m_Args, so it holds only while the array is not resized. Its last
	// use comes before the RemoveAll below.
	CZeltoRuntimeMethodArg &first = method->m_Args[ 0 ];
	first.m_Name.Set( "PlayerIndex" );
	first.m_Description = "Whose score.";
	// The array type has to be set first, as the element type is reached through it.
	first.m_Type.SetType( ZVAL_ARRAY );
	first.m_Type.GetElementType()->SetType( ZVAL_INT );

	ZeltoGraphInterfaceEntryList_t entries;
	// Puts an entry in the list beforehand, so the method's own entry must land at index 1.
	entries.AddToTail(); // what the caller had stays
	method->CollectInterfaceEntries( entries );
	ASSERT_EQ( entries.Count(), 2 );
	const ZeltoGraphInterfaceEntry_t &entry = entries[ 1 ];
	EXPECT_EQ( entry.m_nKind, ZELTO_INTERFACE_ENTRY_METHOD );
	EXPECT_STREQ( entry.m_Name.String(), "GetScore" );
	EXPECT_EQ( entry.m_Name.m_Symbol, method->m_MethodName.m_Symbol );
	EXPECT_STREQ( entry.m_Description.Get(), "The player's score." );
	EXPECT_TRUE( entry.m_ReturnType == method->m_ReturnType );
	EXPECT_FALSE( entry.m_bIsPublic ) << "a private method is listed too";
	// The value type plays no part in a method entry and stays void; the method's result is in
	// m_ReturnType.
	EXPECT_EQ( entry.m_ValueType.GetType(), ZVAL_VOID );
	ASSERT_EQ( entry.m_Params.Count(), 2 );
	EXPECT_STREQ( entry.m_Params[ 0 ].m_Name.Get(), "PlayerIndex" );
	// The name keeps its spelling, but its token equals that of the lower-case text, so lookups by
	// token ignore case.
	EXPECT_EQ( entry.m_Params[ 0 ].m_Name.m_nToken, MakeStringToken( "playerindex" ) );
	EXPECT_STREQ( entry.m_Params[ 0 ].m_Description.Get(), "Whose score." );
	EXPECT_TRUE( entry.m_Params[ 0 ].m_Type == first.m_Type );
	// Equal types with different element pointers show a deep copy. A shared element would tie the
	// entry to the cell's argument, which is removed further down.
	EXPECT_NE( entry.m_Params[ 0 ].m_Type.GetElementType(), first.m_Type.GetElementType() ) << "the type is a copy";
	EXPECT_STREQ( entry.m_Params[ 1 ].m_Name.Get(), "" );
	// An unnamed argument still gets its parameter slot, with token 0, so positions in m_Params
	// match those in m_Args.
	EXPECT_EQ( entry.m_Params[ 1 ].m_Name.m_nToken, 0u );
	EXPECT_STREQ( entry.m_Params[ 1 ].m_Description.Get(), "" );

	method->m_bIsPublic = true;
	// Ends the life of the argument that "first" refers to, so that reference must not be used
	// from here on.
	method->m_Args.RemoveAll();
	entries.RemoveAll();
	method->CollectInterfaceEntries( entries );
	ASSERT_EQ( entries.Count(), 1 );
	EXPECT_TRUE( entries[ 0 ].m_bIsPublic );
	EXPECT_EQ( entries[ 0 ].m_Params.Count(), 0 );
}

TEST_F( CellsTest, EntityOutputCellAddsAnEntityOutputHandlerEntry )
{
	CellHolder<CZeltoCell_Inflow_EntOutputHandler> output( g_SchemaClass_CZeltoCell_Inflow_EntOutputHandler );
	output->m_SourceEntity.SetText( "door" );
	output->m_SourceOutput.SetText( "OnOpen" );
	ZeltoGraphInterfaceEntryList_t entries;
	output->CollectInterfaceEntries( entries );
	ASSERT_EQ( entries.Count(), 1 );
	EXPECT_EQ( entries[ 0 ].m_nKind, ZELTO_INTERFACE_ENTRY_ENTITY_OUTPUT_HANDLER );
	// The entry name is composed from both source names, as entity, "::", output and a fixed
	// suffix.
	EXPECT_STREQ( entries[ 0 ].m_Name.String(), "door::OnOpen (Entity Output Handler)" );
	// The symbol made from differently cased text is the same, so m_Symbol compares without regard
	// to case.
	EXPECT_EQ( entries[ 0 ].m_Name.m_Symbol, _MakeGlobalSymbol( "DOOR::ONOPEN (entity output handler)" ) );
	EXPECT_STREQ( entries[ 0 ].m_Description.Get(), "door::OnOpen (Entity Output Handler)" );
	EXPECT_EQ( entries[ 0 ].m_SourceEntity.m_Symbol, output->m_SourceEntity.m_Symbol );
	// Compares the case-sensitive symbol, which shows that the exact spelling of the output name
	// is carried over as well.
	EXPECT_EQ( entries[ 0 ].m_SourceOutput.m_SymbolCaseSensitive, output->m_SourceOutput.m_SymbolCaseSensitive );
	EXPECT_TRUE( entries[ 0 ].m_TargetEntity.IsEmpty() );

	CellHolder<CZeltoCell_Inflow_EntOutputHandler> unnamed( g_SchemaClass_CZeltoCell_Inflow_EntOutputHandler );
	// The list is not cleared, so this entry is appended at index 1. A cell with neither name set
	// is still listed, with only the separator and suffix as its name.
	unnamed->CollectInterfaceEntries( entries );
	ASSERT_EQ( entries.Count(), 2 );
	EXPECT_STREQ( entries[ 1 ].m_Name.String(), ":: (Entity Output Handler)" );
}

TEST_F( CellsTest, CellsAddTheirEntriesInTheOrderTheyAreAsked )
{
	CellHolder<CZeltoCell_Inflow_Method> first( g_SchemaClass_CZeltoCell_Inflow_Method );
	CellHolder<CZeltoCell_Inflow_EventHandler> event( g_SchemaClass_CZeltoCell_Inflow_EventHandler );
	CellHolder<CZeltoCell_Inflow_EntOutputHandler> output( g_SchemaClass_CZeltoCell_Inflow_EntOutputHandler );
	CellHolder<CZeltoCell_Inflow_Method> second( g_SchemaClass_CZeltoCell_Inflow_Method );
	first->m_MethodName.SetText( "First" );
	second->m_MethodName.SetText( "Second" );
	output->m_SourceEntity.SetText( "relay" );
	output->m_SourceOutput.SetText( "OnTrigger" );

	ZeltoGraphInterfaceEntryList_t entries;
	// The event handler sits between two cells that do add entries, and the calls go through base
	// pointers as they would for a mixed list of cells.
	const CZeltoCell_Base *const cells[] = { first.m_pCell, event.m_pCell, output.m_pCell, second.m_pCell };
	for ( const CZeltoCell_Base *pCell : cells )
		pCell->CollectInterfaceEntries( entries );
	// Four cells give three entries, because the event handler adds none. The others close up
	// without a gap and keep the order of the calls.
	ASSERT_EQ( entries.Count(), 3 );
	EXPECT_STREQ( entries[ 0 ].m_Name.String(), "First" );
	EXPECT_STREQ( entries[ 1 ].m_Name.String(), "relay::OnTrigger (Entity Output Handler)" );
	EXPECT_STREQ( entries[ 2 ].m_Name.String(), "Second" );
}
