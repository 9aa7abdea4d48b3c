// The read-only queries of a definition: identity, variables by index and by name, public outputs, referenced
// blackboards, domain values, the interface description, cells by class, method cells and the call info of an
// instruction, on small definitions built in code.
#include <string>
#include <vector>

#include "graphdef_in_code.h"

using namespace graphdef_testing;

namespace
{

// A method cell class of the tests whose schema class reaches the method class through a first base that does not
// sit at offset 0 of the object: class walks that ignore base offsets reach the method class, the method lookup
// (which takes only bases at offset 0) does not.
class CTestOffsetMethodCell final : public CZeltoCell_Inflow_Method
{
public:
	// Class queries on this cell start from the record returned here. That record is blank until
	// AddOffsetMethodCell has filled it, so a cell of this class should be created through that
	// helper and not with a bare new.
	const SchemaClassInfo_t *GetSchemaClassBinding() const override { return &s_Class; }

	// Only the delete operation is answered, with 1 for done; every other operation gives 0 and
	// leaves the object alone. The cast back to the concrete type matters, because a void pointer
	// carries no destructor to run.
	static intptr_t Callback( uint32_t nOperation, void *pArgument )
	{
		if ( nOperation != SCHEMA_CLASS_OP_DELETE )
			return 0;
		delete static_cast<CTestOffsetMethodCell *>( pArgument );
		return 1;
	}

	// Both records are static because the class info keeps a pointer to the base record and cells
	// hand out a pointer to the class info; neither may go away while a cell exists.
	static SchemaBaseClassInfo_t s_Base;
	static SchemaClassInfo_t s_Class;
};

SchemaBaseClassInfo_t CTestOffsetMethodCell::s_Base = {};
SchemaClassInfo_t CTestOffsetMethodCell::s_Class = {};

// Creates the cell, names it and appends it to the definition's cells; the returned pointer is for
// comparisons in the tests. Each call rewrites the shared class records with the same values, so
// calling it more than once changes nothing for cells that already exist.
CTestOffsetMethodCell *AddOffsetMethodCell( CZeltoGraphDef &def, const char *pMethodName )
{
	// The 8 exists only in this schema record: the C++ class derives from the method cell in the
	// ordinary way, and only code that reads the record sees an offset. Reading the base's binding
	// here, at run time, also avoids depending on the order in which static objects of different
	// source files are initialised.
	CTestOffsetMethodCell::s_Base = SchemaBaseClassInfo_t{ 8, g_SchemaClass_CZeltoCell_Inflow_Method.m_pBinding };
	SchemaClassInfo_t &info = CTestOffsetMethodCell::s_Class;
	// The record is its own binding, so code that follows m_pBinding from it arrives at the same
	// record.
	info.m_pBinding = &info;
	info.m_pszName = "CTestOffsetMethodCell";
	info.m_nSize = int32_t( sizeof( CTestOffsetMethodCell ) );
	info.m_nBaseCount = 1;
	info.m_pBases = &CTestOffsetMethodCell::s_Base;
	info.m_pfnCallback = &CTestOffsetMethodCell::Callback;
	auto *pCell = new CTestOffsetMethodCell;
	pCell->m_MethodName.SetText( pMethodName );
	def.m_Cells.AddToTail( pCell );
	return pCell;
}

// Cells of several classes (and a null one), indexed as the cases below name them.
struct CellsFixture
{
	// The pointers below refer to cells that sit in this definition, so they are usable only as
	// long as the fixture lives.
	CZeltoGraphDef def;
	CZeltoCell_Inflow_Method *pSpawn;
	CZeltoCell_Inflow_Method *pSpawnAgain;
	CZeltoCell_Inflow_EventHandler *pEvent;
	CZeltoCell_Inflow_EntOutputHandler *pOutput;
	CZeltoCell_BaseValue *pValue;
	CTestOffsetMethodCell *pOffset;

