// Preparation of an invoke binding's run-time part from its function binding and its call site's register map.
#include "zelto_system/bindings/invoke_binding_args.h"

#include "foundation/documents/ov3_transfer.h"
#include "foundation/utlvector.h"
#include "zelto_system/values/transfer_interfaces.h"
#include "zelto_system/values/value_document.h"

ZeltoInvokeBindingArgs_t::ZeltoInvokeBindingArgs_t()
	: m_nVariantArgMask( 0 ), m_nMovableArgMask( 0 ), m_nRequiredHostMask( 0 ), m_Args{ 0, nullptr }, m_Results{ 0, nullptr },
	  m_bDynamicSignature( 0 )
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
}

void ZeltoWriteVariantDocument( Orvane3 &node, const CZeltoVariant &value )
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
				ZeltoWriteVariantDocument( *pDefault, param.m_DefaultValue );
			}
			else
			{
				CZeltoVariant typeDefault;
				typeDefault.SetType( param.m_Type );
				ZeltoWriteVariantDocument( *pDefault, typeDefault );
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
