// The array library's functions: copy-on-write changes of the array argument, each written back as the result.
#include "zelto_system/libraries/array_library.h"

#include <cstring>

#include "foundation/documents/ov3_node.h"
#include "kovo0/dbg.h"
#include "kovo0/random.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/values/handle_resolution.h"
#include "zelto_system/values/typed_array.h"
#include "zelto_system/values/typed_value.h"
#include "zelto_system/values/type_service_routing.h"
#include "zelto_system/values/value_compare.h"
#include "zelto_system/values/variant.h"

namespace
{

constexpr int64_t MAX_ELEMENT_COUNT = INT32_MAX;

const COV3MemberName kResultName = OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME );

// The type of an array argument the frame gives no array type for: array of any.
const CZeltoValueFullType &AnyArrayType()
{
	static const CZeltoValueFullType s_Type = [] {
		CZeltoValueFullType type( ZVAL_ARRAY );
		type.m_pElementType->SetType( ZVAL_UNKNOWN );
		return type;
	}();
	return s_Type;
}

// An array argument of the call: its full type, and the one reference the call holds from Take on. The reference is
// dropped at the end unless it went on as the result.
class CArrayArgument
{
public:
	// Reads argument i's type and block; nothing is taken yet (a second argument may read the same value first).
	CArrayArgument( const CZeltoArgumentFrame &frame, int32_t i )
		: m_Type( TypeOf( frame, i ) ), m_ElementType( ZeltoTypedArray_GetElementType( m_Type ) ),
		  m_ElementRow( ZeltoGetValueStorageInfo( m_ElementType.m_nType ) )
	{
		if ( IsArray( frame.GetArgumentFullType( i ) ) )
			m_ppValue = static_cast<ZeltoTypedArrayHeader_t **>( frame.GetArgumentValue( i ) );
		m_pBlock = m_ppValue ? *m_ppValue : nullptr;
	}
	~CArrayArgument()
	{
		if ( m_pBlock )
			ZeltoTypedArray_Release( &m_pBlock, m_Type );
	}
	CArrayArgument( const CArrayArgument & ) = delete;
	CArrayArgument &operator=( const CArrayArgument & ) = delete;

	// Takes the block over from the caller's value when it may move and the value still holds it, else adds a
	// reference (one value passed as two arguments is moved out once at most).
	void Take( bool bMovable )
	{
		if ( !m_pBlock )
			return;
		if ( bMovable && *m_ppValue == m_pBlock )
			*m_ppValue = nullptr;
		else
			++m_pBlock->m_nRefCount;
	}

	const CZeltoValueFullType &Type() const { return m_Type; }
	const CZeltoValueFullType &ElementType() const { return m_ElementType; }
	// How the elements are stored (plain data is moved bytewise).
	const ZeltoValueStorageInfo_t &ElementRow() const { return m_ElementRow; }
	int32_t Count() const { return ZeltoTypedArray_GetCount( m_pBlock ); }
	ZeltoTypedArrayHeader_t **Reference() { return &m_pBlock; }
	void *At( int32_t i ) const
	{
		Assert( m_pBlock && i >= 0 && i < m_pBlock->m_nCount );
		return static_cast<char *>( m_pBlock->m_pElements ) + size_t( i ) * m_ElementRow.m_nSize;
	}

	// The array the call may change: a private copy when the block is shared, a new empty block for none.
	void MakeUnique()
	{
		if ( !m_pBlock || m_pBlock->m_nRefCount > 1 )
			ZeltoTypedArray_MakeUnique( &m_pBlock, m_Type );
	}
	void Resize( int32_t nCount ) { ZeltoTypedArray_Resize( m_pBlock, m_Type, nCount ); }

	// Hands the call's reference on as result 0 (under the array's full type); whatever the result held goes.
	void WriteResult( CZeltoArgumentFrame &results )
	{
		ZeltoTypedArrayHeader_t **ppResult = static_cast<ZeltoTypedArrayHeader_t **>( results.PrepareReturnValue( kResultName, m_Type ) );
		if ( !ppResult )
			return;
		if ( *ppResult )
			ZeltoTypedArray_Release( ppResult, m_Type );
		*ppResult = m_pBlock;
		m_pBlock = nullptr;
	}

private:
	static bool IsArray( const CZeltoValueFullType *pType ) { return pType && pType->m_nType == ZVAL_ARRAY && pType->m_pElementType; }
	static const CZeltoValueFullType &TypeOf( const CZeltoArgumentFrame &frame, int32_t i )
	{
		const CZeltoValueFullType *pType = frame.GetArgumentFullType( i );
		return IsArray( pType ) ? *pType : AnyArrayType();
	}

