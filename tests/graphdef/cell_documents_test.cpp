// The cells' document glue: class-defaults documents, the members each class writes (with and without a host's
// save filter), save-then-load round trips by class name, absent members, the not-a-table report, member
// conversions and the nesting limit.
#include <cstring>
#include <functional>

#include "cells_testing.h"
#include "testkit.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/unknown_cell.h"

using namespace celltest;

namespace
{

// The names are in the order in which they are written, and comparing vectors makes that order
// part of the check. "_class" is not a field of the cell; the save by class name puts it in front.
const std::vector<std::string> kBaseMembers = { "_class", "m_nEditorNodeID" };
const std::vector<std::string> kEntryMembers = { "_class", "m_nEditorNodeID", "m_EntryChunk", "m_RegisterMap" };

// Puts a class's own members behind the inherited ones, as the saved documents have them.
// EntryMembersAnd( { "m_EventName" } ) gives five names ending in m_EventName.
std::vector<std::string> EntryMembersAnd( std::initializer_list<const char *> own )
{
	std::vector<std::string> names = kEntryMembers;
	names.insert( names.end(), own.begin(), own.end() );
	return names;
}

// The getter is kept as a function pointer, so a test can both call it and compare its address
// with the one in the schema metadata.
struct DefaultsRow
{
	const SchemaClassInfo_t *m_pClass;
	const COV3ClassDefaults &( *m_pfnGetDefaults )();
	std::vector<std::string> m_Members;
};

// The class-defaults getter a class publishes in its schema metadata, or null.
const void *PublishedDefaultsGetter( const SchemaClassInfo_t *pBinding )
{
	// Looks at this class's own metadata and not at its bases, so a class without the entry gives
	// null even if its base has one.
	for ( int i = 0; i < pBinding->m_nMetadataCount; ++i )
	{
		if ( strcmp( pBinding->m_pMetadata[ i ].m_pszName, "MGetOV3ClassDefaults" ) == 0 )
			return pBinding->m_pMetadata[ i ].m_pValue;
	}
	return nullptr;
}

class CAcceptingFilter : public COV3SaveFilter
{
public:
	// Vetoes nothing, yet its mere presence changes a save: with a filter set, empty names, texts
	// and lists are left out.
	bool VetoSave() override { return false; }
};
class CVetoingFilter : public COV3SaveFilter
{
public:
	// Refuses each member it is asked about, which leaves just the class name in the document.
	bool VetoSave() override { return true; }
};

std::string SaveWithFilter( const CZeltoCell_Base &cell, Orvane3 *pNode, COV3SaveFilter *pFilter )
{
	// A new context for each call keeps an error of one save out of the next one's text. Callers
	// pass the same node again and again; its former contents are replaced.
	COV3TransferSaveContext context;
	context.SetSaveFilter( pFilter );
	SavePolymorphicCellToOV3( context, pNode, &cell );
	return context.GetErrorString();
}

// Loads the cell's members from pNode (made current) with a fresh context; returns the error text.
std::string LoadMembers( CZeltoCell_Base &cell, Orvane3 *pNode, bool bNoDefaults = false )
{
	// Unlike LoadCell, this fills a cell that already exists, so a test can tell a member that was
	// reset from one that was left alone.
	COV3TransferLoadContext context;
	context.m_bNoDefaults = bNoDefaults ? 1 : 0;
	// LoadFromOV3 reads from the context's current node and takes no node itself, so the push has
	// to come first, and the pop restores the depth.
	context.PushNode( pNode );
	cell.LoadFromOV3( context );
	context.PopNode();
	return context.GetErrorString();
}

int CountOf( const std::string &text, const std::string &fragment )
{
	int n = 0;
	// The search resumes one character after the last hit. The messages it is used on cannot
	// overlap, so this counts how many times an error was reported.
	for ( size_t i = text.find( fragment ); i != std::string::npos; i = text.find( fragment, i + 1 ) )
		++n;
	return n;
}

} // namespace

