// The debug dump: the text of a register map, the text of every instruction form, and a whole dump line for line
// on a small definition built in code that has every section, null entries and records the instructions name out of
// range.
#include <string>
#include <vector>

#include "graphdef_in_code.h"
#include "kovo0/bufferstring.h"

using namespace graphdef_testing;
using Code = ZeltoInstructionCode_t;

namespace
{

// The prefix is put into the buffer before the description is appended, so a result that still
// begins with it proves that AppendDescription adds to the text and doesn't replace it.
std::string MapText( const ZeltoRegisterMap_t &map, const char *pPrefix = "" )
{
	CBufferString text;
	text.Set( pPrefix );
	ZeltoRegisterMap_t::AppendDescription( text, map );
	return text.Get();
}

// Text padded on the left (right-aligned) or on the right (left-aligned) to a width.
std::string PadLeft( const std::string &text, size_t nWidth ) { return std::string( nWidth > text.size() ? nWidth - text.size() : 0, ' ' ) + text; }
// The width is compared before the subtraction because both are unsigned: a longer text would
// otherwise wrap to a huge count of spaces. Text at or over the width comes back whole, so "0" at
// width 2 gains one space and "1234567890" at width 10 gains none.
std::string PadRight( const std::string &text, size_t nWidth ) { return text + std::string( nWidth > text.size() ? nWidth - text.size() : 0, ' ' ); }

// The start of an instruction line: chunk, instruction and the debug record's node ids.
std::string At( int c, int i, int nFlow = -1, int nValue = -1 )
{
	// At( 0, 0, 5, 71 ) gives "  C0:I0  {F=5", nine spaces, ",V=71", eight spaces, then "} ". The
	// default ids of -1 are what the dump prints for an instruction that has no debug record.
	return "  C" + std::to_string( c ) + ":I" + PadRight( std::to_string( i ), 2 ) + " {F=" + PadRight( std::to_string( nFlow ), 10 ) + ",V="
		+ PadRight( std::to_string( nValue ), 10 ) + "} ";
}

// A register line: number, type, origin name and status.
std::string Reg( int r, const std::string &type, const std::string &origin, const std::string &status )
{
	// Type and origin are right-aligned in 15 and 25 columns. "ZVAL_INT" gets 7 spaces in front,
	// and an empty origin becomes 25 spaces, which keeps the status in its column.
	return "  R" + std::to_string( r ) + ": " + PadLeft( type, 15 ) + " " + PadLeft( origin, 25 ) + " " + status;
}

} // namespace

TEST( RegisterMapDescription, ListsInputsWithMovesAndOutputsInTableOrder )
{
	ZeltoRegisterMap_t map;
	// A constructed map holds null nodes where the tables go. They must print like the empty
	// tables written next, so a reader of the dump can't tell the two apart.
	EXPECT_EQ( MapText( map ), " in {} out {}" ) << "null tables";
	Write( Table( {} ), &map.m_Inparams );
	Write( Table( {} ), &map.m_Outparams );
	EXPECT_EQ( MapText( map ), " in {} out {}" ) << "empty tables";

	// Inputs a (register 1) and b (register 2, movable), output c (register 3); appended to what is there.
	Write( Table( { { "a", Int( 1 ) }, { "b", Int( 2 ) } } ), &map.m_Inparams );
	// The key is "B" while the input is "b", so the lookup must ignore case. The null value shows
	// that the presence of the name marks an input as movable, not what is stored under it: b
	// prints as R2*MOVE=>b, and a, which has no entry, as R1->a.
	Write( Table( { { "B", Null() } } ), &map.m_InparamsWhichCanBeMoved );
	Write( Table( { { "c", Int( 3 ) } } ), &map.m_Outparams );
	// Inputs read from register to name and outputs from name to register, in the order the
	// members were inserted.
	EXPECT_EQ( MapText( map, "prefix:" ), "prefix: in { R1->a, R2*MOVE=>b } out { c->R3 }" );

	// A member that is not a table lists nothing; registers written as text read as their numbers.
	map.m_Inparams.SetInt32( 5 );
	// With m_Inparams now the number 5 there are no inputs to list, so the "B" entry still in the
	// movable table has no effect. Text "7" reads as register 7 and empty text as register 0.
	Write( Table( { { "x", Text( "7" ) }, { "y", Int( 8 ) }, { "z", Text( "" ) } } ), &map.m_Outparams );
	EXPECT_EQ( MapText( map ), " in {} out { x->R7, y->R8, z->R0 }" );
}