	const CZeltoValueFullType &m_Type;
	const CZeltoValueFullType &m_ElementType;
	const ZeltoValueStorageInfo_t &m_ElementRow;
	ZeltoTypedArrayHeader_t **m_ppValue = nullptr;
	ZeltoTypedArrayHeader_t *m_pBlock = nullptr;
};

bool IsMovable( uint64_t nMovableMask, int32_t i )
{
	return ( nMovableMask >> i ) & 1;
}

// An integer argument; nFallback when the frame holds none.
int32_t IntArgument( const CZeltoArgumentFrame &frame, int32_t i, int32_t nFallback )
{
	const CZeltoValueFullType *pType = frame.GetArgumentFullType( i );
	const void *pValue = frame.GetArgumentValue( i );
	return pType && pValue && pType->m_nType == ZVAL_INT ? *static_cast<const int32_t *>( pValue ) : nFallback;
}

void WriteIntResult( CZeltoArgumentFrame &results, int32_t n )
{
	if ( void *pResult = results.PrepareIntReturnValue( kResultName ) )
		*static_cast<int32_t *>( pResult ) = n;
}

// Copies an element value of the array's element type (plain data of the common sizes without a call).
inline void CopyElement( const CZeltoValueFullType &elementType, const ZeltoValueStorageInfo_t &row, const void *pSource, void *pTarget )
{
	if ( row.m_nKind != ZVAL_STORAGE_PLAIN )
		ZeltoCopyTypedValue( elementType, pSource, pTarget );
	else if ( row.m_nSize == 4 )
		memcpy( pTarget, pSource, 4 );
	else if ( row.m_nSize == 8 )
		memcpy( pTarget, pSource, 8 );
	else
		memcpy( pTarget, pSource, row.m_nSize );
}

// The element argument i. It is read where the frame holds it: nothing a call changes can reach it (an array is
// changed in a block the call holds, and the result is written last).
class CElementArgument
{
public:
	CElementArgument( const CZeltoArgumentFrame &frame, int32_t i )
	{
		const CZeltoValueFullType *pType = frame.GetArgumentFullType( i );
		const void *pValue = frame.GetArgumentValue( i );
		if ( !pType || !pValue )
			return;
		if ( pType->m_nType == ZVAL_VARIANT )
		{
			m_pVariant = static_cast<const CZeltoVariant *>( pValue );
			m_pType = &m_pVariant->GetType();
			m_pValue = m_pVariant->GetDataPointer();
		}
		else
		{
			// A frame that types the element itself (no signature).
			m_pType = pType;
			m_pValue = pValue;
		}
	}

	// The value to store in or compare with elements of that type; null when its type is refused. An array of
	// variants holds whole variants, so any element goes into one, as the variant it came in.
	const void *For( const CZeltoValueFullType &elementType ) const
	{
		if ( m_pType && ( *m_pType == elementType || m_pType->IsAssignableTo( elementType ) ) )
			return m_pValue;
		if ( elementType.m_nType == ZVAL_VARIANT )
			return m_pVariant ? static_cast<const void *>( m_pVariant ) : &s_EmptyVariant;
		return nullptr;
	}

private:
	static const CZeltoVariant s_EmptyVariant;
	const CZeltoVariant *m_pVariant = nullptr;
	const CZeltoValueFullType *m_pType = nullptr;
	const void *m_pValue = nullptr;
};

const CZeltoVariant CElementArgument::s_EmptyVariant;

// A new count of a + nMore elements, or -1 (reported) when it passes the header's range or its storage the value
// limit (which also ends the run failed).
int64_t GrownCount( const char *pszFunction, const CArrayArgument &a, int64_t nCount, int64_t nMore )
{
	const int64_t nNewCount = nCount + nMore;
	if ( nNewCount > MAX_ELEMENT_COUNT )
	{
		ZeltoReportExecError( "Bad count in %s (%lld)", pszFunction, static_cast<long long>( nNewCount ) );
		return -1;
	}
	return ZeltoTypedArray_CheckCount( a.Type(), nNewCount, pszFunction ) ? nNewCount : -1;
}