TEST_F( CellsTest, EveryClassPublishesTheDocumentItsDefaultCellSaves )
{
	const DefaultsRow rows[] = {
		{ &g_SchemaClass_CZeltoCell_Base, &CZeltoCell_Base::GetOV3ClassDefaults, kBaseMembers },
		{ &g_SchemaClass_CZeltoCell_BaseFlow, &CZeltoCell_BaseFlow::GetOV3ClassDefaults, kBaseMembers },
		{ &g_SchemaClass_CZeltoCell_BaseValue, &CZeltoCell_BaseValue::GetOV3ClassDefaults, kBaseMembers },
		{ &g_SchemaClass_CZeltoCell_BaseRequirement, &CZeltoCell_BaseRequirement::GetOV3ClassDefaults, kBaseMembers },
		{ &g_SchemaClass_CZeltoCell_Inflow_BaseEntrypoint, &CZeltoCell_Inflow_BaseEntrypoint::GetOV3ClassDefaults, kEntryMembers },
		{ &g_SchemaClass_CZeltoCell_Inflow_Method, &CZeltoCell_Inflow_Method::GetOV3ClassDefaults,
			EntryMembersAnd( { "m_MethodName", "m_Description", "m_bIsPublic", "m_ReturnType", "m_Args" } ) },
		{ &g_SchemaClass_CZeltoCell_Inflow_EventHandler, &CZeltoCell_Inflow_EventHandler::GetOV3ClassDefaults, EntryMembersAnd( { "m_EventName" } ) },
		{ &g_SchemaClass_CZeltoCell_Inflow_GraphHook, &CZeltoCell_Inflow_GraphHook::GetOV3ClassDefaults, EntryMembersAnd( { "m_HookName" } ) },
		{ &g_SchemaClass_CZeltoCell_Inflow_EntOutputHandler, &CZeltoCell_Inflow_EntOutputHandler::GetOV3ClassDefaults,
			EntryMembersAnd( { "m_SourceEntity", "m_SourceOutput", "m_ExpectedParamType" } ) },
		{ &g_SchemaClass_CZeltoCell_Inflow_ObservableVariableListener, &CZeltoCell_Inflow_ObservableVariableListener::GetOV3ClassDefaults,
			EntryMembersAnd( { "m_nBlackboardReference", "m_bSelfReference" } ) },
	};
	for ( const DefaultsRow &row : rows )
	{
		SCOPED_TRACE( row.m_pClass->m_pszName );
		const COV3ClassDefaults &defaults = row.m_pfnGetDefaults();
		// The same object must come back on a second call; holders of the pointers in it rely on
		// the document not being rebuilt.
		EXPECT_EQ( &defaults, &row.m_pfnGetDefaults() ) << "built once";
		EXPECT_EQ( PublishedDefaultsGetter( row.m_pClass->m_pBinding ), reinterpret_cast<const void *>( row.m_pfnGetDefaults ) );
		ASSERT_NE( defaults.m_pDefaults, nullptr );
		ASSERT_TRUE( defaults.m_pDefaults->IsTable() );
		// The annotation node exists and is null, which is different from a missing annotation
		// pointer.
		EXPECT_TRUE( defaults.m_pAnnotation && defaults.m_pAnnotation->IsNull() );
		EXPECT_EQ( MemberNames( *defaults.m_pDefaults ), row.m_Members );
		EXPECT_STREQ( defaults.m_pDefaults->GetMemberString( N( "_class" ), "?" ), row.m_pClass->m_pszName );

		// The document is what a default cell saves by its class name.
		CZeltoCell_Base *pCell = ZeltoCreateCellFromBinding( row.m_pClass->m_pBinding );
		// A new arena for each row, so the document compared holds nothing from the class before.
		COV3Arena arena;
		EXPECT_EQ( SaveCell( pCell, arena.Root() ), "" );
		// Ties the defaults to the constructor: if a constructed value changes while the published
		// document does not, or the reverse, the two differ here.
		EXPECT_TRUE( arena.Root()->IsEqual( defaults.m_pDefaults ) );
		ZeltoDeleteCell( pCell );
	}

	// The yielding base publishes a getter without a document; the unknown cell publishes none.
	EXPECT_EQ( PublishedDefaultsGetter( g_SchemaClass_CZeltoCell_BaseYieldingInflow.m_pBinding ),
		reinterpret_cast<const void *>( &CZeltoCell_BaseYieldingInflow::GetOV3ClassDefaults ) );
	// A getter may exist and still have no document behind it, so code that follows the metadata
	// has to check m_pDefaults for null.
	EXPECT_EQ( CZeltoCell_BaseYieldingInflow::GetOV3ClassDefaults().m_pDefaults, nullptr );
	EXPECT_EQ( PublishedDefaultsGetter( g_SchemaClass_CZeltoCell_Unknown.m_pBinding ), nullptr );
}