	// The order of the calls fixes the cell order, which differs from the order of the members
	// above: value 0, offset method 1, event handler 2, null 3, first method 4, output handler 5,
	// second method 6. The expected lists of the class query rely on it.
	CellsFixture()
	{
		pValue = AddCell<CZeltoCell_BaseValue>( def, g_SchemaClass_CZeltoCell_BaseValue, 10 );
		pOffset = AddOffsetMethodCell( def, "Explode" );
		pEvent = AddCell<CZeltoCell_Inflow_EventHandler>( def, g_SchemaClass_CZeltoCell_Inflow_EventHandler, 11 );
		pEvent->m_EventName.SetText( "Spawn" ); // a name, but not a method's
		// The null slot lies in the middle on purpose of the checks: both ordinary method cells
		// come after it, so a walk that stopped at a null cell would miss them.
		def.m_Cells.AddToTail( nullptr );
		pSpawn = AddCell<CZeltoCell_Inflow_Method>( def, g_SchemaClass_CZeltoCell_Inflow_Method, 12 );
		pSpawn->m_MethodName.SetText( "Spawn" );
		pOutput = AddCell<CZeltoCell_Inflow_EntOutputHandler>( def, g_SchemaClass_CZeltoCell_Inflow_EntOutputHandler, 13 );
		pSpawnAgain = AddCell<CZeltoCell_Inflow_Method>( def, g_SchemaClass_CZeltoCell_Inflow_Method, 14 );
		// Differs from the first method's name only in case, so a lookup that ignores case has two
		// candidates and must settle on the earlier cell.
		pSpawnAgain->m_MethodName.SetText( "SPAWN" );
	}
};

} // namespace

// Checks the plain getters twice, on an untouched definition and after each field has been set,
// through the const interface that readers use.
TEST( GraphDefQueries, IdentityAndStorageLayoutAreCopiesOfTheFields )
{
	CZeltoGraphDef def;
	EXPECT_TRUE( def.GetParentMapName().IsEmpty() );
	EXPECT_EQ( def.GetDomainSubType().m_nType, ZVAL_VOID );

	def.m_DomainIdentifier.SetText( "ZeltoTest" );
	def.m_ParentMapName.SetText( "maps/arena" );
	def.m_DomainSubType = TypeOf( "ZVAL_ARRAY:ZVAL_TEST_HANDLE:fake_derived_a" );
	def.m_nInstanceStorageSize = 17;
	def.m_nInstanceStorageAlignment = 4;

	const IZeltoGraphDef &view = def;
	EXPECT_STREQ( view.GetDomainIdentifier().String(), "ZeltoTest" );
	EXPECT_STREQ( view.GetParentMapName().String(), "maps/arena" );
	const CZeltoValueFullType subType = view.GetDomainSubType();
	EXPECT_TRUE( subType == def.m_DomainSubType );
	// Equal value but different element address: the getter returns the type by value, and the
	// copy has an element type of its own. Were the pointer shared, two types would refer to one
	// element.
	EXPECT_NE( subType.GetElementType(), def.m_DomainSubType.GetElementType() ) << "a deep copy";
	const ZeltoGraphStorageLayout_t layout = view.GetStorageLayout();
	EXPECT_EQ( layout.m_nSize, 17u );
	EXPECT_EQ( layout.m_nAlignment, 4u );
	EXPECT_EQ( view.GetSchemaClassBinding(), g_SchemaClass_CZeltoGraphDef.m_pBinding );
}