// Removes every element for which bRemove holds, keeping the others in order, in one pass. The array is unique.
template <typename Fn> void RemoveElementsWhere( CArrayArgument &a, Fn &&bRemove )
{
	const int32_t nCount = a.Count();
	const CZeltoValueFullType &elementType = a.ElementType();
	const ZeltoValueStorageInfo_t &row = a.ElementRow();
	int32_t nKept = 0;
	for ( int32_t i = 0; i < nCount; ++i )
	{
		void *pElement = a.At( i );
		if ( bRemove( pElement ) )
			continue;
		// A kept element moves down over the removed ones; they collect at the end, where the resize destroys them.
		if ( nKept != i )
		{
			if ( row.m_nKind == ZVAL_STORAGE_PLAIN )
				memcpy( a.At( nKept ), pElement, row.m_nSize );
			else
				ZeltoSwapTypedValues( elementType, a.At( nKept ), pElement );
		}
		++nKept;
	}
	a.Resize( nKept );
}

// Whether an element of that type still names something; kinds without storage or of no known id never do.
bool IsValidElement( const CZeltoValueFullType &elementType, const void *pElement )
{
	switch ( elementType.m_nType )
	{
	case ZVAL_EHANDLE:
	case ZVAL_OPAQUE_HANDLE:
	{
		uint32_t nHandle;
		memcpy( &nHandle, pElement, sizeof( nHandle ) );
		if ( nHandle == ZELTO_INVALID_HANDLE32 )
			return false;
		if ( elementType.m_nType == ZVAL_OPAQUE_HANDLE )
			return ZeltoResolveHandleObject( nHandle, elementType ) != nullptr;
		return ZeltoIsHandleValueValid( elementType, pElement );
	}
	case ZVAL_ENTITY_NAME:
	{
		uint64_t nWord;
		memcpy( &nWord, pElement, sizeof( nWord ) );
		return nWord != 0;
	}
	case ZVAL_LUMORA_PANEL_HANDLE:
	{
		uint64_t nHandle;
		memcpy( &nHandle, pElement, sizeof( nHandle ) );
		return nHandle != ZELTO_INVALID_HANDLE64 && ZeltoIsHandleValueValid( elementType, pElement );
	}
	case ZVAL_TEST_HANDLE:
		return ZeltoIsHandleValueValid( elementType, pElement );
	case ZVAL_CURSOR_FLOW:
	case ZVAL_UNKNOWN:
		return false;
	default:
		return elementType.m_nType >= ZVAL_BOOL && elementType.m_nType < ZVAL_COUNT;
	}
}

} // namespace

#define ARRAYLIB_INVOKE( Name )                                                                                                    \
	int32_t CZeltoArraylib::Name( CBaseZeltoGraphInstance *, CZeltoExecCursor *, void *, const ZeltoHostInterfaceSet_t *,        \
		CZeltoArgumentFrame *pArguments, uint64_t nMovableMask, CZeltoArgumentFrame *pResults )

ARRAYLIB_INVOKE( ArrayCount )
{
	CArrayArgument a( *pArguments, 0 );
	a.Take( IsMovable( nMovableMask, 0 ) );
	WriteIntResult( *pResults, a.Count() );
	return ZELTO_INVOKE_OK;
}

ARRAYLIB_INVOKE( ArraySetCount )
{
	CArrayArgument a( *pArguments, 0 );
	a.Take( IsMovable( nMovableMask, 0 ) );
	const int32_t nCount = IntArgument( *pArguments, 1, 0 );
	if ( nCount < 0 )
	{
		ZeltoReportExecError( "Bad count in ArraySetCount (%d)", nCount );
	}
	else if ( nCount <= a.Count() || ZeltoTypedArray_CheckCount( a.Type(), nCount, "ArraySetCount" ) )
	{
		a.MakeUnique();
		a.Resize( nCount );
	}
	a.WriteResult( *pResults );
	return ZELTO_INVOKE_OK;
}