TEST_F( CellsTest, DefaultMethodCellWritesEveryMemberWithItsDefault )
{
	const Orvane3 &defaults = *CZeltoCell_Inflow_Method::GetOV3ClassDefaults().m_pDefaults;
	EXPECT_EQ( defaults.FindMember( N( "m_nEditorNodeID" ) )->GetInt(), -1 );
	EXPECT_EQ( defaults.FindMember( N( "m_nEditorNodeID" ) )->GetSubtype(), OV3_SUBTYPE_INT32 );
	EXPECT_EQ( defaults.FindMember( N( "m_EntryChunk" ) )->GetInt(), -1 );
	const Orvane3 *pMap = defaults.FindMember( N( "m_RegisterMap" ) );
	ASSERT_TRUE( pMap && pMap->IsTable() );
	// The map is written as a table even when it is empty, with its unset parts as explicit nulls
	// and not left out.
	EXPECT_TRUE( pMap->FindMember( N( "m_Inparams" ) )->IsNull() );
	EXPECT_TRUE( pMap->FindMember( N( "m_Outparams" ) )->IsNull() );
	EXPECT_STREQ( defaults.FindMember( N( "m_MethodName" ) )->GetString(), "" );
	EXPECT_TRUE( defaults.FindMember( N( "m_MethodName" ) )->IsString() );
	EXPECT_STREQ( defaults.FindMember( N( "m_Description" ) )->GetString(), "" );
	EXPECT_EQ( defaults.FindMember( N( "m_bIsPublic" ) )->GetBasicType(), OV3_BASIC_BOOL );
	EXPECT_FALSE( defaults.FindMember( N( "m_bIsPublic" ) )->GetBool() );
	// A type is written as text by its name, not as a number.
	EXPECT_STREQ( defaults.FindMember( N( "m_ReturnType" ) )->GetString(), "ZVAL_VOID" );
	const Orvane3 *pArgs = defaults.FindMember( N( "m_Args" ) );
	ASSERT_TRUE( pArgs && pArgs->IsArray() );
	// With no filter an empty list is written as an array of length 0; the next test shows it
	// being left out.
	EXPECT_EQ( pArgs->GetArrayCount(), 0 );
}

