// The typed codes that own storage or ask the host: string concatenation and comparison, and handle validity.
#include "zelto_system/runtime/typed_instructions.h"

#include <utility>

#include "kovo0/strtools.h"
#include "kovo0/utlstring.h"
#include "zelto_system/values/handle_resolution.h"
#include "zelto_system/values/type_service_routing.h"
#include "zelto_system/values/value_limits.h"

namespace ZeltoTypedInstructions
{

namespace
{

const CUtlString &StringAt( const ZeltoTrustedRegisters_t &registers, int r )
{
	return *static_cast<const CUtlString *>( registers.Address( r ) );
}

constexpr uint32_t kInvalidHandle32 = uint32_t( ZELTO_INVALID_HANDLE32 );

} // namespace

// The result is built before the destination is assigned: the destination may be either operand, and assigning it
// first would free or overwrite the text still to be appended.
void ZeltoConcatenateRegisterStrings( ZeltoTrustedRegisters_t registers, int r0, int r1, int r2 )
{
	// A text doubled in a loop reaches any size the instruction budget allows: it stops at the value limit.
	if ( !ZeltoCheckValueBytes( "ADD_STRING", uint64_t( StringAt( registers, r1 ).Length() ) + uint64_t( StringAt( registers, r2 ).Length() ) ) )
		return;
	CUtlString result( StringAt( registers, r1 ).Get() );
	result.Append( StringAt( registers, r2 ).Get() );
	*static_cast<CUtlString *>( registers.AddressForWrite( r0 ) ) = std::move( result );
}

// Texts ignoring the case of A-Z; an absent text is the empty text.
bool ZeltoRegisterStringsEqual( ZeltoTrustedRegisters_t registers, int r1, int r2 )
{
	return V_stricmp_fast( StringAt( registers, r1 ).Get(), StringAt( registers, r2 ).Get() ) == 0;
}

bool ZeltoIsEHandleValid( uint32_t nHandle )
{
	return nHandle != kInvalidHandle32 && ZeltoIsHandleValueValid( CZeltoValueFullType( ZVAL_EHANDLE ), &nHandle );
}

bool ZeltoIsPanelHandleValid( uint64_t nHandle )
{
	return nHandle != ZELTO_INVALID_HANDLE64 && ZeltoIsHandleValueValid( CZeltoValueFullType( ZVAL_LUMORA_PANEL_HANDLE ), &nHandle );
}

bool ZeltoIsOpaqueHandleValid( uint32_t nHandle )
{
	return nHandle != kInvalidHandle32 && ZeltoResolveHandleObject( nHandle, CZeltoValueFullType( ZVAL_OPAQUE_HANDLE ) ) != nullptr;
}

// Test handles have no invalid value of their own: the host judges every one, -1 included.
bool ZeltoIsTestHandleValid( uint32_t nHandle )
{
	return ZeltoIsHandleValueValid( CZeltoValueFullType( ZVAL_TEST_HANDLE ), &nHandle );
}

} // namespace ZeltoTypedInstructions
