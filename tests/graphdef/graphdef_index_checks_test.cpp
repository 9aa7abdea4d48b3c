// Every index a definition's records hold is checked when the definition loads: an index that names nothing fails the
// load with the record's member path, as a register record that does not name its own position does. So do
// float-list constants whose value is not a list of numbers.
#include <string>
#include <vector>

#include "graphdef_documents.h"
#include "graphdef_in_code.h"
#include "testkit.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/values/transfer_interfaces.h"

using namespace graphdef_testing;

namespace
{

// Loads small definition documents into a fresh CZeltoGraphDef and compares the load's error text,
// line by line, with the member paths it should name. The builders each make one record;
// Definition joins them into a base document that loads without error and swaps in a case's
// members. LoadErrors runs the load and splits the text for both tests. Since the unchanged
// members still refer to the changed one, a case may expect knock-on errors from other records
// too.
Doc Instruction( const char *pszCode, std::vector<std::pair<std::string, Doc>> operands = {} )
{
	// The code is put in front of the operands, so an instruction built without operands is still
	// a table with its m_nCode.
	operands.insert( operands.begin(), { "m_nCode", Text( pszCode ) } );
	return Table( std::move( operands ) );
}
Doc Register( int nReg, const char *pszType = "ZVAL_INT" ) { return Table( { { "m_nReg", Int( nReg ) }, { "m_Type", Text( pszType ) } } ); }
// Numbers the records 0 to n - 1, since a register record must name its own position. Registers( 9
// ) therefore ends at register 8, and 9 is the first index that a map into that chunk may not
// name.
std::vector<Doc> Registers( int n )
{
	std::vector<Doc> registers;
	for ( int i = 0; i < n; ++i )
		registers.push_back( Register( i ) );
	return registers;
}
Doc Chunk( std::vector<Doc> instructions, std::vector<Doc> registers )
{
	return Table( { { "m_Instructions", Array( std::move( instructions ) ) }, { "m_Registers", Array( std::move( registers ) ) } } );
}
// Both tables are written even when empty, so a case that fills only the outputs passes {} for the
// inputs. The member names inside become the last part of the error path, as in m_Inparams.x.
Doc Map( std::vector<std::pair<std::string, Doc>> inputs, std::vector<std::pair<std::string, Doc>> outputs = {} )
{
	return Table( { { "m_Inparams", Table( std::move( inputs ) ) }, { "m_Outparams", Table( std::move( outputs ) ) } } );
}
// The indices are passed as Doc and not as int, like the map, so that a case decides how a value
// is written. The default null map leaves the entry with no registers to check.
Doc MethodCell( Doc entryChunk, Doc map = Null() )
{
	return Table( { { "_class", Text( "CZeltoCell_Inflow_Method" ) }, { "m_MethodName", Text( "Run" ) }, { "m_EntryChunk", std::move( entryChunk ) },
		{ "m_RegisterMap", std::move( map ) } } );
}
// The source chunk and instruction have no defaults because a call info must name both: the cases
// below expect -1 to fail for either one, unlike in an invoke binding.
Doc CallInfo( Doc chunk, Doc instruction, Doc map = Null() )
{
	return Table( { { "m_PortName", Text( "Run" ) }, { "m_nSrcChunk", std::move( chunk ) }, { "m_nSrcInstruction", std::move( instruction ) },
		{ "m_RegisterMap", std::move( map ) } } );
}
// Here -1 is accepted for the cell and for the source. With no source chunk the map has nothing to
// be checked against in the binding itself, so a bad register is reported by the instruction that
// uses the binding.
Doc InvokeBinding( Doc cell, Doc chunk = Int( -1 ), Doc instruction = Int( -1 ), Doc map = Null() )
{
	return Table( { { "m_FuncName", Text( "CTestLib::Nothing" ) }, { "m_nCellIndex", std::move( cell ) }, { "m_nSrcChunk", std::move( chunk ) },
		{ "m_nSrcInstruction", std::move( instruction ) }, { "m_RegisterMap", std::move( map ) } } );
}

// Two chunks: chunk 0 calls chunk 1 through call info 0 and invokes binding 0; chunk 1 has nine registers and is the
// method's entry. Each case replaces one member of the definition.
Doc Definition( std::vector<std::pair<std::string, Doc>> replaced )
{
	// The base sits at the edge of what is valid: chunk 0 has registers 0 and 1 and its maps name
	// 1, while chunk 1 has 0 to 8 and the method's map names 8. The sources match the
	// instructions, with the call at 0 and the invoke at 1 of chunk 0.
	std::vector<std::pair<std::string, Doc>> members = {
		{ "m_Chunks", Array( { Chunk( { Instruction( "ZELTO_CALL_SYNC", { { "m_nChunk", Int( 1 ) }, { "m_nDestInstruction", Int( 0 ) },
													   { "m_nCallInfoIndex", Int( 0 ) } } ),
										Instruction( "LIBRARY_INVOKE", { { "m_nInvokeBindingIndex", Int( 0 ) } } ), Instruction( "RETURN_VOID" ) },
								   Registers( 2 ) ),
							 Chunk( { Instruction( "RETURN_VOID" ) }, Registers( 9 ) ) } ) },
		{ "m_Cells", Array( { MethodCell( Int( 1 ), Map( {}, { { "x", Int( 8 ) } } ) ) } ) },
		{ "m_InvokeBindings", Array( { InvokeBinding( Int( -1 ), Int( 0 ), Int( 1 ), Map( { { "a", Int( 1 ) } } ) ) } ) },
		{ "m_CallInfos", Array( { CallInfo( Int( 0 ), Int( 0 ), Map( { { "x", Int( 1 ) } } ) ) } ) },
		{ "m_Constants", Array( { Table( { { "m_Type", Text( "ZVAL_VEC3" ) }, { "m_Value", Text( "1 2 3" ) } } ) } ) },
	};
	// Members are matched by name and overwritten whole, in place. A name that the base lacks
	// matches nothing, so a case can replace a member but cannot add one.
	for ( auto &member : replaced )
	{
		for ( auto &existing : members )
		{
			if ( existing.first == member.first )
				existing.second = member.second;
		}
	}
	return Table( std::move( members ) );
}

class GraphDefIndexChecks : public DefinitionTest
{
protected:
	// The error lines of loading the document (none: it loaded).
	std::vector<std::string> LoadErrors( const Doc &document )
	{
		// Locals are destroyed in reverse order, so the document outlives the context that reads
		// its nodes, and the definition goes first.
		CDocument source( document );
		COV3TransferLoadContext context;
		// Not named again, but built over the context and kept alive until the load is over.
		CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
		CZeltoGraphDef def;
		// The push and the pop must pair up around the load; the document's root is the node that
		// the definition reads its members from.
		context.PushNode( source.Root() );
		def.LoadFromOV3( context );
		context.PopNode();
		std::vector<std::string> lines;
		std::string text = context.GetErrorString();
		// An empty text gives no lines at all. Otherwise the rest after the last line break is a
		// line even when empty: "a" with a break after it gives "a" and "", so a stray trailing
		// break would make a comparison fail.
		for ( size_t nStart = 0; !text.empty() && nStart <= text.size(); )
		{
			const size_t nEnd = text.find( '\n', nStart );
			lines.push_back( text.substr( nStart, nEnd == std::string::npos ? std::string::npos : nEnd - nStart ) );
			if ( nEnd == std::string::npos )
				break;
			nStart = nEnd + 1;
		}
		// Ties the two results together: a load that fails without a message, or leaves a message
		// yet counts as good, is caught here for every document.
		EXPECT_EQ( context.IsOk(), lines.empty() );
		return lines;
	}
};

} // namespace