TEST_F( CellsTest, HostSaveFilterLeavesOutEmptyMembersOrEverything )
{
	CellHolder<CZeltoCell_Inflow_Method> method( g_SchemaClass_CZeltoCell_Inflow_Method );
	CAcceptingFilter accepting;
	Document document;
	// Emptiness decides what is left out, not equality with the default. The method name,
	// description and argument list go, while m_bIsPublic = false and the void return type stay,
	// although both equal their defaults.
	EXPECT_EQ( SaveWithFilter( *method, document.Root(), &accepting ), "" );
	EXPECT_EQ( MemberNames( *document.Root() ),
		( std::vector<std::string>{ "_class", "m_nEditorNodeID", "m_EntryChunk", "m_RegisterMap", "m_bIsPublic", "m_ReturnType" } ) );

	// Set, they are written under the same filter.
	method->m_MethodName.SetText( "Open" );
	method->m_Description.Set( "Opens it." );
	// One argument with nothing filled in is enough: the list is no longer empty, so m_Args is
	// written.
	method->m_Args.SetCount( 1 );
	EXPECT_EQ( SaveWithFilter( *method, document.Root(), &accepting ), "" );
	EXPECT_EQ( MemberNames( *document.Root() ), EntryMembersAnd( { "m_MethodName", "m_Description", "m_bIsPublic", "m_ReturnType", "m_Args" } ) );

	CVetoingFilter vetoing;
	EXPECT_EQ( SaveWithFilter( *method, document.Root(), &vetoing ), "" );
	// "_class" is written outside the filter's reach, so even a fully vetoed cell can still be
	// created by class name; its members would then load as defaults.
	EXPECT_EQ( MemberNames( *document.Root() ), ( std::vector<std::string>{ "_class" } ) );

	CellHolder<CZeltoCell_Inflow_EntOutputHandler> output( g_SchemaClass_CZeltoCell_Inflow_EntOutputHandler );
	EXPECT_EQ( SaveWithFilter( *output, document.Root(), &accepting ), "" );
	// The two unset source names are left out by the same rule, and the type stays because a void
	// type is still a value.
	EXPECT_EQ( MemberNames( *document.Root() ),
		( std::vector<std::string>{ "_class", "m_nEditorNodeID", "m_EntryChunk", "m_RegisterMap", "m_ExpectedParamType" } ) );
}

