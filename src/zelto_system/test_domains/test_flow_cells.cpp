// The flow-shape test cells: their members (reflected), their inflows and the outflow signatures of the two-outflow
// cell.
#include "zelto_system/test_domains/test_flow_cells.h"

#include "kovo0/random.h"
#include "zelto_system/graphdef/cell_class_glue.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/host_interfaces.h"
#include "zelto_system/test_domains/test_domain_interface.h"

namespace
{
// Supplies the flow-test cells with reflected members, editor texts and the functions behind their
// inflows. An inflow function receives the cell as an untyped object together with the cursor,
// hosts and arguments; it checks the object, may record tracepoints on the test-domain instance,
// and then lets the cursor go on, jumps to an outflow or ends the frame. The binding tables near
// the end tie inflow names to functions, parameter lists and flags. Functions read arguments by
// position, so a parameter list and the function bound with it must agree on order and types.
const char *const kValue50Name = "[Test] Int Value 50";
const char *const kValue50Description = "Test node that just generates the integer 50. Nothing to see here!";
const char *const kRandomName = "[Test] Random Yes/No Outflow";
const char *const kRandomDescription = "Test node that randomly picks between two outflows.";
const char *const kExplicitName = "[Test] Explicit Yes/No Outflow";
const char *const kExplicitDescription = "Test node that picks between two outflows as specified in the test domain.";

// Each text entry stores the address of a text pointer, which is why the names and descriptions
// above are named variables and not literals written in place.
const SchemaMetadataEntry_t kValue50Metadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Value_TestValue50 ),
	{ "MPropertyFriendlyName", &kValue50Name },
	{ "MPropertyDescription", &kValue50Description },
};
const SchemaMetadataEntry_t kRandomMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Outflow_TestRandomYesNo ),
	{ "MPropertyFriendlyName", &kRandomName },
	{ "MPropertyDescription", &kRandomDescription },
};
const SchemaMetadataEntry_t kExplicitMetadata[] = {
	ZELTO_CLASS_DEFAULTS_METADATA( CZeltoCell_Outflow_TestExplicitYesNo ),
	{ "MPropertyFriendlyName", &kExplicitName },
	{ "MPropertyDescription", &kExplicitDescription },
};

const char *const kYesName = "Yes";
const char *const kNoName = "No";
const char *const kHalfTheTime = "Randomly taken half of the time";
// Both random outflows share one description, since neither is favoured; the explicit outflows
// below carry a name and nothing else.
const SchemaMetadataEntry_t kRandomYesMetadata[] = { { "MPropertyFriendlyName", &kYesName }, { "MPropertyDescription", &kHalfTheTime } };
const SchemaMetadataEntry_t kRandomNoMetadata[] = { { "MPropertyFriendlyName", &kNoName }, { "MPropertyDescription", &kHalfTheTime } };
const SchemaMetadataEntry_t kExplicitYesMetadata[] = { { "MPropertyFriendlyName", &kYesName } };
const SchemaMetadataEntry_t kExplicitNoMetadata[] = { { "MPropertyFriendlyName", &kNoName } };
} // namespace