// An index outside 0 to count - 1 is an allowed input for each of these getters and yields a fixed
// neutral value. Callers can therefore pass a failed lookup's -1 straight on.
TEST( GraphDefQueries, VariablesByIndexGiveNeutralAnswersOutOfRange )
{
	CZeltoGraphDef def;
	AddVar( def, "Health", "ZVAL_FLOAT", 40 );
	AddVar( def, "Items", "ZVAL_ARRAY:ZVAL_INT", 41 );
	// The references are taken only after both variables have been added, since adding an element
	// can move the records and leave an earlier reference dangling.
	CZelto_Variable &health = def.m_Vars[ 0 ];
	health.m_Description = "hit points";
	health.m_DefaultValue.SetDouble( 100.0 );
	health.m_nKeysSource = ZeltoVariableKeysSource_t::WRLD;
	health.m_bIsPublicBlackboardVariable = true;
	CZelto_Variable &items = def.m_Vars[ 1 ];
	items.m_bIsObservable = true;
	const IZeltoGraphDef &view = def;
	EXPECT_EQ( view.GetVariableCount(), 2 );

	// With two variables, rows 0 and 1 are valid. The others try both edges, -1 and 2, then a
	// further negative index and the largest int32_t, where a bounds check that adds to the index
	// would overflow.
	struct Case
	{
		int32_t nVar;
		const char *pName;
		const char *pDescription;
		int32_t nEditorNodeID;
		ZeltoVariableKeysSource_t nKeysSource;
		bool bPublicBlackboard;
		bool bObservable;
		const char *pType;
	} cases[] = {
		{ 0, "Health", "hit points", 40, ZeltoVariableKeysSource_t::WRLD, true, false, "ZVAL_FLOAT" },
		{ 1, "Items", "", 41, ZeltoVariableKeysSource_t::PRIVATE, false, true, "ZVAL_ARRAY:ZVAL_INT" },
		{ -1, "", "", -1, ZeltoVariableKeysSource_t::PRIVATE, false, false, "ZVAL_VOID" },
		{ 2, "", "", -1, ZeltoVariableKeysSource_t::PRIVATE, false, false, "ZVAL_VOID" },
		{ -7, "", "", -1, ZeltoVariableKeysSource_t::PRIVATE, false, false, "ZVAL_VOID" },
		{ 0x7fffffff, "", "", -1, ZeltoVariableKeysSource_t::PRIVATE, false, false, "ZVAL_VOID" },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.nVar );
		EXPECT_STREQ( view.GetVariableName( c.nVar ), c.pName );
		EXPECT_STREQ( view.GetVariableDescription( c.nVar ), c.pDescription );
		EXPECT_EQ( view.GetVariableEditorNodeID( c.nVar ), c.nEditorNodeID );
		EXPECT_EQ( view.GetVariableKeysSource( c.nVar ), c.nKeysSource );
		EXPECT_EQ( view.IsVariablePublicBlackboard( c.nVar ), c.bPublicBlackboard );
		EXPECT_EQ( view.IsVariableObservable( c.nVar ), c.bObservable );
		// The type is compared in its text form, so that nested types such as an array of ints are
		// checked together with their element type.
		CBufferStringN<64> type;
		view.GetVariableType( c.nVar ).ToText( type );
		EXPECT_STREQ( type.Get(), c.pType );
	}

	// The document of a variable, and one shared null document for every index out of range.
	EXPECT_EQ( &view.GetVariableDefaultValue( 0 ), &health.m_DefaultValue );
	// Variable 1 never had a default set, so a null document does not by itself mean that the
	// index was bad; the count has to be consulted for that.
	EXPECT_TRUE( view.GetVariableDefaultValue( 1 ).IsNull() );
	EXPECT_TRUE( view.GetVariableDefaultValue( -1 ).IsNull() );
	// Comparing addresses shows that both bad indices, one below and one above the range, return a
	// reference to the same object and not to a temporary.
	EXPECT_EQ( &view.GetVariableDefaultValue( -1 ), &view.GetVariableDefaultValue( 2 ) );
	// The same holds for the type: one shared invalid type, without sub type.
	EXPECT_EQ( &view.GetVariableType( -1 ), &view.GetVariableType( 2 ) );
	EXPECT_EQ( view.GetVariableType( 2 ).GetElementType(), nullptr );
	// For a valid index the reference leads to the variable's own type, not to a copy, so it is
	// good only as long as the variable stays in place.
	EXPECT_EQ( &view.GetVariableType( 1 ), &items.m_Type );
}

