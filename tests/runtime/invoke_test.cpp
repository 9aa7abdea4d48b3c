// The invoke path on a loaded graph: bound functions declared here are called by CELL_INVOKE and LIBRARY_INVOKE
// with their inputs taken from registers (in place, converted, defaulted, movable), their results bound to or
// converted into registers, the host-interface check, the failure reports, control moves during the call and the
// observable scope the call leaves behind.
#include <string>
#include <vector>

#include "runtime/runtime_testing.h"
#include "zelto_system/bindings/domain_scope_loader.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/bound_function.h"
#include "zelto_system/runtime/invoke_instructions.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/value_convert.h"

namespace
{

using namespace runtime_testing;
using graphkit::GraphBuilder;
using graphkit::Int;
using graphkit::Null;
using graphkit::Table;
using graphkit::Text;

// ---- The bound functions ----

// What the last call saw.
struct Seen_t
{
	// Counts the calls since the fixture last reset g_Seen. InvokeFail raises it without touching
	// the other fields, so after a Fail call those may still describe an earlier function.
	int m_nCalls = 0;
	void *m_pObject = nullptr;
	const ZeltoHostInterfaceSet_t *m_pHosts = nullptr;
	uint64_t m_nMovableMask = 0;
	std::vector<const void *> m_Addresses;  // of every argument's value (compared, never read: owned ones die with the call)
	std::vector<CZeltoVariant> m_Values;    // a copy of every argument
	std::vector<std::string> m_Arguments;   // "name:TYPE"
	const ZeltoBindingParamList_t *m_pSignature = nullptr;
	const void *m_pResult = nullptr;        // where result 0 was written
};
// Global because the bound functions are plain functions with no test object to reach. The
// fixture's constructor replaces it with a fresh Seen_t, so call counts start at 0 in a new test.
Seen_t g_Seen;

// Copies of the values are kept unless told not to (a copy of an array is one more reference to it).
void See( CZeltoArgumentFrame *pArguments, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, uint64_t nMask, bool bCopyValues = true )
{
	++g_Seen.m_nCalls;
	g_Seen.m_pObject = pObject;
	g_Seen.m_pHosts = pHosts;
	g_Seen.m_nMovableMask = nMask;
	g_Seen.m_pSignature = pArguments->GetSignature();
	// The three vectors are rebuilt on a call, so index i in them is argument i of the latest
	// recorded call.
	g_Seen.m_Addresses.clear();
	g_Seen.m_Values.clear();
	g_Seen.m_Arguments.clear();
	for ( int32_t i = 0; i < pArguments->GetArgumentCount(); ++i )
	{
		// The text stays empty for an argument without a type, which is then recorded as "name:".
		CBufferStringN<64> type;
		if ( const CZeltoValueFullType *pType = pArguments->GetArgumentFullType( i ) )
			pType->GetText( type );
		g_Seen.m_Addresses.push_back( pArguments->GetArgumentValue( i ) );
		// The empty variant is pushed whether or not the value is copied, which keeps m_Values
		// aligned by index with m_Addresses and m_Arguments.
		g_Seen.m_Values.emplace_back();
		if ( bCopyValues )
			pArguments->GetArgument( i, g_Seen.m_Values.back() );
		g_Seen.m_Arguments.push_back( std::string( pArguments->GetArgumentName( i ).m_pText ) + ":" + type.Get() );
	}
}

// Reads the argument's storage as a T without checking its type, so T has to be the parameter's
// type and not the register's. Inspect's "f" is read as float although its register holds an int,
// because the frame already carries the converted value.
template <typename T> T Arg( CZeltoArgumentFrame *pArguments, int i )
{
	return *static_cast<const T *>( pArguments->GetArgumentValue( i ) );
}

// Bound through the ZeltoInvokeValueFunction adapter instead of a handwritten invoke function. It
// does not call See(), so tests judge it by the result register and not by g_Seen.
float MulAdd( float a, float b, float c )
{
	return a * b + c;
}

// Records its arguments; retval := n + 100 (through PrepareReturnValue), extra := f * opt (result 1, by hand).
int32_t InvokeInspect( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t nMask, CZeltoArgumentFrame *pResults )
{
	See( pArguments, pObject, pHosts, nMask );
	void *pRetval = pResults->PrepareReturnValue( OV3_MEMBER_NAME( "retval" ), CZeltoValueFullType( ZVAL_INT ) );
	*static_cast<int32_t *>( pRetval ) = Arg<int32_t>( pArguments, 0 ) + 100;
	// Kept so that a test can compare it with the register's address and tell a result written in
	// place from one converted afterwards.
	g_Seen.m_pResult = pRetval;
	pResults->EnsureArgumentCount( 1 );
	// The result is float here whatever register the call site binds to it. I_INSPECT binds an int
	// register and I_INSPECT_UNCONVERTIBLE a vec3 one, so getting the value into the register is
	// left to the invoke path.
	pResults->SetArgumentType( 1, CZeltoValueFullType( ZVAL_FLOAT ) );
	pResults->EnsureArgumentValue( 1 );
	*static_cast<float *>( pResults->GetArgumentValue( 1 ) ) = Arg<float>( pArguments, 1 ) * Arg<float>( pArguments, 3 );
	return ZELTO_INVOKE_OK;
}

// Writes no result. It serves NeedsHost0 and Named, whose bindings declare neither parameters nor
// results.
int32_t InvokeRecord( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *pArguments,
	uint64_t nMask, CZeltoArgumentFrame * )
{
	See( pArguments, pObject, pHosts, nMask );
	return ZELTO_INVOKE_OK;
}

// Writes retval 7 (in place when bound) and extra 1.5, then answers g_nFailCode.
int32_t g_nFailCode = 0;
// Both results are written before the code is answered. A test can then tell a result bound in
// place, which already holds 7 in its register, from one that needed converting and must not
// arrive.
int32_t InvokeFail( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame *pResults )
{
	++g_Seen.m_nCalls;
	*static_cast<int32_t *>( pResults->PrepareIntReturnValue( OV3_MEMBER_NAME( "retval" ) ) ) = 7;
	pResults->EnsureArgumentCount( 1 );
	pResults->EnsureArgumentValue( 1 );
	*static_cast<float *>( pResults->GetArgumentValue( 1 ) ) = 1.5f;
	return g_nFailCode;
}

// Gives back its array argument: taken out of the caller's register when it may move, else shared.
int32_t InvokeTakeArray( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *pArguments,
	uint64_t nMask, CZeltoArgumentFrame *pResults )
{
	// Values are not copied here: a variant copy would hold one more reference to the block and
	// spoil the counts of 1 and 2 that the movable-array test expects.
	See( pArguments, pObject, pHosts, nMask, false );
	ZeltoTypedArrayHeader_t **ppArgument = static_cast<ZeltoTypedArrayHeader_t **>( pArguments->GetArgumentValue( 0 ) );
	ZeltoTypedArrayHeader_t *pBlock = *ppArgument;
	// Bit 0 of the mask stands for argument 0. Moving empties the caller's slot and leaves the
	// count as it was (1 stays 1). Sharing leaves the slot and raises the count (1 becomes 2). A
	// null array is passed on as null.
	if ( nMask & 1 )
		*ppArgument = nullptr; // the reference moves with the value
	else if ( pBlock )
		++pBlock->m_nRefCount;
	// The result takes the type the argument arrived with, such as an array of ints, and not the
	// array of ZVAL_UNKNOWN that the binding declares.
	const CZeltoValueFullType type = *pArguments->GetArgumentFullType( 0 );
	ZeltoTypedArrayHeader_t **ppResult = static_cast<ZeltoTypedArrayHeader_t **>( pResults->PrepareReturnValue( OV3_MEMBER_NAME( "retval" ), type ) );
	// Whatever the result slot held gives up its reference before being overwritten, or that block
	// would leak. The reference for pBlock was secured above, so this order also holds if the slot
	// already contains the same block.
	ZeltoTypedArray_Release( ppResult, type );
	*ppResult = pBlock;
	return ZELTO_INVOKE_OK;
}

// TakeArray with two variant arguments beside the array: records the value each variant holds, as "TYPE=text".
std::vector<std::string> g_Wrapped;
int32_t InvokeTakeArrayAndValues( CBaseZeltoGraphInstance *pInstance, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t nMask, CZeltoArgumentFrame *pResults )
{
	g_Wrapped.clear();
	// Starts at 1 because argument 0 is the array, which InvokeTakeArray handles below.
	for ( int32_t i = 1; i < pArguments->GetArgumentCount(); ++i )
	{
		const CZeltoVariant *pValue = static_cast<const CZeltoVariant *>( pArguments->GetArgumentValue( i ) );
		CBufferStringN<64> type;
		pValue->GetType().GetText( type );
		CZeltoVariant text;
		// The variant needs its string type first, so that its data pointer leads to string
		// storage the conversion can write into.
		text.SetType( CZeltoValueFullType( ZVAL_STRING ) );
		ZeltoConvertTypedValue( pValue->GetType(), pValue->GetDataPointer(), text.GetType(), text.GetDataPointer() );
		// The characters are copied into a std::string here because the converted text belongs to
		// a variant that ends with this pass of the loop.
		g_Wrapped.push_back( std::string( type.Get() ) + "=" + *static_cast<const char *const *>( text.GetDataPointer() ) );
	}
	return InvokeTakeArray( pInstance, pCursor, pObject, pHosts, pArguments, nMask, pResults );
}

// The cell inflow: what it does to the cursor is chosen per test.
enum class Inflow_t
{
	NOTHING,
	RETURN,
	OPEN_SCOPE,
	OPEN_SCOPE_AND_YIELD,
};
Inflow_t g_nInflow = Inflow_t::NOTHING;
int32_t InvokeInflow( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t nMask, CZeltoArgumentFrame *pResults )
{
	See( pArguments, pObject, pHosts, nMask );
	*static_cast<int32_t *>( pResults->PrepareIntReturnValue( OV3_MEMBER_NAME( "retval" ) ) ) = 55;
	// The result, 55, is already written when the cursor is moved. Tests can therefore see whether
	// it reaches the register that the call site named.
	switch ( g_nInflow )
	{
	case Inflow_t::NOTHING:
		break;
	case Inflow_t::RETURN:
		// Leaves the callee's frame while the invoke is still under way, so the active frame is
		// now the caller's and its registers are different ones.
		pCursor->Return();
		break;
	case Inflow_t::OPEN_SCOPE:
	case Inflow_t::OPEN_SCOPE_AND_YIELD:
		// Opening the scope makes the cursor create one through CreateObservableScope(), which
		// RecordingCursor overrides. The entry added next shows up as "add health" in
		// g_ScopeCalls.
		pCursor->BeginObservableScope();
		pCursor->AddObservable( ZeltoObservableEntry_t{ "health", 1 } );
		if ( g_nInflow == Inflow_t::OPEN_SCOPE_AND_YIELD )
			pCursor->Yield( nullptr );
		break;
	}
	return ZELTO_INVOKE_OK;
}

// The empty variant means that no default is declared, so an unbound parameter arrives as its
// type's default, such as 0 for "plain". A parameter with a default of its own, like "opt", has to
// be spelled out in full.
#define PARAM( name, type ) { OV3_MEMBER_NAME( name ), CZeltoValueFullType( type ), CZeltoVariant(), 0, nullptr, nullptr }

CZeltoVariant FloatDefault( float fl )
{
	CZeltoVariant value;
	value.SetFloat( fl );
	return value;
}
// An array type includes its element type, which a single ZVAL_ value cannot express, so it is
// parsed from text. With ZVAL_UNKNOWN as the element type, a register holding an array of ints
// still binds in place.
CZeltoValueFullType AnyArray()
{
	CZeltoValueFullType type;
	type.ParseFromText( "ZVAL_ARRAY:ZVAL_UNKNOWN" );
	return type;
}

const ZeltoBindingParam_t kMulAddArgs[] = { PARAM( "a", ZVAL_FLOAT ), PARAM( "b", ZVAL_FLOAT ), PARAM( "c", ZVAL_FLOAT ) };
const ZeltoBindingParam_t kFloatResult[] = { PARAM( "retval", ZVAL_FLOAT ) };
// The parameters cover the ways an input can arrive at I_INSPECT: "n" and "s" in place, "f"
// converted from an int register, "opt" from its declared default, and "plain" and "where" from
// their types' defaults. Tests address them by position, so a reordering must be followed there
// and in InvokeInspect.
const ZeltoBindingParam_t kInspectArgs[] = { PARAM( "n", ZVAL_INT ), PARAM( "f", ZVAL_FLOAT ), PARAM( "s", ZVAL_STRING ),
	{ OV3_MEMBER_NAME( "opt" ), CZeltoValueFullType( ZVAL_FLOAT ), FloatDefault( 2.5f ), 0, nullptr, nullptr }, PARAM( "plain", ZVAL_INT ),
	PARAM( "where", ZVAL_VEC3 ) };
const ZeltoBindingParam_t kInspectResults[] = { PARAM( "retval", ZVAL_INT ), PARAM( "extra", ZVAL_FLOAT ) };
const ZeltoBindingParam_t kIntResult[] = { PARAM( "retval", ZVAL_INT ) };
const ZeltoBindingParam_t kArrayArgs[] = { { OV3_MEMBER_NAME( "a" ), AnyArray(), CZeltoVariant(), 0, nullptr, nullptr } };
// The variant parameters take registers of other types, an int and a vec3 in this graph, whose
// values have to be wrapped for the call.
const ZeltoBindingParam_t kArrayAndValuesArgs[] = { { OV3_MEMBER_NAME( "a" ), AnyArray(), CZeltoVariant(), 0, nullptr, nullptr },
	PARAM( "v", ZVAL_VARIANT ), PARAM( "w", ZVAL_VARIANT ) };
const ZeltoBindingParam_t kArrayResult[] = { { OV3_MEMBER_NAME( "retval" ), AnyArray(), CZeltoVariant(), 0, nullptr, nullptr } };

// The binding table refers to these lists through functions, so each list used by a binding needs
// one of these getters.
ZeltoBindingParamList_t MulAddArgs() { return ZeltoMakeBindingParamList( kMulAddArgs ); }
ZeltoBindingParamList_t FloatResult() { return ZeltoMakeBindingParamList( kFloatResult ); }
ZeltoBindingParamList_t InspectArgs() { return ZeltoMakeBindingParamList( kInspectArgs ); }
ZeltoBindingParamList_t InspectResults() { return ZeltoMakeBindingParamList( kInspectResults ); }
ZeltoBindingParamList_t IntResult() { return ZeltoMakeBindingParamList( kIntResult ); }
ZeltoBindingParamList_t ArrayArgs() { return ZeltoMakeBindingParamList( kArrayArgs ); }
ZeltoBindingParamList_t ArrayAndValuesArgs() { return ZeltoMakeBindingParamList( kArrayAndValuesArgs ); }
ZeltoBindingParamList_t ArrayResult() { return ZeltoMakeBindingParamList( kArrayResult ); }

constexpr uint64_t kLibrary = ZELTO_BINDING_FLAG_LIBRARY;
// InvokeGraph() names these functions in its call sites, so a renamed row must be renamed there
// too. A nullptr in place of the parameter getter means that no signature is declared; Named then
// receives the names given in its register map.
const ZeltoFunctionBinding_t s_Bindings[] = {
	{ "CInvokeTest::MulAdd", "Mul Add", "", &MulAddArgs, &FloatResult, 0, nullptr, kLibrary | ZELTO_BINDING_REQUIRES_BASE_OBSERVABLE, 0,
		&ZeltoInvokeValueFunction<&MulAdd> },
	{ "CInvokeTest::Inspect", "Inspect", "", &InspectArgs, &InspectResults, 0, nullptr, kLibrary, 0, &InvokeInspect },
	{ "CInvokeTest::NeedsHost0", "Needs Host0", "", nullptr, nullptr, 0, nullptr, kLibrary | ZeltoBindingRequiresHost( 0 ), 0, &InvokeRecord },
	{ "CInvokeTest::Fail", "Fail", "", nullptr, &InspectResults, 0, nullptr, kLibrary, 0, &InvokeFail },
	{ "CInvokeTest::TakeArray", "Take Array", "", &ArrayArgs, &ArrayResult, 0, nullptr, kLibrary, 0, &InvokeTakeArray },
	{ "CInvokeTest::TakeArrayAndValues", "Take Array And Values", "", &ArrayAndValuesArgs, &ArrayResult, 0, nullptr, kLibrary, 0,
		&InvokeTakeArrayAndValues },
	{ "CInvokeTest::Named", "Named", "", nullptr, nullptr, 0, nullptr, ZELTO_BINDING_FLAG_FLOW, 1, &InvokeRecord },
	{ "CInvokeCell::Inflow", "Inflow", "", nullptr, &IntResult, 0, nullptr, ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_YIELDING_CURSOR, 0,
		&InvokeInflow },
};
// The row count is derived from s_Bindings, so adding a binding needs no change here.
ZeltoFunctionBindingRegistration_t s_Node = { nullptr, "TestDomain", 0, int32_t( std::size( s_Bindings ) ), s_Bindings, 0, nullptr, "CInvokeTest", 0, 0, 0 };

// ---- The graph ----

// Chunk 0's registers.
enum : int
{
	// These are indexes into kChunk0Registers and must keep its order: R_N is 4 and the fifth type
	// there is ZVAL_INT. Chunk 2 uses the same list, so they hold for its frames too.
	R_A,
	R_B,
	R_C,
	R_SUM,
	R_N,
	R_INT_TO_FLOAT,
	R_TEXT,
	R_RETVAL,
	R_EXTRA_INT,
	R_VEC3,
	R_ARRAY,
	R_ARRAY_OUT,
};

// Chunk 0's instructions.
enum : int
{
	// The order must match the calls in InvokeGraph(). The value serves as instruction index, as
	// index into m_InvokeBindings and, with 100 added, as node ID: I_NEEDS_HOST0 is 3 and reports
	// node 103.
	I_MUL_ADD,
	I_INSPECT,
	I_INSPECT_UNCONVERTIBLE,
	I_NEEDS_HOST0,
	I_FAIL,
	I_TAKE_ARRAY_MOVABLE,
	I_TAKE_ARRAY_SHARED,
	I_CELL,
	I_CELL_NO_SUCH_CELL,
	I_CELL_EMPTY_SLOT,
	I_NAMED,
	I_MUL_ADD_INT,
	I_TAKE_ARRAY_AND_VALUES,
	// Kept after the invokes because it adds no invoke binding. An invoke placed behind it would
	// have a binding index that differs from its instruction index, and binding 13 already belongs
	// to chunk 1's call site.
	I_CALL,
	I_COUNT
};

// Builds a call site's register map, from argument or result name to register index. A movable
// input is listed twice, under the inputs and under the movable ones; without the third list no
// input may be moved.
graphkit::Doc Map( std::vector<std::pair<std::string, graphkit::Doc>> inputs, std::vector<std::pair<std::string, graphkit::Doc>> outputs,
	std::vector<std::pair<std::string, graphkit::Doc>> movable = {} )
{
	return Table( { { "m_Inparams", Table( inputs ) }, { "m_InparamsWhichCanBeMoved", Table( movable ) }, { "m_Outparams", Table( outputs ) } } );
}

// One type per R_ constant, in the same order. The types decide which inputs go in place and which
// are converted, so changing one changes what the tests exercise.
const char *const kChunk0Registers[] = { "ZVAL_FLOAT", "ZVAL_FLOAT", "ZVAL_FLOAT", "ZVAL_FLOAT", "ZVAL_INT", "ZVAL_INT", "ZVAL_STRING", "ZVAL_INT",
	"ZVAL_INT", "ZVAL_VEC3", "ZVAL_ARRAY:ZVAL_INT", "ZVAL_ARRAY:ZVAL_INT" };

GraphBuilder InvokeGraph()
{
	GraphBuilder graph;
	graphkit::ChunkBuilder &chunk = graph.AddChunk();
	for ( const char *pszType : kChunk0Registers )
		chunk.AddRegister( pszType );
	const auto invoke = [ & ]( Code nCode, const char *pszFunction, const graphkit::Doc &map, int nCell = -1 ) {
		// Read before the instruction is added, so it is the index that the new instruction will
		// get. The binding records it together with chunk 0.
		const int i = chunk.InstructionCount();
		chunk.Add( nCode ).Invoke( graph.AddInvokeBinding( pszFunction, nCell, 0, i, map ) ).Node( 100 + i );
	};
	// The registers have exactly the parameters' types, which lets this call run without
	// conversion or allocation.
	invoke( Code::LIBRARY_INVOKE, "CInvokeTest::MulAdd", Map( { { "a", Int( R_A ) }, { "b", Int( R_B ) }, { "c", Int( R_C ) } }, { { "retval", Int( R_SUM ) } } ) );
	// "opt", "plain" and "where" are left out of the map to exercise defaults. "f" comes from an
	// int register and "extra" goes into one, so there is a conversion in both directions.
	invoke( Code::LIBRARY_INVOKE, "CInvokeTest::Inspect", Map( { { "n", Int( R_N ) }, { "f", Int( R_INT_TO_FLOAT ) }, { "s", Int( R_TEXT ) } },
															 { { "retval", Int( R_RETVAL ) }, { "extra", Int( R_EXTRA_INT ) } } ) );
	// Neither pairing has a converter: a string register feeds the vec3 parameter and the float
	// result is bound to a vec3 register.
	invoke( Code::LIBRARY_INVOKE, "CInvokeTest::Inspect", Map( { { "n", Int( R_N ) }, { "where", Int( R_TEXT ) } }, { { "extra", Int( R_VEC3 ) } } ) );
	invoke( Code::LIBRARY_INVOKE, "CInvokeTest::NeedsHost0", Null() );
	invoke( Code::LIBRARY_INVOKE, "CInvokeTest::Fail", Map( {}, { { "retval", Int( R_RETVAL ) }, { "extra", Int( R_EXTRA_INT ) } } ) );
	// This call site and the next differ only in the movable entry, which turns the mask from 0
	// into 1.
	invoke( Code::LIBRARY_INVOKE, "CInvokeTest::TakeArray", Map( { { "a", Int( R_ARRAY ) } }, { { "retval", Int( R_ARRAY_OUT ) } }, { { "a", Int( R_ARRAY ) } } ) );
	invoke( Code::LIBRARY_INVOKE, "CInvokeTest::TakeArray", Map( { { "a", Int( R_ARRAY ) } }, { { "retval", Int( R_ARRAY_OUT ) } } ) );
	invoke( Code::CELL_INVOKE, "CInvokeCell::Inflow", Map( {}, { { "retval", Int( R_RETVAL ) } } ), 0 );
	// Loading refuses a cell index that names no cell: the test points these two elsewhere once loaded.
	invoke( Code::CELL_INVOKE, "CInvokeCell::Inflow", Null(), 0 );
	invoke( Code::CELL_INVOKE, "CInvokeCell::Inflow", Null(), 0 );
	// The binding declares no parameters, so "first" and "second" exist only in this map.
	invoke( Code::LIBRARY_INVOKE, "CInvokeTest::Named", Map( { { "first", Int( R_N ) }, { "second", Int( R_TEXT ) } }, {} ) );
	// Same function as I_MUL_ADD, but "c" comes from an int register and has to be converted to
	// float.
	invoke( Code::LIBRARY_INVOKE, "CInvokeTest::MulAdd", Map( { { "a", Int( R_A ) }, { "b", Int( R_B ) }, { "c", Int( R_N ) } }, { { "retval", Int( R_SUM ) } } ) );
	invoke( Code::LIBRARY_INVOKE, "CInvokeTest::TakeArrayAndValues",
		Map( { { "a", Int( R_ARRAY ) }, { "v", Int( R_N ) }, { "w", Int( R_VEC3 ) } }, { { "retval", Int( R_ARRAY_OUT ) } }, { { "a", Int( R_ARRAY ) } } ) );
	// Execute() does not handle this instruction. The control-move test takes its call info index
	// and passes it to CallChunk() to enter chunk 1.
	chunk.Add( Code::ZELTO_CALL_SYNC ).Chunk( 1 ).Dest( 0 ).CallInfo( graph.AddCallInfo( 300, 301, 0, I_CALL ) ).Node( 100 + I_CALL );
	chunk.Add( Code::RETURN_VOID );

	// Chunk 1, called from chunk 0: the cell inflow writes its result into its int register 0.
	graphkit::ChunkBuilder &callee = graph.AddChunk();
	// Register 0 is an int here but the float R_A in chunk 0. A result written back to the wrong
	// frame would therefore visibly overwrite R_A.
	callee.AddRegister( "ZVAL_INT" );
	callee.Add( Code::CELL_INVOKE ).Invoke( graph.AddInvokeBinding( "CInvokeCell::Inflow", 0, 1, 0, Map( {}, { { "retval", Int( 0 ) } } ) ) ).Node( 200 );
	callee.Add( Code::RETURN_VOID );

	// Chunk 2: chunk 0's registers again, for calls of chunk 0's call sites from a frame of another chunk.
	graphkit::ChunkBuilder &twin = graph.AddChunk();
	// The same layout lets chunk 0's register indexes work in a frame of chunk 2. The plan is tied
	// to chunk 0, so the same instruction run from here has to read its register map.
	for ( const char *pszType : kChunk0Registers )
		twin.AddRegister( pszType );
	twin.Add( Code::RETURN_VOID );

	graph.AddCell( Table( { { "_class", Text( "CZeltoCell_BaseFlow" ) }, { "m_nEditorNodeID", Int( 107 ) } } ) );
	graph.AddCell( Null() );
	return graph;
}

// ---- A domain whose cursors keep what their observable scope is told ----

std::vector<std::string> g_ScopeCalls;

// Writes its calls to a global list, because the scope is deleted during the test and could not be
// asked afterwards.
class RecordingScope : public CZeltoCursorBaseObservableScope
{
public:
	// Recording the destructor lets a test check that the scope is cleared before it goes, and
	// that it goes at all.
	~RecordingScope() override { g_ScopeCalls.push_back( "deleted" ); }
	void ReportObservables( const ZeltoCursorHandle_t &hCursor ) override
	{
		g_ScopeCalls.push_back( "report cursor " + std::to_string( hCursor.m_nCursorID ) + " token " + std::to_string( hCursor.m_nYieldToken ) );
	}
	void Clear() override { g_ScopeCalls.push_back( "clear" ); }
	void AddObservable( const ZeltoObservableEntry_t &entry ) override { g_ScopeCalls.push_back( std::string( "add " ) + entry.m_pszName ); }
};

class RecordingCursor : public CZeltoExecCursor
{
public:
	using CZeltoExecCursor::CZeltoExecCursor;
	// The cursor takes over the new object: when a scope ends without a yield, "deleted" is
	// recorded and the cursor's scope pointer is null.
	CZeltoCursorBaseObservableScope *CreateObservableScope() override { return new RecordingScope; }
};

class ScopeInstance : public TestInstance
{
public:
	using TestInstance::TestInstance;
	// The fixture creates its cursors through this override, which is how RecordingCursor and
	// RecordingScope come into play.
	CZeltoExecCursor *CreateCursor( CZeltoExecCursor *pParent ) override { return new RecordingCursor( this, pParent ); }
};

class Invoke : public RuntimeTest
{
protected:
	Invoke()
	{
		// The bindings are registered and linked and the maps built before the graph is loaded,
		// because loading prepares the call sites from them, down to their register plans.
		ZeltoRegisterFunctionBindings( &s_Node );
		m_Loader.LinkRegistration();
		m_Loader.EnsureMapsBuilt();
		testkit::LogCapture log;
		ResourceBinding_t *pBinding = m_Kit.LoadResource( InvokeGraph(), nullptr, &m_LoadError );
		// GoogleTest's ASSERT_ macros return from the function and cannot be used in a
		// constructor, so the load is checked with EXPECT_ and the captured log is added to the
		// message.
		EXPECT_NE( pBinding, nullptr ) << m_LoadError << log.AllText();
		m_pInstance = std::make_unique<ScopeInstance>( pBinding, 7u );
		m_Services.Register( *m_pInstance );
		m_pCursor.reset( m_pInstance->CreateCursor( nullptr ) );
		// The frame needs a chunk before a test can set registers, since the chunk gives them
		// their types.
		Bind( 0 );
		// These globals outlive the fixture. Without the reset, a test would see the calls, scope
		// records and chosen behaviour of the one before it.
		g_Seen = Seen_t();
		g_ScopeCalls.clear();
		g_nFailCode = 0;
		g_nInflow = Inflow_t::NOTHING;
	}
	~Invoke() override
	{
		// The cursor goes first, while its instance is still registered and alive.
		m_pCursor.reset();
		m_Services.Unregister( *m_pInstance );
	}