TEST_F( CellsTest, CellsSavedByClassNameLoadBackEqual )
{
	CellHolder<CZeltoCell_Inflow_Method> method( g_SchemaClass_CZeltoCell_Inflow_Method );
	method->m_nEditorNodeID = 41;
	method->m_EntryChunk = 2;
	// The register maps are plain document nodes, so a builder can write straight into them. The
	// third part, m_InparamsWhichCanBeMoved, is filled as well, so that the round trip covers it.
	TableBuilder( &method->m_RegisterMap.m_Outparams ).Int( "amount", 0 ).Int( "who", 1 );
	TableBuilder( &method->m_RegisterMap.m_InparamsWhichCanBeMoved ).Int( "who", 1 );
	method->m_MethodName.SetText( "GiveHealth" );
	method->m_Description.Set( "Gives health to someone, a description long enough for a heap copy." );
	method->m_bIsPublic = true;
	// Enum and handle types carry a name beside the type value, and both must survive being turned
	// into text and back.
	method->m_ReturnType.InitWithName( ZVAL_SCHEMA_ENUM, "HealResult_t" );
	method->m_Args.SetCount( 2 );
	method->m_Args[ 0 ].m_Name.Set( "amount" );
	method->m_Args[ 0 ].m_Type.SetType( ZVAL_FLOAT );
	method->m_Args[ 1 ].m_Name.Set( "who" );
	method->m_Args[ 1 ].m_Description = "The one to heal.";
	method->m_Args[ 1 ].m_Type.InitWithName( ZVAL_EHANDLE, "CBasePlayer" );

	CellHolder<CZeltoCell_Inflow_EventHandler> event( g_SchemaClass_CZeltoCell_Inflow_EventHandler );
	event->m_nEditorNodeID = 5;
	event->m_EventName.SetText( "OnKilled" );
	CellHolder<CZeltoCell_Inflow_GraphHook> hook( g_SchemaClass_CZeltoCell_Inflow_GraphHook );
	hook->m_EntryChunk = 7;
	hook->m_HookName.SetText( "PreThink" );
	TableBuilder( &hook->m_RegisterMap.m_Inparams ).Int( "dt", 3 );
	CellHolder<CZeltoCell_Inflow_EntOutputHandler> output( g_SchemaClass_CZeltoCell_Inflow_EntOutputHandler );
	output->m_SourceEntity.SetText( "door" );
	output->m_SourceOutput.SetText( "OnOpen" );
	output->m_ExpectedParamType.SetType( ZVAL_ARRAY );
	// The element type belongs to an array type, so the type has to be set to array first and the
	// element after it.
	output->m_ExpectedParamType.GetElementType()->SetType( ZVAL_VEC3 );
	CellHolder<CZeltoCell_Inflow_ObservableVariableListener> listener( g_SchemaClass_CZeltoCell_Inflow_ObservableVariableListener );
	// A negative number too large for one byte: it comes back right only if both the sign and the
	// full width are kept.
	listener->m_nBlackboardReference = -300;
	listener->m_bSelfReference = true;
	CellHolder<CZeltoCell_BaseRequirement> requirement( g_SchemaClass_CZeltoCell_BaseRequirement );
	requirement->m_nEditorNodeID = 1234;

	const CZeltoCell_Base *const cells[] = { method.m_pCell, event.m_pCell, hook.m_pCell, output.m_pCell, listener.m_pCell, requirement.m_pCell };
	for ( const CZeltoCell_Base *pCell : cells )
	{
		SCOPED_TRACE( pCell->GetClassName() );
		Document first;
		EXPECT_EQ( SaveCell( pCell, first.Root() ), "" );
		Document decoded;
		// The first document is encoded and decoded before loading, so the test covers what can be
		// stored and not just nodes in memory.
		ASSERT_TRUE( ThroughEncoding( first.Root(), decoded ) );
		LoadedCell loaded;
		EXPECT_EQ( LoadCell( loaded, decoded.Root() ), "" );
		ASSERT_NE( loaded.m_pCell, nullptr );
		EXPECT_EQ( loaded->GetSchemaClassBinding(), pCell->GetSchemaClassBinding() );
		EXPECT_EQ( loaded->m_nEditorNodeID, pCell->m_nEditorNodeID );
		Document second;
		// The loaded cell is saved again and the two documents are compared. This works for cells
		// of different classes without knowing their members.
		EXPECT_EQ( SaveCell( loaded.m_pCell, second.Root() ), "" );
		EXPECT_TRUE( second.Root()->IsEqual( first.Root() ) );
		// Compares the names as a sequence, which also fixes the order of the members.
		EXPECT_EQ( MemberNames( *second.Root() ), MemberNames( *first.Root() ) );
	}

	// Member for member, on the richest class.
	Document document;
	// Needed besides the loop above: a member that saving and loading both skipped would leave the
	// two documents equal. Comparing the fields themselves shows such a loss.
	SaveCell( method.m_pCell, document.Root() );
	LoadedCell loaded;
	LoadCell( loaded, document.Root() );
	CZeltoCell_Inflow_Method &copy = *static_cast<CZeltoCell_Inflow_Method *>( loaded.m_pCell );
	EXPECT_EQ( copy.m_EntryChunk, 2 );
	EXPECT_TRUE( copy.m_RegisterMap.m_Inparams.IsNull() );
	EXPECT_TRUE( copy.m_RegisterMap.m_Outparams.IsEqual( &method->m_RegisterMap.m_Outparams ) );
	EXPECT_TRUE( copy.m_RegisterMap.m_InparamsWhichCanBeMoved.IsEqual( &method->m_RegisterMap.m_InparamsWhichCanBeMoved ) );
	// A name holds two symbols, one that keeps the case and one that does not. Both are made from
	// the single text in the document, so both are compared.
	EXPECT_EQ( copy.m_MethodName.m_SymbolCaseSensitive, method->m_MethodName.m_SymbolCaseSensitive );
	EXPECT_EQ( copy.m_MethodName.m_Symbol, method->m_MethodName.m_Symbol );
	EXPECT_STREQ( copy.m_Description.Get(), method->m_Description.Get() );
	EXPECT_TRUE( copy.m_bIsPublic );
	EXPECT_TRUE( copy.m_ReturnType == method->m_ReturnType );
	ASSERT_EQ( copy.m_Args.Count(), 2 );
	for ( int i = 0; i < 2; ++i )
	{
		EXPECT_STREQ( copy.m_Args[ i ].m_Name.Get(), method->m_Args[ i ].m_Name.Get() );
		// The token is not a separate member of the document; it has to be derived again from the
		// loaded name.
		EXPECT_EQ( copy.m_Args[ i ].m_Name.m_nToken, method->m_Args[ i ].m_Name.m_nToken );
		EXPECT_STREQ( copy.m_Args[ i ].m_Description.Get(), method->m_Args[ i ].m_Description.Get() );
		EXPECT_TRUE( copy.m_Args[ i ].m_Type == method->m_Args[ i ].m_Type );
	}
	const CZeltoCell_Inflow_ObservableVariableListener *pListener = nullptr;
	LoadedCell loadedListener;
	Document listenerDocument;
	SaveCell( listener.m_pCell, listenerDocument.Root() );
	LoadCell( loadedListener, listenerDocument.Root() );
	pListener = static_cast<const CZeltoCell_Inflow_ObservableVariableListener *>( loadedListener.m_pCell );
	EXPECT_EQ( pListener->m_nBlackboardReference, -300 );
	EXPECT_TRUE( pListener->m_bSelfReference );
}

