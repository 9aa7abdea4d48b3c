// CZeltoArgumentFrame: the arguments of one call, up to 16, each with a name, a full type and a value. A value lives
// in the frame (an owned variant) or outside it (usually a register of the caller, so that a callee reads its inputs
// and writes its results in place). A frame that follows a signature (a binding's parameter list) takes names and
// types from it and stores only the types that differ; without one, every argument has its own name and type.
//
// Rules to keep:
//  - the count never exceeds ZELTO_ARGUMENT_FRAME_CAPACITY: a request for index 16 or above is refused with a report
//    (the slots end there); slots at or above the count are never read;
//  - an owned value always has its argument's type: recording another type re-types the owned variant, and the
//    value address is taken from the variant again whenever the variant may have changed;
//  - an outside address is only ever the storage of a value of the argument's type (a register bound by reference)
//    and must outlive the frame; the frame never destroys or frees what it does not own;
//  - with a signature nothing is read beyond the signature's parameter list: arguments past it have no name or type
//    of their own unless one was recorded;
//  - the storage is allocated by the default constructor; calls that must not allocate (the invoke path) give the
//    frame storage of their own, which the frame then empties but never frees;
//  - m_bMadeAny is set by everything that makes an override or an owned value: a frame without one frees nothing;
//  - a borrowed override (its bit in m_nBorrowedTypeMask) is a type that outlives the frame, such as a register's
//    declared type: it is never freed nor written through; recording another type replaces it;
//  - a readied slot (m_pReadySlots) is a value of a given type that the caller keeps outside the frame for a result
//    it expects in that type: recording exactly that type borrows it, and a value asked for then is the readied one,
//    so a callee sees what it would see with an owned value while nothing is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/documents/ov3membername.h"
#include "foundation/utlleanvector.h"
#include "kovo0/dbg.h"
#include "zelto_system/bindings/function_binding.h"
#include "zelto_system/values/full_type.h"
#include "zelto_system/values/variant.h"

class COV3TransferLoadContext;
class CZeltoRegisterFile;

// The most arguments one frame holds.
constexpr int32_t ZELTO_ARGUMENT_FRAME_CAPACITY = ZELTO_MAX_CALL_ARGUMENTS;

// Results readied by the caller of a frame (see the rules above): per slot a type and the storage of a live value
// of it, both the caller's and outliving the frame. A slot's bit in m_nReadyMask goes when the frame takes its value
// (the frame then points at it); the caller still owns it and destroys it after the call.
struct ZeltoArgumentFrameReadySlots_t
{
	uint32_t m_nReadyMask = 0;
	const CZeltoValueFullType *m_pTypes[ ZELTO_MAX_CALL_ARGUMENTS ];
	void *m_pValues[ ZELTO_MAX_CALL_ARGUMENTS ];
};

// The bookkeeping of a frame. A default-constructed one is empty: no signature, names, overrides or owned values
// (slots at or above their counts are not read, so they need no clearing).
struct ZeltoArgumentFrameStorage_t
{
	ZeltoArgumentFrameStorage_t() = default;
	ZeltoArgumentFrameStorage_t( const ZeltoArgumentFrameStorage_t & ) = delete;
	ZeltoArgumentFrameStorage_t &operator=( const ZeltoArgumentFrameStorage_t & ) = delete;

	const ZeltoBindingParamList_t *m_pSignature = nullptr;  // the parameter list the arguments follow, or null
	CUtlLeanVector<COV3MemberNameWithStorage> m_Names;      // one per argument, only without a signature
	int32_t m_nTypeOverrideCount = 0;
	CZeltoValueFullType *m_pTypeOverrides[ ZELTO_ARGUMENT_FRAME_CAPACITY ]; // owned; null: the signature's type
	int32_t m_nOwnedValueCount = 0;
	CZeltoVariant *m_pOwnedValues[ ZELTO_ARGUMENT_FRAME_CAPACITY ];         // owned; null: no value of the frame's
	// Set once a type override or an owned value has been made: a frame that never made one has nothing to free.
	bool m_bMadeAny = false;
	uint32_t m_nBorrowedTypeMask = 0;                     // bit i: override i is borrowed, not owned
	ZeltoArgumentFrameReadySlots_t *m_pReadySlots = nullptr; // results the caller readied, or null
};

