// The test-domain instance: its life, domain, handle resolution, runaway report, public outputs, tracepoints and
// their validation, method calls, variables, fake entities and yielded cursors. The events are in
// test_domain_events.cpp, the clocks in test_clocks.cpp.
#include "zelto_system/test_domains/test_domain_instance.h"

#include "foundation/documents/ov3_node.h"
#include "kovo0/bufferstring.h"
#include "kovo0/dbg.h"
#include "kovo0/ov3_file.h"
#include "kovo0/strtools.h"
#include "zelto_system/bindings/invoke_binding_args.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/diagnostics/zelto_log_channel.h"
#include "zelto_system/graphdef/entry_cells.h"
#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/values/reflected_class.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/value_convert.h"
#include "zelto_system/values/value_document.h"
#include "zelto_system/values/variant.h"
#include "zelto_system/values/weak_handle_table.h"

namespace
{

// The tracepoint list: a collection of texts, reached through the list's own accessor.
template <typename V> struct ZeltoTracepointListKind : ZeltoMemberKindBase
{
	// The element type is given with CUtlString's own size and alignment, and the list's accessor
	// goes in with it, so schema code that edits the list passes the range checks of
	// ZeltoTestDomainTracepointListAccessor.
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types )
	{
		return ZeltoSchemaVectorType<V>( types, types.Atomic( "CUtlString", int32_t( sizeof( CUtlString ) ), int32_t( alignof( CUtlString ) ) ),
			&ZeltoTestDomainTracepointListAccessor );
	}
};

} // namespace

// Described, never saved: the test fields belong to the run that set them.
template <> struct ZeltoReflection<CZeltoGraphInstance_TestDomain> : ZeltoDescribedReflection<CZeltoGraphInstance_TestDomain, CBaseZeltoGraphInstance>
{
	// Only m_Tracepoints needs a kind of its own; the plain fields use the default one.
	// m_nValidationFailures is left out, so the schema service does not see it.
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_bIsRunningUnitTests ), ZELTO_MEMBER( m_bExplicitTimeStepping ),
			ZELTO_MEMBER( m_bExpectingToDestroyWithYieldedCursors ), ZELTO_MEMBER( m_bQuietTracepoints ),
			ZELTO_MEMBER( m_bExpectingCursorTerminatedDueToMaxInstructions ), ZELTO_MEMBER( m_nCursorsTerminatedDueToMaxInstructions ),
			ZELTO_MEMBER( m_nNextValidateIndex ), ZELTO_MEMBER_AS( m_Tracepoints, ZeltoTracepointListKind ), ZELTO_MEMBER( m_bTestYesOrNoPath ) };
	}
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZeltoGraphInstance_TestDomain );

template <>
struct ZeltoReflection<CZeltoGraphInstance_TestDomain_FakeEntityOwner>
	: ZeltoSchemaOnlyReflection<CZeltoGraphInstance_TestDomain_FakeEntityOwner, CBaseZeltoGraphInstance>
{
};
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZeltoGraphInstance_TestDomain_FakeEntityOwner );

