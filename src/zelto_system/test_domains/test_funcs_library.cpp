// The test function library's functions: the test values, the fake entities, the swapped and renamed signatures,
// the array and by-reference arguments and the observables.
#include "zelto_system/test_domains/test_funcs_library.h"

#include <cmath>
#include <utility>

#include "kovo0/dbg.h"
#include "kovo0/globalsymbol.h"
#include "kovo0/random.h"
#include "kovo0/strtools.h"
#include "kovo0/vector_types.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/interfaces/zelto_system_interface.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/test_domains/test_call_values.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/zelto_symbol.h"

namespace
{

// The colour and shape: i32 whatever the enum holds (any value is stored, also one without an enumerator).
int32_t s_nTestColor = 0;   // BLACK
// Process-wide like the colour: SetEnumShape overwrites it, and the value stays until the next
// such call.
int32_t s_nTestShape = 100; // CIRCLE

// Built on the first call and returned by reference afterwards. The enum's name must match the one
// the bindings' ColorEnumType uses, so that the result has the type its record declares.
const CZeltoValueFullType &ColorType()
{
	static const CZeltoValueFullType s_Type( ZVAL_SCHEMA_ENUM, "ZeltoTestEnumColor_t" );
	return s_Type;
}
const CZeltoValueFullType &ShapeType()
{
	static const CZeltoValueFullType s_Type( ZVAL_SCHEMA_ENUM, "ZeltoTestEnumShape_t" );
	return s_Type;
}
const CZeltoValueFullType &IntArrayType()
{
	// The element type can be set only after the array type exists, so a lambda builds the whole
	// type and the static is initialised once, already complete.
	static const CZeltoValueFullType s_Type = [] {
		CZeltoValueFullType type( ZVAL_ARRAY );
		type.GetElementType()->SetType( ZVAL_INT );
		return type;
	}();
	return s_Type;
}

// The system holds the test values; it exists from the module's start to its end.
IZeltoSystem &System()
{
	IZeltoSystem *pSystem = ZeltoGetInstalledSystem();
	Assert( pSystem );
	return *pSystem;
}

// A schema enum argument is a 64-bit value; the library keeps its low 32 bits.
int32_t EnumArgument( const CZeltoArgumentFrame *pArguments, int32_t i ) { return int32_t( uint32_t( PlainArgument<int64_t>( pArguments, i ) ) ); }

// Widens the stored 32 bits back to the 64-bit form of an enum value, keeping the sign. An
// argument of 4294967298 (2^32 + 2) is stored as 2 by EnumArgument and comes back as 2; an
// argument of -1 comes back as -1.
void SetEnumResult( CZeltoArgumentFrame *pResults, const CZeltoValueFullType &type, int32_t nValue ) { SetPlainResult( pResults, type, int64_t( nValue ) ); }

void SetTestString( const char *pszText )
{
	if ( CUtlString *pString = System().GetTestStringPtr() )
		pString->Set( pszText );
}

// The array block of argument i (null: the empty array), as the frame holds it.
ZeltoTypedArrayHeader_t **ArrayArgument( const CZeltoArgumentFrame *pArguments, int32_t i )
{
	// The result is the address of the frame's slot, not the block itself, so that a caller can
	// empty the slot when it takes the block over. A missing frame or an argument of another type
	// gives null, which the callers treat like an empty array.
	const CZeltoValueFullType *pType = pArguments ? pArguments->GetArgumentFullType( i ) : nullptr;
	if ( !pType || pType->m_nType != ZVAL_ARRAY )
		return nullptr;
	return static_cast<ZeltoTypedArrayHeader_t **>( pArguments->GetArgumentValue( i ) );
}

// Reports an index outside an array of nCount elements; whether the index is inside.
bool CheckIndex( int32_t nIndex, int32_t nCount )
{
	// With a count of 0 no index passes, so an empty array needs no test of its own at the
	// callers.
	if ( nIndex >= 0 && nIndex < nCount )
		return true;
	ZeltoReportExecError( "Bad array index %d (array has %d elements)", nIndex, nCount );
	return false;
}

// Reports the observable "name" to the nearest observable scope of the calling cursor.
void ReportObservable( const ZeltoHostInterfaceSet_t *pHosts, const ZeltoSymbol_t &name )
{
	// The host set may be null or lack this interface; then nothing is reported and the calling
	// function still returns its value.
	IZeltoHost_BaseObservable *pObservable =
		pHosts && pHosts->Has( ZELTO_HOST_QUERY_BASE_OBSERVABLE )
			? static_cast<IZeltoHost_BaseObservable *>( pHosts->m_pInterfaces[ ZELTO_HOST_QUERY_BASE_OBSERVABLE ] )
			: nullptr;
	// The observable is handed over twice in one record: as text, and as the symbol's handle
	// turned into a number.
	if ( pObservable )
		pObservable->AddObservable( { name.String(), uint64_t( reinterpret_cast<uintptr_t>( name.m_Symbol.GetHandle() ) ) } );
}

} // namespace

