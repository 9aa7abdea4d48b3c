// Argument frames: growth, names and types per argument, setting arguments from values and registers, results, and
// the copy and document forms.
#include "zelto_system/runtime/argument_frame.h"

#include "foundation/documents/ov3_node.h"
#include "foundation/documents/ov3_transfer.h"
#include "kovo0/dbg.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/runtime/register_file.h"
#include "zelto_system/values/value_convert.h"

namespace
{

const CZeltoValueFullType g_UnsetType;

bool IsSet( const CZeltoValueFullType *pType )
{
	return pType && pType->m_nType != ZVAL_VOID;
}

} // namespace

CZeltoArgumentFrame::CZeltoArgumentFrame() : m_nArgumentCount( 0 ), m_pStorage( new ZeltoArgumentFrameStorage_t ), m_bOwnsStorage( true )
{
	CheckAlignment();
}

void CZeltoArgumentFrame::ReportMisalignment()
{
	Plat_NonFatalErrorFunc( "AlignedByteArray not properly aligned\n" );
}

const COV3MemberName CZeltoArgumentFrame::s_NoName;

void CZeltoArgumentFrame::FreeEverything()
{
	ZeltoArgumentFrameStorage_t &storage = *m_pStorage;
	for ( int32_t i = 0; i < storage.m_nTypeOverrideCount; ++i )
	{
		if ( !( ( storage.m_nBorrowedTypeMask >> i ) & 1 ) )
			delete storage.m_pTypeOverrides[ i ];
	}
	for ( int32_t i = 0; i < storage.m_nOwnedValueCount; ++i )
		delete storage.m_pOwnedValues[ i ];
	storage.m_Names.Purge();
	storage.m_bMadeAny = false;
}

bool CZeltoArgumentFrame::EnsureArgumentCountSlow( int32_t i )
{
	if ( i < 0 )
		return false;
	ZeltoArgumentFrameStorage_t &storage = *m_pStorage;
	const int32_t nLast = i < ZELTO_ARGUMENT_FRAME_CAPACITY ? i : ZELTO_ARGUMENT_FRAME_CAPACITY - 1;
	while ( int32_t( m_nArgumentCount ) <= nLast )
	{
		const int32_t n = int32_t( m_nArgumentCount );
		m_pArgumentValues[ n ] = nullptr;
		storage.m_pOwnedValues[ storage.m_nOwnedValueCount++ ] = nullptr;
		if ( storage.m_pSignature )
		{
			storage.m_pTypeOverrides[ storage.m_nTypeOverrideCount++ ] = nullptr;
		}
		else
		{
			storage.m_Names.AddToTail();
			storage.m_pTypeOverrides[ storage.m_nTypeOverrideCount++ ] = new CZeltoValueFullType;
			storage.m_bMadeAny = true;
		}
		++m_nArgumentCount;
	}
	if ( i >= ZELTO_ARGUMENT_FRAME_CAPACITY )
	{
		// Indices come from documents and call sites; the slots end at 16.
		ZeltoReportExecError( "Argument %d cannot be passed: a call carries at most %d arguments", i, ZELTO_ARGUMENT_FRAME_CAPACITY );
		return false;
	}
	return true;
}

int32_t CZeltoArgumentFrame::FindNamedArgument( StringToken_t nToken ) const
{
	const ZeltoArgumentFrameStorage_t &storage = *m_pStorage;
	for ( int32_t i = 0; i < int32_t( m_nArgumentCount ); ++i )
	{
		if ( storage.m_Names[ i ].m_nToken == nToken )
			return i;
	}
	return -1;
}

void CZeltoArgumentFrame::SetArgumentName( int32_t i, const COV3MemberName &name )
{
	if ( !m_pStorage->m_pSignature )
		m_pStorage->m_Names[ i ].Set( name.m_pText );
}