class CZeltoArgumentFrame
{
public:
	// An empty frame with storage of its own (allocated here, freed by the destructor).
	CZeltoArgumentFrame();
	// An empty frame over the caller's storage, which must be empty and outlive the frame (nothing is allocated).
	explicit CZeltoArgumentFrame( ZeltoArgumentFrameStorage_t &storage ) : m_nArgumentCount( 0 ), m_pStorage( &storage ), m_bOwnsStorage( false )
	{
		Assert( storage.m_nTypeOverrideCount == 0 && storage.m_nOwnedValueCount == 0 && storage.m_Names.IsEmpty() );
		CheckAlignment();
	}
	// An empty frame over the caller's storage (as above) that follows the signature and holds every parameter of it,
	// none with a value yet: what setting the signature and growing the frame to the parameter count gives.
	CZeltoArgumentFrame( ZeltoArgumentFrameStorage_t &storage, const ZeltoBindingParamList_t &signature )
		: CZeltoArgumentFrame( storage )
	{
		storage.m_pSignature = &signature;
		if ( signature.m_nCount > 0 )
			EnsureArgumentCount( signature.m_nCount - 1 );
	}
	// A frame over the caller's storage (as above) that follows the signature and holds its first nCount parameters
	// (at most 16), whose values the caller sets in m_pArgumentValues before the frame is used: what the constructor
	// above gives once every value is bound. Only the slots in use are cleared, four at a time.
	struct ValuesGiven_t
	{
	};
	CZeltoArgumentFrame( ZeltoArgumentFrameStorage_t &storage, const ZeltoBindingParamList_t &signature, int32_t nCount, ValuesGiven_t )
		: m_nArgumentCount( uint32_t( nCount ) ), m_pStorage( &storage ), m_bOwnsStorage( false )
	{
		Assert( nCount >= 0 && nCount <= ZELTO_ARGUMENT_FRAME_CAPACITY && nCount <= signature.m_nCount );
		Assert( storage.m_nTypeOverrideCount == 0 && storage.m_nOwnedValueCount == 0 && storage.m_Names.IsEmpty() );
		CheckAlignment();
		storage.m_pSignature = &signature;
		storage.m_nOwnedValueCount = nCount;
		storage.m_nTypeOverrideCount = nCount;
		if ( nCount <= 4 )
			ClearSlots<4>( storage );
		else if ( nCount <= 8 )
			ClearSlots<8>( storage );
		else
			ClearSlots<ZELTO_ARGUMENT_FRAME_CAPACITY>( storage );
	}
	// Frees every type override and owned value and the names; outside values are not touched.
	~CZeltoArgumentFrame()
	{
		Clear();
		if ( m_bOwnsStorage )
			delete m_pStorage;
	}
	CZeltoArgumentFrame( const CZeltoArgumentFrame & ) = delete;
	CZeltoArgumentFrame &operator=( const CZeltoArgumentFrame & ) = delete;

	// Makes this frame a copy of other without signature: every argument named and typed, every value a deep copy
	// owned by this frame (whether other held it by reference or not). Whatever this frame held goes first.
	void CopyFrom( const CZeltoArgumentFrame &other );

	// Sets the parameter list the arguments follow (null: none). Only on an empty frame.
	void SetSignature( const ZeltoBindingParamList_t *pSignature )
	{
		Assert( m_nArgumentCount == 0 );
		if ( m_nArgumentCount == 0 )
			m_pStorage->m_pSignature = pSignature;
	}
	const ZeltoBindingParamList_t *GetSignature() const { return m_pStorage->m_pSignature; }