// An empty body means the cell adds no members or metadata and takes what ZeltoCellReflection
// provides. The specialisation still has to exist to name the cell's base class.
template <> struct ZeltoReflection<CZeltoCell_Test_NoInflow> : ZeltoCellReflection<CZeltoCell_Test_NoInflow, CZeltoCell_BaseFlow>
{
};
template <>
struct ZeltoReflection<CZeltoCell_Test_MultiInflow_WithDefault> : ZeltoCellReflection<CZeltoCell_Test_MultiInflow_WithDefault, CZeltoCell_BaseFlow>
{
};
template <>
struct ZeltoReflection<CZeltoCell_Test_MultiInflow_NoDefault> : ZeltoCellReflection<CZeltoCell_Test_MultiInflow_NoDefault, CZeltoCell_BaseFlow>
{
};
template <>
struct ZeltoReflection<CZeltoCell_Test_MultiOutflow_WithParams> : ZeltoCellReflection<CZeltoCell_Test_MultiOutflow_WithParams, CZeltoCell_BaseFlow>
{
	// The outflows must be listed here to be reflected. The outflow signatures further down refer
	// to them by the texts "m_Out1" and "m_Out2", so renaming a member means changing those texts
	// too.
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_Out1 ), ZELTO_MEMBER( m_Out2 ) }; }
};
template <> struct ZeltoReflection<CZeltoCell_Value_TestValue50> : ZeltoCellReflection<CZeltoCell_Value_TestValue50, CZeltoCell_BaseValue>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kValue50Metadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kValue50Metadata ) );
};
template <>
struct ZeltoReflection<CZeltoCell_Outflow_TestRandomYesNo> : ZeltoCellReflection<CZeltoCell_Outflow_TestRandomYesNo, CZeltoCell_BaseFlow>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kRandomMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kRandomMetadata ) );
	static constexpr auto Members()
	{
		// Metadata is attached to each member, so the editor can show "Yes" and "No" instead of
		// the member names.
		return std::tuple{ ZELTO_MEMBER_WITH_METADATA( m_Yes, kRandomYesMetadata ), ZELTO_MEMBER_WITH_METADATA( m_No, kRandomNoMetadata ) };
	}
};
template <>
struct ZeltoReflection<CZeltoCell_Outflow_TestExplicitYesNo> : ZeltoCellReflection<CZeltoCell_Outflow_TestExplicitYesNo, CZeltoCell_BaseFlow>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kExplicitMetadata;
	static constexpr int32_t kMetadataCount = int32_t( std::size( kExplicitMetadata ) );
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER_WITH_METADATA( m_Yes, kExplicitYesMetadata ), ZELTO_MEMBER_WITH_METADATA( m_No, kExplicitNoMetadata ) };
	}
};

// These lines must stay below the specialisations: C++ requires an explicit specialisation to be
// declared before the first use that would instantiate the template.
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Test_NoInflow )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Test_MultiInflow_WithDefault )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Test_MultiInflow_NoDefault )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Test_MultiOutflow_WithParams )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Value_TestValue50 )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Outflow_TestRandomYesNo )
ZELTO_DEFINE_REFLECTED_CELL( CZeltoCell_Outflow_TestExplicitYesNo )

// ---- Inflows ----

