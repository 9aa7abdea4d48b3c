// Register and argument transfer: the copies between a register file and an argument frame that every invoke, call,
// return, outflow and resume makes, and the register cast of REINTERPRET_INSTANCE.
#include "zelto_system/runtime/register_transfer.h"

#include "foundation/documents/ov3_table.h"
#include "kovo0/bufferstring.h"
#include "zelto_system/diagnostics/exec_log.h"
#include "zelto_system/graphdef/call_records.h"
#include "zelto_system/graphdef/chunk.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/register_file.h"
#include "zelto_system/values/value_convert.h"

namespace
{

const CZeltoValueFullType g_UnsetType;
const CZeltoValueFullType g_VariantType( ZVAL_VARIANT );

// The table of a register map member list, or null when there is nothing to transfer.
const COV3Table *MembersOf( const Orvane3 &table )
{
	const COV3Table *pTable = table.GetTable();
	return pTable && pTable->Count() > 0 ? pTable : nullptr;
}

// The parameter index the binding's parameter table gives a name, -1 when it has none. Register maps mostly list
// parameters in their order, so the hint usually finds it at once.
int32_t ParameterIndex( const Orvane3 &indices, const COV3MemberName &name, uint32_t &nHint )
{
	const COV3Table *pTable = indices.GetTable();
	const Orvane3 *pIndex;
	if ( pTable && nHint < pTable->Count() && pTable->Token( int32_t( nHint ) ) == name.m_nToken )
		pIndex = pTable->Node( int32_t( nHint++ ) );
	else
		pIndex = indices.FindMember( name, nHint );
	if ( !pIndex )
		return -1;
	return pIndex->GetBasicType() == OV3_BASIC_INT ? int32_t( pIndex->GetPayload() ) : pIndex->GetInt();
}

bool IsVariantArgument( uint64_t nVariantMask, int32_t k )
{
	return k >= 0 && k < 64 && ( ( nVariantMask >> k ) & 1 ) != 0;
}

void ReportCannotConvert( const CZeltoValueFullType &valueType, const CZeltoValueFullType &registerType )
{
	CBufferStringN<64> from, to;
	valueType.GetText( from );
	registerType.GetText( to );
	ZeltoReportExecError( "INTERNAL ERROR: Cannot convert or reinterpret from %s to %s", from.Get(), to.Get() );
}

} // namespace

void ZeltoCopyArgumentToRegister( const CZeltoArgumentFrame &frame, int32_t k, CZeltoRegisterFile &registers, int16_t r )
{
	const void *pValue = frame.GetArgumentValue( k );
	if ( !pValue || !registers.IsValidRegister( r ) )
		return;
	const CZeltoValueFullType &registerType = registers.GetRegisterType( r );
	const CZeltoValueFullType *pArgumentType = frame.GetArgumentFullType( k );
	if ( pArgumentType && *pArgumentType == registerType )
	{
		// The register's own type: one copy, or none for an output the callee wrote in place.
		void *pRegister = registers.GetRegisterAddressForWrite( r );
		if ( pRegister != pValue )
			ZeltoCopyTypedValue( registerType, pValue, pRegister );
		return;
	}

	CZeltoVariant value;
	frame.GetArgument( k, value );
	if ( value.GetValueType() == ZVAL_VARIANT && registerType.m_nType != ZVAL_VARIANT )
		value.CopyFrom( *static_cast<const CZeltoVariant *>( value.GetDataPointer() ) );
	const CZeltoValueFullType &valueType = value.GetType();
	if ( ZeltoIsValueOfFullType( valueType, value.GetDataPointer(), registerType ) )
	{
		if ( ZeltoArrayElementsMatch( valueType, registerType ) )
		{
			registers.WriteRegisterFromValue( r, value.GetDataPointer() );
			return;
		}
		// An array of other elements (a result that follows its argument's type, say) would be freed and copied as
		// the register's: it is converted element by element, or refused.
		if ( !ZeltoFindValueConverter( valueType, registerType, false ) )
		{
			ReportCannotConvert( valueType, registerType );
			return;
		}
	}
	else if ( valueType.m_nType != ZVAL_UNKNOWN && registerType.m_nType != ZVAL_UNKNOWN && !ZeltoFindValueConverter( valueType, registerType, false )
		&& !valueType.IsCompatibleWith( registerType, g_ZeltoTypeServicesAssignabilityCheck ) )
	{
		ReportCannotConvert( valueType, registerType );
		return;
	}
	CZeltoVariant converted;
	converted.ConvertFrom( registerType, value );
	registers.WriteRegisterFromValue( r, converted.GetDataPointer() );
}