	// Grows the frame until argument i exists: new arguments have no value, no type of their own with a signature,
	// an empty name and a ZVAL_VOID type without one. False (growing as far as the frame goes, with a report to the
	// execution log) when i is 16 or above; false for a negative i.
	bool EnsureArgumentCount( int32_t i )
	{
		ZeltoArgumentFrameStorage_t &storage = *m_pStorage;
		if ( !storage.m_pSignature || uint32_t( i ) >= uint32_t( ZELTO_ARGUMENT_FRAME_CAPACITY ) )
			return EnsureArgumentCountSlow( i );
		// With a signature a new argument is three empty slots. A fresh frame of up to 8 clears the first 8 slots
		// at once: slots past the count are never read, and a fixed size is a few wide stores rather than three
		// loops (each of which the compiler would make a call).
		constexpr int32_t nAtOnce = 8;
		if ( m_nArgumentCount == 0 && i < nAtOnce )
		{
			memset( m_pArgumentValues, 0, nAtOnce * sizeof( void * ) );
			memset( storage.m_pOwnedValues, 0, nAtOnce * sizeof( void * ) );
			memset( storage.m_pTypeOverrides, 0, nAtOnce * sizeof( void * ) );
		}
		else
		{
			for ( int32_t n = int32_t( m_nArgumentCount ); n <= i; ++n )
			{
				m_pArgumentValues[ n ] = nullptr;
				storage.m_pOwnedValues[ n ] = nullptr;
				storage.m_pTypeOverrides[ n ] = nullptr;
			}
		}
		if ( int32_t( m_nArgumentCount ) <= i )
		{
			m_nArgumentCount = uint32_t( i + 1 );
			storage.m_nOwnedValueCount = i + 1;
			storage.m_nTypeOverrideCount = i + 1;
		}
		return true;
	}
	// Records type as argument i's type (i below the count): nothing is kept when it is the signature's own type.
	void SetArgumentType( int32_t i, const CZeltoValueFullType &type );
	// Gives argument i (below the count) an owned default value of its type when it has no value.
	void EnsureArgumentValue( int32_t i );

	// Sets argument i to value. Without a signature the argument takes name; with one, the signature's type is
	// expected (an unset expected type expects nothing). A value of the expected type, or one the type services let
	// stand for it, is copied under its own type; one that converts to it is converted. Without signature and
	// expectation the argument takes the value's type. False for an empty value (nothing changes), for an index the
	// frame cannot hold, and for a value that can be neither assigned nor converted (the argument then holds a
	// default of its type).
	bool SetArgument( const COV3MemberName &name, int32_t i, const CZeltoVariant &value, const CZeltoValueFullType &expected );
	// Sets argument i of frame from register nRegister of registers: by reference (the argument's value is the
	// register itself, its type the register's) when the register's type is assignable to the argument's type,
	// else as an owned copy, converted to that type when it has one. An argument beyond a fixed signature is
	// ignored.
	static void SetArgumentFromRegister( int16_t nRegister, const COV3MemberName &name, int32_t i, CZeltoRegisterFile &registers,
		CZeltoArgumentFrame &frame );
	// Copies argument i into out (its type, then its value); out is empty when the frame has no such argument.
	void GetArgument( int32_t i, CZeltoVariant &out ) const;

	// Makes argument 0 the named result of that type and returns the address to write it to: the destination
	// register when the caller bound one, else a new owned value.
	void *PrepareReturnValue( const COV3MemberName &name, const CZeltoValueFullType &type ) { return PrepareArgumentValue( 0, name, type ); }
	// The same for argument i (below 16; a bound function's result i): the frame grows to i, names it unless it has
	// a signature, records the type, and gives it an owned value unless one is bound.
	void *PrepareArgumentValue( int32_t i, const COV3MemberName &name, const CZeltoValueFullType &type )
	{
		// A result the caller bound, of the type the signature declares or of the type recorded for it already
		// (a polymorphic result written at every call): nothing to record.
		if ( uint32_t( i ) < m_nArgumentCount && m_pArgumentValues[ i ] && m_pStorage->m_pSignature )
		{
			const CZeltoValueFullType *pOverride = m_pStorage->m_pTypeOverrides[ i ];
			if ( pOverride ? *pOverride == type : HasSignatureTypeOnly( i, type ) )
				return m_pArgumentValues[ i ];
		}
		return PrepareArgumentValueSlow( i, name, type );
	}
	void *PrepareIntReturnValue( const COV3MemberName &name );
	// The address PrepareArgumentValue( i, GetArgumentName( i ), *GetArgumentFullType( i ) ) gives when argument i
	// has a type and a bound value under it and the frame has a signature; else null (nothing is changed).
	void *GetBoundDeclaredResult( int32_t i ) const
	{
		const ZeltoBindingParamList_t *pSignature = m_pStorage->m_pSignature;
		if ( uint32_t( i ) >= m_nArgumentCount || !m_pArgumentValues[ i ] || !pSignature )
			return nullptr;
		return m_pStorage->m_pTypeOverrides[ i ] || i < pSignature->m_nCount ? m_pArgumentValues[ i ] : nullptr;
	}