// Every print form of the instruction table, through the dump of one chunk holding one instruction per case. The
// definition has what the instructions name: variables, constants, domain values, blackboard references, a call
// info, invoke bindings and cells, each table with a null entry or an index out of range among the cases.
TEST_F( DefinitionTest, EveryInstructionFormPrintsItsText )
{
	CZeltoGraphDef def;
	auto *pMethod = AddCell<CZeltoCell_Inflow_Method>( def, g_SchemaClass_CZeltoCell_Inflow_Method, 33 );
	// The definition gets a single chunk, so this entry chunk names one that doesn't exist, and
	// the dump has to get past it.
	pMethod->m_EntryChunk = 5;
	// The null cell takes index 1. The "Ghost" binding below names it and "Lost" names index 9,
	// past the end; both must print eid=-1 and NULL CELL while keeping their own cell index.
	def.m_Cells.AddToTail( nullptr );
	AddVar( def, "Count", "ZVAL_INT" );
	AddVar( def, "Items", "ZVAL_ARRAY:ZVAL_FLOAT" );
	// Valid constants are 0 to 2. The GET_CONST case with index 3 reaches one past the end and
	// must print empty brackets.
	ZeltoGraphDef_SetConstantsCount( &def.m_Constants, 3 );
	def.m_Constants[ 0 ].m_Type = TypeOf( "ZVAL_INT" );
	def.m_Constants[ 0 ].m_Value.SetInt32( 5 );
	def.m_Constants[ 1 ].m_Type = TypeOf( "ZVAL_STRING" );
	def.m_Constants[ 1 ].m_Value.SetString( "hi there" );
	def.m_Constants[ 2 ].m_Type = TypeOf( "ZVAL_VEC3" );
	// A table constant prints as a summary with its member count, "<table: 1 members>", not its
	// contents.
	Write( Table( { { "x", Int( 1 ) } } ), &def.m_Constants[ 2 ].m_Value );
	AddDomainValue( def, ZeltoDomainValueType_t::ENTITY_NAME, "parent", "ZVAL_ENTITY_NAME" );
	AddDomainValue( def, ZeltoDomainValueType_t::PANEL_ID, "hud", "ZVAL_LUMORA_PANEL_HANDLE" );
	// A domain value of type INVALID prints as UNKNOWN but keeps its value and its runtime type.
	AddDomainValue( def, ZeltoDomainValueType_t::INVALID, "odd", "ZVAL_ARRAY:ZVAL_INT" );
	AddBlackboardReference( def, "graphs/shared.vzelto", "Health", 7 );
	// No variable name or node id is given here. The name prints empty and the id as 4294967295,
	// which is -1 read as an unsigned 32-bit number.
	AddBlackboardReference( def, "graphs/other.vzelto" );
	AddCallInfo( def, "Helper", 12, 0, 8 );
	// The null entry is call info 1. The cases use it and also index 2, past the end, and expect
	// the same NULL CALL INFO for both.
	def.m_CallInfos.AddToTail( nullptr );
	// The bindings take indices 0 to 4 in this order: a library function with cell index -1, a
	// method on cell 0, one on the null cell, one on a missing cell, and a null entry. The
	// m_nInvoke values of the cases depend on that order.
	Write( Table( { { "x", Int( 2 ) } } ), &AddInvokeBinding( def, "CZeltoMathlib::Sin", -1 )->m_RegisterMap.m_Inparams );
	Write( Table( { { "x", Int( 1 ) } } ), &AddInvokeBinding( def, "CZeltoCell_Inflow_Method::Go", 0 )->m_RegisterMap.m_Inparams );
	AddInvokeBinding( def, "Ghost", 1 );
	AddInvokeBinding( def, "Lost", 9 );
	def.m_InvokeBindings.AddToTail( nullptr );

	CZelto_Chunk &chunk = *AddChunk( def );
	// The register types matter to the CONVERT_VALUE and REINTERPRET_INSTANCE forms, which print
	// them beside the numbers. R1 is ZVAL_FLOAT, so it prints "ZVAL_FLOAT R1", while R9 and R-1
	// don't exist and print with an empty type, leaving two spaces.
	AddRegister( chunk, "ZVAL_INT", "r0" );
	AddRegister( chunk, "ZVAL_FLOAT", "r1" );
	AddRegister( chunk, "ZVAL_BOOL", "r2" );
	AddRegister( chunk, "ZVAL_ARRAY:ZVAL_FLOAT", "r3" );

	// The defaults spare each row from naming fields its form doesn't print. Registers 1, 2 and 3
	// differ on purpose in effect: an operand printed in the wrong place changes the text.
	// Designated initializers must follow the declaration order, so m_pText stays last.
	struct Case
	{
		Code m_nCode;
		int16_t m_nReg0 = 1, m_nReg1 = 2, m_nReg2 = 3;
		int32_t m_nVar = 0, m_nInvoke = -1, m_nChunk = 1, m_nDest = 4, m_nCallInfo = 0;
		int16_t m_nConst = -1, m_nDomainValue = -1, m_nBlackboard = 0;
		const char *m_pText;
	};
	// A row's position is also its instruction index in chunk 0. Typed variants share one text, as
	// ADD, ADD_INT and ADD_FLOAT_GAMETIME do, so the dump alone doesn't tell them apart.
	// LAST_SERIALIZED_CODE prints like INVALID, and the SET_BLACKBOARD_REFERENCE texts end in a
	// space that belongs to the format.
	const Case cases[] = {
		{ .m_nCode = Code::INVALID, .m_pText = "[INVALID]" },
		{ .m_nCode = Code::IMMEDIATE_HALT, .m_pText = "[IMMEDIATE_HALT]" },
		{ .m_nCode = Code::RETURN_VOID, .m_pText = "[RETURN]" },
		{ .m_nCode = Code::RETURN_VALUE, .m_nReg0 = 2, .m_pText = "[RETURN R2]" },
		{ .m_nCode = Code::NOP, .m_pText = "[NOP]" },
		{ .m_nCode = Code::JUMP, .m_nDest = 7, .m_pText = "Jump to Instr I7" },
		{ .m_nCode = Code::JUMP_COND, .m_nReg0 = 2, .m_nDest = 7, .m_pText = "If (R2) Jump to Instr I7" },
		{ .m_nCode = Code::CHUNK_LEAP, .m_nChunk = 3, .m_pText = "Leap to Chunk C3" },
		{ .m_nCode = Code::CHUNK_LEAP_COND, .m_nReg0 = 2, .m_nChunk = 3, .m_pText = "If (R2) Leap to Chunk C3" },
		{ .m_nCode = Code::ZELTO_CALL_SYNC, .m_pText = "Call C1:I4 (NodeID 12 port 'Helper' called from C0:I8)" },
		{ .m_nCode = Code::ZELTO_CALL_SYNC, .m_nCallInfo = 1, .m_pText = "Call C1:I4 (NULL CALL INFO)" },
		{ .m_nCode = Code::ZELTO_CALL_SYNC, .m_nCallInfo = 2, .m_pText = "Call C1:I4 (NULL CALL INFO)" },
		{ .m_nCode = Code::ZELTO_CALL_ASYNC_FIRE, .m_pText = "Async Fire C1:I4" },
		{ .m_nCode = Code::CELL_INVOKE, .m_nInvoke = 1, .m_pText = "Invoke Cell0 [eid=33] 'CZeltoCell_Inflow_Method::Go' in { R1->x } out {}" },
		{ .m_nCode = Code::CELL_INVOKE, .m_nInvoke = 2, .m_pText = "Invoke Cell1 [eid=-1] NULL CELL 'Ghost' in {} out {}" },
		{ .m_nCode = Code::CELL_INVOKE, .m_nInvoke = 3, .m_pText = "Invoke Cell9 [eid=-1] NULL CELL 'Lost' in {} out {}" },
		{ .m_nCode = Code::CELL_INVOKE, .m_nInvoke = 4, .m_pText = "Invoke Cell-1 [eid=-1] NULL CELL NULL INVOKE BINDING" },
		{ .m_nCode = Code::LIBRARY_INVOKE, .m_nInvoke = 0, .m_pText = "Invoke Lib 'CZeltoMathlib::Sin' in { R2->x } out {}" },
		{ .m_nCode = Code::LIBRARY_INVOKE, .m_nInvoke = -1, .m_pText = "Invoke Lib NULL INVOKE BINDING" },
		{ .m_nCode = Code::SET_VAR, .m_pText = "SetVar V0 (Count) <- R1" },
		{ .m_nCode = Code::SET_VAR, .m_nVar = 5, .m_pText = "SetVar V5 () <- R1" },
		{ .m_nCode = Code::GET_VAR, .m_nVar = 1, .m_pText = "GetVar R1 <- V1 (Items)" },
		{ .m_nCode = Code::GET_VAR_DETACH, .m_pText = "GetVar R1 <=MOVE*V0 (Count)" },
		{ .m_nCode = Code::DETACH_REGISTER, .m_pText = "Detach R1" },
		{ .m_nCode = Code::SET_VAR_ARRAY_ELEMENT_1D, .m_nVar = 1, .m_pText = "SetVarArrayElement1D V1 (Items) [ R3 ] <- R1 R2" },
		{ .m_nCode = Code::SET_VAR_OBSERVABLE, .m_pText = "SetVar V0 (Count) <- R1 [*OBSERVABLE*]" },
		{ .m_nCode = Code::GET_CONST, .m_nConst = 1, .m_pText = "GetConst R1 <- C1 (hi there)" },
		{ .m_nCode = Code::GET_CONST, .m_nConst = 2, .m_pText = "GetConst R1 <- C2 (<table: 1 members>)" },
		{ .m_nCode = Code::GET_CONST, .m_nConst = 3, .m_pText = "GetConst R1 <- C3 ()" },
		{ .m_nCode = Code::GET_CONST_INLINE_STORAGE, .m_nConst = 0, .m_pText = "GetInlineConst R1 <- C0 (5)" },
		{ .m_nCode = Code::GET_ARRAY_ELEMENT, .m_pText = "GetArrayElement R1 <- R2[ R3 ]" },
		{ .m_nCode = Code::GET_DOMAIN_VALUE, .m_nDomainValue = 0, .m_pText = "GetDomainValue R1 <- DV0 (EntityName 'parent' (ZVAL_ENTITY_NAME))" },
		{ .m_nCode = Code::GET_DOMAIN_VALUE, .m_nDomainValue = 1, .m_pText = "GetDomainValue R1 <- DV1 (PanelID 'hud' (ZVAL_LUMORA_PANEL_HANDLE))" },
		{ .m_nCode = Code::GET_DOMAIN_VALUE, .m_nDomainValue = 2, .m_pText = "GetDomainValue R1 <- DV2 (UNKNOWN 'odd' (ZVAL_ARRAY:ZVAL_INT))" },
		{ .m_nCode = Code::GET_DOMAIN_VALUE, .m_nDomainValue = -1, .m_pText = "GetDomainValue R1 <- DV-1 ()" },
		{ .m_nCode = Code::COPY, .m_pText = "Copy R1 <- R2" },
		{ .m_nCode = Code::NOT, .m_pText = "Not R1 <- !R2" },
		{ .m_nCode = Code::NEGATE, .m_pText = "Neg R1 <- -R2" },
		{ .m_nCode = Code::NEGATE_VEC3, .m_pText = "Neg R1 <- -R2" },
		{ .m_nCode = Code::ADD, .m_pText = "Add R1 <- R2 + R3" },
		{ .m_nCode = Code::ADD_INT, .m_pText = "Add R1 <- R2 + R3" },
		{ .m_nCode = Code::ADD_FLOAT_GAMETIME, .m_pText = "Add R1 <- R2 + R3" },
		{ .m_nCode = Code::SUB, .m_pText = "Sub R1 <- R2 - R3" },
		{ .m_nCode = Code::SUB_GAMETIME, .m_pText = "Sub R1 <- R2 - R3" },
		{ .m_nCode = Code::MUL_FLOAT, .m_pText = "Mul R1 <- R2 * R3" },
		{ .m_nCode = Code::DIV, .m_pText = "Div R1 <- R2 / R3" },
		{ .m_nCode = Code::DIV_FLOAT, .m_pText = "Div R1 <- R2 / R3" },
		{ .m_nCode = Code::MOD_INT, .m_pText = "Mod R1 <- R2 % R3" },
		{ .m_nCode = Code::LT_GAMETIME, .m_pText = "Less R1 <- R2 < R3" },
		{ .m_nCode = Code::LTE, .m_pText = "LessEq R1 <- R2 <= R3" },
		{ .m_nCode = Code::EQ_ARRAY, .m_pText = "Eq R1 <- R2 == R3" },
		{ .m_nCode = Code::NE_STRING, .m_pText = "Neq R1 <- R2 != R3" },
		{ .m_nCode = Code::AND, .m_pText = "And R1 <- R2 && R3" },
		{ .m_nCode = Code::OR, .m_pText = "Or R1 <- R2 || R3" },
		{ .m_nCode = Code::SCALE_VEC4, .m_pText = "Scale R1 <- R2 * R3" },
		{ .m_nCode = Code::SCALE_INV_VEC2, .m_pText = "Scale INV R1 <- R2 / R3" },
		{ .m_nCode = Code::ELEMENT_ACCESS_COLOR_RGB, .m_pText = "Element Access R1 <- R2[R3]" },
		{ .m_nCode = Code::CONVERT_VALUE, .m_nReg1 = 3, .m_pText = "Convert ZVAL_FLOAT R1 <- ZVAL_ARRAY:ZVAL_FLOAT R3" },
		{ .m_nCode = Code::CONVERT_VALUE, .m_nReg0 = 9, .m_nReg1 = -1, .m_pText = "Convert  R9 <-  R-1" },
		{ .m_nCode = Code::REINTERPRET_INSTANCE, .m_pText = "Reinterpret Instance ZVAL_FLOAT R1 <- ZVAL_BOOL R2" },
		{ .m_nCode = Code::GET_BLACKBOARD_REFERENCE, .m_pText = "GetBlackboardReference R1 <- BR0 (graphs/shared.vzelto::Health (7))" },
		{ .m_nCode = Code::GET_BLACKBOARD_REFERENCE, .m_nBlackboard = 1,
			.m_pText = "GetBlackboardReference R1 <- BR1 (graphs/other.vzelto:: (4294967295))" },
		{ .m_nCode = Code::SET_BLACKBOARD_REFERENCE, .m_pText = "SetBlackboardReference BR0 (graphs/shared.vzelto::Health (7)) <- R1 " },
		{ .m_nCode = Code::SET_BLACKBOARD_REFERENCE, .m_nBlackboard = 2, .m_pText = "SetBlackboardReference BR2 () <- R1 " },
		{ .m_nCode = Code::LAST_SERIALIZED_CODE, .m_pText = "[INVALID]" },
	};
	for ( const Case &c : cases )
	{
		// Every operand is written for every code, used or not, so a form that printed a field it
		// shouldn't would show that field's value.
		ZGDInstruction_t &instruction = AddInstruction( chunk, c.m_nCode );
		instruction.m_nReg0 = c.m_nReg0;
		instruction.m_nReg1 = c.m_nReg1;
		instruction.m_nReg2 = c.m_nReg2;
		instruction.m_nVar = c.m_nVar;
		instruction.m_nInvokeBindingIndex = c.m_nInvoke;
		instruction.m_nChunk = c.m_nChunk;
		instruction.m_nDestInstruction = c.m_nDest;
		instruction.m_nCallInfoIndex = c.m_nCallInfo;
		instruction.m_nConstIdx = c.m_nConst;
		instruction.m_nDomainValueIdx = c.m_nDomainValue;
		instruction.m_nBlackboardReferenceIdx = c.m_nBlackboard;
	}

	const std::vector<std::string> lines = DumpLines( def );
	std::vector<std::string> texts;
	for ( const std::string &line : lines )
	{
		// Keeps lines that begin with the chunk and instruction mark, since rfind from position 0
		// matches at the start only. The cut falls after the first "} ", which closes the debug
		// ids; later braces, as in "in { R1->x } out {}", stay in the text.
		if ( line.rfind( "  C0:I", 0 ) == 0 )
			texts.push_back( line.substr( line.find( "} " ) + 2 ) );
	}
	// Texts and cases are matched by index below, so a lost or extra instruction line must stop
	// the test before it shifts every later comparison or reads past the cases.
	ASSERT_EQ( texts.size(), std::size( cases ) );
	for ( size_t i = 0; i < texts.size(); ++i )
		EXPECT_EQ( texts[ i ], cases[ i ].m_pText ) << ZeltoInstructionCodeName( cases[ i ].m_nCode ) << " (case " << i << ")";
}