// Checks the arguments of each operation against the current count, then hands the work to
// ZeltoCheckedLeanVectorAccessor. A null list answers -1 even to the count, so it cannot be taken
// for an empty list, which answers 0.
intptr_t ZeltoTestDomainTracepointListAccessor( uint32_t nOperation, void *pVector, int32_t a, int32_t b )
{
	typedef CUtlLeanVector<CUtlString> List_t;
	if ( !pVector )
		return nOperation == SCHEMA_COLLECTION_OP_ELEMENT || nOperation == SCHEMA_COLLECTION_OP_ELEMENT_CONST ? 0 : -1;
	const int32_t nCount = static_cast<List_t *>( pVector )->Count();
	switch ( nOperation )
	{
	case SCHEMA_COLLECTION_OP_COUNT:
		return nCount;
	case SCHEMA_COLLECTION_OP_ELEMENT:
	case SCHEMA_COLLECTION_OP_ELEMENT_CONST:
		if ( a < 0 || a >= nCount )
			return 0;
		break;
	case SCHEMA_COLLECTION_OP_SWAP:
		if ( a < 0 || a >= nCount || b < 0 || b >= nCount )
			return -1;
		break;
	case SCHEMA_COLLECTION_OP_INSERT:
		// Inserting at the count itself is allowed and appends: in a list of 3 texts, a = 3 is a
		// valid insert position though there is no element 3 to read.
		if ( a < 0 || a > nCount || b < 0 )
			return -1;
		break;
	case SCHEMA_COLLECTION_OP_REMOVE:
		// The sum is taken in 64 bits because a + b can pass the int32 range: a = 1 with b =
		// 2147483647 gives 2147483648, which is refused, where a 32-bit sum would overflow.
		if ( a < 0 || b < 0 || int64_t( a ) + b > nCount )
			return -1;
		break;
	case SCHEMA_COLLECTION_OP_SET_COUNT:
		if ( a < 0 )
			return -1;
		break;
	default:
		return -1;
	}
	return ZeltoCheckedLeanVectorAccessor<CUtlString>( nOperation, pVector, a, b );
}

namespace
{

const ZeltoSymbol_t &TestDomainSymbol()
{
	// Built on the first call, so it does not depend on the order in which static objects of
	// different source files are initialized.
	static const ZeltoSymbol_t s_Symbol( "TestDomain" );
	return s_Symbol;
}

// The canonical document text on one line: a line break and the indentation after it are one blank. Texts never
// hold a raw line break, so every one is between values.
void AppendOneLine( const char *pszText, CUtlString &out )
{
	// Example: "{", a line break, a tab, "a = 1", a line break and "}" become "{ a = 1 }". A line
	// break with no tab after it still leaves its one blank.
	CBufferString line;
	for ( const char *p = pszText; *p; ++p )
	{
		if ( *p != '\n' )
		{
			line.AppendChar( *p );
			continue;
		}
		while ( p[ 1 ] == '\t' )
			++p;
		line.AppendChar( ' ' );
	}
	// The line is added to what the caller's string already holds, so a caller that wants the line
	// alone must pass an empty string.
	out.Append( line.Get() );
}

} // namespace

// Saves the value into a temporary document node, writes the node as text and folds that into one
// line. ValidatePublicOutputValue takes an expected value through the same steps, which is what
// lets the two texts be compared character by character; a change to one path must be made to the
// other.
void ZeltoTestDomainValueText( const CZeltoVariant &value, CUtlString &text )
{
	Orvane3 node;
	node.InitNull();
	ZeltoSaveVariantToOV3( value, node );
	CBufferString body;
	if ( !SaveOV3Text_NoHeader( &node, &body ) )
		body.Set( "" );
	// The node's value is released by hand once the text is written, also when the save failed and
	// the text is empty.
	node.ReleaseValue();
	text.Purge();
	AppendOneLine( body.Get(), text );
}

// ---- Life and domain ----

CZeltoGraphInstance_TestDomain::CZeltoGraphInstance_TestDomain() : CZeltoBlackboardViewFromGraphInstance( this ) {}

const SchemaClassInfo_t *CZeltoGraphInstance_TestDomain::GetSchemaClassBinding() const { return g_SchemaClass_CZeltoGraphInstance_TestDomain.m_pBinding; }

IZeltoBlackboardView *CZeltoGraphInstance_TestDomain::FindBlackboardInstance( const ZeltoSymbol_t &blackboardName )
{
	IZeltoSystem *pSystem = ZeltoGetInstalledSystem();
	return pSystem ? pSystem->FindBlackboard( blackboardName ) : nullptr;
}

CZeltoGraphInstance_TestDomain::~CZeltoGraphInstance_TestDomain()
{
	if ( m_bIsRunningUnitTests )
		ZeltoDestroyAllFakeEntities();
	for ( int i = m_Tracepoints.Count() - 1; i >= 0; --i )
		m_Tracepoints[ i ].Purge();
	m_Tracepoints.Purge();
}