TEST_F( CellsTest, AbsentMembersTakeTheClassDefaultsUnlessTheLoadKeepsThem )
{
	CellHolder<CZeltoCell_Inflow_Method> method( g_SchemaClass_CZeltoCell_Inflow_Method );
	// A function because it is needed twice: the load with defaults wipes these values before the
	// null-node case. All of them differ from the defaults, so a reset of any one is visible.
	auto setValues = [ & ] {
		method->m_nEditorNodeID = 9;
		method->m_EntryChunk = 4;
		TableBuilder( &method->m_RegisterMap.m_Inparams ).Int( "a", 1 );
		method->m_MethodName.SetText( "Kept" );
		method->m_Description.Set( "kept" );
		method->m_bIsPublic = true;
		method->m_ReturnType.SetType( ZVAL_INT );
		method->m_Args.SetCount( 3 );
	};
	Document empty;
	empty.Cell( "CZeltoCell_Inflow_Method" );

	setValues();
	// With the flag set, a missing member leaves the field as it is. This allows a partial
	// document to be laid over an existing cell.
	EXPECT_EQ( LoadMembers( *method, empty.Root(), true ), "" );
	EXPECT_EQ( method->m_nEditorNodeID, 9 );
	EXPECT_EQ( method->m_EntryChunk, 4 );
	EXPECT_FALSE( method->m_RegisterMap.m_Inparams.IsNull() );
	EXPECT_STREQ( method->m_MethodName.String(), "Kept" );
	EXPECT_STREQ( method->m_Description.Get(), "kept" );
	EXPECT_TRUE( method->m_bIsPublic );
	EXPECT_EQ( method->m_ReturnType.GetType(), ZVAL_INT );
	EXPECT_EQ( method->m_Args.Count(), 3 );

	// Without the flag, the same document resets the whole cell, including the lists and maps,
	// which are emptied and not merged with the old contents.
	EXPECT_EQ( LoadMembers( *method, empty.Root() ), "" );
	EXPECT_EQ( method->m_nEditorNodeID, -1 );
	EXPECT_EQ( method->m_EntryChunk, -1 );
	EXPECT_TRUE( method->m_RegisterMap.IsEmpty() );
	EXPECT_TRUE( method->m_MethodName.IsEmpty() );
	EXPECT_STREQ( method->m_Description.Get(), "" );
	EXPECT_FALSE( method->m_bIsPublic );
	EXPECT_EQ( method->m_ReturnType.GetType(), ZVAL_VOID );
	EXPECT_EQ( method->m_Args.Count(), 0 );

	// A null current node reads every member from the defaults, silently.
	setValues();
	Orvane3 null;
	// A null node counts as having no data and gives no error. The integer node in the next test
	// ends in the same default values, but is reported.
	null.InitNull();
	EXPECT_EQ( LoadMembers( *method, &null ), "" );
	EXPECT_EQ( method->m_EntryChunk, -1 );
	EXPECT_EQ( method->m_Args.Count(), 0 );
}