void CZeltoArgumentFrame::SetArgumentType( int32_t i, const CZeltoValueFullType &type )
{
	Assert( uint32_t( i ) < m_nArgumentCount );
	if ( uint32_t( i ) >= m_nArgumentCount )
		return;
	// The type it has already: nothing changes (an owned value or a taken readied value keeps what it holds).
	if ( const CZeltoValueFullType *pCurrent = GetArgumentFullType( i ); pCurrent && ( pCurrent == &type || *pCurrent == type ) )
		return;
	ZeltoArgumentFrameStorage_t &storage = *m_pStorage;
	CZeltoValueFullType *&pOverride = storage.m_pTypeOverrides[ i ];
	const ZeltoBindingParamList_t *pSignature = storage.m_pSignature;
	if ( pSignature && i < pSignature->m_nCount && pSignature->m_pParams[ i ].m_Type == type )
	{
		// The signature says it already; an override recorded before would now tell a different type.
		DropTypeOverride( i );
	}
	else if ( IsReadyFor( i, type ) )
	{
		// The caller readied a value of this type: its type stands for the argument's as long as the frame lives.
		DropTypeOverride( i );
		pOverride = const_cast<CZeltoValueFullType *>( storage.m_pReadySlots->m_pTypes[ i ] );
		storage.m_nBorrowedTypeMask |= 1u << i;
	}
	else if ( pOverride && !( ( storage.m_nBorrowedTypeMask >> i ) & 1 ) )
		pOverride->CopyFrom( type );
	else
	{
		// type may be the borrowed override itself, which stays valid.
		pOverride = new CZeltoValueFullType( type );
		storage.m_nBorrowedTypeMask &= ~( 1u << i );
		storage.m_bMadeAny = true;
	}
	if ( storage.m_pOwnedValues[ i ] )
		RetypeOwnedValue( i );
	else if ( const ZeltoArgumentFrameReadySlots_t *pReady = storage.m_pReadySlots;
			  pReady && m_pArgumentValues[ i ] && m_pArgumentValues[ i ] == pReady->m_pValues[ i ] && GetArgumentFullType( i ) != pReady->m_pTypes[ i ] )
	{
		// A readied value taken under its type is no value of another: the argument has none until it is given one.
		m_pArgumentValues[ i ] = nullptr;
	}
}

void CZeltoArgumentFrame::BorrowArgumentType( int32_t i, const CZeltoValueFullType &type )
{
	Assert( uint32_t( i ) < m_nArgumentCount );
	if ( uint32_t( i ) >= m_nArgumentCount )
		return;
	ZeltoArgumentFrameStorage_t &storage = *m_pStorage;
	const ZeltoBindingParamList_t *pSignature = storage.m_pSignature;
	DropTypeOverride( i );
	if ( !pSignature || i >= pSignature->m_nCount || !( pSignature->m_pParams[ i ].m_Type == type ) )
	{
		storage.m_pTypeOverrides[ i ] = const_cast<CZeltoValueFullType *>( &type );
		storage.m_nBorrowedTypeMask |= 1u << i;
	}
	if ( storage.m_pOwnedValues[ i ] )
		RetypeOwnedValue( i );
}

void CZeltoArgumentFrame::DropTypeOverride( int32_t i )
{
	ZeltoArgumentFrameStorage_t &storage = *m_pStorage;
	CZeltoValueFullType *&pOverride = storage.m_pTypeOverrides[ i ];
	if ( !pOverride )
		return;
	if ( !( ( storage.m_nBorrowedTypeMask >> i ) & 1 ) )
		delete pOverride;
	pOverride = nullptr;
	storage.m_nBorrowedTypeMask &= ~( 1u << i );
}

bool CZeltoArgumentFrame::IsReadyFor( int32_t i, const CZeltoValueFullType &type ) const
{
	const ZeltoArgumentFrameReadySlots_t *pReady = m_pStorage->m_pReadySlots;
	if ( !pReady || !( ( pReady->m_nReadyMask >> i ) & 1 ) )
		return false;
	const CZeltoValueFullType *pReadyType = pReady->m_pTypes[ i ];
	return pReadyType == &type || *pReadyType == type;
}

void CZeltoArgumentFrame::RetypeOwnedValue( int32_t i )
{
	CZeltoVariant *pOwned = m_pStorage->m_pOwnedValues[ i ];
	const CZeltoValueFullType *pType = GetArgumentFullType( i );
	pOwned->SetType( pType ? *pType : g_UnsetType );
	m_pArgumentValues[ i ] = pOwned->GetDataPointer();
}

void CZeltoArgumentFrame::DropOwnedValue( int32_t i )
{
	CZeltoVariant *&pOwned = m_pStorage->m_pOwnedValues[ i ];
	if ( !pOwned )
		return;
	delete pOwned;
	pOwned = nullptr;
	m_pArgumentValues[ i ] = nullptr;
}