ZeltoSymbol_t CZeltoGraphInstance_TestDomain::GetDomainSymbol() const { return TestDomainSymbol(); }

bool CZeltoGraphInstance_TestDomain::IsDomain( const ZeltoSymbol_t &domain, bool bForInit ) const
{
	return domain.m_Symbol == TestDomainSymbol().m_Symbol || CBaseZeltoGraphInstance::IsDomain( domain, bForInit );
}

// Converts the value to the plain test-handle type first, so other types that convert to it are
// accepted too. Without data to read, the invalid handle is looked up instead. The const_cast is
// needed because GetFakeEntity is not const in the interface; it changes nothing in the instance.
void *CZeltoGraphInstance_TestDomain::ResolveHandleValue( const CZeltoVariant &value ) const
{
	CZeltoVariant handle;
	handle.ConvertFrom( ZeltoPlainTestHandleType(), value );
	const uint32_t *pnHandle = static_cast<const uint32_t *>( handle.GetDataPointer() );
	FakeEntity_t *pEntity = const_cast<CZeltoGraphInstance_TestDomain *>( this )->GetFakeEntity( pnHandle ? *pnHandle : ZELTO_WEAK_HANDLE_INVALID );
	return pEntity ? pEntity->m_pTargetObject : nullptr;
}

void CZeltoGraphInstance_TestDomain::ReportProbableInfiniteLoop( CZeltoExecCursor *pCursor, int32_t nCount )
{
	// Counted before the expectation is looked at, so expected terminations count too. One
	// expectation covers one termination: after a single
	// ExpectCursorTerminatedDueToMaxInstructions, two runaway cursors leave the counter 2 higher
	// and the second is reported by the base.
	++m_nCursorsTerminatedDueToMaxInstructions;
	if ( m_bExpectingCursorTerminatedDueToMaxInstructions )
	{
		m_bExpectingCursorTerminatedDueToMaxInstructions = false;
		return;
	}
	CBaseZeltoGraphInstance::ReportProbableInfiniteLoop( pCursor, nCount );
}

// Turns a firing into tracepoints, which the ValidatePublicOutput methods later compare. An output
// with two arguments records two tracepoints under the same name, in argument order, so a test
// needs two validations for it. Without a graph definition the name is empty.
void CZeltoGraphInstance_TestDomain::OnPublicOutput( int32_t nOutput, CZeltoArgumentFrame *pArguments )
{
	const CZeltoGraphDef *pDef = CBaseZeltoGraphInstance::GetGraphDef();
	const char *pszName = pDef ? pDef->GetPublicOutputName( nOutput ) : "";
	const int32_t nCount = pArguments ? pArguments->GetArgumentCount() : 0;
	if ( nCount == 0 )
	{
		CBufferString text;
		text.Format( "public_output::%s", pszName );
		Tracepoint( text.Get() );
	}
	for ( int32_t i = 0; i < nCount; ++i )
	{
		// An argument the frame has no type for (more arguments than its signature) records the empty value.
		CZeltoVariant value;
		const CZeltoValueFullType *pType = pArguments->GetArgumentFullType( i );
		const void *pValue = pArguments->GetArgumentValue( i );
		if ( pType && pValue )
		{
			// The type must be set first: it gives the variant the storage that the copy then
			// writes to.
			value.SetType( *pType );
			ZeltoCopyTypedValue( *pType, pValue, value.GetDataPointer() );
		}
		CUtlString valueText;
		ZeltoTestDomainValueText( value, valueText );
		CBufferString text;
		text.Format( "public_output::%s::%s", pszName, valueText.Get() );
		Tracepoint( text.Get() );
	}
}

// ---- Tracepoints and validation ----