TEST_F( CellsTest, ClassDataThatIsNotATableIsReportedOncePerMemberRead )
{
	// The counts follow from the inheritance. The base reads one member, and entry cells add the
	// chunk and the register map for 3. The event handler adds one (4), the listener two (5) and
	// the method five (8). A new member on a class raises its number here, and one on the entry
	// base raises all three.
	struct Case
	{
		const SchemaClassInfo_t *m_pClass;
		int m_nMembers;
	} cases[] = {
		{ &g_SchemaClass_CZeltoCell_Base, 1 },
		{ &g_SchemaClass_CZeltoCell_Inflow_EventHandler, 4 },
		{ &g_SchemaClass_CZeltoCell_Inflow_Method, 8 },
		{ &g_SchemaClass_CZeltoCell_Inflow_ObservableVariableListener, 5 },
	};
	for ( const Case &c : cases )
	{
		SCOPED_TRACE( c.m_pClass->m_pszName );
		CZeltoCell_Base *pCell = ZeltoCreateCellFromBinding( c.m_pClass->m_pBinding );
		// Moved away from -1, so the check at the end shows that the bad node led to the default
		// and not to an untouched field.
		pCell->m_nEditorNodeID = 3;
		Orvane3 number;
		number.InitNull();
		number.SetInt32( 12 );
		const std::string errors = LoadMembers( *pCell, &number );
		EXPECT_EQ( CountOf( errors, "Class data is a 'int', not a table" ), c.m_nMembers ) << errors;
		EXPECT_EQ( pCell->m_nEditorNodeID, -1 ) << "the member takes its class default";
		ZeltoDeleteCell( pCell );
	}
}

TEST_F( CellsTest, MemberConversionsOfIndicesAndTypes )
{
	// m_nReference is ignored when a text is given, and m_nExpected is compared just for the rows
	// that are not reported. The rows cover a number, a negative number, a text holding a number,
	// and 40000, which is above the int16 maximum of 32767.
	struct Case
	{
		const char *m_pszReference; // null: an int member
		int32_t m_nReference;
		int16_t m_nExpected;
		bool m_bReported;
	} cases[] = {
		{ nullptr, 17, 17, false },
		{ nullptr, -1, -1, false },
		{ "25", 0, 25, false },
		{ nullptr, 40000, 0, true }, // does not fit 16 bits
	};
	for ( const Case &c : cases )
	{
		Document document;
		TableBuilder table = document.Cell( "CZeltoCell_Inflow_ObservableVariableListener" );
		if ( c.m_pszReference )
			table.Text( "m_nBlackboardReference", c.m_pszReference );
		else
			table.Int( "m_nBlackboardReference", c.m_nReference );
		LoadedCell loaded;
		const std::string errors = LoadCell( loaded, document.Root() );
		// A member that cannot be converted does not stop the load: the cell is still created, and
		// the problem is found in the error text alone.
		ASSERT_NE( loaded.m_pCell, nullptr );
		const auto *pListener = static_cast<const CZeltoCell_Inflow_ObservableVariableListener *>( loaded.m_pCell );
		if ( c.m_bReported )
		{
			EXPECT_NE( errors.find( "m_nBlackboardReference" ), std::string::npos ) << errors;
			EXPECT_NE( errors.find( "loses value information" ), std::string::npos ) << errors;
		}
		else
		{
			EXPECT_EQ( errors, "" );
			EXPECT_EQ( pListener->m_nBlackboardReference, c.m_nExpected );
		}
	}

	// A type text that names no type reads as ZVAL_VOID; a name read back is both symbols of its text.
	Document document;
	document.Cell( "CZeltoCell_Inflow_EntOutputHandler" ).Text( "m_ExpectedParamType", "ZVAL_NO_SUCH_TYPE" ).Text( "m_SourceEntity", "Door_01" );
	LoadedCell loaded;
	// An unknown type name is not an error. The text stays empty, so a caller can notice it only
	// by finding the void type.
	EXPECT_EQ( LoadCell( loaded, document.Root() ), "" );
	const auto *pOutput = static_cast<const CZeltoCell_Inflow_EntOutputHandler *>( loaded.m_pCell );
	EXPECT_EQ( pOutput->m_ExpectedParamType.GetType(), ZVAL_VOID );
	EXPECT_STREQ( pOutput->m_SourceEntity.String(), "Door_01" );
	// String keeps the capital letter, while m_Symbol equals the symbol of the lower-case text, so
	// names that differ in case share it.
	EXPECT_EQ( pOutput->m_SourceEntity.m_Symbol, _MakeGlobalSymbol( "door_01" ) );
}