int32_t ZeltoTestFuncs_GetColor() { return s_nTestColor; }
int32_t ZeltoTestFuncs_GetShape() { return s_nTestShape; }

// The second argument asks for the events. The swapped-signature functions further down pass
// false, so they change "A" silently.
void CZeltoTestFuncs_LibraryA::SetGlobalIntAndFireEvents( int32_t nValue ) { System().SetTestInt( nValue, true ); }

// Writes the Invoke_t parameter list once for all definitions. The instance, cursor and object are
// left unnamed because no body here uses them: the functions are static and reach their caller
// through the hosts alone.
#define LIB_INVOKE( Name )                                                                                                       \
	int32_t CZeltoTestFuncs_LibraryA::Name( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *pHosts, \
		CZeltoArgumentFrame *pArguments, uint64_t nMovableMask, CZeltoArgumentFrame *pResults )
// Keeps the compiler quiet about parameters a body leaves alone. The casts have no effect, so
// bodies that do use some of these parameters can carry it too.
#define UNUSED_CALL_PARTS ( void )pHosts, ( void )pArguments, ( void )nMovableMask, ( void )pResults

// ---- Test values ----

LIB_INVOKE( GetIntValue )
{
	UNUSED_CALL_PARTS;
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_INT ), System().GetTestInt() );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( SetIntValue )
{
	UNUSED_CALL_PARTS;
	SetGlobalIntAndFireEvents( PlainArgument<int32_t>( pArguments, 0 ) );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( GetFloatValue )
{
	UNUSED_CALL_PARTS;
	const float *pValue = System().GetTestFloatPtr();
	// Without a stored float the result is 0.0, so a result is written on both paths.
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_FLOAT ), pValue ? *pValue : 0.0f );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( SetFloatValue )
{
	UNUSED_CALL_PARTS;
	if ( float *pValue = System().GetTestFloatPtr() )
		*pValue = PlainArgument<float>( pArguments, 0 );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( GetStringValue )
{
	UNUSED_CALL_PARTS;
	const CUtlString *pString = System().GetTestStringPtr();
	SetTextResult( pResults, pString ? pString->Get() : "" );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( SetStringValue )
{
	UNUSED_CALL_PARTS;
	SetTestString( TextArgument( pArguments, 0 ) );
	return ZELTO_INVOKE_OK;
}

// Forwards to the plain setter, which ignores the three null arguments. No default is applied
// here: the 1.0 stands in the parameter's descriptor, and this body takes whatever value the frame
// holds.
LIB_INVOKE( SetFloatValueOptional ) { return SetFloatValue( nullptr, nullptr, nullptr, pHosts, pArguments, nMovableMask, pResults ); }

LIB_INVOKE( SetStringValueOptional ) { return SetStringValue( nullptr, nullptr, nullptr, pHosts, pArguments, nMovableMask, pResults ); }

LIB_INVOKE( GetStringWithDefault )
{
	UNUSED_CALL_PARTS;
	SetTextResult( pResults, TextArgument( pArguments, 0 ) );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( GetEnumColorValue )
{
	UNUSED_CALL_PARTS;
	SetEnumResult( pResults, ColorType(), s_nTestColor );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( SetEnumColor )
{
	UNUSED_CALL_PARTS;
	s_nTestColor = EnumArgument( pArguments, 0 );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( GetEnumShapeValue )
{
	UNUSED_CALL_PARTS;
	SetEnumResult( pResults, ShapeType(), s_nTestShape );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( SetEnumShape )
{
	UNUSED_CALL_PARTS;
	s_nTestShape = EnumArgument( pArguments, 0 );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( PrintStringWithEditorSuggestions )
{
	UNUSED_CALL_PARTS;
	Msg( "PrintStringWithEditorSuggestions: %s\n", TextArgument( pArguments, 0 ) );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( PrintStringWithLeafSuggestions )
{
	UNUSED_CALL_PARTS;
	Msg( "PrintStringWithLeafSuggestions: %s\n", TextArgument( pArguments, 0 ) );
	return ZELTO_INVOKE_OK;
}

// ---- Fake entities ----

LIB_INVOKE( LibrarySpawnFakeEntity )
{
	UNUSED_CALL_PARTS;
	// The class is the second argument, the first of the creation.
	SetHandleResult( pResults, ZeltoCreateFakeEntity( TextArgument( pArguments, 1 ), TextArgument( pArguments, 0 ), nullptr ) );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( LibraryDestroyFakeEntity )
{
	UNUSED_CALL_PARTS;
	// A handle that resolves to nothing is no error: the call does nothing and still returns OK.
	if ( FakeEntity_t *pEntity = ZeltoResolveFakeEntity( HandleArgument( pArguments, 0 ) ) )
	{
		// Only the flag is set; this function neither frees the entity nor takes it out of the
		// list.
		pEntity->m_bDestroyed = true;
		Msg( "DestroyFakeEntity( handle %d)\n", int( pEntity->m_nHandle ) );
	}
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( LibraryFindFakeEntityByName )
{
	UNUSED_CALL_PARTS;
	const char *pszName = TextArgument( pArguments, 0 );
	// Stays the invalid handle when no name matches, so the caller can tell "not found" from a
	// real entity.
	uint32_t nHandle = ZELTO_WEAK_HANDLE_INVALID;
	for ( const FakeEntity_t *pEntity : ZeltoFakeEntityList() )
	{
		// Names are compared without regard to case and empty list entries are skipped. If two
		// entities share a name, the first in list order wins.
		if ( pEntity && V_stricmp_fast( pEntity->m_Name.Get(), pszName ) == 0 )
		{
			nHandle = pEntity->m_nHandle;
			break;
		}
	}
	SetHandleResult( pResults, nHandle );
	return ZELTO_INVOKE_OK;
}

// ---- Signatures swapped after compilation ----

LIB_INVOKE( TestOptionalParameters_BeforeDefaultsAdded )
{
	UNUSED_CALL_PARTS;
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( TestOptionalParameters_AfterDefaultsAdded )
{
	UNUSED_CALL_PARTS;
	// Index 1 is nValue, the second parameter of DefaultsAddedArgs after bValue. Its code default
	// is 2, so "A" becomes 2 when the default is what arrives; moving the parameter in the
	// descriptor means changing this index too.
	System().SetTestInt( PlainArgument<int32_t>( pArguments, 1 ), false );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( TestOptionalParameters_BeforeReorderSparseDefaults )
{
	UNUSED_CALL_PARTS;
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( TestOptionalParameters_AfterReorderSparseDefaults )
{
	UNUSED_CALL_PARTS;
	// None of the seven arguments is read: the fixed 2 only shows that this version ran.
	System().SetTestInt( 2, false );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( TestCompiledParams_BeforeTypeChanges )
{
	UNUSED_CALL_PARTS;
	// This version returns the integer -1 and its successor the float 1.0, so both type and value
	// tell which one was called.
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_INT ), int32_t( -1 ) );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( TestCompiledParams_AfterTypeChanges )
{
	UNUSED_CALL_PARTS;
	System().SetTestInt( 2, false );
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_FLOAT ), 1.0f );
	return ZELTO_INVOKE_OK;
}

// ---- Renamed functions: each leaves its own name as a tracepoint ----

LIB_INVOKE( TestFunctionRenamed_Old )
{
	UNUSED_CALL_PARTS;
	TraceOnCaller( pHosts, "TestFunctionRenamed_Old" );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( TestFunctionRenamed_New )
{
	UNUSED_CALL_PARTS;
	TraceOnCaller( pHosts, "TestFunctionRenamed_New" );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( TestFunctionRenamed_WithArgs_Old )
{
	UNUSED_CALL_PARTS;
	TraceOnCaller( pHosts, "TestFunctionRenamed_WithArgs_Old" );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( TestFunctionRenamed__WithArgs_New )
{
	UNUSED_CALL_PARTS;
	// The trace text has one underscore before WithArgs while the function's name has two; a test
	// that compares traces has to expect this text.
	TraceOnCaller( pHosts, "TestFunctionRenamed_WithArgs_New" );
	return ZELTO_INVOKE_OK;
}

// ---- Values by reference and arrays ----

LIB_INVOKE( GetVectorLengthWithRef )
{
	UNUSED_CALL_PARTS;
	const Vector v = PlainArgument<Vector>( pArguments, 0 );
	// The vector (3, 4, 0) gives sqrt( ( 0 + 16 ) + 9 ) = 5. Float sums depend on their grouping,
	// so another order of the terms can change the last bits.
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_FLOAT ), std::sqrt( ( v.z * v.z + v.y * v.y ) + v.x * v.x ) );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( TestArrayIntSum )
{
	UNUSED_CALL_PARTS;
	ZeltoTypedArrayHeader_t **ppArray = ArrayArgument( pArguments, 0 );
	const ZeltoTypedArrayHeader_t *pBlock = ppArray ? *ppArray : nullptr;
	uint32_t nSum = 0; // wraps around
	// Adding as unsigned keeps an overflow defined: 2147483647 and 1 sum to 2147483648, which goes
	// out as -2147483648. An empty array gives 0.
	for ( int32_t i = 0; i < ZeltoTypedArray_GetCount( pBlock ); ++i )
		nSum += uint32_t( static_cast<const int32_t *>( pBlock->m_pElements )[ i ] );
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_INT ), int32_t( nSum ) );
	return ZELTO_INVOKE_OK;
}

// Makes as many random swaps as there are elements, so the result holds the same elements in a
// possibly different order.
LIB_INVOKE( TestArrayIntShuffle )
{
	UNUSED_CALL_PARTS;
	// The call's one reference to the argument's block: taken over from a movable argument, else shared.
	ZeltoTypedArrayHeader_t **ppArray = ArrayArgument( pArguments, 0 );
	ZeltoTypedArrayHeader_t *pBlock = ppArray ? *ppArray : nullptr;
	if ( pBlock )
	{
		// Bit 0 of the mask stands for argument 0. Emptying the slot moves the frame's reference
		// to this call; in the other case the count goes up, say from 1 to 2, and that makes the
		// first swap copy.
		if ( ( nMovableMask & 1 ) != 0 )
			*ppArray = nullptr;
		else
			++pBlock->m_nRefCount;
	}
	// A null block counts 0 elements, so the loop, which dereferences the block, is not entered.
	const int32_t nCount = ZeltoTypedArray_GetCount( pBlock );
	for ( int32_t n = 0; n < nCount; ++n )
	{
		const int a = RandomInt( 0, nCount - 1 );
		const int b = RandomInt( 0, nCount - 1 );
		// Nothing to swap, so no copy either: an array of one element is returned as the caller's
		// own block, shared.
		if ( a == b )
			continue;
		// The caller's array stays as it was: the first swap makes the block the call's own.
		if ( pBlock->m_nRefCount > 1 )
			ZeltoTypedArray_MakeUnique( &pBlock, IntArrayType() );
		// Read after the block was made unique, because that step can replace pBlock and a pointer
		// taken earlier would lead into the shared elements.
		int32_t *pElements = static_cast<int32_t *>( pBlock->m_pElements );
		std::swap( pElements[ a ], pElements[ b ] );
	}
	ZeltoTypedArrayHeader_t **ppResult =
		pResults ? static_cast<ZeltoTypedArrayHeader_t **>( pResults->PrepareReturnValue( OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), IntArrayType() ) )
				 : nullptr;
	if ( !ppResult )
	{
		// With no place for the result, the reference taken above has to be given back here or the
		// block would leak.
		ZeltoTypedArray_Release( &pBlock, IntArrayType() );
		return ZELTO_INVOKE_OK;
	}
	// Drops a block the result slot already holds before it is overwritten. The call's reference
	// then passes to the slot, so nothing is released after that.
	if ( *ppResult )
		ZeltoTypedArray_Release( ppResult, IntArrayType() );
	*ppResult = pBlock;
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( TestArrayArrayAccess )
{
	UNUSED_CALL_PARTS;
	ZeltoTypedArrayHeader_t **ppOuter = ArrayArgument( pArguments, 0 );
	const ZeltoTypedArrayHeader_t *pOuter = ppOuter ? *ppOuter : nullptr;
	const int32_t x = PlainArgument<int32_t>( pArguments, 1 ), y = PlainArgument<int32_t>( pArguments, 2 );
	int32_t nValue = 0;
	// The inner array is looked up only once x is valid. For {{1, 2}, {3}}, x = 1 and y = 0 give
	// 3; x = 1 and y = 1 report an error and give 0, as does x = 2.
	if ( CheckIndex( x, ZeltoTypedArray_GetCount( pOuter ) ) )
	{
		// The outer array's elements are themselves pointers to blocks, and the inner block is
		// only read here, so no reference is taken.
		const ZeltoTypedArrayHeader_t *pInner = static_cast<ZeltoTypedArrayHeader_t *const *>( pOuter->m_pElements )[ x ];
		if ( CheckIndex( y, ZeltoTypedArray_GetCount( pInner ) ) )
			nValue = static_cast<const int32_t *>( pInner->m_pElements )[ y ];
	}
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_INT ), nValue );
	return ZELTO_INVOKE_OK;
}

// ---- Observables ----

LIB_INVOKE( TestObservableTrue )
{
	UNUSED_CALL_PARTS;
	// The symbol is made on the first call and kept. Its text equals the expression alias in the
	// function's record.
	static const ZeltoSymbol_t s_Name( "observable_true" );
	ReportObservable( pHosts, s_Name );
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_BOOL ), true );
	return ZELTO_INVOKE_OK;
}

LIB_INVOKE( TestObservableFalse )
{
	UNUSED_CALL_PARTS;
	static const ZeltoSymbol_t s_Name( "observable_false" );
	// The name is reported, not the value: the false result travels only through the result frame.
	ReportObservable( pHosts, s_Name );
	SetPlainResult( pResults, CZeltoValueFullType( ZVAL_BOOL ), false );
	return ZELTO_INVOKE_OK;
}

#undef LIB_INVOKE
#undef UNUSED_CALL_PARTS
