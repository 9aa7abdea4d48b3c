// Preparation of an invoke binding's run-time part from its function binding and its call site's register map.
#include "zelto_system/bindings/invoke_binding_args.h"

#include "foundation/documents/ov3_transfer.h"
#include "foundation/utlvector.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/value_document.h"

ZeltoInvokeBindingArgs_t::ZeltoInvokeBindingArgs_t()
	: m_nVariantArgMask( 0 ), m_nMovableArgMask( 0 ), m_nRequiredHostMask( 0 ), m_Args{ 0, nullptr }, m_Results{ 0, nullptr },
	  m_bDynamicSignature( 0 ), m_bRegisterPlan( 0 ), m_ArgRegisters{}, m_ResultRegisters{}, m_CallPlan{}
{
	m_ArgIndices.InitNull();
	m_ArgDefaults.InitNull();
}

ZeltoInvokeBindingArgs_t::~ZeltoInvokeBindingArgs_t()
{
	m_ArgIndices.ReleaseValue();
	m_ArgDefaults.ReleaseValue();
}

void ZeltoInvokeBindingArgs_t::Reset()
{
	m_nVariantArgMask = 0;
	m_nMovableArgMask = 0;
	m_nRequiredHostMask = 0;
	m_ArgIndices.ReleaseValue();
	m_ArgDefaults.ReleaseValue();
	m_Args = ZeltoBindingParamList_t{ 0, nullptr };
	m_Results = ZeltoBindingParamList_t{ 0, nullptr };
	m_bDynamicSignature = 0;
	m_bRegisterPlan = 0;
	m_CallPlan = ZeltoInvokeCallPlan_t{};
}

void ZeltoSaveTypedVariantToOV3( const CZeltoVariant &value, Orvane3 &node )
{
	COV3TransferSaveContext ctx;
	CZeltoInterfaceHelpers_Save_NoOp interfaces( ctx );
	ctx.PushNode( &node );
	value.SaveToOV3( ctx );
	ctx.PopNode();
}

void ZeltoSaveVariantToOV3( const CZeltoVariant &value, Orvane3 &node )
{
	COV3TransferSaveContext ctx;
	CZeltoInterfaceHelpers_Save_NoOp interfaces( ctx );
	ctx.PushNode( &node );
	ZeltoSaveTypedValueToOV3( value.GetType(), value.GetDataPointer(), ctx );
	ctx.PopNode();
}

namespace
{

constexpr int kMaskBits = 64;

// The register an argument is supplied from, or -1 when the register map supplies none.
int32_t SuppliedRegister( const Orvane3 &inparams, const COV3MemberName &name )
{
	const Orvane3 *pRegister = inparams.FindMember( name );
	if ( !pRegister || pRegister->IsNull() )
		return -1;
	int32_t nRegister = pRegister->GetInt();
	return nRegister >= 0 ? nRegister : -1;
}

// The last argument that reads one register, and whether the call site lets that argument move the value.
struct RegisterReader_t
{
	int32_t m_nRegister;
	int32_t m_nArgIndex;
	bool m_bMovable;
};

} // namespace