	const CZeltoGraphDef *Def() const { return m_pInstance->GetGraphDef(); }
	// Asks the cursor afresh because the active frame changes with CallChunk() and Return(), and
	// because some tests swap in another cursor. Do not keep the reference across those.
	CZeltoRegisterFile &Frame() { return m_pCursor->GetActiveFrame(); }
	void Bind( int c ) { Frame().SetPosition( c, 0, m_pCursor->GetDefinitionChunk( c ) ); }
	// A register's value; reaching it leaves its detached bit alone.
	template <typename T> T &Reg( int r ) { return *static_cast<T *>( const_cast<void *>( Frame().GetRegisterAddress( r ) ) ); }
	// The register is written from a bare address, so T must be exactly the register's type. That
	// is why callers write int32_t( 4 ) and 2.0f.
	template <typename T> void Set( int r, const T &value ) { Frame().WriteRegisterFromValue( r, &value ); }
	// A string register holds a pointer to text, so the address of the pointer is passed and not
	// the pointer itself.
	void SetText( int r, const char *pszText ) { Frame().WriteRegisterFromValue( r, &pszText ); }

	// Instruction i of the active frame's chunk, executed as the run loop does: the cursor is the thread's current
	// execution log while it runs.
	void Execute( int i )
	{
		const CZelto_Chunk *pChunk = Frame().GetChunk();
		ASSERT_NE( pChunk, nullptr );
		// The frame must stand on the instruction being run, because the position is part of what
		// a call sees and reports.
		Frame().SetInstructionIndex( i );
		ExecuteInstruction( pChunk->m_Instructions[ i ] );
	}
	// Leaves the frame's chunk and position alone, which lets a test run an instruction of chunk 0
	// from a frame of chunk 2.
	void ExecuteInstruction( const ZGDInstruction_t &instruction )
	{
		IZeltoExecLog *pPrevious = nullptr;
		// If the push fails, the assertion returns before the pop. After a successful push there
		// is no early return, so the previous log is restored at the end.
		ASSERT_EQ( ZeltoPushExecutionContext( m_pCursor.get(), &pPrevious ), ZELTO_EXECUTION_CONTEXT_PUSHED );
		if ( instruction.m_nCode == Code::CELL_INVOKE )
			ZeltoExecuteCellInvoke( m_pCursor.get(), Def(), &instruction );
		else if ( instruction.m_nCode == Code::LIBRARY_INVOKE )
			ZeltoExecuteLibraryInvoke( m_pCursor.get(), Def(), &instruction );
		else
			ADD_FAILURE() << "the instruction is " << ZeltoInstructionCodeName( instruction.m_nCode );
		ZeltoPopExecutionContext( m_pCursor.get(), pPrevious );
	}