void CZeltoGraphInstance_TestDomain::Tracepoint( const char *pszText )
{
	const char *pszTrace = pszText ? pszText : "";
	if ( !m_bQuietTracepoints )
	{
		// Being quiet silences only the messages; the text is recorded below either way, so
		// validation works the same. The warning goes to the current execution log when there is
		// one, else to the module's log channel, not to both.
		Msg( "TestDomain Tracepoint: %s\n", pszTrace );
		if ( IZeltoExecLog *pLog = ZeltoGetCurrentExecLog() )
			pLog->LogWarning( "TracePoint: %s", pszTrace );
		else if ( LoggingSystem_IsChannelEnabled( ZeltoLogChannel(), LS_WARNING ) )
			LoggingSystem_Log( ZeltoLogChannel(), LS_WARNING, "TracePoint: %s", pszTrace );
	}
	m_Tracepoints.AddToTail( CUtlString( pszTrace ) );
}

const char *CZeltoGraphInstance_TestDomain::GetTracepoint( int32_t i )
{
	// The pointer leads into the recorded text. Do not keep it over a later Tracepoint or
	// ResetTestState, which may move or free that text.
	return i >= 0 && i < m_Tracepoints.Count() ? m_Tracepoints[ i ].Get() : "";
}

// Compares the tracepoint at m_nNextValidateIndex with the expected text, letter case included;
// null stands for the empty text. Example: with "A" and "B" recorded, expecting "A", "X" and "C"
// passes at 0, fails at 1 and finds nothing at 2, which makes two failures and leaves the index at
// 2.
void CZeltoGraphInstance_TestDomain::ValidateNextTracepoint( const char *pszExpected )
{
	const char *pszWanted = pszExpected ? pszExpected : "";
	if ( m_nNextValidateIndex < 0 || m_nNextValidateIndex >= m_Tracepoints.Count() )
	{
		// The index stays where it is, so a tracepoint recorded later at this position is still
		// the next one to be validated.
		++m_nValidationFailures;
		LoggingSystem_Log( ZeltoLogChannel(), LS_ERROR, "TestDomain: tracepoint %d: expected '%s', none recorded\n", int( m_nNextValidateIndex ),
			pszWanted );
		return;
	}
	const char *pszRecorded = m_Tracepoints[ m_nNextValidateIndex ].Get();
	if ( strcmp( pszRecorded, pszWanted ) != 0 )
	{
		++m_nValidationFailures;
		LoggingSystem_Log( ZeltoLogChannel(), LS_ERROR, "TestDomain: tracepoint %d: expected '%s', recorded '%s'\n", int( m_nNextValidateIndex ),
			pszWanted, pszRecorded );
	}
	// A mismatch uses up its tracepoint as a match does, so one wrong text does not shift the
	// validations after it.
	++m_nNextValidateIndex;
}

// Builds the text OnPublicOutput records for one argument and validates it against the next
// tracepoint. A null payload expects the bare name, the form recorded for an output without
// arguments; a null node inside a non-null payload is a value and adds "::" and its text.
void CZeltoGraphInstance_TestDomain::ValidatePublicOutput( const char *pszOutputName, const Orvane3 *pPayload )
{
	CBufferString text;
	text.Format( "public_output::%s", pszOutputName ? pszOutputName : "" );
	if ( pPayload )
	{
		CBufferString body;
		if ( !SaveOV3Text_NoHeader( pPayload, &body ) )
			body.Set( "" );
		CUtlString line;
		AppendOneLine( body.Get(), line );
		text.AppendFormat( "::%s", line.Get() );
	}
	ValidateNextTracepoint( text.Get() );
}

void CZeltoGraphInstance_TestDomain::ValidatePublicOutputValue( const char *pszOutputName, const CZeltoVariant &value )
{
	Orvane3 node;
	node.InitNull();
	ZeltoSaveVariantToOV3( value, node );
	ValidatePublicOutput( pszOutputName, &node );
	node.ReleaseValue();
}

// Moves the index to the end of what is recorded now: from 2 to 5 with five tracepoints.
// Tracepoints recorded afterwards are validated as usual, and no failure is counted for the
// skipped ones.
void CZeltoGraphInstance_TestDomain::SkipRemainingTracepoints()
{
	if ( m_nNextValidateIndex >= 0 && m_nNextValidateIndex < m_Tracepoints.Count() )
		m_nNextValidateIndex = m_Tracepoints.Count();
}