namespace
{

// The test-domain host of the calling cursor's instance, or null in an instance of another domain.
IZeltoGraphInstance_TestDomain *TestDomainOf( const ZeltoHostInterfaceSet_t *pHosts )
{
	// Null passes through each step: no host set or no cursor gives no instance, and the cast
	// gives null for a null instance or one of another domain. Callers therefore test one pointer.
	const IZeltoHost_Cursor *pCursor = pHosts ? pHosts->Cursor() : nullptr;
	return pCursor ? dynamic_cast<IZeltoGraphInstance_TestDomain *>( pCursor->GetGraphInstance() ) : nullptr;
}

void Trace( const ZeltoHostInterfaceSet_t *pHosts, const char *pszText )
{
	// Outside a test domain the text is dropped without an error, so these cells can still run
	// there; they just leave no trace.
	if ( IZeltoGraphInstance_TestDomain *pHost = TestDomainOf( pHosts ) )
		pHost->Tracepoint( pszText );
}

const char *TextArgument( const CZeltoArgumentFrame *pArguments, int32_t i )
{
	// The cast is unchecked, so argument i must have been declared as ZVAL_STRING in the binding's
	// parameter list. A missing frame or value reads as the empty text, never as null, so callers
	// can pass the result straight on. The pointer refers to the argument's own string and must
	// not be kept beyond it.
	const CUtlString *pText = pArguments ? static_cast<const CUtlString *>( pArguments->GetArgumentValue( i ) ) : nullptr;
	return pText ? pText->Get() : "";
}

int32_t IntArgument( const CZeltoArgumentFrame *pArguments, int32_t i )
{
	// The same contract for ZVAL_INT arguments, with 0 standing for a missing value.
	// InflowToOutflow relies on that: without a choice it takes the m_Out1 way.
	const int32_t *pnValue = pArguments ? static_cast<const int32_t *>( pArguments->GetArgumentValue( i ) ) : nullptr;
	return pnValue ? *pnValue : 0;
}

// Traces the text argument; the cursor goes on after the cell.
int32_t TraceAndGoOn( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t, CZeltoArgumentFrame * )
{
	// The object is tested but not used, so the function needs no knowledge of the cell's class.
	// The test comes before the trace, so a missing cell leaves no tracepoint.
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	Trace( pHosts, TextArgument( pArguments, 0 ) );
	return ZELTO_INVOKE_OK;
}

// Traces the text argument and ends the active frame.
int32_t TraceAndReturn( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	Trace( pHosts, TextArgument( pArguments, 0 ) );
	// The cursor is used without a null test; the bindings that lead here carry
	// ZELTO_BINDING_REQUIRES_CURSOR. They also carry the kTerminates metadata, which has to stay
	// in step with this call.
	pCursor->Return();
	return ZELTO_INVOKE_OK;
}

// Traces the inflow's name and text, then moves on at m_Out2 with the text (a non-zero choice) or at m_Out1 with the
// two numbers.
int32_t InflowToOutflow( const char *pszInflow, int32_t nOut1Int, float flOut1Float, CZeltoExecCursor *pCursor, void *pObject,
	const ZeltoHostInterfaceSet_t *pHosts, CZeltoArgumentFrame *pArguments )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	const CZeltoCell_Test_MultiOutflow_WithParams &cell = *static_cast<const CZeltoCell_Test_MultiOutflow_WithParams *>( pObject );
	// Position 1, because the choice is at position 0 in OutflowAArgs and OutflowBArgs. The
	// trace-only cells above have their text at position 0.
	const char *pszTrace = TextArgument( pArguments, 1 );
	// Two tracepoints are recorded, inflow name first. InflowA with the text "x" gives "InflowA"
	// and then "x", and a test has to validate them in that order.
	Trace( pHosts, pszInflow );
	Trace( pHosts, pszTrace );
	// Declared before the frame that is built on it, so it is destroyed after the frame.
	ZeltoArgumentFrameStorage_t storage;
	CZeltoArgumentFrame payload( storage );
	CZeltoVariant value;
	// Any non-zero number counts, so 2 and -1 both lead to m_Out2.
	if ( IntArgument( pArguments, 0 ) != 0 )
	{
		value.SetString( pszTrace );
		// Name and position must match OnOut2Args, which is what the editor offers for this
		// outflow.
		payload.SetArgument( OV3_MEMBER_NAME( "pRetName" ), 0, value, CZeltoValueFullType() );
		pCursor->JumpToOutflow( cell.m_Out2, &payload );
		return ZELTO_INVOKE_OK;
	}
	// Position 0 is an int and position 1 a float, as OnOut1Args declares; the prefix of
	// nRetValue2 does not tell its type.
	value.SetInt( nOut1Int );
	payload.SetArgument( OV3_MEMBER_NAME( "nRetValue" ), 0, value, CZeltoValueFullType() );
	value.SetFloat( flOut1Float );
	payload.SetArgument( OV3_MEMBER_NAME( "nRetValue2" ), 1, value, CZeltoValueFullType() );
	pCursor->JumpToOutflow( cell.m_Out1, &payload );
	return ZELTO_INVOKE_OK;
}

int32_t OutflowInflowA( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t, CZeltoArgumentFrame * )
{
	// With the choice 0 this hands 1 and 2.0 to m_Out1, while InflowB hands on 3 and 4.0. The
	// payload alone therefore shows which inflow ran.
	return InflowToOutflow( "InflowA", 1, 2.0f, pCursor, pObject, pHosts, pArguments );
}

int32_t OutflowInflowB( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *pArguments, uint64_t, CZeltoArgumentFrame * )
{
	return InflowToOutflow( "InflowB", 3, 4.0f, pCursor, pObject, pHosts, pArguments );
}

int32_t Value50( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *pObject, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *, uint64_t,
	CZeltoArgumentFrame *pResults )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// The type asked for must be the one IntResult declares, since the returned storage is written
	// as an int32_t. With no result frame, or no storage from it, nothing is written and the call
	// still succeeds.
	if ( void *pValue = pResults ? pResults->PrepareReturnValue( OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZVAL_INT ) ) : nullptr )
		*static_cast<int32_t *>( pValue ) = 50;
	return ZELTO_INVOKE_OK;
}

// A template because the two yes/no cells have no common base that declares m_Yes and m_No; a
// class with both members fits. The null payload means these outflows hand on no values.
template <typename Cell> void PickOutflow( CZeltoExecCursor *pCursor, const Cell &cell, bool bYes )
{
	pCursor->JumpToOutflow( bYes ? cell.m_Yes : cell.m_No, nullptr );
}