	CZeltoDomainScopeLoader m_Loader{ ZELTO_DOMAIN_SCOPE_TEST };
	// Members are destroyed in reverse order, so the instance has to stay declared before the
	// cursor that refers to it.
	std::unique_ptr<ScopeInstance> m_pInstance;
	CursorPtr m_pCursor;
};

TEST_F( Invoke, InputsOfTheParametersTypesArePassedInPlaceAndTheResultWrittenInPlace )
{
	Set( R_A, 2.0f );
	Set( R_B, 3.0f );
	Set( R_C, 0.5f );
	// Marked beforehand so that the test can see the write of the result clear the bit.
	Frame().MarkRegisterDetached( R_SUM );
	Execute( I_MUL_ADD ); // builds the cursor's host-interface set

	// Changing an input moves the result from 2 * 3 + 0.5 = 6.5 to 4 * 3 + 0.5 = 12.5, so a value
	// left over from the first call would be noticed.
	Set( R_A, 4.0f );
	testkit::AllocatorSpy spy;
	Execute( I_MUL_ADD );
	// Counted right after the call, before the checks below can allocate anything themselves.
	const size_t nCalls = spy.Calls().size();
	EXPECT_EQ( nCalls, 0u ) << "an invoke of registers of the parameters' own types allocates nothing";
	EXPECT_EQ( Reg<float>( R_SUM ), 12.5f );
	EXPECT_FALSE( Frame().IsRegisterDetached( R_SUM ) );
	EXPECT_TRUE( m_pCursor->IsRunnable() );
	EXPECT_FALSE( m_pCursor->HasFlag( ZELTO_CURSOR_FLAG_INSIDE_INVOKE ) );
}

TEST_F( Invoke, ARegisterOfAnotherTypeThanThePlanExpectsIsConverted )
{
	// The call site's plan holds for its binding; the int register for "c" makes the call read its register map.
	ASSERT_TRUE( Def()->m_InvokeBindings[ I_MUL_ADD_INT ]->m_RuntimeArgs.m_bRegisterPlan );
	EXPECT_FALSE( Def()->m_InvokeBindings[ I_INSPECT ]->m_RuntimeArgs.m_bRegisterPlan ) << "an argument with a default";
	Set( R_A, 2.0f );
	Set( R_B, 3.0f );
	Set( R_N, int32_t( 4 ) );
	// Computes 2 * 3 + 4 = 10, with the 4 converted from int for the call while R_N itself keeps
	// its int.
	Execute( I_MUL_ADD_INT );
	EXPECT_EQ( Reg<float>( R_SUM ), 10.0f );
	EXPECT_EQ( Reg<int32_t>( R_N ), 4 );
}

TEST_F( Invoke, InputsAreConvertedOrDefaultedAndResultsConvertedBack )
{
	Set( R_N, int32_t( 5 ) );
	Set( R_INT_TO_FLOAT, int32_t( 3 ) );
	SetText( R_TEXT, "text" );
	// Traced: n = 5 gives retval 105; f arrives as 3.0 and opt as 2.5, so extra is 7.5 and lands
	// in the int register as 7, without its fraction.
	Execute( I_INSPECT );

	ASSERT_EQ( g_Seen.m_nCalls, 1 );
	EXPECT_EQ( g_Seen.m_pObject, nullptr ) << "a library function gets no object";
	EXPECT_EQ( g_Seen.m_pHosts, m_pCursor->GetHostInterfaces() );
	EXPECT_EQ( g_Seen.m_pSignature, &Def()->m_InvokeBindings[ I_INSPECT ]->m_RuntimeArgs.m_Args );
	ASSERT_EQ( g_Seen.m_Addresses.size(), 6u ) << "every parameter is there";
	EXPECT_EQ( g_Seen.m_Addresses[ 0 ], Frame().GetRegisterAddress( R_N ) );
	EXPECT_EQ( g_Seen.m_Addresses[ 2 ], Frame().GetRegisterAddress( R_TEXT ) );
	EXPECT_NE( g_Seen.m_Addresses[ 1 ], Frame().GetRegisterAddress( R_INT_TO_FLOAT ) ) << "an int register for a float parameter is converted";
	EXPECT_EQ( g_Seen.m_Arguments[ 1 ], "f:ZVAL_FLOAT" );
	EXPECT_TRUE( g_Seen.m_Values[ 3 ].Equals( FloatValue( 2.5f ) ) ) << "the declared default";
	EXPECT_TRUE( g_Seen.m_Values[ 4 ].Equals( IntValue( 0 ) ) ) << "the type's default";
	EXPECT_TRUE( g_Seen.m_Values[ 1 ].Equals( FloatValue( 3.0f ) ) );

	EXPECT_EQ( g_Seen.m_pResult, Frame().GetRegisterAddress( R_RETVAL ) ) << "a result of the register's type is written in place";
	EXPECT_EQ( Reg<int32_t>( R_RETVAL ), 105 );
	EXPECT_EQ( Reg<int32_t>( R_EXTRA_INT ), 7 ) << "3.0 * 2.5 converted into the int register";
	// The address is tested first, so a missing register shows up as a mismatch with -1 and not as
	// a null dereference.
	EXPECT_EQ( Frame().GetRegisterAddress( R_INT_TO_FLOAT ) ? Reg<int32_t>( R_INT_TO_FLOAT ) : -1, 3 ) << "a converted input leaves its register alone";
}

TEST_F( Invoke, ValuesThatDoNotConvert )
{
	Set( R_N, int32_t( 1 ) );
	// The text looks like three numbers but still does not become a vector: a string register has
	// no converter to a vec3 parameter here.
	SetText( R_TEXT, "1 2 3" );
	// The nines are a marker: they differ from the zeros of a default vector, so a register that
	// was reset would not pass for one left untouched.
	Reg<Vector>( R_VEC3 ) = Vector{ 9.0f, 9.0f, 9.0f };
	testkit::LogCapture log;
	Execute( I_INSPECT_UNCONVERTIBLE );
	ASSERT_EQ( g_Seen.m_nCalls, 1 );
	ASSERT_EQ( g_Seen.m_Values[ 5 ].GetValueType(), ZVAL_VEC3 );
	const Vector &where = *static_cast<const Vector *>( g_Seen.m_Values[ 5 ].GetDataPointer() );
	EXPECT_EQ( where, ( Vector{ 0.0f, 0.0f, 0.0f } ) ) << "an input without converter arrives as its type's default";
	EXPECT_EQ( Reg<Vector>( R_VEC3 ), ( Vector{ 9.0f, 9.0f, 9.0f } ) ) << "a result without converter leaves its register";
	EXPECT_NE( log.ChannelText( "Zelto" ).find( "INTERNAL ERROR: Cannot convert or reinterpret from ZVAL_FLOAT to ZVAL_VEC3" ), std::string::npos )
		<< log.AllText();
	EXPECT_TRUE( m_pCursor->IsRunnable() );
}

TEST_F( Invoke, AFunctionNeedingAHostInterfaceTheDomainLacksIsNotCalled )
{
	testkit::LogCapture log;
	Execute( I_NEEDS_HOST0 );
	EXPECT_EQ( g_Seen.m_nCalls, 0 );
	EXPECT_TRUE( m_pCursor->IsRunnable() ) << "execution goes on";
	EXPECT_NE( log.ChannelText( "Zelto" )
				   .find( "Zelto: Could not execute 'CInvokeTest::NeedsHost0' because this graph domain does not support the required IZeltoHost" ),
		std::string::npos )
		<< log.AllText();
	EXPECT_EQ( m_pCursor->GetPendingErrorNodeID(), 100 + I_NEEDS_HOST0 ) << "reported by the running cursor";

	// A cursor of a domain that answers query 0 calls it.
	int nHost = 0;
	// Only the address matters: the test checks that the same pointer comes out of the
	// host-interface set.
	m_pInstance->m_pHostInterface0 = &nHost;
	// A new cursor is needed because the first one built its set of host interfaces during the
	// earlier invoke, before this answer existed. It also has to be bound to chunk 0 again.
	CursorPtr pCursor( m_pInstance->CreateCursor( nullptr ) );
	m_pCursor.swap( pCursor );
	Bind( 0 );
	Execute( I_NEEDS_HOST0 );
	ASSERT_EQ( g_Seen.m_nCalls, 1 );
	EXPECT_EQ( g_Seen.m_pHosts->m_pInterfaces[ 0 ], &nHost );
	// Cell inflows need the yielding cursor (query 3), which every cursor answers itself.
	EXPECT_TRUE( g_Seen.m_pHosts->Has( ZELTO_HOST_QUERY_YIELDING_CURSOR ) );
}

TEST_F( Invoke, FailureCodesAreReportedAndNothingIsWrittenBack )
{
	struct Case
	{
		int32_t m_nCode;
		const char *m_pszMessage;
	} cases[] = {
		{ ZELTO_INVOKE_TARGET_MISSING, "Did not execute 'CInvokeTest::Fail' because the 'Target' object was missing" },
		{ 5, "Invoke 'CInvokeTest::Fail' failed with code 5" },
	};
	for ( const Case &c : cases )
	{
		// Both registers are cleared for each case, so the 7 and the 0 found below come from this
		// call and not from the previous one.
		Set( R_RETVAL, int32_t( 0 ) );
		Set( R_EXTRA_INT, int32_t( 0 ) );
		g_nFailCode = c.m_nCode;
		testkit::LogCapture log;
		Execute( I_FAIL );
		EXPECT_NE( log.ChannelText( "Zelto" ).find( c.m_pszMessage ), std::string::npos ) << log.AllText();
		EXPECT_EQ( Reg<int32_t>( R_RETVAL ), 7 ) << "a result bound in place holds what the function wrote";
		EXPECT_EQ( Reg<int32_t>( R_EXTRA_INT ), 0 ) << "nothing is converted back";
		EXPECT_TRUE( m_pCursor->IsRunnable() );
	}
}

TEST_F( Invoke, AMovableArrayIsHandedOverWithoutCountingAReference )
{
	const CZeltoValueFullType arrayType = Frame().GetRegisterType( R_ARRAY );
	// Gives the register a block that it alone holds, so the counts below start from 1.
	ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &Reg<ZeltoTypedArrayHeader_t *>( R_ARRAY ), arrayType );
	ZeltoTypedArray_Resize( pBlock, arrayType, 3 );