	// Fills the frame from the context's current node: each member of a table, in order, is an argument named like
	// the member whose value is the member's variant document. Members past the 16th are reported to the context
	// and dropped.
	void LoadFromOV3( COV3TransferLoadContext &context );

	// The full type of argument 0: its recorded type, else the signature's first parameter type; the unset type
	// when the frame holds no argument.
	CZeltoValueFullType GetArgumentType() const;

	// ---- Per argument (i below the count; anything else has no type, no value and the empty name) ----
	int32_t GetArgumentCount() const { return int32_t( m_nArgumentCount ); }
	// The type: the recorded type, else the signature's parameter type; null when the argument has none.
	const CZeltoValueFullType *GetArgumentFullType( int32_t i ) const
	{
		if ( uint32_t( i ) >= m_nArgumentCount )
			return nullptr;
		if ( const CZeltoValueFullType *pOverride = m_pStorage->m_pTypeOverrides[ i ] )
			return pOverride;
		const ZeltoBindingParamList_t *pSignature = m_pStorage->m_pSignature;
		return pSignature && i < pSignature->m_nCount ? &pSignature->m_pParams[ i ].m_Type : nullptr;
	}
	const COV3MemberName &GetArgumentName( int32_t i ) const
	{
		if ( uint32_t( i ) >= m_nArgumentCount )
			return s_NoName;
		if ( const ZeltoBindingParamList_t *pSignature = m_pStorage->m_pSignature )
			return i < pSignature->m_nCount ? pSignature->m_pParams[ i ].m_Name : s_NoName;
		return m_pStorage->m_Names[ i ];
	}
	// The value's address (of a value of the argument's type), or null while it has none.
	void *GetArgumentValue( int32_t i ) const { return uint32_t( i ) < m_nArgumentCount ? m_pArgumentValues[ i ] : nullptr; }
	// The index of the first argument whose name has the token, or -1.
	int32_t FindArgument( StringToken_t nToken ) const
	{
		if ( const ZeltoBindingParamList_t *pSignature = m_pStorage->m_pSignature )
		{
			const int32_t nCount = pSignature->m_nCount < int32_t( m_nArgumentCount ) ? pSignature->m_nCount : int32_t( m_nArgumentCount );
			for ( int32_t i = 0; i < nCount; ++i )
			{
				if ( pSignature->m_pParams[ i ].m_Name.m_nToken == nToken )
					return i;
			}
			return -1;
		}
		return FindNamedArgument( nToken );
	}
	// Makes argument i (below the count) a reference to a value of that type outside the frame: the type is
	// recorded, an owned value dropped, and the value address becomes pStorage.
	void BindArgumentToStorage( int32_t i, const CZeltoValueFullType &type, void *pStorage )
	{
		if ( uint32_t( i ) < m_nArgumentCount && !m_pStorage->m_pOwnedValues[ i ] && HasSignatureTypeOnly( i, type ) )
			m_pArgumentValues[ i ] = pStorage;
		else
			BindArgumentToStorageSlow( i, type, pStorage );
	}

	// Records type as argument i's type (i below the count) without copying it: type must outlive the frame and is
	// never written through. Nothing is kept when it is the signature's own type.
	void BorrowArgumentType( int32_t i, const CZeltoValueFullType &type );
	// Whether argument i's type is a borrowed one.
	bool IsArgumentTypeBorrowed( int32_t i ) const { return uint32_t( i ) < m_nArgumentCount && ( ( m_pStorage->m_nBorrowedTypeMask >> i ) & 1 ); }