int32_t RandomYesNo( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *,
	uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// The draw is 0 or 1, and 1 means m_Yes. Nothing is traced here, so a test has to learn the
	// way taken from the cells that follow.
	PickOutflow( pCursor, *static_cast<const CZeltoCell_Outflow_TestRandomYesNo *>( pObject ), RandomInt( 0, 1 ) == 1 );
	return ZELTO_INVOKE_OK;
}

int32_t ExplicitYesNo( CBaseZeltoGraphInstance *, CZeltoExecCursor *pCursor, void *pObject, const ZeltoHostInterfaceSet_t *pHosts,
	CZeltoArgumentFrame *, uint64_t, CZeltoArgumentFrame * )
{
	if ( !pObject )
		return ZELTO_INVOKE_TARGET_MISSING;
	// An instance of another domain has no flag: the way of a new test-domain instance is taken.
	IZeltoGraphInstance_TestDomain *pHost = TestDomainOf( pHosts );
	// The flag is read anew on each run, so a test can call SetTestYesOrNoPath between runs to
	// steer the next one: false leads to m_No.
	PickOutflow( pCursor, *static_cast<const CZeltoCell_Outflow_TestExplicitYesNo *>( pObject ), pHost ? pHost->GetTestYesOrNoPath() : true );
	return ZELTO_INVOKE_OK;
}

// The macros expand to a braced initialiser, so they can be used only as elements of a
// ZeltoBindingParam_t array. The element's place in that array is the position the inflow
// functions read.
#define TEXT_PARAM( name ) { OV3_MEMBER_NAME( name ), CZeltoValueFullType( ZVAL_STRING ), CZeltoVariant(), 0, nullptr, nullptr }
#define INT_PARAM( name ) { OV3_MEMBER_NAME( name ), CZeltoValueFullType( ZVAL_INT ), CZeltoVariant(), 0, nullptr, nullptr }