	// The shared call runs first because the movable one empties R_ARRAY.
	Execute( I_TAKE_ARRAY_SHARED );
	EXPECT_EQ( g_Seen.m_nMovableMask, 0u );
	EXPECT_EQ( g_Seen.m_Addresses[ 0 ], Frame().GetRegisterAddress( R_ARRAY ) ) << "any array goes in place into an array of anything";
	EXPECT_EQ( Reg<ZeltoTypedArrayHeader_t *>( R_ARRAY_OUT ), pBlock );
	EXPECT_EQ( Reg<ZeltoTypedArrayHeader_t *>( R_ARRAY ), pBlock );
	EXPECT_EQ( pBlock->m_nRefCount, 2u );

	// Drops the result's reference so that the count is back at 1. The movable call must then end
	// at 1 as well, with the block in the other register.
	ZeltoTypedArray_Release( &Reg<ZeltoTypedArrayHeader_t *>( R_ARRAY_OUT ), arrayType );
	Execute( I_TAKE_ARRAY_MOVABLE );
	EXPECT_EQ( g_Seen.m_nMovableMask, 1u );
	EXPECT_EQ( Reg<ZeltoTypedArrayHeader_t *>( R_ARRAY_OUT ), pBlock );
	EXPECT_EQ( Reg<ZeltoTypedArrayHeader_t *>( R_ARRAY ), nullptr ) << "taken out of the caller's register";
	EXPECT_EQ( pBlock->m_nRefCount, 1u );
	EXPECT_EQ( pBlock->m_nCount, 3 );
}

