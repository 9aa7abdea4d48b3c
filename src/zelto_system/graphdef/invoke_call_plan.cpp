// The call plan of an invoke binding, made when its definition is finalised.
#include "zelto_system/graphdef/invoke_call_plan.h"

#include "zelto_system/bindings/invoke_binding_args.h"
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/values/typed_value.h"

namespace
{

// Register r's type when it is a register of the chunk with storage, else null.
const CZeltoValueFullType *RegisterType( const CZelto_Chunk &chunk, int16_t r )
{
	if ( r < 0 || r >= chunk.m_Registers.Count() || r >= chunk.m_RegisterOffsets.Count() || chunk.m_RegisterOffsets[ r ] == ZELTO_STORAGE_OFFSET_NONE )
		return nullptr;
	return &chunk.m_Registers[ r ].m_Type;
}

bool IsAnyArray( const CZeltoValueFullType &type )
{
	return type.m_nType == ZVAL_ARRAY && type.m_pElementType && type.m_pElementType->m_nType == ZVAL_UNKNOWN;
}

// A value of the type fits a readied slot of the invoke path.
bool FitsReadiedSlot( const CZeltoValueFullType &type )
{
	const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( type.m_nType );
	return row.m_nSize <= ZELTO_CALL_PLAN_READIED_SIZE && row.m_nAlignment <= 16;
}

// Plain data of at most one word without element type: what a variant holds inline in its word at any 8-byte
// aligned address.
bool IsPlainWord( const CZeltoValueFullType &type )
{
	const ZeltoValueStorageInfo_t &row = ZeltoGetValueStorageInfo( type.m_nType );
	return row.m_nKind == ZVAL_STORAGE_PLAIN && row.m_nSize <= 8 && row.m_nAlignment <= 8 && !type.m_pElementType && type.m_nType != ZVAL_ARRAY;
}

} // namespace

void ZeltoBuildInvokeCallPlan( ZeltoInvokeBindingArgs_t &args, const CZelto_Chunk &chunk )
{
	args.m_CallPlan = ZeltoInvokeCallPlan_t{};
	if ( !args.m_bRegisterPlan )
		return;
	ZeltoInvokeCallPlan_t plan{};
	plan.m_bAllInPlace = true;
	for ( int32_t k = 0; k < args.m_Args.m_nCount; ++k )
	{
		const CZeltoValueFullType *pRegister = RegisterType( chunk, args.m_ArgRegisters[ k ] );
		if ( !pRegister )
			return;
		const CZeltoValueFullType &param = args.m_Args.m_pParams[ k ].m_Type;
		// The order of the register map's reading: a variant parameter wraps any other register first.
		if ( ( ( args.m_nVariantArgMask >> k ) & 1 ) && pRegister->m_nType != ZVAL_VARIANT )
		{
			if ( plan.m_nWrappedCount == ZELTO_CALL_PLAN_WRAPPED_LIMIT )
				return;
			++plan.m_nWrappedCount;
			plan.m_Args[ k ] = IsPlainWord( *pRegister ) ? ZELTO_PASS_WRAPPED_WORD : ZELTO_PASS_WRAPPED;
		}
		else if ( *pRegister == param )
			plan.m_Args[ k ] = ZELTO_PASS_IN_PLACE;
		else if ( IsAnyArray( param ) && pRegister->m_nType == ZVAL_ARRAY )
			plan.m_Args[ k ] = ZELTO_PASS_IN_PLACE_TYPED;
		else
			return;
		plan.m_bAllInPlace &= plan.m_Args[ k ] == ZELTO_PASS_IN_PLACE;
	}
	for ( int32_t k = 0; k < args.m_Results.m_nCount; ++k )
	{
		const int16_t r = args.m_ResultRegisters[ k ];
		if ( r < 0 )
		{
			plan.m_Results[ k ] = ZELTO_PASS_NO_REGISTER;
			continue;
		}
		const CZeltoValueFullType *pRegister = RegisterType( chunk, r );
		if ( !pRegister )
			return;
		const CZeltoValueFullType &declared = args.m_Results.m_pParams[ k ].m_Type;
		if ( declared == *pRegister )
			plan.m_Results[ k ] = ZELTO_PASS_IN_PLACE;
		else if ( declared.m_nType != pRegister->m_nType )
			plan.m_Results[ k ] = ZELTO_PASS_WRITTEN_BACK;
		else if ( IsAnyArray( *pRegister ) )
			plan.m_Results[ k ] = ZELTO_PASS_IN_PLACE_TYPED;
		else
		{
			if ( plan.m_nAskedCount == ZELTO_CALL_PLAN_READIED_LIMIT || !FitsReadiedSlot( *pRegister ) )
				return;
			++plan.m_nAskedCount;
			plan.m_Results[ k ] = ZELTO_PASS_ASKED;
		}
		plan.m_bAllInPlace &= plan.m_Results[ k ] == ZELTO_PASS_IN_PLACE;
	}
	plan.m_pChunk = &chunk;
	args.m_CallPlan = plan;
}