ARRAYLIB_INVOKE( ArrayFirstNElements )
{
	CArrayArgument a( *pArguments, 0 );
	a.Take( IsMovable( nMovableMask, 0 ) );
	const int32_t nMax = IntArgument( *pArguments, 1, 1 );
	if ( nMax < 0 )
	{
		ZeltoReportExecError( "Bad max in ArrayFirstNElements (%d)", nMax );
	}
	else if ( nMax < a.Count() )
	{
		a.MakeUnique();
		a.Resize( nMax );
	}
	a.WriteResult( *pResults );
	return ZELTO_INVOKE_OK;
}

ARRAYLIB_INVOKE( ArrayAppend )
{
	CArrayArgument a( *pArguments, 0 );
	a.Take( IsMovable( nMovableMask, 0 ) );
	const CElementArgument element( *pArguments, 1 );
	const int32_t nCount = a.Count();
	if ( GrownCount( "ArrayAppend", a, nCount, 1 ) >= 0 )
	{
		a.MakeUnique();
		a.Resize( nCount + 1 );
		// A refused element still leaves the array grown, by a default element.
		if ( const void *pValue = element.For( a.ElementType() ) )
			CopyElement( a.ElementType(), a.ElementRow(), pValue, a.At( nCount ) );
		else
			ZeltoReportExecError( "Bad reinterpret on ArrayAppend" );
	}
	a.WriteResult( *pResults );
	return ZELTO_INVOKE_OK;
}

ARRAYLIB_INVOKE( ArrayInsert )
{
	CArrayArgument a( *pArguments, 0 );
	a.Take( IsMovable( nMovableMask, 0 ) );
	const int32_t nIndex = IntArgument( *pArguments, 1, 0 );
	const CElementArgument element( *pArguments, 2 );
	const int32_t nCount = a.Count();
	if ( nIndex < 0 || nIndex > nCount )
	{
		ZeltoReportExecError( "Bad array index %d (array has %d elements)", nIndex, nCount );
	}
	else if ( GrownCount( "ArrayInsert", a, nCount, 1 ) >= 0 )
	{
		a.MakeUnique();
		a.Resize( nCount + 1 );
		const CZeltoValueFullType &elementType = a.ElementType();
		const ZeltoValueStorageInfo_t &row = a.ElementRow();
		if ( row.m_nKind == ZVAL_STORAGE_PLAIN )
		{
			if ( nIndex < nCount )
				memmove( a.At( nIndex + 1 ), a.At( nIndex ), size_t( nCount - nIndex ) * row.m_nSize );
		}
		else if ( row.m_nKind != ZVAL_STORAGE_NONE )
		{
			for ( int32_t k = nCount - 1; k >= nIndex; --k )
				ZeltoCopyTypedValue( elementType, a.At( k ), a.At( k + 1 ) );
		}
		// A refused element leaves the element that was at nIndex in both places (the default at the end).
		if ( const void *pValue = element.For( elementType ) )
			CopyElement( elementType, row, pValue, a.At( nIndex ) );
		else
			ZeltoReportExecError( "Bad reinterpret on ArrayInsert" );
	}
	a.WriteResult( *pResults );
	return ZELTO_INVOKE_OK;
}

ARRAYLIB_INVOKE( ArrayRemoveIndex )
{
	CArrayArgument a( *pArguments, 0 );
	a.Take( IsMovable( nMovableMask, 0 ) );
	const int32_t nIndex = IntArgument( *pArguments, 1, 0 );
	// Made unique whether the index is good or not; the call's own reference stays the one it holds.
	ZeltoTypedArray_RemoveAt( a.Reference(), a.Reference(), a.Type(), nIndex );
	a.WriteResult( *pResults );
	return ZELTO_INVOKE_OK;
}

ARRAYLIB_INVOKE( ArrayRemoveElementMatching )
{
	CArrayArgument a( *pArguments, 0 );
	a.Take( IsMovable( nMovableMask, 0 ) );
	const CElementArgument element( *pArguments, 1 );
	a.MakeUnique();
	const CZeltoValueFullType &elementType = a.ElementType();
	if ( const void *pValue = element.For( elementType ) )
		RemoveElementsWhere( a, [ & ]( const void *pElement ) { return ZeltoTypedValuesEqual( elementType, pElement, pValue ); } );
	else
		ZeltoReportExecError( "Bad reinterpret on ArrayRemoveElementMatching" );
	a.WriteResult( *pResults );
	return ZELTO_INVOKE_OK;
}