// A call site's plan (the array in place under its register's type, an int wrapped as a word, a vec3 wrapped
// through the value tables, the array-of-any result readied and written back) gives what reading the register map
// gives: the same call from a frame of a chunk with the same registers, where the plan does not hold.
TEST_F( Invoke, APlannedCallGivesWhatReadingTheRegisterMapGives )
{
	const ZeltoInvokeCallPlan_t &plan = Def()->m_InvokeBindings[ I_TAKE_ARRAY_AND_VALUES ]->m_RuntimeArgs.m_CallPlan;
	// The plan names the chunk it was made for. A frame of chunk 2 does not match it, even though
	// its registers have the same types.
	ASSERT_EQ( plan.m_pChunk, Def()->m_Chunks[ 0 ] );
	EXPECT_EQ( plan.m_Args[ 0 ], ZELTO_PASS_IN_PLACE_TYPED );
	EXPECT_EQ( plan.m_Args[ 1 ], ZELTO_PASS_WRAPPED_WORD );
	EXPECT_EQ( plan.m_Args[ 2 ], ZELTO_PASS_WRAPPED );
	EXPECT_EQ( plan.m_Results[ 0 ], ZELTO_PASS_ASKED );
	const ZGDInstruction_t instruction = Def()->m_Chunks[ 0 ]->m_Instructions[ I_TAKE_ARRAY_AND_VALUES ];

	struct Outcome_t
	{
		std::vector<std::string> m_Arguments, m_Wrapped;
		bool m_bInPlace = false;
		std::vector<int32_t> m_Out;
		uint32_t m_nRefCount = 0;
		bool m_bMoved = false;
	};
	const auto run = [ & ]( int c ) {
		Bind( c );
		const CZeltoValueFullType arrayType = Frame().GetRegisterType( R_ARRAY );
		ZeltoTypedArrayHeader_t *pBlock = ZeltoTypedArray_MakeUnique( &Reg<ZeltoTypedArrayHeader_t *>( R_ARRAY ), arrayType );
		ZeltoTypedArray_Resize( pBlock, arrayType, 2 );
		// Element 0 is left as the resize made it, so the expected contents are { 0, 9 }.
		static_cast<int32_t *>( pBlock->m_pElements )[ 1 ] = 9;
		Set( R_N, int32_t( -4 ) );
		Set( R_VEC3, Vector{ 1.0f, 2.0f, 3.0f } );
		Frame().MarkRegisterDetached( R_ARRAY_OUT );
		ExecuteInstruction( instruction );
		Outcome_t outcome;
		// Copied out at once, because the second run overwrites g_Seen and g_Wrapped.
		outcome.m_Arguments = g_Seen.m_Arguments;
		outcome.m_Wrapped = g_Wrapped;
		outcome.m_bInPlace = g_Seen.m_Addresses.size() == 3 && g_Seen.m_Addresses[ 0 ] == Frame().GetRegisterAddress( R_ARRAY );
		const ZeltoTypedArrayHeader_t *pOut = Reg<ZeltoTypedArrayHeader_t *>( R_ARRAY_OUT );
		if ( pOut )
			outcome.m_Out.assign( static_cast<const int32_t *>( pOut->m_pElements ), static_cast<const int32_t *>( pOut->m_pElements ) + pOut->m_nCount );
		outcome.m_nRefCount = pOut ? pOut->m_nRefCount : 0;
		// Moved means both that the result is the very same block and that the source register was
		// emptied; a shared block would meet only the first condition.
		outcome.m_bMoved = pOut == pBlock && !Reg<ZeltoTypedArrayHeader_t *>( R_ARRAY );
		EXPECT_FALSE( Frame().IsRegisterDetached( R_ARRAY_OUT ) ) << "chunk " << c;
		// Both registers give up their arrays after the outcome has been taken, so nothing of this
		// run is still held. After a move R_ARRAY is already null.
		ZeltoTypedArray_Release( &Reg<ZeltoTypedArrayHeader_t *>( R_ARRAY_OUT ), arrayType );
		ZeltoTypedArray_Release( &Reg<ZeltoTypedArrayHeader_t *>( R_ARRAY ), arrayType );
		return outcome;
	};
	const Outcome_t planned = run( 0 );
	const Outcome_t read = run( 2 );
	// The planned outcome is checked against fixed values before the two are compared. Comparing
	// alone would also pass if both paths were wrong in the same way.
	EXPECT_EQ( planned.m_Arguments, ( std::vector<std::string>{ "a:ZVAL_ARRAY:ZVAL_INT", "v:ZVAL_VARIANT", "w:ZVAL_VARIANT" } ) );
	EXPECT_EQ( planned.m_Wrapped, ( std::vector<std::string>{ "ZVAL_INT=-4", "ZVAL_VEC3=1 2 3" } ) );
	EXPECT_TRUE( planned.m_bInPlace );
	EXPECT_EQ( planned.m_Out, ( std::vector<int32_t>{ 0, 9 } ) );
	EXPECT_EQ( planned.m_nRefCount, 1u );
	EXPECT_TRUE( planned.m_bMoved ) << "the block moved from register to register";
	EXPECT_EQ( planned.m_Arguments, read.m_Arguments );
	EXPECT_EQ( planned.m_Wrapped, read.m_Wrapped );
	EXPECT_EQ( planned.m_bInPlace, read.m_bInPlace );
	EXPECT_EQ( planned.m_Out, read.m_Out );
	EXPECT_EQ( planned.m_nRefCount, read.m_nRefCount );
	EXPECT_EQ( planned.m_bMoved, read.m_bMoved );
}