TEST( GraphDefQueries, VariablesAreFoundByNameIgnoringCaseAndByEditorNode )
{
	CZeltoGraphDef def;
	AddVar( def, "Health", "ZVAL_FLOAT", 7 );
	AddVar( def, "Armor", "ZVAL_INT", 8 );
	// Repeats the name of variable 0 in other case and also its node ID 7, so both lookups below
	// have two candidates, 0 and 2, and must return 0.
	AddVar( def, "HEALTH", "ZVAL_INT", 7 );
	const struct
	{
		// "Armo" is a prefix of "Armor" and must not match, as whole names are compared. Empty and
		// null names are accepted as input and find nothing.
		const char *pName;
		int32_t nFound;
	} byName[] = { { "Health", 0 }, { "health", 0 }, { "ARMOR", 1 }, { "Armo", -1 }, { "", -1 }, { nullptr, -1 } };
	for ( const auto &c : byName )
		EXPECT_EQ( def.FindVariableByName( c.pName ), c.nFound ) << ( c.pName ? c.pName : "(null)" );

	EXPECT_EQ( def.FindVariableByEditorNodeID( 7 ), 0 ) << "the first of two";
	EXPECT_EQ( def.FindVariableByEditorNodeID( 8 ), 1 );
	EXPECT_EQ( def.FindVariableByEditorNodeID( 9 ), -1 );
	// A variable is constructed with node ID -1, but the three here were given 7, 8 and 7, so
	// looking for -1 has nothing to match.
	EXPECT_EQ( def.FindVariableByEditorNodeID( -1 ), -1 );
}

TEST( GraphDefQueries, PublicOutputNames )
{
	CZeltoGraphDef def;
	AddPublicOutput( def, "OnDone" );
	// An output without a name still takes up index 1. Its name reads as an empty string, the same
	// answer as for the indices 2 and -1 that do not exist.
	AddPublicOutput( def, nullptr );
	const struct
	{
		int32_t nOutput;
		const char *pName;
	} cases[] = { { 0, "OnDone" }, { 1, "" }, { 2, "" }, { -1, "" } };
	for ( const auto &c : cases )
		EXPECT_STREQ( def.GetPublicOutputName( c.nOutput ), c.pName ) << c.nOutput;
}

// Five references give two names: the first and third are new, the second has no resource name and
// is skipped, the fourth equals the first when case is ignored, and the fifth repeats the third.
TEST( GraphDefQueries, ReferencedBlackboardsAreListedOnceEachInOrderOfFirstReference )
{
	CZeltoGraphDef def;
	AddBlackboardReference( def, "graphs/Shared.vzelto", "Health", 3 );
	AddBlackboardReference( def, nullptr, "Orphan", 4 );
	AddBlackboardReference( def, "graphs/other.vzelto", "Armor", 5 );
	AddBlackboardReference( def, "GRAPHS/shared.VZELTO", "Ammo", 6 );
	AddBlackboardReference( def, "graphs/other.vzelto", "Ammo", 7 );

	CUtlVector<ZeltoSymbol_t> names;
	// An entry present before the call makes clearing visible; with the two names found, the count
	// must be 3.
	names.AddToTail( ZeltoSymbol_t( "kept" ) );
	def.GetReferencedBlackboards( names );
	ASSERT_EQ( names.Count(), 3 );
	EXPECT_STREQ( names[ 0 ].String(), "kept" ) << "appended, not cleared";
	EXPECT_STREQ( names[ 1 ].String(), "graphs/Shared.vzelto" ) << "the spelling of the first reference";
	EXPECT_STREQ( names[ 2 ].String(), "graphs/other.vzelto" );
}

