// Every record of a definition saved into a document and loaded back: equal member for member, and saved again to
// the same document. Values without an enumerator or a code name survive as decimal texts.
#include <string>

#include "engine/resource_handle_service.h"
#include "graphdef_documents.h"
#include "testkit.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/graphdef/data_records.h"
#include "zelto_system/values/record_members.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/graphdef/resource_transfer.h"

#if __has_include( "kovo0/ov3_file.h" )
#include "kovo0/ov3_file.h"
#include "kovo0/utlbuffer.h"
// Turns on the text encoding step in ExpectRoundTrip. Where the two headers are not found, records
// are loaded straight from the document they were saved into.
#define ZELTO_TEST_DOCUMENT_ENCODING 1
#endif

namespace
{

using namespace graphdef_testing;

// ---- What each record holds, as text (members that documents carry) ----

std::string TypeText( const CZeltoValueFullType &type )
{
	// GetText fills a local buffer, so the text is copied into a std::string before the buffer
	// goes out of scope.
	CBufferStringN<64> text;
	type.GetText( text );
	return text.Get();
}

// The Fields overloads turn records into text so that ExpectRoundTrip can compare two of them with
// one string comparison. A member that is not printed here is not compared member for member, so a
// new member of a record has to be added to its overload too.
std::string Fields( const ZGDInstruction_t &i )
{
	// snprintf cuts what does not fit in 160 characters, and a difference past the cut would go
	// unseen. Adding a member here means checking the buffer size as well.
	char szBuffer[ 160 ];
	snprintf( szBuffer, sizeof( szBuffer ), "%d var%d r%d,%d,%d inv%d ch%d dest%d ci%d k%d dv%d bb%d", int( i.m_nCode ), int( i.m_nVar ),
		int( i.m_nReg0 ), int( i.m_nReg1 ), int( i.m_nReg2 ), int( i.m_nInvokeBindingIndex ), int( i.m_nChunk ), i.m_nDestInstruction,
		int( i.m_nCallInfoIndex ), int( i.m_nConstIdx ), int( i.m_nDomainValueIdx ), int( i.m_nBlackboardReferenceIdx ) );
	return szBuffer;
}

std::string Fields( const CZelto_RegisterInfo &r )
{
	// The token is printed next to the name, so a loaded register has to match in both: the same
	// text with another token counts as a difference.
	return "R" + std::to_string( r.m_nReg ) + " " + TypeText( r.m_Type ) + " '" + r.m_OriginName.Get() + "' token" +
		std::to_string( r.m_OriginName.m_nToken ) + " w" + std::to_string( r.m_nWrittenByInstruction ) + " r" +
		std::to_string( r.m_nLastReadByInstruction );
}

std::string Fields( const CZelto_InstructionDebug &d )
{
	return "F" + std::to_string( d.m_nFlowNodeID ) + " V" + std::to_string( d.m_nValueNodeID ) + " '" + d.m_SequencePointName.String() + "'";
}

std::string Fields( const CZelto_Chunk &chunk )
{
	// Elements are appended in array order, each in brackets, so a lost, added or reordered
	// element changes the text.
	std::string text;
	for ( const ZGDInstruction_t &i : chunk.m_Instructions )
		text += "[" + Fields( i ) + "]";
	for ( const CZelto_RegisterInfo &r : chunk.m_Registers )
		text += "[" + Fields( r ) + "]";
	for ( const CZelto_InstructionDebug &d : chunk.m_InstructionDebugInfos )
		text += "[" + Fields( d ) + "]";
	return text;
}

std::string Fields( const ZeltoRegisterMap_t &map )
{
	// The map is const here, so Describe is handed the tables of a local copy. All three tables
	// are printed, including m_InparamsWhichCanBeMoved, which a saved document can leave out when
	// it is null.
	ZeltoRegisterMap_t copy( map );
	return Describe( &copy.m_Inparams ) + " " + Describe( &copy.m_InparamsWhichCanBeMoved ) + " " + Describe( &copy.m_Outparams );
}

std::string Fields( const CZelto_OutflowConnection &c )
{
	return std::string( c.m_SourceOutflowName.String() ) + " " + std::to_string( c.m_nDestChunk ) + ":" + std::to_string( c.m_nInstruction ) +
		" " + Fields( c.m_OutflowRegisterMap );
}

std::string Fields( const CZelto_Variable &v )
{
	Orvane3 copy;
	// The local value is put to null before CopyFrom fills it, and is released by hand. The text
	// has to be built before ReleaseValue, since Describe reads the copy. CZelto_Constant below
	// follows the same order.
	copy.InitNull();
	copy.CopyFrom( &v.m_DefaultValue );
	std::string text = std::string( v.m_Name.String() ) + "|" + v.m_Description.Get() + "|" + TypeText( v.m_Type ) + "|" + Describe( &copy ) +
		"|" + std::to_string( int( v.m_nKeysSource ) ) + "|" + std::to_string( v.m_bIsPublicBlackboardVariable ) +
		std::to_string( v.m_bIsObservable ) + "|" + std::to_string( v.m_nEditorNodeID );
	copy.ReleaseValue();
	return text;
}

std::string Fields( const CZelto_Constant &c )
{
	Orvane3 copy;
	copy.InitNull();
	copy.CopyFrom( &c.m_Value );
	std::string text = TypeText( c.m_Type ) + "|" + Describe( &copy );
	copy.ReleaseValue();
	return text;
}

std::string Fields( const CZelto_DomainValue &d )
{
	return std::to_string( int( d.m_nType ) ) + "|" + d.m_Value.String() + "|" + TypeText( d.m_RequiredRuntimeType );
}

std::string Fields( const CZelto_BlackboardReference &b )
{
	// Handles are compared by the name of their resource and not by binding, so original and
	// loaded record match when both name the same resource.
	CResourceNameBuffer name;
	b.m_hBlackboardResource.GetResourceName( name );
	return std::string( name.Get() ) + "|" + b.m_BlackboardResource.String() + "|" + std::to_string( b.m_nNodeID ) + "|" + b.m_NodeName.String();
}

std::string Fields( const CZelto_InvokeBinding &b )
{
	return Fields( b.m_RegisterMap ) + "|" + b.m_FuncName.String() + "|" + std::to_string( b.m_nCellIndex ) + "|" +
		std::to_string( b.m_nSrcChunk ) + "|" + std::to_string( b.m_nSrcInstruction );
}

std::string Fields( const CZelto_CallInfo &c )
{
	return std::string( c.m_PortName.String() ) + "|" + std::to_string( c.m_nEditorNodeID ) + "|" + Fields( c.m_RegisterMap ) + "|" +
		std::to_string( c.m_CallMethodID ) + "|" + std::to_string( c.m_nSrcChunk ) + "|" + std::to_string( c.m_nSrcInstruction );
}

std::string Fields( const CZelto_OutputConnection &c )
{
	return std::string( c.m_SourceOutput.String() ) + "|" + c.m_TargetEntity.String() + "|" + c.m_TargetInput.String() + "|" + c.m_Param.String();
}

std::string Fields( const CZeltoRuntimeMethodArg &a )
{
	// An argument's name is compared with its token, as for registers. CZelto_PublicOutput appends
	// these texts in argument order.
	return std::string( a.m_Name.Get() ) + "/" + std::to_string( a.m_Name.m_nToken ) + "/" + a.m_Description.Get() + "/" + TypeText( a.m_Type );
}

std::string Fields( const CZelto_PublicOutput &o )
{
	std::string text = std::string( o.m_Name.String() ) + "|" + o.m_Description.Get();
	for ( const CZeltoRuntimeMethodArg &a : o.m_Args )
		text += "|" + Fields( a );
	return text;
}

// Saves the record, loads it into a fresh one, and checks both hold the same members and save the same document.
template <typename T> void ExpectRoundTrip( const T &original, const char *pszWhat, COV3TransferLoadContext *pLoadContext = nullptr )
{
	// The document stays in scope to the end of the function because pSource may point into it.
	// The ASSERT lines leave only this helper when they fail: the calling test goes on with its
	// next record.
	CDocument document;
	COV3TransferSaveContext saveContext;
	const std::string saved = SaveRecord( original, document, saveContext );
	ASSERT_TRUE( saveContext.IsOk() ) << pszWhat << ": " << saveContext.GetErrorString();

	// Through the document encoding: written as text, read back into an arena of its own.
	Orvane3 *pSource = document.Root();
#if ZELTO_TEST_DOCUMENT_ENCODING
	// The saved document is written as text and parsed into a second document, whose description
	// has to equal the first one. This catches a value that saves well but changes in the
	// encoding. The decoded document is declared at function level because pSource points to its
	// root during the load below.
	CUtlBuffer encoded;
	CBufferStringN<64> error;
	ASSERT_TRUE( SaveOV3Text( document.Root(), OV3_FORMAT_VZELTO_C2, &encoded, &error ) ) << pszWhat << ": " << error.Get();
	CDocument decoded;
	ASSERT_TRUE( LoadOV3( decoded.Arena(), &error, encoded, &OV3_FORMAT_VZELTO_C2, pszWhat, 0 ) ) << pszWhat << ": " << error.Get();
	EXPECT_EQ( decoded.Describe(), saved ) << pszWhat;
	pSource = decoded.Root();
#endif

	// A caller passes its own load context when the record needs a transfer interface, as
	// blackboard handles do. Otherwise a fresh context is used, so errors of one record cannot
	// fail the next.
	COV3TransferLoadContext ownContext;
	COV3TransferLoadContext &loadContext = pLoadContext ? *pLoadContext : ownContext;
	T loaded;
	LoadRecord( loaded, pSource, loadContext );
	EXPECT_TRUE( loadContext.IsOk() ) << pszWhat << ": " << loadContext.GetErrorString();
	// The two checks cover different losses. A member that is neither saved nor loaded leaves both
	// documents equal, and only Fields shows it, provided the original holds something other than
	// the default. The second check shows a loaded record that saves differently although its
	// printed members agree.
	EXPECT_EQ( Fields( loaded ), Fields( original ) ) << pszWhat;
	EXPECT_EQ( SaveRecord( loaded ), saved ) << pszWhat;
}

// ---- Full records ----

void FillMap( ZeltoRegisterMap_t &map )
{
	// The three tables have different contents, so tables swapped on saving or loading would show
	// in the comparison.
	Write( Table( { { "a", Int( 1 ) }, { "b", Text( "2" ) } } ), &map.m_Inparams );
	Write( Table( { { "b", Bool( true ) } } ), &map.m_InparamsWhichCanBeMoved );
	Write( Table( { { "retval", Int( 3 ) } } ), &map.m_Outparams );
}

TEST( GraphDefRoundTrip, ChunksWithEveryRecordKind )
{
	CZelto_Chunk chunk;
	chunk.m_Instructions.SetCount( 3 );
	// This reference points into the array, so it is taken after SetCount, and the array is not
	// resized while it is in use.
	ZGDInstruction_t &add = chunk.m_Instructions[ 0 ];
	add.m_nCode = ZeltoInstructionCode_t::ADD_INT;
	// The indices from here to m_nDomainValueIdx are all different, 0 to 9, so two members swapped
	// under each other's names would be noticed. The last index is the lowest signed 16-bit value:
	// read as unsigned it would come back as 32768.
	add.m_nVar = 3;
	add.m_nReg0 = 2;
	add.m_nReg1 = 0;
	add.m_nReg2 = 1;
	add.m_nInvokeBindingIndex = 4;
	add.m_nChunk = 5;
	add.m_nDestInstruction = 6;
	add.m_nCallInfoIndex = 7;
	add.m_nConstIdx = 8;
	add.m_nDomainValueIdx = 9;
	add.m_nBlackboardReferenceIdx = -32768;
	chunk.m_Instructions[ 1 ].m_nCode = ZeltoInstructionCode_t::GET_CONST_INLINE_STORAGE;
	// The largest signed 32-bit value, 2147483647, has to pass through the document unchanged.
	chunk.m_Instructions[ 1 ].m_nVar = 0x7fffffff;
	chunk.m_Instructions[ 2 ].m_nCode = ZeltoInstructionCode_t( 200 ); // no name: written as "200"

	chunk.m_Registers.SetCount( 3 );
	// Register 2 gets nothing but its number, so a register without a name or a type makes the
	// round trip too.
	for ( int i = 0; i < 3; ++i )
		chunk.m_Registers[ i ].m_nReg = int16_t( i );
	chunk.m_Registers[ 0 ].m_Type.SetType( ZVAL_INT );
	chunk.m_Registers[ 0 ].m_OriginName.Set( "a" );
	chunk.m_Registers[ 1 ].m_Type.SetType( ZVAL_ARRAY );
	// The element type is reached through the array type, so SetType comes first. The nested type
	// carries a name of its own, which the type's text has to keep.
	chunk.m_Registers[ 1 ].m_Type.GetElementType()->InitWithName( ZVAL_EHANDLE, "npc_class" );
	chunk.m_Registers[ 1 ].m_OriginName.Set( "A Register Name Longer Than The Inline Buffer" );
	// Zero is a real instruction index and differs from the default of -1, so a loader that
	// skipped it would be caught.
	chunk.m_Registers[ 1 ].m_nWrittenByInstruction = 0;
	chunk.m_Registers[ 1 ].m_nLastReadByInstruction = 2;

	chunk.m_InstructionDebugInfos.SetCount( 2 );
	// The first entry has node numbers and no sequence point, the second a sequence point and
	// default numbers, so each half is tested without the other.
	chunk.m_InstructionDebugInfos[ 0 ].m_nFlowNodeID = 11;
	chunk.m_InstructionDebugInfos[ 0 ].m_nValueNodeID = -1;
	chunk.m_InstructionDebugInfos[ 1 ].m_SequencePointName = _MakeGlobalSymbol( "Sequence Point" );
	ExpectRoundTrip( chunk, "chunk" );

	// The round trip would also pass if saver and loader agreed on some other form. Here the
	// stored member itself is examined: the quotes in the expected text show that code 200 is a
	// string and not a number.
	CDocument document;
	COV3TransferSaveContext context;
	SaveRecord( chunk.m_Instructions[ 2 ], document, context );
	EXPECT_EQ( Describe( document.Root()->FindMember( COV3MemberName::FromText( "m_nCode" ) ) ), "\"200\"" );
}

TEST( GraphDefRoundTrip, MapsAndConnections )
{
	ZeltoRegisterMap_t map;
	FillMap( map );
	ExpectRoundTrip( map, "register map" );

	CZelto_OutflowConnection connection;
	connection.m_SourceOutflowName.SetText( "OnFinished" );
	connection.m_nDestChunk = 3;
	connection.m_nInstruction = 0;
	// Only the out-parameters are filled. In the text expected below, the null m_Inparams is still
	// written, while the null m_InparamsWhichCanBeMoved is left out.
	Write( Table( { { "retval", Int( 5 ) } } ), &connection.m_OutflowRegisterMap.m_Outparams );
	ExpectRoundTrip( connection, "outflow connection" );
	EXPECT_EQ( SaveRecord( connection ),
		"{m_SourceOutflowName: \"OnFinished\", m_nDestChunk: 3, m_nInstruction: 0, m_OutflowRegisterMap: {m_Inparams: null, m_Outparams: "
		"{retval: 5}}}" );
}

TEST( GraphDefRoundTrip, DataRecords )
{
	CZelto_Variable var;
	var.m_Name.SetText( "Health" );
	var.m_Description = "hit points left";
	// The array type is set before its element type is reached. The value written below is an
	// array of doubles to match.
	var.m_Type.SetType( ZVAL_ARRAY );
	var.m_Type.GetElementType()->SetType( ZVAL_FLOAT );
	Write( Array( { Double( 1.5 ), Double( -2 ) } ), &var.m_DefaultValue );
	// This and the members that follow get values other than their defaults (PRIVATE, false, false
	// and -1), so a member lost on the way cannot pass by coincidence.
	var.m_nKeysSource = ZeltoVariableKeysSource_t::WRLD;
	var.m_bIsPublicBlackboardVariable = true;
	var.m_bIsObservable = true;
	var.m_nEditorNodeID = 42;
	ExpectRoundTrip( var, "variable" );

	CZelto_Constant constant;
	constant.m_Type.SetType( ZVAL_STRING );
	Write( Text( "a constant text" ), &constant.m_Value );
	ExpectRoundTrip( constant, "constant" );

	CZelto_DomainValue domainValue;
	domainValue.m_nType = ZeltoDomainValueType_t::PANEL_ID;
	// Fields compares the symbol's text exactly, so the capitals of "MainPanel" have to come back
	// as they were.
	domainValue.m_Value = _MakeGlobalSymbolCaseSensitive( "MainPanel" );
	domainValue.m_RequiredRuntimeType.InitWithName( ZVAL_LUMORA_PANEL_HANDLE, "hud_panel" );
	ExpectRoundTrip( domainValue, "domain value" );

	CZelto_BlackboardReference reference; // with a null handle: its resource is another test's
	reference.m_BlackboardResource.SetText( "graphs/board.vzelto" );
	reference.m_nNodeID = 17;
	reference.m_NodeName = _MakeGlobalSymbol( "Score" );
	ExpectRoundTrip( reference, "blackboard reference" );
}

TEST( GraphDefRoundTrip, EnumerationValuesWithoutEnumeratorSurviveAsDecimalTexts )
{
	// The cast makes a value with no enumerator. The saved text is searched for "7" in quotes
	// first, then the round trip checks that this text is read back as the number 7. The domain
	// value below does the same with -5, so the sign has to survive as well.
	CZelto_Variable var;
	var.m_nKeysSource = ZeltoVariableKeysSource_t( 7 );
	EXPECT_NE( SaveRecord( var ).find( "m_nKeysSource: \"7\"" ), std::string::npos ) << SaveRecord( var );
	ExpectRoundTrip( var, "keys source 7" );

	CZelto_DomainValue domainValue;
	domainValue.m_nType = ZeltoDomainValueType_t( -5 );
	EXPECT_NE( SaveRecord( domainValue ).find( "m_nType: \"-5\"" ), std::string::npos );
	ExpectRoundTrip( domainValue, "domain value type -5" );

	// COUNT has an enumerator, so it is saved by name and not as a decimal. Only saving is checked
	// here.
	var.m_nKeysSource = ZeltoVariableKeysSource_t::COUNT; // an enumerator, if one users do not see
	EXPECT_NE( SaveRecord( var ).find( "m_nKeysSource: \"COUNT\"" ), std::string::npos );
}

TEST( GraphDefRoundTrip, CallAndBindingRecords )
{
	CZelto_InvokeBinding binding;
	FillMap( binding.m_RegisterMap );
	// A scoped function name is stored as plain text, and its colons have to survive the text
	// encoding.
	binding.m_FuncName.SetText( "CZeltoMathlib::Sin" );
	binding.m_nCellIndex = 2;
	binding.m_nSrcChunk = 1;
	binding.m_nSrcInstruction = 4;
	ExpectRoundTrip( binding, "invoke binding" );

	CZelto_CallInfo callInfo;
	callInfo.m_PortName.SetText( "DoThing" );
	callInfo.m_nEditorNodeID = 9;
	FillMap( callInfo.m_RegisterMap );
	callInfo.m_CallMethodID = 12;
	// Chunk 0 is a valid index and differs from the default of -1, so it shows whether zero is
	// kept.
	callInfo.m_nSrcChunk = 0;
	callInfo.m_nSrcInstruction = 3;
	ExpectRoundTrip( callInfo, "call info" );

	CZelto_OutputConnection connection;
	// The four texts all differ, so a connection with, say, its target entity and target input
	// exchanged would fail.
	connection.m_SourceOutput.SetText( "OnTrigger" );
	connection.m_TargetEntity.SetText( "door_1" );
	connection.m_TargetInput.SetText( "Open" );
	connection.m_Param.SetText( "fast" );
	ExpectRoundTrip( connection, "output connection" );

	CZelto_PublicOutput output;
	output.m_Name.SetText( "OnScored" );
	output.m_Description = "fired when a point is scored";
	// The first argument has a description and a plain type, the second a named type and no
	// description, so both an empty and a filled description are covered inside one array.
	output.m_Args.SetCount( 2 );
	output.m_Args[ 0 ].m_Name.Set( "points" );
	output.m_Args[ 0 ].m_Description = "how many";
	output.m_Args[ 0 ].m_Type.SetType( ZVAL_INT );
	output.m_Args[ 1 ].m_Name.Set( "scorer" );
	output.m_Args[ 1 ].m_Type.InitWithName( ZVAL_EHANDLE, "player" );
	ExpectRoundTrip( output, "public output" );
}

// A resource-load interface that resolves names through the resource handle stand-in.
class CTestResourceLoad : public IOV3TransferInterface_ResourceLoad
{
public:
	// The service is held by reference and has to outlive this object.
	explicit CTestResourceLoad( CResourceHandleUtils &service ) : m_Service( service ) {}
	bool LoadResourceHandle( COV3TransferLoadContext &, Orvane3 *pNode, uint64_t nResourceType, CStrongHandle *pHandle ) override
	{
		// The requested type is kept for the test to check afterwards. The binding is found or
		// created from the node's text, so any name resolves and the call reports success each
		// time.
		m_nResourceType = nResourceType;
		pHandle->AssignBinding( m_Service.FindOrCreateBinding( pNode->GetString() ) );
		return true;
	}
	CResourceHandleUtils &m_Service;
	uint64_t m_nResourceType = 0;
};

TEST( GraphDefRoundTrip, BlackboardHandlesGoThroughTheResourceInterfaces )
{
	CResourceHandleUtils service;
	// The global is set before any handle is bound. The inner block makes the handles' destructors
	// run while the service is still in place, and the global is cleared before the service itself
	// is destroyed.
	g_pResourceHandleUtils = &service;
	{
		CZelto_BlackboardReference reference;
		reference.m_hBlackboardResource.AssignBinding( service.FindOrCreateBinding( "graphs/board.vzelto" ) );
		reference.m_BlackboardResource.SetText( "graphs/board.vzelto" );
		// The handle and the path text are separate members, and both are saved even though they
		// hold the same name here.
		EXPECT_EQ( SaveRecord( reference ),
			"{m_hBlackboardResource: s1\"graphs/board.vzelto\", m_BlackboardResource: \"graphs/board.vzelto\", m_nNodeID: -1, m_NodeName: \"\"}" );

		CTestResourceLoad resourceLoad( service );
		COV3TransferLoadContext context;
		// The interface has to be registered before the load. It is declared ahead of the context
		// that is given its address, so it is also destroyed after it.
		context.AddTransferInterface( OV3_MEMBER_NAME( OV3_TRANSFER_INTERFACE_RESOURCE_LOAD ), &resourceLoad );
		ExpectRoundTrip( reference, "blackboard reference with a handle", &context );
		EXPECT_EQ( resourceLoad.m_nResourceType, ZeltoResourceTypeCode );

		// Without the interface a name cannot be resolved: reported, and the handle stays null.
		CDocument document( Table( { { "m_hBlackboardResource", Text( "graphs/board.vzelto", OV3_SUBTYPE_STRING_RESOURCE ) } } ) );
		COV3TransferLoadContext bare;
		CZelto_BlackboardReference loaded;
		// The handle is bound to another resource first. A null handle after the load therefore
		// proves that the failed load cleared it, which a fresh record could not show.
		loaded.m_hBlackboardResource.AssignBinding( service.FindOrCreateBinding( "graphs/other.vzelto" ) );
		LoadRecord( loaded, document.Root(), bare );
		EXPECT_TRUE( loaded.m_hBlackboardResource.IsNull() );
		EXPECT_FALSE( bare.IsOk() );
		// The error text begins with the name of the member being loaded, so a report tells which
		// handle failed.
		EXPECT_STREQ( bare.GetErrorString(), "m_hBlackboardResource: Missing required transfer interface: IOV3TransferInterface_ResourceLoad" );

		// An empty name is the null handle, with or without the interface.
		CDocument empty( Table( { { "m_hBlackboardResource", Text( "", OV3_SUBTYPE_STRING_RESOURCE ) } } ) );
		COV3TransferLoadContext quiet;
		// The record still holds the handle from above, so the load has to reset it. The context
		// has no interface, and still no error may be reported.
		LoadRecord( reference, empty.Root(), quiet );
		EXPECT_TRUE( reference.m_hBlackboardResource.IsNull() );
		EXPECT_TRUE( quiet.IsOk() ) << quiet.GetErrorString();
	}
	g_pResourceHandleUtils = nullptr;
}

} // namespace