TEST_F( Invoke, ACellInflowGetsItsCellAndABadCellFailsTheCursorQuietly )
{
	Execute( I_CELL );
	ASSERT_EQ( g_Seen.m_nCalls, 1 );
	EXPECT_EQ( g_Seen.m_pObject, Def()->m_Cells[ 0 ] );
	EXPECT_EQ( Reg<int32_t>( R_RETVAL ), 55 );

	ASSERT_EQ( Def()->m_Cells.Count(), 2 );
	ASSERT_EQ( Def()->m_Cells[ 1 ], nullptr ) << "the null cell document holds a slot without cell";
	const struct
	{
		int m_nInstruction;
		int32_t m_nCell;
	} cases[] = { { I_CELL_NO_SUCH_CELL, 5 }, { I_CELL_NO_SUCH_CELL, -1 }, { I_CELL_EMPTY_SLOT, 1 } };
	for ( const auto &c : cases )
	{
		const int i = c.m_nInstruction;
		ASSERT_EQ( Def()->m_Chunks[ 0 ]->m_Instructions[ i ].m_nCode, Code::CELL_INVOKE ) << i;
		// Edits the loaded graph in place. Using the instruction index as binding index works
		// because chunk 0's invokes were added first and in order. The cell indexes tried are one
		// past the range, a negative one and the slot that holds null.
		const_cast<CZeltoGraphDef *>( Def() )->m_InvokeBindings[ i ]->m_nCellIndex = c.m_nCell;
		// A bad cell leaves the cursor completed, so a case needs a cursor of its own for its
		// state to prove anything.
		CursorPtr pCursor( m_pInstance->CreateCursor( nullptr ) );
		m_pCursor.swap( pCursor );
		Bind( 0 );
		testkit::LogCapture log;
		Execute( i );
		EXPECT_EQ( m_pCursor->GetState(), ZELTO_CURSOR_COMPLETED ) << i;
		EXPECT_EQ( log.ChannelText( "Zelto" ).find( "Zelto: " ), std::string::npos ) << log.AllText();
	}
	// Still the one call from I_CELL: none of the bad cells got as far as the function.
	EXPECT_EQ( g_Seen.m_nCalls, 1 );
}

