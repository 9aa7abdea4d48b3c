// The typed codes that own storage or ask the host: string concatenation and comparison, handle validity, array
// equality.
#include "zelto_system/runtime/typed_instructions.h"

#include <utility>

#include "kovo0/strtools.h"
#include "kovo0/utlstring.h"
#include "zelto_system/values/handle_resolution.h"
#include "zelto_system/values/type_service_routing.h"
#include "zelto_system/values/typed_array.h"

namespace ZeltoTypedInstructions
{

namespace
{

const CUtlString &StringAt( const CZeltoInstructionExecution &x, int r )
{
	return *static_cast<const CUtlString *>( x.m_Frame.TrustedRegisterAddress( r ) );
}

constexpr uint32_t kInvalidHandle32 = uint32_t( ZELTO_INVALID_HANDLE32 );

} // namespace

// The result is built before the destination is assigned: the destination may be either operand, and assigning it
// first would free or overwrite the text still to be appended.
void ZeltoExecuteAddString( CZeltoInstructionExecution &x )
{
	const ZGDInstruction_t &instruction = x.m_Instruction;
	CUtlString result( StringAt( x, instruction.m_nReg1 ).Get() );
	result.Append( StringAt( x, instruction.m_nReg2 ).Get() );
	*static_cast<CUtlString *>( x.m_Frame.TrustedRegisterAddressForWrite( instruction.m_nReg0 ) ) = std::move( result );
}

// Texts ignoring the case of A-Z; an absent text is the empty text.
bool ZeltoRegisterStringsEqual( const CZeltoInstructionExecution &x )
{
	return V_stricmp_fast( StringAt( x, x.m_Instruction.m_nReg1 ).Get(), StringAt( x, x.m_Instruction.m_nReg2 ).Get() ) == 0;
}

// The same block, or the same count of pairwise equal elements of the first operand's element type; a register
// without a block holds the empty array.
bool ZeltoRegisterArraysEqual( const CZeltoInstructionExecution &x )
{
	const ZGDInstruction_t &instruction = x.m_Instruction;
	return ZeltoTypedArraysEqual( x.m_Frame.GetRegisterType( instruction.m_nReg1 ), x.m_Frame.TrustedRegisterAddress( instruction.m_nReg1 ),
		x.m_Frame.TrustedRegisterAddress( instruction.m_nReg2 ) );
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