TEST_F( GraphDefIndexChecks, IndicesThatNameNothingFailTheLoadAtTheirPath )
{
	testkit::LogCapture quiet; // the invoke does not resolve in this scope: its line is not what is tested
	EXPECT_EQ( LoadErrors( Definition( {} ) ), std::vector<std::string>{} ) << "the base definition is sound";
	// Only -1 means that there is no entry chunk; the table below expects -7 to fail like an index
	// past the end.
	EXPECT_EQ( LoadErrors( Definition( { { "m_Cells", Array( { MethodCell( Int( -1 ) ) } ) } } ) ), std::vector<std::string>{} )
		<< "an entry cell may have no chunk";

	struct Case
	{
		const char *m_pszName;
		std::pair<std::string, Doc> m_Member;
		// The complete list in order, so an unexpected extra error fails the case as well. The
		// register record case cuts chunk 0 to one instruction, which also breaks binding 0, whose
		// source is still instruction 1. The call map case reports register 5 twice, once for the
		// record and once for instruction 0 that uses it.
		std::vector<std::string> m_Lines;
	} cases[] = {
		{ "entry chunk past the chunks", { "m_Cells", Array( { MethodCell( Int( 99 ) ) } ) },
			{ "m_Cells[0].m_EntryChunk: Chunk 99 does not exist; the definition has 2 chunks" } },
		{ "entry chunk below -1", { "m_Cells", Array( { MethodCell( Int( -7 ) ) } ) },
			{ "m_Cells[0].m_EntryChunk: Chunk -7 does not exist; the definition has 2 chunks" } },
		{ "entry map past the registers", { "m_Cells", Array( { MethodCell( Int( 1 ), Map( { { "x", Int( 40000 ) } } ) ) } ) },
			{ "m_Cells[0].m_RegisterMap.m_Inparams.x: Register map names register 40000; the chunk has 9 registers" } },
		{ "entry map given as text", { "m_Cells", Array( { MethodCell( Int( 1 ), Map( {}, { { "retval", Text( "9" ) } } ) ) } ) },
			{ "m_Cells[0].m_RegisterMap.m_Outparams.retval: Register map names register 9; the chunk has 9 registers" } },
		{ "entry map without chunk", { "m_Cells", Array( { MethodCell( Int( -1 ), Map( { { "x", Int( 0 ) } } ) ) } ) },
			{ "m_Cells[0].m_RegisterMap.m_Inparams.x: Register map names register 0 but its record belongs to no chunk" } },
		{ "invoke of a cell past the cells", { "m_InvokeBindings", Array( { InvokeBinding( Int( 99 ), Int( 0 ), Int( 1 ) ) } ) },
			{ "m_InvokeBindings[0].m_nCellIndex: Cell 99 does not exist; the definition has 1 cells" } },
		{ "invoke source past the chunks", { "m_InvokeBindings", Array( { InvokeBinding( Int( -1 ), Int( 2147483647 ), Int( 0 ) ) } ) },
			{ "m_InvokeBindings[0].m_nSrcChunk: Chunk 2147483647 does not exist; the definition has 2 chunks" } },
		{ "invoke map past the instruction's chunk",
			{ "m_InvokeBindings", Array( { InvokeBinding( Int( -1 ), Int( -1 ), Int( -1 ), Map( { { "a", Int( 2 ) } } ) ) } ) },
			{ "m_Chunks[0].m_Instructions[1]: The invoke binding 0 it uses names register 2; the chunk has 2 registers" } },
		{ "call source chunk 99", { "m_CallInfos", Array( { CallInfo( Int( 99 ), Int( 0 ) ) } ) },
			{ "m_CallInfos[0].m_nSrcChunk: Chunk 99 does not exist; the definition has 2 chunks" } },
		{ "call source chunk -1", { "m_CallInfos", Array( { CallInfo( Int( -1 ), Int( 0 ) ) } ) },
			{ "m_CallInfos[0].m_nSrcChunk: Chunk -1 does not exist; the definition has 2 chunks" } },
		{ "call source instruction 99", { "m_CallInfos", Array( { CallInfo( Int( 0 ), Int( 99 ) ) } ) },
			{ "m_CallInfos[0].m_nSrcInstruction: Instruction 99 does not exist; chunk 0 has 3 instructions" } },
		{ "call source instruction -1", { "m_CallInfos", Array( { CallInfo( Int( 0 ), Int( -1 ) ) } ) },
			{ "m_CallInfos[0].m_nSrcInstruction: Instruction -1 does not exist; chunk 0 has 3 instructions" } },
		{ "call source instruction 2^31-1", { "m_CallInfos", Array( { CallInfo( Int( 0 ), Int( 2147483647 ) ) } ) },
			{ "m_CallInfos[0].m_nSrcInstruction: Instruction 2147483647 does not exist; chunk 0 has 3 instructions" } },
		{ "call map past the registers", { "m_CallInfos", Array( { CallInfo( Int( 0 ), Int( 0 ), Map( { { "x", Int( 5 ) } } ) ) } ) },
			{ "m_CallInfos[0].m_RegisterMap.m_Inparams.x: Register map names register 5; the chunk has 2 registers",
				"m_Chunks[0].m_Instructions[0]: The call info 0 it uses names register 5; the chunk has 2 registers" } },
		{ "register record's instructions",
			{ "m_Chunks", Array( { Chunk( { Instruction( "RETURN_VOID" ) },
								   { Table( { { "m_nReg", Int( 0 ) }, { "m_Type", Text( "ZVAL_INT" ) }, { "m_nWrittenByInstruction", Int( 1 ) },
									   { "m_nLastReadByInstruction", Int( -2 ) } } ),
									   Register( 1 ) } ),
								 Chunk( { Instruction( "RETURN_VOID" ) }, Registers( 9 ) ) } ) },
			{ "m_Chunks[0].m_Registers[0].m_nWrittenByInstruction: Instruction 1 does not exist; the chunk has 1 instructions",
				"m_Chunks[0].m_Registers[0].m_nLastReadByInstruction: Instruction -2 does not exist; the chunk has 1 instructions",
				"m_InvokeBindings[0].m_nSrcInstruction: Instruction 1 does not exist; chunk 0 has 1 instructions" } },
		{ "vec3 constant from a blob", { "m_Constants", Array( { Table( { { "m_Type", Text( "ZVAL_VEC3" ) }, { "m_Value", Blob( "AAAAAAAAAAAA" ) } } ) } ) },
			{ "m_Constants[0].m_Value: A constant of type ZVAL_VEC3 needs 3 numbers; the value is a binary_blob" } },
		{ "vec3 constant from texts",
			{ "m_Constants", Array( { Table( { { "m_Type", Text( "ZVAL_VEC3" ) }, { "m_Value", Array( { Text( "1" ), Text( "2" ), Text( "3" ) } ) } } ) } ) },
			{ "m_Constants[0].m_Value: A constant of type ZVAL_VEC3 needs 3 numbers; the value is a array" } },
		{ "vec3 constant from two numbers",
			{ "m_Constants", Array( { Table( { { "m_Type", Text( "ZVAL_VEC3" ) }, { "m_Value", Array( { Int( 1 ), Double( 2.5 ) } ) } } ) } ) },
			{ "m_Constants[0].m_Value: A constant of type ZVAL_VEC3 needs 3 numbers; the value is a array" } },
	};
	// Each case gets its own document, context and definition, so errors cannot carry over from
	// one to the next.
	for ( const Case &c : cases )
		EXPECT_EQ( LoadErrors( Definition( { c.m_Member } ) ), c.m_Lines ) << c.m_pszName;
}