TEST_F( Invoke, AFunctionWithArgumentsNamedAtTheCallSiteGetsThemWithoutSignature )
{
	Set( R_N, int32_t( 3 ) );
	SetText( R_TEXT, "three" );
	Execute( I_NAMED );
	EXPECT_EQ( g_Seen.m_pSignature, nullptr );
	EXPECT_EQ( g_Seen.m_Arguments, ( std::vector<std::string>{ "first:ZVAL_INT", "second:ZVAL_STRING" } ) );
}

TEST_F( Invoke, AFunctionThatMovesTheCursorGetsNoWriteBack )
{
	// In chunk 1, called from chunk 0; the inflow returns to chunk 0 and its result must not land there.
	Set( R_A, 1.25f );
	// Return() brings the frame back to where it stood, so it is placed on the call before chunk 1
	// is entered. The index checked below is this one.
	Frame().SetInstructionIndex( I_CALL );
	m_pCursor->CallChunk( 1, 0, Def()->m_Chunks[ 0 ]->m_Instructions[ I_CALL ].m_nCallInfoIndex );
	ASSERT_EQ( Frame().GetChunkIndex(), 1 );
	g_nInflow = Inflow_t::RETURN;
	// Instruction 0 of chunk 1, since Execute() looks the instruction up in the active frame's
	// chunk.
	Execute( 0 );
	ASSERT_EQ( g_Seen.m_nCalls, 1 );
	EXPECT_EQ( Frame().GetChunkIndex(), 0 );
	EXPECT_EQ( Frame().GetInstructionIndex(), I_CALL );
	EXPECT_EQ( Reg<float>( R_A ), 1.25f ) << "the caller's register 0 is not the callee's result register";
	EXPECT_FALSE( m_pCursor->HasFlag( ZELTO_CURSOR_FLAG_CONTROL_MOVED_IN_INVOKE ) );
	// The caller's frame still stands on the call itself, so stepping past it is left to whoever
	// runs the cursor next, by way of this flag.
	EXPECT_TRUE( m_pCursor->HasFlag( ZELTO_CURSOR_FLAG_ADVANCE_AFTER_INSTRUCTION ) );
}