	// The fields: per argument the address of its value (null: none), and the bookkeeping.
	uint32_t m_nArgumentCount;
	void *m_pArgumentValues[ ZELTO_ARGUMENT_FRAME_CAPACITY ];
	ZeltoArgumentFrameStorage_t *m_pStorage;

private:
	// Argument i (below the count) has no recorded type, and the signature's parameter type is type.
	bool HasSignatureTypeOnly( int32_t i, const CZeltoValueFullType &type ) const
	{
		const ZeltoBindingParamList_t *pSignature = m_pStorage->m_pSignature;
		if ( !pSignature || i >= pSignature->m_nCount || m_pStorage->m_pTypeOverrides[ i ] )
			return false;
		// Callees mostly pass the signature's own type back.
		const CZeltoValueFullType &declared = pSignature->m_pParams[ i ].m_Type;
		return &declared == &type || declared == type;
	}
	int32_t FindNamedArgument( StringToken_t nToken ) const;
	bool EnsureArgumentCountSlow( int32_t i );
	void *PrepareArgumentValueSlow( int32_t i, const COV3MemberName &name, const CZeltoValueFullType &type );
	void BindArgumentToStorageSlow( int32_t i, const CZeltoValueFullType &type, void *pStorage );
	// Back to the empty frame (the storage stays).
	void Clear()
	{
		if ( m_pStorage->m_bMadeAny || m_pStorage->m_Names.Capacity() > 0 )
			FreeEverything();
		m_pStorage->m_nBorrowedTypeMask = 0;
		m_pStorage->m_nTypeOverrideCount = 0;
		m_pStorage->m_nOwnedValueCount = 0;
		m_nArgumentCount = 0;
	}
	void FreeEverything();
	// Empties the first N slots of owned values and type overrides (a fixed size: a few wide stores).
	template <int32_t N> static void ClearSlots( ZeltoArgumentFrameStorage_t &storage )
	{
		static_assert( N <= ZELTO_ARGUMENT_FRAME_CAPACITY );
		memset( storage.m_pOwnedValues, 0, N * sizeof( void * ) );
		memset( storage.m_pTypeOverrides, 0, N * sizeof( void * ) );
	}
	void CheckAlignment() const
	{
		// Owned values and outside addresses are stored as words: a frame off its alignment would read them torn.
		if ( ( reinterpret_cast<uintptr_t>( this ) | reinterpret_cast<uintptr_t>( m_pStorage ) ) & 7 )
			ReportMisalignment();
	}
	static void ReportMisalignment();
	// Names argument i (below the count) unless the frame has a signature.
	void SetArgumentName( int32_t i, const COV3MemberName &name );
	// The owned value's type follows argument i's type; the value address follows the variant.
	void RetypeOwnedValue( int32_t i );
	void DropOwnedValue( int32_t i );
	// Frees override i unless it is borrowed; the slot is then empty.
	void DropTypeOverride( int32_t i );
	// The readied slot i when type is its type and it is not taken, else null.
	bool IsReadyFor( int32_t i, const CZeltoValueFullType &type ) const;

	static const COV3MemberName s_NoName;
	bool m_bOwnsStorage;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct CZeltoArgumentFrameLayout_t
{
	static_assert( offsetof( CZeltoArgumentFrame, m_nArgumentCount ) == 0 && offsetof( CZeltoArgumentFrame, m_pArgumentValues ) == 8 );
	static_assert( offsetof( CZeltoArgumentFrame, m_pStorage ) == 136 );
	static_assert( offsetof( ZeltoArgumentFrameStorage_t, m_pSignature ) == 0 && offsetof( ZeltoArgumentFrameStorage_t, m_Names ) == 8 );
	static_assert( offsetof( ZeltoArgumentFrameStorage_t, m_nTypeOverrideCount ) < offsetof( ZeltoArgumentFrameStorage_t, m_pTypeOverrides ) );
	static_assert( offsetof( ZeltoArgumentFrameStorage_t, m_pTypeOverrides ) < offsetof( ZeltoArgumentFrameStorage_t, m_nOwnedValueCount ) );
	static_assert( offsetof( ZeltoArgumentFrameStorage_t, m_nOwnedValueCount ) < offsetof( ZeltoArgumentFrameStorage_t, m_pOwnedValues ) );
};
#pragma GCC diagnostic pop