TEST_F( CellsTest, NestedMembersAtTheNestingLimitAreNeitherWrittenNorRead )
{
	CellHolder<CZeltoCell_Inflow_GraphHook> hook( g_SchemaClass_CZeltoCell_Inflow_GraphHook );
	hook->m_nEditorNodeID = 8;
	TableBuilder( &hook->m_RegisterMap.m_Inparams ).Int( "dt", 3 );

	// The cell's table is the 63rd node, so its register map would be the 64th.
	Orvane3 outer[ 62 ];
	for ( Orvane3 &node : outer )
		node.InitNull();
	{
		Document document;
		COV3TransferSaveContext context;
		// Fills the stack with 62 nodes. The cell's table then becomes the 63rd and still fits;
		// its register map would be the 64th, which is where the limit strikes. The nodes stay
		// pushed, as the context ends with this block.
		for ( Orvane3 &node : outer )
			context.PushNode( &node );
		SavePolymorphicCellToOV3( context, document.Root(), hook.m_pCell );
		EXPECT_NE( std::string( context.GetErrorString() ).find( "Stack depth limit hit (64)" ), std::string::npos ) << context.GetErrorString();
		EXPECT_FALSE( context.IsOk() );
		// Saving is all or nothing: the node ID, which did fit, is dropped too, so no half-written
		// cell can be taken for a complete one.
		EXPECT_TRUE( document.Root()->IsNull() ) << "a failed save leaves the cell's node null";
	}
	{
		Document document;
		// A complete document is needed for the load, so it is saved with a context that has no
		// outer nodes.
		EXPECT_EQ( SaveCell( hook.m_pCell, document.Root() ), "" );
		COV3TransferLoadContext context;
		for ( Orvane3 &node : outer )
			context.PushNode( &node );
		LoadedCell loaded;
		LoadPolymorphicCellFromOV3( context, &loaded.m_pCell, document.Root() );
		EXPECT_NE( std::string( context.GetErrorString() ).find( "Stack depth limit hit (64)" ), std::string::npos ) << context.GetErrorString();
		// Loading differs from saving here: the error is recorded, but the cell is created and
		// keeps the members that could be read. A caller has to look at the error text, as a cell
		// pointer alone does not mean a full load.
		ASSERT_NE( loaded.m_pCell, nullptr );
		const auto *pHook = static_cast<const CZeltoCell_Inflow_GraphHook *>( loaded.m_pCell );
		EXPECT_EQ( pHook->m_nEditorNodeID, 8 ) << "members beside the nested one are read";
		EXPECT_TRUE( pHook->m_RegisterMap.IsEmpty() ) << "the map is not read";
		// The depth is back at the 62 outer nodes, so the failed nested read left no node behind
		// on the stack.
		EXPECT_EQ( context.GetDepth(), 62 );
	}
}