// The query filters by kind and keeps the order of the records, so "door" comes before "Lamp"
// although "hud" lies between them.
TEST( GraphDefQueries, DomainValuesOfOneKindAreAppendedInOrder )
{
	CZeltoGraphDef def;
	AddDomainValue( def, ZeltoDomainValueType_t::ENTITY_NAME, "door", "ZVAL_ENTITY_NAME" );
	AddDomainValue( def, ZeltoDomainValueType_t::PANEL_ID, "hud", "ZVAL_LUMORA_PANEL_HANDLE" );
	AddDomainValue( def, ZeltoDomainValueType_t::ENTITY_NAME, "Lamp", "ZVAL_ENTITY_NAME" );
	// INVALID is compared like any other kind: asking for it returns this record. COUNT, which no
	// record carries, returns nothing and leaves the caller's list as it was.
	AddDomainValue( def, ZeltoDomainValueType_t::INVALID, "odd", "ZVAL_INT" );

	const struct
	{
		ZeltoDomainValueType_t nType;
		std::vector<std::string> names;
	} cases[] = {
		{ ZeltoDomainValueType_t::ENTITY_NAME, { "old", "door", "Lamp" } },
		{ ZeltoDomainValueType_t::PANEL_ID, { "old", "hud" } },
		{ ZeltoDomainValueType_t::INVALID, { "old", "odd" } },
		{ ZeltoDomainValueType_t::COUNT, { "old" } },
	};
	for ( const auto &c : cases )
	{
		CUtlVector<CGlobalSymbolCaseSensitive> values;
		values.AddToTail( _MakeGlobalSymbolCaseSensitive( "old" ) );
		def.GetDomainValuesOfType( c.nType, values );
		std::vector<std::string> names;
		for ( const CGlobalSymbolCaseSensitive &value : values )
			names.push_back( value.String() );
		EXPECT_EQ( names, c.names ) << int( c.nType );
	}
}

// The value cell and the null cell contribute no entries, so the list begins directly with the
// outputs.
TEST_F( DefinitionTest, InterfaceOfOutputsAndVariablesFollowsCellsThatAddNothing )
{
	CZeltoGraphDef def;
	AddCell<CZeltoCell_BaseValue>( def, g_SchemaClass_CZeltoCell_BaseValue, 1 );
	def.m_Cells.AddToTail( nullptr );
	AddPublicOutput( def, "OnA" );
	AddPublicOutput( def, "OnB" );
	AddVar( def, "x", "ZVAL_INT" );
	AddVar( def, "y", "ZVAL_INT" );
	AddVar( def, "z", "ZVAL_INT" );

	ZeltoGraphInterfaceEntryList_t entries;
	def.CollectInterfaceEntries( entries );
	std::vector<int> kinds;
	std::vector<std::string> names;
	for ( const ZeltoGraphInterfaceEntry_t &entry : entries )
	{
		kinds.push_back( entry.m_nKind );
		names.push_back( entry.m_Name.String() );
	}
	// The kinds are written as plain numbers here, which ties the test to their values: 1 for the
	// two outputs, then 2 for the three variables. Reordering the constants would fail here.
	EXPECT_EQ( kinds, ( std::vector<int>{ 1, 1, 2, 2, 2 } ) );
	EXPECT_EQ( names, ( std::vector<std::string>{ "OnA", "OnB", "x", "y", "z" } ) );
}