TEST_F( Invoke, TheObservableScopeReportsAfterAYieldAndEndsOtherwise )
{
	g_nInflow = Inflow_t::OPEN_SCOPE;
	// Without a yield the scope ends together with the invoke, and the absence of a "report" entry
	// shows that nothing was reported.
	Execute( I_CELL );
	EXPECT_EQ( g_ScopeCalls, ( std::vector<std::string>{ "add health", "clear", "deleted" } ) );
	EXPECT_EQ( m_pCursor->GetControlStorage()->m_pObservableScope, nullptr );

	g_ScopeCalls.clear();
	g_nInflow = Inflow_t::OPEN_SCOPE_AND_YIELD;
	Execute( I_CELL );
	ASSERT_TRUE( m_pCursor->IsYielded() );
	// Put together after the call, because the yield token can be read only once the cursor has
	// yielded.
	const std::string report =
		"report cursor " + std::to_string( m_pCursor->GetCursorID() ) + " token " + std::to_string( m_pCursor->GetYieldRecord()->m_nYieldToken );
	EXPECT_EQ( g_ScopeCalls, ( std::vector<std::string>{ "add health", report } ) );
	EXPECT_NE( m_pCursor->GetControlStorage()->m_pObservableScope, nullptr ) << "the scope stays with the yield";
	EXPECT_EQ( Reg<int32_t>( R_RETVAL ), 55 ) << "a yield is no move: the result is written";
}

} // namespace