void ZeltoBuildInvokeBindingArgs( ZeltoInvokeBindingArgs_t &args, const Orvane3 &inparams, const Orvane3 &movableInparams,
	const ZeltoFunctionBinding_t &binding )
{
	args.Reset();
	if ( binding.m_pfnGetArgs )
		args.m_Args = binding.m_pfnGetArgs();
	if ( binding.m_pfnGetOutputs )
		args.m_Results = binding.m_pfnGetOutputs();
	// A list without parameters is the empty list, whatever its count says.
	if ( !args.m_Args.m_pParams || args.m_Args.m_nCount < 0 )
		args.m_Args = ZeltoBindingParamList_t{ 0, nullptr };
	if ( !args.m_Results.m_pParams || args.m_Results.m_nCount < 0 )
		args.m_Results = ZeltoBindingParamList_t{ 0, nullptr };
	args.m_bDynamicSignature = binding.m_bDynamicSignature;
	args.m_nRequiredHostMask = ZeltoBindingRequiredHostMask( binding.m_nFlags );
	args.m_ArgIndices.MakeEmptyTable();
	args.m_ArgDefaults.MakeEmptyTable();

	CUtlVector<RegisterReader_t> readers;
	for ( int32_t i = 0; i < args.m_Args.m_nCount; ++i )
	{
		const ZeltoBindingParam_t &param = args.m_Args.m_pParams[ i ];
		args.m_ArgIndices.InsertMember( param.m_Name )->SetInt32( i );
		if ( param.m_Type.GetType() == ZVAL_VARIANT && i < kMaskBits )
			args.m_nVariantArgMask |= 1ull << i;

		int32_t nRegister = SuppliedRegister( inparams, param.m_Name );
		if ( nRegister < 0 )
		{
			Orvane3 *pDefault = args.m_ArgDefaults.InsertMember( param.m_Name );
			if ( !param.m_DefaultValue.IsEmpty() )
			{
				ZeltoSaveTypedVariantToOV3( param.m_DefaultValue, *pDefault );
			}
			else
			{
				CZeltoVariant typeDefault;
				typeDefault.SetType( param.m_Type );
				ZeltoSaveTypedVariantToOV3( typeDefault, *pDefault );
			}
			continue;
		}
		// Every reader counts, movable or not: an earlier argument must not empty a register a later one reads.
		bool bMovable = movableInparams.FindMember( param.m_Name ) != nullptr;
		bool bSeen = false;
		for ( RegisterReader_t &reader : readers )
		{
			if ( reader.m_nRegister == nRegister )
			{
				reader.m_nArgIndex = i;
				reader.m_bMovable = bMovable;
				bSeen = true;
				break;
			}
		}
		if ( !bSeen )
			readers.AddToTail( RegisterReader_t{ nRegister, i, bMovable } );
	}
	for ( const RegisterReader_t &reader : readers )
	{
		if ( reader.m_bMovable && reader.m_nArgIndex < kMaskBits )
			args.m_nMovableArgMask |= 1ull << reader.m_nArgIndex;
	}
}

namespace
{

constexpr int16_t kNoRegister = -1;

// The register a map member names: the low 16 bits of its integer, as the call reads it.
int16_t MemberRegister( const Orvane3 &table, int j )
{
	return int16_t( table.GetMemberNode( j )->GetInt() );
}

} // namespace

void ZeltoBuildInvokeRegisterPlan( ZeltoInvokeBindingArgs_t &args, const Orvane3 &inparams, const Orvane3 &outparams )
{
	args.m_bRegisterPlan = 0;
	args.m_CallPlan = ZeltoInvokeCallPlan_t{};
	const int32_t nArgs = args.m_Args.m_nCount;
	const int32_t nResults = args.m_Results.m_nCount;
	// An argument without register takes a default, which only reading the map supplies.
	if ( args.m_bDynamicSignature || nArgs > ZELTO_MAX_CALL_ARGUMENTS || nResults > ZELTO_MAX_CALL_ARGUMENTS || args.m_ArgDefaults.GetMemberCount() > 0 )
		return;

	bool bSupplied[ ZELTO_MAX_CALL_ARGUMENTS ] = {};
	for ( int j = 0; j < inparams.GetMemberCount(); ++j )
	{
		// The call places a member by the parameter table, and leaves out a name it does not have.
		const COV3MemberName name( inparams.GetMemberToken( j ), -1, "" );
		const Orvane3 *pIndex = args.m_ArgIndices.FindMember( name );
		if ( !pIndex )
			continue;
		const int32_t k = pIndex->GetInt();
		if ( k < 0 || k >= nArgs || bSupplied[ k ] )
			return;
		bSupplied[ k ] = true;
		args.m_ArgRegisters[ k ] = MemberRegister( inparams, j );
	}
	for ( int32_t k = 0; k < nArgs; ++k )
	{
		if ( !bSupplied[ k ] )
			return;
	}

	for ( int32_t k = 0; k < nResults; ++k )
		args.m_ResultRegisters[ k ] = kNoRegister;
	for ( int j = 0; j < outparams.GetMemberCount(); ++j )
	{
		// A result is found by the first parameter of its name, as the call finds it.
		const StringToken_t nToken = outparams.GetMemberToken( j );
		int32_t k = 0;
		while ( k < nResults && args.m_Results.m_pParams[ k ].m_Name.m_nToken != nToken )
			++k;
		if ( k == nResults )
			continue;
		const int16_t r = MemberRegister( outparams, j );
		if ( args.m_ResultRegisters[ k ] != kNoRegister || r == kNoRegister )
			return;
		for ( int32_t other = 0; other < nResults; ++other )
		{
			if ( args.m_ResultRegisters[ other ] == r )
				return;
		}
		args.m_ResultRegisters[ k ] = r;
	}
	args.m_bRegisterPlan = 1;
}