ZeltoBindingParamList_t TraceAArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { TEXT_PARAM( "pTraceStringA" ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t TraceBArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { TEXT_PARAM( "pTraceStringB" ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t OutflowAArgs()
{
	// Number first, text second: InflowToOutflow reads positions 0 and 1. The B list differs in
	// its parameter names alone, which lets both inflows share that function.
	static const ZeltoBindingParam_t s_Params[] = { INT_PARAM( "nWhichOutflowA" ), TEXT_PARAM( "pTraceA" ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t OutflowBArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { INT_PARAM( "nWhichOutflowB" ), TEXT_PARAM( "pTraceB" ) };
	return ZeltoMakeBindingParamList( s_Params );
}
// The registration unit has a function of the same name; both sit in unnamed namespaces, so they
// do not clash.
ZeltoBindingParamList_t IntResult()
{
	static const ZeltoBindingParam_t s_Params[] = { INT_PARAM( ZELTO_BINDING_RESULT_NAME ) };
	return ZeltoMakeBindingParamList( s_Params );
}

// Set on the inflows that move or end a cursor. The value cell's Eval uses 0 instead, as it
// touches no cursor.
constexpr uint64_t kCursorFlow = ZELTO_BINDING_FLAG_FLOW | ZELTO_BINDING_REQUIRES_CURSOR;
// The presence of the key is the whole message in this entry and in kTerminates, so the value is
// null.
const ZeltoBindingMetadata_t kDefaultInflow[] = { { ZELTO_META_CELL_INFLOW_IS_DEFAULT, nullptr } };
const ZeltoBindingMetadata_t kTerminates[] = { { ZELTO_META_CURSOR_TERMINATES, nullptr } };
// The text must equal the reflected member's name, as it is what links a signature to its outflow.
const char *const kOut1 = "m_Out1";
const char *const kOut2 = "m_Out2";
const ZeltoBindingMetadata_t kOut1Metadata[] = { { ZELTO_META_SIGNATURE_FOR_OUTFLOW, &kOut1 } };
const ZeltoBindingMetadata_t kOut2Metadata[] = { { ZELTO_META_SIGNATURE_FOR_OUTFLOW, &kOut2 } };

// What each outflow hands on, as the editor offers it.
ZeltoBindingParamList_t OnOut1Args()
{
	static const ZeltoBindingParam_t s_Params[] = { INT_PARAM( "nRetValue" ),
		{ OV3_MEMBER_NAME( "nRetValue2" ), CZeltoValueFullType( ZVAL_FLOAT ), CZeltoVariant(), 0, nullptr, nullptr } };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t OnOut2Args()
{
	static const ZeltoBindingParam_t s_Params[] = { TEXT_PARAM( "pRetName" ) };
	return ZeltoMakeBindingParamList( s_Params );
}

} // namespace

// InflowA is marked as default and lets the cursor go on; InflowB ends the frame. Metadata and
// function have to be changed together, since nothing here checks one against the other.
const ZeltoFunctionBinding_t g_CZeltoCell_Test_MultiInflow_WithDefault_Bindings[ 2 ] = {
	{ "CZeltoCell_Test_MultiInflow_WithDefault::InflowA", "Inflow A", "", &TraceAArgs, nullptr, 1, kDefaultInflow, kCursorFlow, 0, &TraceAndGoOn },
	{ "CZeltoCell_Test_MultiInflow_WithDefault::InflowB", "Inflow B", "", &TraceBArgs, nullptr, 1, kTerminates, kCursorFlow, 0, &TraceAndReturn },
};

// Neither inflow carries the default mark, which is the case this cell exists to cover. Both share
// one function and differ in name and parameter list.
const ZeltoFunctionBinding_t g_CZeltoCell_Test_MultiInflow_NoDefault_Bindings[ 2 ] = {
	{ "CZeltoCell_Test_MultiInflow_NoDefault::InflowA", "Inflow A", "", &TraceAArgs, nullptr, 1, kTerminates, kCursorFlow, 0, &TraceAndReturn },
	{ "CZeltoCell_Test_MultiInflow_NoDefault::InflowB", "Inflow B", "", &TraceBArgs, nullptr, 1, kTerminates, kCursorFlow, 0, &TraceAndReturn },
};

// InflowB has no metadata, so its count is 0 and its pointer null; the two must be changed as a
// pair.
const ZeltoFunctionBinding_t g_CZeltoCell_Test_MultiOutflow_WithParams_Bindings[ 2 ] = {
	{ "CZeltoCell_Test_MultiOutflow_WithParams::InflowA", "Inflow A", "", &OutflowAArgs, nullptr, 1, kDefaultInflow, kCursorFlow, 0, &OutflowInflowA },
	{ "CZeltoCell_Test_MultiOutflow_WithParams::InflowB", "Inflow B", "", &OutflowBArgs, nullptr, 0, nullptr, kCursorFlow, 0, &OutflowInflowB },
};

const ZeltoFunctionBinding_t g_CZeltoCell_Value_TestValue50_Bindings[ 1 ] = {
	{ "CZeltoCell_Value_TestValue50::Eval", "Eval", "", nullptr, &IntResult, 0, nullptr, 0, 0, &Value50 },
};

const ZeltoFunctionBinding_t g_CZeltoCell_Outflow_TestRandomYesNo_Bindings[ 1 ] = {
	{ "CZeltoCell_Outflow_TestRandomYesNo::Run", "Run", "", nullptr, nullptr, 0, nullptr, kCursorFlow, 0, &RandomYesNo },
};

const ZeltoFunctionBinding_t g_CZeltoCell_Outflow_TestExplicitYesNo_Bindings[ 1 ] = {
	{ "CZeltoCell_Outflow_TestExplicitYesNo::Run", "Run", "", nullptr, nullptr, 0, nullptr, kCursorFlow, 0, &ExplicitYesNo },
};

// These are descriptions without a function: the payload itself is built in InflowToOutflow.
// ZeltoTestDomain_StaticInit attaches the array to the cell's class node.
const ZeltoFunctionBindingSignature_t g_CZeltoCell_Test_MultiOutflow_WithParams_Signatures[ 2 ] = {
	{ "CZeltoCell_Test_MultiOutflow_WithParams::OnOut1", "OnOut1", "Signature hook to fill out arguments for OnOut1", &OnOut1Args, nullptr, 1,
		kOut1Metadata, 0 },
	{ "CZeltoCell_Test_MultiOutflow_WithParams::OnOut2", "OnOut2", "Signature hook to fill out arguments for OnOut2", &OnOut2Args, nullptr, 1,
		kOut2Metadata, 0 },
};