void CZeltoArgumentFrame::EnsureArgumentValue( int32_t i )
{
	Assert( uint32_t( i ) < m_nArgumentCount );
	if ( uint32_t( i ) >= m_nArgumentCount || m_pArgumentValues[ i ] )
		return;
	if ( ZeltoArgumentFrameReadySlots_t *pReady = m_pStorage->m_pReadySlots;
		 pReady && ( ( pReady->m_nReadyMask >> i ) & 1 ) && m_pStorage->m_pTypeOverrides[ i ] == pReady->m_pTypes[ i ] )
	{
		// The value the caller readied for this type: taken once, then the frame's to write like an owned one.
		m_pArgumentValues[ i ] = pReady->m_pValues[ i ];
		pReady->m_nReadyMask &= ~( 1u << i );
		return;
	}
	CZeltoVariant *&pOwned = m_pStorage->m_pOwnedValues[ i ];
	if ( !pOwned )
	{
		pOwned = new CZeltoVariant;
		m_pStorage->m_bMadeAny = true;
	}
	RetypeOwnedValue( i );
}

void CZeltoArgumentFrame::BindArgumentToStorageSlow( int32_t i, const CZeltoValueFullType &type, void *pStorage )
{
	Assert( uint32_t( i ) < m_nArgumentCount );
	if ( uint32_t( i ) >= m_nArgumentCount )
		return;
	DropOwnedValue( i );
	SetArgumentType( i, type );
	m_pArgumentValues[ i ] = pStorage;
}

bool CZeltoArgumentFrame::SetArgument( const COV3MemberName &name, int32_t i, const CZeltoVariant &value, const CZeltoValueFullType &expected )
{
	if ( value.IsEmpty() || !EnsureArgumentCount( i ) )
		return false;
	SetArgumentName( i, name );
	const CZeltoValueFullType &valueType = value.GetType();
	const CZeltoValueFullType *pExpected = m_pStorage->m_pSignature ? GetArgumentFullType( i ) : &expected;
	if ( IsSet( pExpected ) )
	{
		// pExpected may be argument i's own override: it is read before the type is recorded, or recorded onto itself.
		if ( valueType.IsAssignableTo( *pExpected ) )
		{
			SetArgumentType( i, valueType );
			EnsureArgumentValue( i );
			ZeltoCopyTypedValue( valueType, value.GetDataPointer(), m_pArgumentValues[ i ] );
			return true;
		}
		if ( valueType.m_nType == ZVAL_UNKNOWN || pExpected->m_nType == ZVAL_UNKNOWN || ZeltoFindValueConverter( valueType, *pExpected, false )
			|| valueType.IsCompatibleWith( *pExpected, g_ZeltoTypeServicesAssignabilityCheck ) )
		{
			SetArgumentType( i, *pExpected );
			EnsureArgumentValue( i );
			ZeltoConvertTypedValue( valueType, value.GetDataPointer(), *GetArgumentFullType( i ), m_pArgumentValues[ i ] );
			return true;
		}
	}
	else if ( !m_pStorage->m_pSignature )
	{
		SetArgumentType( i, valueType );
		EnsureArgumentValue( i );
		ZeltoCopyTypedValue( valueType, value.GetDataPointer(), m_pArgumentValues[ i ] );
		return true;
	}
	EnsureArgumentValue( i );
	return false;
}

void CZeltoArgumentFrame::SetArgumentFromRegister( int16_t nRegister, const COV3MemberName &name, int32_t i, CZeltoRegisterFile &registers,
	CZeltoArgumentFrame &frame )
{
	const CZeltoValueFullType &registerType = registers.GetRegisterType( nRegister );
	const void *pRegister = registers.GetRegisterAddress( nRegister );
	if ( const CZeltoValueFullType *pType = frame.GetArgumentFullType( i ); IsSet( pType ) )
	{
		if ( registerType == *pType || registerType.IsAssignableTo( *pType ) )
		{
			// The callee reads, and may write, the register itself.
			frame.SetArgumentName( i, name );
			frame.BindArgumentToStorage( i, registerType, const_cast<void *>( pRegister ) );
			return;
		}
		CZeltoVariant converted;
		converted.SetType( *pType );
		if ( pRegister )
			ZeltoConvertTypedValue( registerType, pRegister, *pType, converted.GetDataPointer() );
		frame.SetArgument( name, i, converted, g_UnsetType );
		return;
	}
	const ZeltoBindingParamList_t *pSignature = frame.m_pStorage->m_pSignature;
	if ( pSignature && ( i < 0 || i >= pSignature->m_nCount ) )
		return;
	CZeltoVariant copy;
	registers.ReadRegisterToValue( nRegister, copy );
	frame.SetArgument( name, i, copy, g_UnsetType );
}