// A whole dump: every section with null entries, a method's entry chunk with its annotated registers, a second
// method on the same chunk (the first wins), a chunk with fewer debug records than instructions and a code outside
// the instruction set, and a null chunk.
TEST_F( DefinitionTest, DumpPrintsEverySectionLineForLine )
{
	CZeltoGraphDef def;
	def.m_DomainIdentifier.SetText( "ZeltoTest" );
	// These four references print as two blackboards. The one without a resource is left out, and
	// "GRAPHS/Shared.vzelto" counts as a repeat of the first despite its case, so the first
	// spelling and the order of first appearance remain.
	AddBlackboardReference( def, "graphs/shared.vzelto", "Health", 7 );
	AddBlackboardReference( def, nullptr, "Unnamed", 8 );
	AddBlackboardReference( def, "graphs/other.vzelto", "Armor", 9 );
	AddBlackboardReference( def, "GRAPHS/Shared.vzelto", "Ammo", 10 );

	auto *pAdd = AddCell<CZeltoCell_Inflow_Method>( def, g_SchemaClass_CZeltoCell_Inflow_Method, 5 );
	pAdd->m_MethodName.SetText( "Add" );
	pAdd->m_EntryChunk = 0;
	// A method's map is seen from the cell's side: the return value is its input, read from R2,
	// and the arguments are its outputs, put into R0 and R1. The register lines of chunk 0 turn
	// this into "<-- Retval 'retval'", "<-- Arg 'a'" and "<-- Arg 'b'".
	Write( Table( { { "retval", Int( 2 ) } } ), &pAdd->m_RegisterMap.m_Inparams );
	Write( Table( { { "a", Int( 0 ) }, { "b", Int( 1 ) } } ), &pAdd->m_RegisterMap.m_Outparams );
	// Besides printing as NULL, this entry moves the output handler to index 2, the cell that the
	// "Fire" binding names.
	def.m_Cells.AddToTail( nullptr );
	auto *pDoor = AddCell<CZeltoCell_Inflow_EntOutputHandler>( def, g_SchemaClass_CZeltoCell_Inflow_EntOutputHandler, 6 );
	pDoor->m_SourceEntity.SetText( "door" );
	pDoor->m_SourceOutput.SetText( "OnOpen" );
	// Chunk 1 is this handler's entry, yet its heading is expected without an entrypoint note: in
	// this dump that note appears for a method's entry chunk only.
	pDoor->m_EntryChunk = 1;
	auto *pOther = AddCell<CZeltoCell_Inflow_Method>( def, g_SchemaClass_CZeltoCell_Inflow_Method, 7 );
	pOther->m_MethodName.SetText( "Other" );
	// Shares chunk 0 with 'Add'. Its own cell line still shows c->R2, but the chunk's heading and
	// R2's note must come from 'Add', the earlier cell.
	pOther->m_EntryChunk = 0;
	Write( Table( { { "c", Int( 2 ) } } ), &pOther->m_RegisterMap.m_Outparams );

	AddVar( def, "Total", "ZVAL_INT" );
	AddVar( def, "Items", "ZVAL_ARRAY:ZVAL_FLOAT" );
	AddPublicOutput( def, "OnDone", "when done" );
	AddPublicOutput( def, nullptr );
	AddOutputConnection( def, "OnDone", "relay", "Trigger", "1" );
	def.m_OutputConnections.AddToTail( nullptr );
	// The source position C1:I1 is where the ZELTO_CALL_SYNC instruction lands in the second
	// chunk, so the call info describes a real call site.
	AddCallInfo( def, "Helper", 12, 1, 1 );
	def.m_CallInfos.AddToTail( nullptr );
	CZelto_InvokeBinding *pSin = AddInvokeBinding( def, "CZeltoMathlib::Sin", -1 );
	Write( Table( { { "x", Int( 0 ) } } ), &pSin->m_RegisterMap.m_Inparams );
	Write( Table( { { "x", Null() } } ), &pSin->m_RegisterMap.m_InparamsWhichCanBeMoved );
	Write( Table( { { "retval", Int( 1 ) } } ), &pSin->m_RegisterMap.m_Outparams );
	AddInvokeBinding( def, "Fire", 2 );
	def.m_InvokeBindings.AddToTail( nullptr );

	CZelto_Chunk &entry = *AddChunk( def );
	// A writer of -1 prints as "written at chunk start", which suits an argument, as no
	// instruction of the chunk fills it. The sum has writer 0 and last reader 1, matching the two
	// instructions added below.
	AddRegister( entry, "ZVAL_INT", "a", -1, 0 );
	AddRegister( entry, "ZVAL_INT", "b", -1, 0 );
	AddRegister( entry, "ZVAL_INT", "sum", 0, 1 );
	entry.m_nRegisterFrameSize = 12;
	ZGDInstruction_t &add = AddInstruction( entry, Code::ADD_INT, 5, 71 );
	add.m_nReg0 = 2;
	add.m_nReg1 = 0;
	add.m_nReg2 = 1;
	AddInstruction( entry, Code::RETURN_VALUE, 5, -1 ).m_nReg0 = 2;

	CZelto_Chunk &handler = *AddChunk( def );
	AddRegister( handler, "ZVAL_FLOAT", "", -1, 0 );
	AddRegister( handler, "ZVAL_FLOAT", "sine", 0, 1 );
	handler.m_nRegisterFrameSize = 8;
	// The ten digits of this value node id fill the column exactly, so the closing brace follows
	// without padding.
	AddInstruction( handler, Code::LIBRARY_INVOKE, 6, 1234567890 ).m_nInvokeBindingIndex = 0;
	ZGDInstruction_t &call = AddInstruction( handler, Code::ZELTO_CALL_SYNC, 6, -1 );
	// Only the chunk is set. The destination instruction keeps its constructed 0, which gives
	// "Call C0:I0".
	call.m_nChunk = 0;
	call.m_nCallInfoIndex = 0;
	// From here on the instructions get no debug record, so the chunk has five instructions but
	// two records, and the last three lines must show -1 for both ids.
	AddInstruction( handler, Code::CELL_INVOKE, -1, -1, false ).m_nInvokeBindingIndex = 1;
	// A code outside the instruction set must print its number and not stop the dump. Its text
	// brings a line break of its own, hence the empty line expected after it.
	AddInstruction( handler, ZeltoInstructionCode_t( 200 ), -1, -1, false );
	AddInstruction( handler, Code::RETURN_VOID, -1, -1, false );
	def.m_Chunks.AddToTail( nullptr );

	// Section counts include null entries, so three cells and a null one make "4 Cells:". Each
	// chunk, the null one too, is followed by an empty line.
	const std::vector<std::string> expected = {
		"== ZeltoGraphDef ==",
		"Domain: ZeltoTest",
		"Parent Map: <none>",
		"Game Blackboards: [ graphs/shared.vzelto, graphs/other.vzelto ]",
		"4 Cells:",
		"  Cell0 EditorID:5 [CZeltoCell_Inflow_Method]: CZeltoCell_Inflow_Method 'Add' --> Chunk0:  in { R2->retval } out { a->R0, b->R1 }",
		"  Cell1 - NULL",
		"  Cell2 EditorID:6 [CZeltoCell_Inflow_EntOutputHandler]: CZeltoCell_Inflow_EntOutputHandler 'door'.'OnOpen' --> Chunk1:  in {} out {}",
		"  Cell3 EditorID:7 [CZeltoCell_Inflow_Method]: CZeltoCell_Inflow_Method 'Other' --> Chunk0:  in {} out { c->R2 }",
		"2 Vars:",
		"  V0: 'Total' (ZVAL_INT)",
		"  V1: 'Items' (ZVAL_ARRAY:ZVAL_FLOAT)",
		"2 PublicOutputs:",
		"  Output0: 'OnDone' (when done)",
		"  Output1: '' ()",
		"2 OutputConnections:",
		"  Output Connection 0: 'OnDone' -> 'relay' : Trigger( 1 )",
		"  Output Connection 1 - NULL",
		"2 CallInfos:",
		"  CallInfo0: NodeID 12 port 'Helper' called from C1:I1",
		"  CallInfo1 - NULL",
		"3 InvokeBindings:",
		"  Invoke0: LibraryFunc 'CZeltoMathlib::Sin' in { R0*MOVE=>x } out { retval->R1 }",
		"  Invoke1: Cell2 'Fire' in {} out {}",
		"  Invoke2 - NULL",
		"3 Chunks:",
		"[ Chunk0 ] ** Entrypoint For Method 'Add'",
		"3 register(s) 12 byte(s)",
		Reg( 0, "ZVAL_INT", "a", "[ written at chunk start last-read I0 ] <-- Arg 'a'" ),
		Reg( 1, "ZVAL_INT", "b", "[ written at chunk start last-read I0 ] <-- Arg 'b'" ),
		Reg( 2, "ZVAL_INT", "sum", "[ written by I0 last-read I1 ] <-- Retval 'retval'" ),
		"2 instruction(s)",
		At( 0, 0, 5, 71 ) + "Add R2 <- R0 + R1",
		At( 0, 1, 5, -1 ) + "[RETURN R2]",
		"",
		"[ Chunk1 ]",
		"2 register(s) 8 byte(s)",
		Reg( 0, "ZVAL_FLOAT", "", "[ written at chunk start last-read I0 ]" ),
		Reg( 1, "ZVAL_FLOAT", "sine", "[ written by I0 last-read I1 ]" ),
		"5 instruction(s)",
		At( 1, 0, 6, 1234567890 ) + "Invoke Lib 'CZeltoMathlib::Sin' in { R0*MOVE=>x } out { retval->R1 }",
		At( 1, 1, 6, -1 ) + "Call C0:I0 (NodeID 12 port 'Helper' called from C1:I1)",
		At( 1, 2 ) + "Invoke Cell2 [eid=6] 'Fire' in {} out {}",
		At( 1, 3 ) + "[***INVALID INSTRUCTION 200 ([unknown])***]",
		"",
		At( 1, 4 ) + "[RETURN]",
		"",
		"[ Chunk2 ] - NULL",
		"",
	};
	const std::vector<std::string> lines = DumpLines( def );
	EXPECT_EQ( lines.size(), expected.size() );
	// Runs to the shorter of the two lengths, so after a wrong line count the first differing line
	// is still reported and neither vector is read past its end.
	for ( size_t i = 0; i < std::min( lines.size(), expected.size() ); ++i )
		EXPECT_EQ( lines[ i ], expected[ i ] ) << "line " << i;

	// Each line is one console message, and dumping again prints the same text.
	testkit::LogCapture capture;
	def.DebugPrint();
	// The 49 expected lines arrive as 48 messages, because the one for code 200 covers its own
	// line and the empty line after it.
	EXPECT_EQ( capture.OnChannel( "General" ).size(), expected.size() - 1 ) << "the code outside the set prints two line breaks";
	EXPECT_EQ( DumpLines( def ), lines );
}

TEST( GraphDefDump, EmptyDefinitionPrintsEmptySections )
{
	CZeltoGraphDef def;
	def.m_ParentMapName.SetText( "maps/arena" );
	AddBlackboardReference( def, nullptr );
	// Every section heading prints even with a count of 0, and no empty line ends the dump, since
	// those come with the chunks.
	const std::vector<std::string> expected = {
		"== ZeltoGraphDef ==",
		"Domain: ",
		"Parent Map: maps/arena",
		"Game Blackboards: <none>",
		"0 Cells:",
		"0 Vars:",
		"0 PublicOutputs:",
		"0 OutputConnections:",
		"0 CallInfos:",
		"0 InvokeBindings:",
		"0 Chunks:",
	};
	// Compares the whole vectors, so an extra or missing line fails as well as a changed one.
	EXPECT_EQ( DumpLines( def ), expected );
}
