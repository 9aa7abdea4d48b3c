// The test-script library: its functions, records, registration node and schema class.
#include "zelto_system/test_domains/test_script_library.h"

#include <iterator>

#include "kovo0/bufferstring.h"
#include "kovo0/platform.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/system/test_domain_services.h"
#include "zelto_system/test_domains/test_call_values.h"
#include "zelto_system/values/reflected_class.h"

namespace
{

// The metadata entry stores the address of this pointer, not of the text, so it has to be a
// variable with static storage.
const char *const kLibraryDescription = "Testing script helpers.";
const SchemaMetadataEntry_t kClassMetadata[] = { { ZELTO_META_PROPERTY_DESCRIPTION, &kLibraryDescription } };

} // namespace

// The specialisation has to stand before the macro below, because a template must be specialised
// before its first use.
template <> struct ZeltoReflection<CZeltoTestScriptLib> : ZeltoSchemaOnlyReflection<CZeltoTestScriptLib>
{
	static constexpr const SchemaMetadataEntry_t *kMetadata = kClassMetadata;
	// Has to match the number of entries in kClassMetadata.
	static constexpr int32_t kMetadataCount = 1;
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZeltoTestScriptLib );

void ZeltoTestReportCheckpoint( const char *pszName )
{
	// Null is replaced once, up front, so the log line and the test-script manager receive the
	// same name.
	const char *pszCheckpoint = pszName ? pszName : "";
	CBufferString text;
	text.Format( "TestCheckpoint: %s", pszCheckpoint );
	ZeltoReportExecWarning( "%s", text.Get() );
	if ( g_pTestScriptManager )
		g_pTestScriptManager->CheckpointReached( pszCheckpoint );
}

void ZeltoTestReportFailure( const char *pszDescription )
{
	CBufferString text;
	text.Format( "*** Test failure: \"%s\"", pszDescription ? pszDescription : "" );
	ZeltoReportExecError( "%s", text.Get() );
}

namespace
{

// Gives each bound function the one signature whose address goes into the binding records. Only
// the argument and result frames are named, since these functions need neither the cursor nor an
// object.
#define SCRIPT_INVOKE( Name )                                                                                                           \
	int32_t Name( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *, CZeltoArgumentFrame *pArguments, \
		uint64_t, CZeltoArgumentFrame *pResults )

SCRIPT_INVOKE( RegisterTestCheckpoint )
{
	( void )pResults;
	ZeltoTestReportCheckpoint( TextArgument( pArguments, 0 ) );
	return ZELTO_INVOKE_OK;
}

SCRIPT_INVOKE( IndicateTestFailure )
{
	( void )pResults;
	ZeltoTestReportFailure( TextArgument( pArguments, 0 ) );
	return ZELTO_INVOKE_OK;
}

SCRIPT_INVOKE( AssertTrue )
{
	( void )pResults;
	// Indices follow the order in AssertArgs: 0 is bValue, 1 is pDescription. The description is
	// read only when the assertion fails.
	if ( !PlainArgument<bool>( pArguments, 0 ) )
		ZeltoTestReportFailure( TextArgument( pArguments, 1 ) );
	return ZELTO_INVOKE_OK;
}

SCRIPT_INVOKE( IsInTestMode )
{
	( void )pArguments;
	// The type written here has to agree with the ZVAL_BOOL that BoolResult declares.
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_BOOL ), Plat_IsInTestMode() );
	return ZELTO_INVOKE_OK;
}

SCRIPT_INVOKE( TestModeAssertTrue )
{
	( void )pResults;
	// The mode is tested first, so outside test mode the value is not even read and a false one
	// passes silently.
	if ( Plat_IsInTestMode() && !PlainArgument<bool>( pArguments, 0 ) )
		ZeltoTestReportFailure( TextArgument( pArguments, 1 ) );
	return ZELTO_INVOKE_OK;
}

#undef SCRIPT_INVOKE

// Both the script functions and callers depend on the position of a parameter in its list, so the
// order of PARAM entries is part of the binding.
#define PARAM( name, Type ) { OV3_MEMBER_NAME( name ), CZeltoValueFullType( Type ), CZeltoVariant(), 0, nullptr, &ZeltoBindingParamMetadata_None }