void CZeltoArgumentFrame::GetArgument( int32_t i, CZeltoVariant &out ) const
{
	const CZeltoValueFullType *pType = GetArgumentFullType( i );
	if ( !pType )
	{
		out.Reset();
		return;
	}
	out.SetType( *pType );
	if ( const void *pValue = m_pArgumentValues[ i ] )
		ZeltoCopyTypedValue( *pType, pValue, out.GetDataPointer() );
}

void *CZeltoArgumentFrame::PrepareArgumentValueSlow( int32_t i, const COV3MemberName &name, const CZeltoValueFullType &type )
{
	ZeltoArgumentFrameStorage_t &storage = *m_pStorage;
	const ZeltoBindingParamList_t *pSignature = storage.m_pSignature;
	if ( uint32_t( i ) < m_nArgumentCount && pSignature && i < pSignature->m_nCount && !m_pArgumentValues[ i ] && !storage.m_pOwnedValues[ i ]
		&& IsReadyFor( i, type ) && !( pSignature->m_pParams[ i ].m_Type == type ) )
	{
		// The caller readied a value of this type, which is not the declared one: it becomes the result under the
		// readied type, as recording the type and making a value would.
		ZeltoArgumentFrameReadySlots_t &ready = *storage.m_pReadySlots;
		if ( storage.m_pTypeOverrides[ i ] )
			DropTypeOverride( i );
		storage.m_pTypeOverrides[ i ] = const_cast<CZeltoValueFullType *>( ready.m_pTypes[ i ] );
		storage.m_nBorrowedTypeMask |= 1u << i;
		m_pArgumentValues[ i ] = ready.m_pValues[ i ];
		ready.m_nReadyMask &= ~( 1u << i );
		return m_pArgumentValues[ i ];
	}
	// An index the frame cannot hold has been reported by EnsureArgumentCount: there is nowhere to write.
	if ( !EnsureArgumentCount( i ) )
		return nullptr;
	SetArgumentName( i, name );
	// A caller that bound its destination register gets a result of the register's type written straight into it;
	// one of another type gets a value of the frame's own (the register holds its own type only, and the caller's
	// write-back converts or refuses the result).
	if ( void *pBound = m_pArgumentValues[ i ]; pBound && !storage.m_pOwnedValues[ i ] )
	{
		const CZeltoValueFullType *pCurrent = GetArgumentFullType( i );
		if ( !pCurrent || !( pCurrent == &type || *pCurrent == type ) )
			m_pArgumentValues[ i ] = nullptr;
	}
	SetArgumentType( i, type );
	if ( !m_pArgumentValues[ i ] )
		EnsureArgumentValue( i );
	return m_pArgumentValues[ i ];
}

void *CZeltoArgumentFrame::PrepareIntReturnValue( const COV3MemberName &name )
{
	return PrepareReturnValue( name, CZeltoValueFullType( ZVAL_INT ) );
}

CZeltoValueFullType CZeltoArgumentFrame::GetArgumentType() const
{
	const CZeltoValueFullType *pType = GetArgumentFullType( 0 );
	return pType ? *pType : CZeltoValueFullType();
}

void CZeltoArgumentFrame::CopyFrom( const CZeltoArgumentFrame &other )
{
	if ( &other == this )
		return;
	Clear();
	m_pStorage->m_pSignature = nullptr;
	CZeltoVariant value;
	for ( int32_t i = 0; i < int32_t( other.m_nArgumentCount ); ++i )
	{
		other.GetArgument( i, value );
		SetArgument( other.GetArgumentName( i ), i, value, g_UnsetType );
	}
}

void CZeltoArgumentFrame::LoadFromOV3( COV3TransferLoadContext &context )
{
	const Orvane3 *pNode = context.GetCurrentNode();
	const int nMembers = pNode ? pNode->GetMemberCount() : 0;
	if ( nMembers < 1 )
		return;
	int nLoaded = nMembers;
	if ( nMembers > ZELTO_ARGUMENT_FRAME_CAPACITY )
	{
		context.ReportError( "%d arguments: a call carries at most %d, the others are dropped", nMembers, ZELTO_ARGUMENT_FRAME_CAPACITY );
		nLoaded = ZELTO_ARGUMENT_FRAME_CAPACITY;
	}
	EnsureArgumentCount( nLoaded - 1 );
	CZeltoVariant value;
	for ( int j = 0; j < nLoaded; ++j )
	{
		const COV3MemberName name( pNode->GetMemberToken( j ), -1, pNode->GetMemberNameText( j ) );
		context.PushMemberName( name );
		context.PushNode( pNode->GetMemberNode( j ) );
		value.LoadFromOV3( context );
		context.PopNode();
		context.PopPath();
		SetArgument( name, j, value, g_UnsetType );
	}
}