void CZeltoGraphInstance_TestDomain::ResetTestState()
{
	ZeltoDestroyAllFakeEntities();
	for ( int i = m_Tracepoints.Count() - 1; i >= 0; --i )
		m_Tracepoints[ i ].Purge();
	m_Tracepoints.RemoveAll();
	// The index must go back together with the list, else the next validations would look past its
	// end. The flags and the counters of failures and terminated cursors keep their values over a
	// reset.
	m_nNextValidateIndex = 0;
}

// ---- Methods ----

bool CZeltoGraphInstance_TestDomain::CallMethodBySymbol( const ZeltoSymbol_t &methodName, CZeltoArgumentFrame *pArguments, CZeltoVariant *pResult,
	ZeltoCursorHandle_t *phCursor )
{
	const CZeltoGraphDef *pDef = CBaseZeltoGraphInstance::GetGraphDef();
	const CZeltoCell_Inflow_Method *pMethod = pDef ? pDef->FindMethodCell( methodName ) : nullptr;
	// False means only that there is no definition or no such method.
	if ( !pMethod )
		return false;
	// A method with no entry chunk has nothing to run and counts as called. pResult and phCursor
	// are not written then, so a caller that reads them must set them beforehand.
	if ( pMethod->m_EntryChunk == -1 )
		return true;
	ZeltoCursorRunArgs_t args;
	args.m_pArguments = pArguments;
	args.m_pResult = pResult;
	args.m_pRegisterMap = &pMethod->m_RegisterMap;
	const ZeltoCursorHandle_t hCursor = RunNewCursor( pMethod->m_EntryChunk, &args, CreateCursor( nullptr ) );
	if ( phCursor )
		*phCursor = hCursor;
	return true;
}

bool CZeltoGraphInstance_TestDomain::CallMethodByName( const char *pszMethodName, CZeltoArgumentFrame *pArguments, CZeltoVariant *pResult,
	ZeltoCursorHandle_t *phCursor )
{
	return CallMethodBySymbol( ZeltoSymbol_t( pszMethodName ), pArguments, pResult, phCursor );
}

bool CZeltoGraphInstance_TestDomain::CallMethodWithArgument( const char *pszMethodName, const CZeltoVariant *pValue )
{
	const CZeltoGraphDef *pDef = CBaseZeltoGraphInstance::GetGraphDef();
	const CZeltoCell_Inflow_Method *pMethod = pDef ? pDef->FindMethodCell( ZeltoSymbol_t( pszMethodName ) ) : nullptr;
	if ( !pMethod )
		return false;
	if ( pMethod->m_EntryChunk == -1 )
		return true;
	CZeltoArgumentFrame arguments;
	// The value goes to the first declared argument, under the name the method gives it. A method
	// without arguments ignores the value, and a null value leaves the frame empty.
	if ( pValue && pMethod->m_Args.Count() > 0 )
		arguments.SetArgument( pMethod->m_Args[ 0 ].m_Name, 0, *pValue, CZeltoValueFullType() );
	// Receives the method's result and is dropped on return; a caller that needs the result uses
	// CallMethodBySymbol or CallMethodByName.
	CZeltoVariant result;
	ZeltoCursorRunArgs_t args;
	args.m_pArguments = &arguments;
	args.m_pResult = &result;
	args.m_pRegisterMap = &pMethod->m_RegisterMap;
	RunNewCursor( pMethod->m_EntryChunk, &args, CreateCursor( nullptr ) );
	return true;
}

void CZeltoGraphInstance_TestDomain::AddMethodArgumentFromOV3( CZeltoArgumentFrame *pArguments, const char *pszName, int32_t nIndex,
	const CZeltoValueFullType &type, const Orvane3 *pNode )
{
	if ( !pArguments )
		return;
	CZeltoVariant value;
	value.SetType( type );
	// With a void type or no node the argument is still set, holding the value as SetType left it.
	if ( type.GetType() != ZVAL_VOID && pNode )
	{
		COV3TransferLoadContext context;
		CZeltoInterfaceHelpers_Load_NoOp interfaces( context );
		// The const_cast only satisfies PushNode's signature. Each push needs its pop before the
		// context goes.
		context.PushNode( const_cast<Orvane3 *>( pNode ) );
		ZeltoLoadTypedValueFromOV3( type, value.GetDataPointer(), context );
		context.PopNode();
	}
	pArguments->SetArgument( COV3MemberName::FromText( pszName ), nIndex, value, CZeltoValueFullType() );
}