// Expects the groups in a fixed order: what the caller had, cells, public outputs, variables,
// output connections. That makes 1 + 2 + 1 + 1 + 1 = 6 entries, and the fixed indices below depend
// on it.
TEST_F( DefinitionTest, InterfaceEntriesCarryTheRecordsOfEveryKind )
{
	CZeltoGraphDef def;
	auto *pOutputHandler = AddCell<CZeltoCell_Inflow_EntOutputHandler>( def, g_SchemaClass_CZeltoCell_Inflow_EntOutputHandler, 5 );
	pOutputHandler->m_SourceEntity.SetText( "door" );
	pOutputHandler->m_SourceOutput.SetText( "OnOpen" );
	auto *pMethod = AddCell<CZeltoCell_Inflow_Method>( def, g_SchemaClass_CZeltoCell_Inflow_Method, 6 );
	pMethod->m_MethodName.SetText( "Add" );
	pMethod->m_bIsPublic = true;

	CZelto_PublicOutput &output = AddPublicOutput( def, "OnHit", "fires on a hit" );
	output.m_Args.SetCount( 2 );
	output.m_Args[ 0 ].m_Name.Set( "Damage" );
	output.m_Args[ 0 ].m_Description = "how much";
	output.m_Args[ 0 ].m_Type = TypeOf( "ZVAL_FLOAT" );
	output.m_Args[ 1 ].m_Name.Set( "Source" );
	output.m_Args[ 1 ].m_Type = TypeOf( "ZVAL_ARRAY:ZVAL_EHANDLE" );

	// The reference is read again after the entries are collected, so no further variable may be
	// added in between, as that could move the record.
	CZelto_Variable &var = AddVar( def, "Score", "ZVAL_ARRAY:ZVAL_INT", 77 );
	var.m_Description = "points";
	Write( Array( { Int( 1 ), Int( 2 ) } ), &var.m_DefaultValue );
	var.m_nKeysSource = ZeltoVariableKeysSource_t::XML;
	var.m_bIsPublicBlackboardVariable = true;
	var.m_bIsObservable = true;

	AddOutputConnection( def, "OnHit", "relay", "Trigger", "1" );
	def.m_OutputConnections.AddToTail( nullptr );

	ZeltoGraphInterfaceEntryList_t entries;
	entries.AddToTail(); // what the caller passed in stays
	def.CollectInterfaceEntries( entries );
	ASSERT_EQ( entries.Count(), 6 );
	EXPECT_EQ( entries[ 0 ].m_nKind, ZELTO_INTERFACE_ENTRY_NONE );

	// The cells' own entries come first, in cell order.
	EXPECT_EQ( entries[ 1 ].m_nKind, ZELTO_INTERFACE_ENTRY_ENTITY_OUTPUT_HANDLER );
	// The handler has no name of its own; the entry's name is put together from the source entity
	// "door", the source output "OnOpen" and a fixed suffix.
	EXPECT_STREQ( entries[ 1 ].m_Name.String(), "door::OnOpen (Entity Output Handler)" );
	EXPECT_EQ( entries[ 2 ].m_nKind, ZELTO_INTERFACE_ENTRY_METHOD );
	EXPECT_STREQ( entries[ 2 ].m_Name.String(), "Add" );

	const ZeltoGraphInterfaceEntry_t &outputEntry = entries[ 3 ];
	EXPECT_EQ( outputEntry.m_nKind, ZELTO_INTERFACE_ENTRY_PUBLIC_OUTPUT );
	EXPECT_STREQ( outputEntry.m_Name.String(), "OnHit" );
	EXPECT_STREQ( outputEntry.m_Description.Get(), "fires on a hit" );
	EXPECT_TRUE( outputEntry.m_bIsPublic );
	ASSERT_EQ( outputEntry.m_Params.Count(), 2 );
	EXPECT_STREQ( outputEntry.m_Params[ 0 ].m_Name.Get(), "Damage" );
	// The token made from "damage" equals the one stored for "Damage", so tokens do not depend on
	// case, while the text keeps its spelling.
	EXPECT_EQ( outputEntry.m_Params[ 0 ].m_Name.m_nToken, COV3MemberName::FromText( "damage" ).m_nToken );
	EXPECT_STREQ( outputEntry.m_Params[ 0 ].m_Description.Get(), "how much" );
	EXPECT_EQ( outputEntry.m_Params[ 0 ].m_Type.m_nType, ZVAL_FLOAT );
	EXPECT_STREQ( outputEntry.m_Params[ 1 ].m_Description.Get(), "" );
	EXPECT_TRUE( outputEntry.m_Params[ 1 ].m_Type == output.m_Args[ 1 ].m_Type );
	// The array type is equal but its element type lies at another address, so the entry holds its
	// own copy and does not point into the definition.
	EXPECT_NE( outputEntry.m_Params[ 1 ].m_Type.GetElementType(), output.m_Args[ 1 ].m_Type.GetElementType() );

	const ZeltoGraphInterfaceEntry_t &varEntry = entries[ 4 ];
	EXPECT_EQ( varEntry.m_nKind, ZELTO_INTERFACE_ENTRY_VARIABLE );
	EXPECT_STREQ( varEntry.m_Name.String(), "Score" );
	EXPECT_STREQ( varEntry.m_Description.Get(), "points" );
	EXPECT_TRUE( varEntry.m_ValueType == var.m_Type );
	EXPECT_EQ( Describe( const_cast<Orvane3 *>( &varEntry.m_DefaultValue ) ), "[1, 2]" );
	EXPECT_EQ( varEntry.m_nKeysSource, int32_t( ZeltoVariableKeysSource_t::XML ) );
	EXPECT_TRUE( varEntry.m_bIsPublicBlackboardVariable );
	EXPECT_TRUE( varEntry.m_bIsObservable );
	EXPECT_EQ( varEntry.m_nEditorNodeID, 77 );
	// m_bIsPublic stays false for a variable even when it is a public blackboard variable; that
	// property has its separate flag, checked above.
	EXPECT_FALSE( varEntry.m_bIsPublic );

	// The null connection adds nothing.
	const ZeltoGraphInterfaceEntry_t &connectionEntry = entries[ 5 ];
	EXPECT_EQ( connectionEntry.m_nKind, ZELTO_INTERFACE_ENTRY_OUTPUT_CONNECTION );
	EXPECT_STREQ( connectionEntry.m_Name.String(), "OnHit" );
	// A connection has no description to offer, so the output name appears in both places.
	EXPECT_STREQ( connectionEntry.m_Description.Get(), "OnHit" );
	EXPECT_STREQ( connectionEntry.m_TargetEntity.String(), "relay" );
	EXPECT_STREQ( connectionEntry.m_TargetInput.String(), "Trigger" );
	EXPECT_STREQ( connectionEntry.m_Param.String(), "1" );
	// Only the target side of the entry is filled for a connection; the two source fields remain
	// empty.
	EXPECT_TRUE( connectionEntry.m_SourceEntity.IsEmpty() && connectionEntry.m_SourceOutput.IsEmpty() );
}