// A definition with 20,000 bad register records fails with the first hundred errors and a count of the rest, not
// with one line each.
TEST_F( GraphDefIndexChecks, AFloodOfErrorsIsCappedAtAHundredLinesAndACount )
{
	std::vector<Doc> registers( 20000, Register( 5 ) );
	// The single chunk left has one instruction, while the base cell enters chunk 1 and the base
	// binding comes from instruction 1. Emptying these tables keeps their errors out of the count.
	const std::vector<std::string> lines = LoadErrors( Definition( { { "m_Chunks", Array( { Chunk( { Instruction( "RETURN_VOID" ) }, std::move( registers ) ) } ) },
		{ "m_Cells", Array( {} ) }, { "m_InvokeBindings", Array( {} ) }, { "m_CallInfos", Array( {} ) } } ) );
	// The shown errors plus the closing count line. It is an assertion because the next checks
	// read the first and last elements, which an empty list does not have.
	ASSERT_EQ( lines.size(), size_t( OV3_TRANSFER_MAX_ERROR_LINES ) + 1 );
	EXPECT_EQ( lines[ 0 ], "m_Chunks[0].m_Registers[0]: Register record 0 names register 5; each record must name its own position" );
	EXPECT_EQ( lines.back(), "(19900 more errors not shown)" );
}