// ---- Variables ----

const CZelto_Variable *CZeltoGraphInstance_TestDomain::VariableAt( int32_t nVar ) const
{
	const CZeltoGraphDef *pDef = CBaseZeltoGraphInstance::GetGraphDef();
	return pDef && nVar >= 0 && nVar < pDef->m_Vars.Count() ? &pDef->m_Vars[ nVar ] : nullptr;
}

void CZeltoGraphInstance_TestDomain::CopyVariableValue( const CZelto_Variable &variable, CZeltoVariant *pOut )
{
	// pOut keeps its former content when the variable has no place in the storage: with 16 bytes
	// of storage, an offset of 16 is already outside.
	if ( !pOut || variable.m_nStorageOffset == ZELTO_STORAGE_OFFSET_NONE || int( variable.m_nStorageOffset ) >= GetStorageSize() )
		return;
	pOut->SetType( variable.m_Type );
	ZeltoCopyTypedValue( variable.m_Type, GetStorage() + variable.m_nStorageOffset, pOut->GetDataPointer() );
}

void CZeltoGraphInstance_TestDomain::CopyVariableValueByIndex( int32_t nVar, CZeltoVariant *pOut )
{
	if ( const CZelto_Variable *pVar = VariableAt( nVar ) )
		CopyVariableValue( *pVar, pOut );
}

void CZeltoGraphInstance_TestDomain::CopyVariableValueByName( const char *pszName, CZeltoVariant *pOut )
{
	const CZeltoGraphDef *pDef = CBaseZeltoGraphInstance::GetGraphDef();
	if ( pDef )
		CopyVariableValueByIndex( pDef->FindVariableByName( pszName ), pOut );
}

void CZeltoGraphInstance_TestDomain::ReadVariableValue( const char *pszName, Orvane3 *pNode )
{
	const CZeltoGraphDef *pDef = CBaseZeltoGraphInstance::GetGraphDef();
	// Without a definition, -1 is passed on, which VariableAt refuses; the node then still
	// receives the empty value instead of keeping its old content.
	GetVariableValueByIndex( pDef ? pDef->FindVariableByName( pszName ) : -1, pNode );
}

void CZeltoGraphInstance_TestDomain::GetVariableValueByIndex( int32_t nVar, Orvane3 *pNode )
{
	if ( !pNode )
		return;
	// Stays empty for an unknown index and is saved all the same, so a node that was passed in is
	// written in either case.
	CZeltoVariant value;
	if ( VariableAt( nVar ) )
		GetVariableValue( nVar, value );
	ZeltoSaveTypedVariantToOV3( value, *pNode );
}

Orvane3 CZeltoGraphInstance_TestDomain::GetVariableValueByName( const char *pszName )
{
	Orvane3 node;
	node.InitNull();
	ReadVariableValue( pszName, &node );
	// The node is not released here, unlike the temporary nodes above: its value goes out to the
	// caller with it.
	return node;
}

void CZeltoGraphInstance_TestDomain::SetVariableByIndex( int32_t nVar, const CZeltoVariant &value )
{
	// An unknown index is ignored without a message, and so is an unknown name that reaches this
	// method through SetVariableByName.
	if ( VariableAt( nVar ) )
		SetVariable( nVar, value );
}

void CZeltoGraphInstance_TestDomain::SetVariableByName( const char *pszName, const CZeltoVariant &value )
{
	const CZeltoGraphDef *pDef = CBaseZeltoGraphInstance::GetGraphDef();
	if ( pDef )
		SetVariableByIndex( pDef->FindVariableByName( pszName ), value );
}

// ---- Fake entities ----