// The results must match in content and in cell order. A base class collects the cells of its
// derived classes, so each step up the hierarchy gives the same list or a longer one, up to all
// six non-null cells for CZeltoCell_Base.
TEST_F( DefinitionTest, CellsOfClassIncludeEveryDerivedClass )
{
	CellsFixture cells;
	const struct
	{
		const char *pClassName;
		std::vector<const CZeltoCell_Base *> found;
	} cases[] = {
		{ "CZeltoCell_Inflow_Method", { cells.pOffset, cells.pSpawn, cells.pSpawnAgain } },
		{ "CZeltoCell_Inflow_BaseEntrypoint", { cells.pOffset, cells.pEvent, cells.pSpawn, cells.pOutput, cells.pSpawnAgain } },
		{ "CZeltoCell_BaseFlow", { cells.pOffset, cells.pEvent, cells.pSpawn, cells.pOutput, cells.pSpawnAgain } },
		{ "CZeltoCell_Base", { cells.pValue, cells.pOffset, cells.pEvent, cells.pSpawn, cells.pOutput, cells.pSpawnAgain } },
		{ "CZeltoCell_BaseValue", { cells.pValue } },
		{ "CZeltoCell_Inflow_GraphHook", {} },
		{ "CTestOffsetMethodCell", {} }, // not declared in the module's scope
		{ "NoSuchClass", {} },
		{ "", {} },
		{ nullptr, {} },
	};
	for ( const auto &c : cases )
	{
		CUtlVector<const CZeltoCell_Base *> found;
		found.AddToTail( nullptr );
		cells.def.GetCellsOfClass( c.pClassName, found );
		// The leading null is the element the caller had in the list. Since it is the only null
		// expected, the comparison also proves that the fixture's null cell is not reported.
		std::vector<const CZeltoCell_Base *> expected{ nullptr };
		expected.insert( expected.end(), c.found.begin(), c.found.end() );
		EXPECT_EQ( std::vector<const CZeltoCell_Base *>( found.begin(), found.end() ), expected ) << ( c.pClassName ? c.pClassName : "(null)" );
	}
}