ARRAYLIB_INVOKE( ArrayRemoveInvalidElements )
{
	CArrayArgument a( *pArguments, 0 );
	a.Take( IsMovable( nMovableMask, 0 ) );
	a.MakeUnique();
	const CZeltoValueFullType &elementType = a.ElementType();
	RemoveElementsWhere( a, [ & ]( const void *pElement ) { return !IsValidElement( elementType, pElement ); } );
	a.WriteResult( *pResults );
	return ZELTO_INVOKE_OK;
}

ARRAYLIB_INVOKE( ArrayConcatenate )
{
	// Both blocks are read before either is taken: one value passed as both arguments is one block, held twice.
	CArrayArgument a( *pArguments, 0 );
	CArrayArgument b( *pArguments, 1 );
	a.Take( IsMovable( nMovableMask, 0 ) );
	b.Take( IsMovable( nMovableMask, 1 ) );
	if ( b.Type().IsAssignableTo( a.Type() ) )
	{
		const int32_t nCountA = a.Count();
		const int32_t nCountB = b.Count();
		if ( GrownCount( "ArrayConcatenate", a, nCountA, nCountB ) >= 0 )
		{
			// b holds its own reference, so a block shared by both is copied here and b stays as it was.
			a.MakeUnique();
			a.Resize( nCountA + nCountB );
			const CZeltoValueFullType &elementType = a.ElementType();
			const ZeltoValueStorageInfo_t &row = a.ElementRow();
			if ( row.m_nKind == ZVAL_STORAGE_PLAIN )
			{
				if ( nCountB > 0 )
					memcpy( a.At( nCountA ), b.At( 0 ), size_t( nCountB ) * row.m_nSize );
			}
			else if ( row.m_nKind != ZVAL_STORAGE_NONE )
			{
				for ( int32_t i = 0; i < nCountB; ++i )
					ZeltoCopyTypedValue( elementType, b.At( i ), a.At( nCountA + i ) );
			}
		}
	}
	a.WriteResult( *pResults );
	return ZELTO_INVOKE_OK;
}

ARRAYLIB_INVOKE( ArrayShuffle )
{
	CArrayArgument a( *pArguments, 0 );
	a.Take( IsMovable( nMovableMask, 0 ) );
	const int32_t nCount = a.Count();
	if ( nCount >= 2 )
	{
		a.MakeUnique();
		const CZeltoValueFullType &elementType = a.ElementType();
		for ( int32_t i = 0; i < nCount; ++i )
		{
			const int32_t j = RandomInt( i, nCount - 1 );
			if ( j != i )
				ZeltoSwapTypedValues( elementType, a.At( i ), a.At( j ) );
		}
	}
	a.WriteResult( *pResults );
	return ZELTO_INVOKE_OK;
}

ARRAYLIB_INVOKE( ArrayFindElementMatching )
{
	CArrayArgument a( *pArguments, 0 );
	a.Take( IsMovable( nMovableMask, 0 ) );
	const CElementArgument element( *pArguments, 1 );
	const CZeltoValueFullType &elementType = a.ElementType();
	int32_t nFound = -1;
	if ( const void *pValue = element.For( elementType ) )
	{
		const int32_t nCount = a.Count();
		if ( elementType.m_nType == ZVAL_INT && nCount > 0 )
		{
			// Integers are equal exactly when they are the same number: one tight loop in place of a call per element.
			const int32_t *pElements = static_cast<const int32_t *>( a.At( 0 ) );
			const int32_t nWanted = *static_cast<const int32_t *>( pValue );
			for ( int32_t i = 0; i < nCount; ++i )
			{
				if ( pElements[ i ] == nWanted )
				{
					nFound = i;
					break;
				}
			}
		}
		else
		{
			for ( int32_t i = 0; i < nCount && nFound < 0; ++i )
			{
				if ( ZeltoTypedValuesEqual( elementType, a.At( i ), pValue ) )
					nFound = i;
			}
		}
	}
	else
	{
		ZeltoReportExecError( "Bad reinterpret on ArrayRemoveElementMatching" );
	}
	WriteIntResult( *pResults, nFound );
	return ZELTO_INVOKE_OK;
}