uint32_t CZeltoGraphInstance_TestDomain::CreateFakeEntity( const char *pszClassName, const char *pszName, void *pTargetObject )
{
	return ZeltoCreateFakeEntity( pszClassName, pszName, pTargetObject );
}

void CZeltoGraphInstance_TestDomain::DestroyFakeEntity( uint32_t nHandle )
{
	FakeEntity_t *pEntity = ZeltoResolveFakeEntity( nHandle );
	if ( !pEntity )
		return;
	// Only marks the entity. Its record stays in the process-wide list, where GetFakeEntityList
	// shows it as destroyed, while GetFakeEntity and with it ResolveHandleValue stop giving it
	// out.
	pEntity->m_bDestroyed = true;
	Msg( "DestroyFakeEntity( handle %d)\n", int( pEntity->m_nHandle ) );
}

FakeEntity_t *CZeltoGraphInstance_TestDomain::GetFakeEntity( uint32_t nHandle )
{
	FakeEntity_t *pEntity = ZeltoResolveFakeEntity( nHandle );
	return pEntity && !pEntity->m_bDestroyed ? pEntity : nullptr;
}

uint32_t CZeltoGraphInstance_TestDomain::FindFakeEntityByName( const char *pszName )
{
	for ( const FakeEntity_t *pEntity : ZeltoFakeEntityList() )
	{
		// Letter case does not matter, and among entities of the same name the first in list order
		// wins. The list can hold null entries, hence the test before the name is read.
		if ( pEntity && pEntity->m_Name.IsEqual_FastCaseInsensitive( pszName ) )
			return pEntity->m_nHandle;
	}
	return ZELTO_WEAK_HANDLE_INVALID;
}

CUtlLeanVector<ZeltoFakeEntityListEntry_t> CZeltoGraphInstance_TestDomain::GetFakeEntityList()
{
	CUtlLeanVector<ZeltoFakeEntityListEntry_t> entries;
	for ( const FakeEntity_t *pEntity : ZeltoFakeEntityList() )
	{
		// Null entries are left out, so a position in the result is not a position in the list:
		// for an entity, a null and a second entity, the second one comes out at index 1, not 2.
		if ( !pEntity )
			continue;
		ZeltoFakeEntityListEntry_t &entry = entries[ entries.AddToTail() ];
		entry.m_ClassName = pEntity->m_ClassName.Get();
		entry.m_Name = pEntity->m_Name.Get();
		entry.m_bDestroyed = pEntity->m_bDestroyed;
	}
	return entries;
}

// ---- Yielded cursors ----

int32_t CZeltoGraphInstance_TestDomain::GetYieldedCursorCount()
{
	CUtlVector<ZeltoCursorHandle_t> handles;
	// The base's name must be spelled out: this class's method of the same name takes a pointer
	// and hides the base's, which takes a reference.
	CBaseZeltoGraphInstance::GetYieldedCursorHandles( handles );
	return handles.Count();
}

void CZeltoGraphInstance_TestDomain::GetYieldedCursorHandles( CUtlVector<ZeltoCursorHandle_t> *pHandles )
{
	if ( pHandles )
		CBaseZeltoGraphInstance::GetYieldedCursorHandles( *pHandles );
}

void CZeltoGraphInstance_TestDomain::GetCursorsYieldedAtNode( ZeltoDocNodeID_t nNodeID, CUtlVector<ZeltoCursorHandle_t> *pHandles )
{
	if ( !pHandles )
		return;
	// Handles are added to what the caller's vector already holds, so calls for several nodes can
	// collect into one vector. A cursor without a yield record or a yielding cell belongs to no
	// node and is passed over.
	for ( CZeltoExecCursor *pCursor : m_YieldedCursors )
	{
		const ZeltoCursorYieldRecord_t *pYield = pCursor->GetYieldRecord();
		if ( pYield && pYield->m_pYieldingCell && pYield->m_pYieldingCell->m_nEditorNodeID == nNodeID )
			pHandles->AddToTail( ZeltoCursorHandle_t::FromCursor( pCursor ) );
	}
}