ZeltoBindingParamList_t CheckpointArgs()
{
	// Static, so the array is built on the first call and outlives the returned list, which is
	// only a count and a pointer.
	static const ZeltoBindingParam_t s_Params[] = { PARAM( "pCheckpointName", ZVAL_STRING ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t DescriptionArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { PARAM( "pDescription", ZVAL_STRING ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t AssertArgs()
{
	static const ZeltoBindingParam_t s_Params[] = { PARAM( "bValue", ZVAL_BOOL ), PARAM( "pDescription", ZVAL_STRING ) };
	return ZeltoMakeBindingParamList( s_Params );
}
ZeltoBindingParamList_t BoolResult()
{
	static const ZeltoBindingParam_t s_Params[] = { PARAM( ZELTO_BINDING_RESULT_NAME, ZVAL_BOOL ) };
	return ZeltoMakeBindingParamList( s_Params );
}
// The record macro takes the address of its Args and Results functions, so a function without
// parameters or results needs this empty list rather than a null.
ZeltoBindingParamList_t None() { return ZeltoBindingParamList_t{ 0, nullptr }; }

#undef PARAM

constexpr uint64_t kLibrary = ZELTO_BINDING_FLAG_LIBRARY;
// The four functions that act on the test carry the flow flag as well; IsInTestMode only returns a
// value and uses kLibrary alone.
constexpr uint64_t kLibraryStep = ZELTO_BINDING_FLAG_LIBRARY | ZELTO_BINDING_FLAG_FLOW;

// One name yields the qualified name, the friendly name and the function pointer: IsInTestMode
// becomes "CZeltoTestScriptLib::IsInTestMode" and &IsInTestMode. Renaming a function therefore
// also changes the name it is bound under.
#define SCRIPT_BINDING( Name, Description, Args, Results, Flags )                                                                    \
	{                                                                                                                                 \
		"CZeltoTestScriptLib::" #Name, ZeltoFriendlyNameOf<#Name>::Text(), Description, &Args, &Results, 0, nullptr, Flags, 0, &Name \
	}

const ZeltoFunctionBinding_t s_Bindings[] = {
	SCRIPT_BINDING( RegisterTestCheckpoint, "Indicate that a checkpoint has been reached.", CheckpointArgs, None, kLibraryStep ),
	SCRIPT_BINDING( IndicateTestFailure, "Used to flag a test as having failed.", DescriptionArgs, None, kLibraryStep ),
	SCRIPT_BINDING( AssertTrue, "Indicates a test failure if Value is false.", AssertArgs, None, kLibraryStep ),
	SCRIPT_BINDING( IsInTestMode, "Are we currently running unit tests?", None, BoolResult, kLibrary ),
	SCRIPT_BINDING( TestModeAssertTrue, "Indicates a test failure if value is false; only tested when running unit tests", AssertArgs, None,
		kLibraryStep ),
};
// The registration node and the header's users take the count from the constant, so adding a
// record without raising it stops the build here.
static_assert( std::size( s_Bindings ) == ZELTO_TEST_SCRIPT_LIB_BINDING_COUNT );

#undef SCRIPT_BINDING

// Not const and of static storage, because registration links this very object into the binding
// list, where it has to stay alive.
ZeltoFunctionBindingRegistration_t s_RegistrationNode = { nullptr, "BaseDomain", 0, ZELTO_TEST_SCRIPT_LIB_BINDING_COUNT, s_Bindings, 0, nullptr,
	"CZeltoTestScriptLib", 0, 0, 0 };

} // namespace

const ZeltoFunctionBinding_t *ZeltoTestScriptLib_GetBindings() { return s_Bindings; }

void ZeltoTestScriptLib_Register()
{
	// The node is a single list element, so it may be linked only once; later calls return before
	// touching the list.
	static bool s_bDone = false;
	if ( s_bDone )
		return;
	s_bDone = true;
	ZeltoRegisterFunctionBindings( &s_RegistrationNode );
}