TEST_F( DefinitionTest, MethodCellsAreFoundByNameIgnoringCase )
{
	CellsFixture cells;
	const struct
	{
		const char *pName;
		const CZeltoCell_Inflow_Method *pFound;
	} cases[] = {
		{ "Spawn", cells.pSpawn }, // the event handler of that name is no method; the first method wins
		{ "sPaWn", cells.pSpawn },
		{ "Explode", nullptr },   // reaches the method class only through a base that is not at offset 0
		{ "Spawned", nullptr },
	};
	for ( const auto &c : cases )
		EXPECT_EQ( cells.def.FindMethodCell( ZeltoSymbol_t( c.pName ) ), c.pFound ) << c.pName;

	// After the rename the same lookup moves on to the second method, so the answer has to come
	// from the names as they are now and not from a result remembered earlier.
	cells.pSpawn->m_MethodName.SetText( "Other" );
	EXPECT_EQ( cells.def.FindMethodCell( ZeltoSymbol_t( "spawn" ) ), cells.pSpawnAgain );
}

// A call info is returned only if the chunk exists, the instruction exists, its code is
// ZELTO_CALL_SYNC and its index leads to a non-null call info. Failing any one of these gives
// null.
TEST( GraphDefQueries, CallInfoOnlyForAnExistingCallInstruction )
{
	CZeltoGraphDef def;
	CZelto_CallInfo *pFirst = AddCallInfo( def, "Helper", 12, 0, 0 );
	CZelto_CallInfo *pSecond = AddCallInfo( def, "Other", 13, 0, 4 );
	// Takes index 2, inside the list but null; index 3 is then the first one past the end.
	def.m_CallInfos.AddToTail( nullptr );
	CZelto_Chunk &chunk = *AddChunk( def );
	// The instructions are numbered 0 to 6 in the order added. Only 0 and 4 combine a synchronous
	// call with a usable index; each of the others breaks one condition, so a failing row points
	// to the check concerned.
	AddInstruction( chunk, ZeltoInstructionCode_t::ZELTO_CALL_SYNC ).m_nCallInfoIndex = 0;
	AddInstruction( chunk, ZeltoInstructionCode_t::JUMP ).m_nCallInfoIndex = 0;
	AddInstruction( chunk, ZeltoInstructionCode_t::ZELTO_CALL_ASYNC_FIRE ).m_nCallInfoIndex = 1;
	AddInstruction( chunk, ZeltoInstructionCode_t::ZELTO_CALL_SYNC ).m_nCallInfoIndex = -1;
	AddInstruction( chunk, ZeltoInstructionCode_t::ZELTO_CALL_SYNC ).m_nCallInfoIndex = 1;
	AddInstruction( chunk, ZeltoInstructionCode_t::ZELTO_CALL_SYNC ).m_nCallInfoIndex = 3;
	AddInstruction( chunk, ZeltoInstructionCode_t::ZELTO_CALL_SYNC ).m_nCallInfoIndex = 2;
	// Chunk 1 is in range but null, while chunk 2 is out of range; both must be answered without
	// touching a chunk.
	def.m_Chunks.AddToTail( nullptr );

	const struct
	{
		int32_t nChunk;
		int32_t nInstruction;
		const CZelto_CallInfo *pFound;
	} cases[] = {
		{ 0, 0, pFirst },
		{ 0, 1, nullptr }, // a JUMP, though its call-info index is valid
		{ 0, 2, nullptr }, // an asynchronous call
		{ 0, 3, nullptr },
		{ 0, 4, pSecond },
		{ 0, 5, nullptr }, // index past the call infos
		{ 0, 6, nullptr }, // a null call info
		{ 0, 7, nullptr },
		{ 0, -1, nullptr },
		{ 1, 0, nullptr }, // a null chunk
		{ 2, 0, nullptr },
		{ -1, 0, nullptr },
	};
	for ( const auto &c : cases )
		EXPECT_EQ( def.GetCallInfoForInstruction( c.nChunk, c.nInstruction ), c.pFound ) << "C" << c.nChunk << ":I" << c.nInstruction;
}