void ZeltoCopyArgumentsToRegisters( CZeltoExecCursor *pCursor, const Orvane3 &table, CZeltoArgumentFrame &frame )
{
	const COV3Table *pTable = MembersOf( table );
	if ( !pTable )
		return;
	CZeltoRegisterFile &registers = pCursor->GetActiveFrame();
	for ( int32_t j = 0; j < int32_t( pTable->Count() ); ++j )
		ZeltoCopyArgumentToRegister( frame, frame.FindArgument( pTable->Token( j ) ), registers, ZeltoRegisterIndexFromNode( *pTable->Node( j ) ) );
}

void ZeltoCopyRegistersToArguments( const Orvane3 &table, const CZelto_InvokeBinding *pBinding, CZeltoRegisterFile &registers,
	CZeltoArgumentFrame &frame )
{
	const COV3Table *pTable = MembersOf( table );
	if ( !pTable )
		return;
	const ZeltoInvokeBindingArgs_t *pArgs = pBinding ? &pBinding->m_RuntimeArgs : nullptr;
	// Names are texts only for a frame without signature; a signature names its arguments itself.
	const bool bNamed = !frame.GetSignature();
	uint32_t nHint = 0;
	int32_t nSet = 0;
	for ( int32_t i = 0; i < int32_t( pTable->Count() ); ++i )
	{
		const COV3MemberName name( pTable->Token( i ), -1, bNamed ? table.GetMemberNameText( i ) : "" );
		const int16_t r = ZeltoRegisterIndexFromNode( *pTable->Node( i ) );
		if ( !pArgs )
		{
			CZeltoArgumentFrame::SetArgumentFromRegister( r, name, i, registers, frame );
			continue;
		}

		int32_t k = ParameterIndex( pArgs->m_ArgIndices, name, nHint );
		if ( k == -1 )
		{
			if ( !pArgs->m_bDynamicSignature )
				continue;
			k = nSet;
		}
		const CZeltoValueFullType &registerType = registers.GetRegisterType( r );
		if ( IsVariantArgument( pArgs->m_nVariantArgMask, k ) && registerType.m_nType != ZVAL_VARIANT )
		{
			CZeltoVariant wrapped;
			wrapped.SetType( g_VariantType );
			if ( const void *pRegister = registers.GetRegisterAddress( r ) )
				ZeltoConvertTypedValue( registerType, pRegister, g_VariantType, wrapped.GetDataPointer() );
			frame.SetArgument( name, k, wrapped, g_UnsetType );
		}
		else
		{
			CZeltoArgumentFrame::SetArgumentFromRegister( r, name, k, registers, frame );
		}
		++nSet;
	}
}

void ZeltoReinterpretInstance( CZeltoRegisterFile &registers, int16_t nDestination, int16_t nSource )
{
	if ( !registers.IsValidRegister( nDestination ) || !registers.IsValidRegister( nSource ) )
		return;
	const CZeltoValueFullType &sourceType = registers.GetRegisterType( nSource );
	const CZeltoValueFullType &destinationType = registers.GetRegisterType( nDestination );
	const void *pSource = registers.GetRegisterAddress( nSource );
	if ( ZeltoIsValueOfFullType( sourceType, pSource, destinationType ) )
	{
		void *pDestination = registers.GetRegisterAddressForWrite( nDestination );
		// For handles of one kind this is the checked cast: the value is known to fit, so no assignability is asked.
		if ( const ZeltoValueConverter_t *pConverter = ZeltoFindValueConverter( sourceType, destinationType, true ) )
			pConverter->m_pfnConvert( sourceType, pSource, destinationType, pDestination );
		return;
	}
	CBufferStringN<64> actual, original, desired;
	sourceType.GetRuntimeType( pSource ).GetText( actual );
	sourceType.GetText( original );
	destinationType.GetText( desired );
	ZeltoReportExecError( "Cannot reinterpret instance (actual: %s) from (original) %s to (desired) %s", actual.Get(), original.Get(), desired.Get() );
}

void ZeltoGetChunkRegisterType( CZeltoValueFullType &out, const CZelto_Chunk *pChunk, int32_t r )
{
	const int32_t nIndex = int16_t( r );
	if ( !pChunk || uint32_t( nIndex ) >= uint32_t( pChunk->m_Registers.Count() ) )
	{
		out.CopyFrom( g_UnsetType );
		return;
	}
	out.CopyFrom( pChunk->m_Registers[ nIndex ].m_Type );
}

void ZeltoScheduleResumeAtOutflow( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &outflow, CZeltoArgumentFrame *pPayload )
{
	pCursor->ScheduleResume( ZeltoCursorExecResult_t::Succeeded, outflow, pPayload );
}
