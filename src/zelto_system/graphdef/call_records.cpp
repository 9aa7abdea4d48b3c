// Argument records and their moves; the members of the call and binding records (reflected: schema descriptions and
// documents, in the order of the lists below). Run-time parts (an invoke binding's tables, an argument's default
// value) are never in documents; an older public output's "m_ParamType" adds one argument "param" of that type.
#include "zelto_system/graphdef/call_records.h"

#include <utility>

#include "zelto_system/values/reflected_class.h"

// ---- Argument records ----

CZeltoRuntimeMethodArg::CZeltoRuntimeMethodArg( const CZeltoRuntimeMethodArg &other )
	: m_Name( other.m_Name ), m_Description( other.m_Description ), m_Type( other.m_Type ), m_DefaultValue( other.m_DefaultValue )
{
}

CZeltoRuntimeMethodArg::CZeltoRuntimeMethodArg( CZeltoRuntimeMethodArg &&other ) noexcept
	: m_Name( other.m_Name ), m_Description( std::move( other.m_Description ) ), m_Type( other.m_Type ), m_DefaultValue( other.m_DefaultValue )
{
}

CZeltoRuntimeMethodArg &CZeltoRuntimeMethodArg::operator=( const CZeltoRuntimeMethodArg &other )
{
	if ( this != &other )
	{
		m_Name = other.m_Name;
		m_Description = other.m_Description;
		m_Type.CopyFrom( other.m_Type );
		m_DefaultValue.CopyFrom( other.m_DefaultValue );
	}
	return *this;
}

CZeltoRuntimeMethodArg &CZeltoRuntimeMethodArg::operator=( CZeltoRuntimeMethodArg &&source ) noexcept
{
	// Onto itself: emptying the name before refilling it from the source, and freeing the description before taking
	// the source's, would both destroy the record's own data.
	if ( this == &source )
		return *this;
	m_Name.Set( source.m_Name.Get() );
	m_Description = std::move( source.m_Description );
	m_Type.CopyFrom( source.m_Type );
	m_DefaultValue.CopyFrom( source.m_DefaultValue );
	return *this;
}

void ZeltoRuntimeMethodArg_MoveRange( CZeltoRuntimeMethodArg *pFirst, CZeltoRuntimeMethodArg *pLast, CZeltoRuntimeMethodArg *pDestination )
{
	if ( pFirst >= pLast || pDestination == pFirst )
		return;
	if ( pDestination < pFirst )
	{
		for ( CZeltoRuntimeMethodArg *p = pFirst; p != pLast; ++p, ++pDestination )
			*pDestination = std::move( *p );
		return;
	}
	// The destination lies after the source: from the back, so no record is overwritten before it has moved.
	CZeltoRuntimeMethodArg *pDestinationEnd = pDestination + ( pLast - pFirst );
	while ( pLast != pFirst )
		*--pDestinationEnd = std::move( *--pLast );
}

// ---- Members ----

template <> struct ZeltoReflection<CZeltoRuntimeMethodArg> : ZeltoRecordReflection<CZeltoRuntimeMethodArg>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_Name ), ZELTO_MEMBER( m_Description ), ZELTO_MEMBER( m_Type ) }; }
};

template <> struct ZeltoReflection<CZelto_PublicOutput> : ZeltoRecordReflection<CZelto_PublicOutput>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_Name ), ZELTO_MEMBER( m_Description ), ZELTO_MEMBER( m_Args ) }; }

	// The older form: one argument of the type "m_ParamType" names, after the listed ones.
	static void AfterLoad( CZelto_PublicOutput &output, COV3TransferLoadContext &context )
	{
		static constexpr COV3MemberName kParamType = OV3_MEMBER_NAME( "m_ParamType" );
		uint32_t nHint = 0;
		Orvane3 *pCurrent = context.GetCurrentNode();
		Orvane3 *pParamType = pCurrent && pCurrent->IsTable() ? context.FindMember( kParamType, nHint ) : nullptr;
		if ( !pParamType )
			return;
		context.PushMemberName( kParamType );
		CZeltoValueFullType type;
		ZeltoConvertFullType( context, *pParamType, type );
		context.PopPath();
		if ( type.GetType() == ZVAL_VOID )
			return;
		CZeltoRuntimeMethodArg &arg = output.m_Args[ output.m_Args.AddToTail() ];
		arg.m_Name.Set( "param" );
		arg.m_Type.CopyFrom( type );
	}
};

template <> struct ZeltoReflection<CZelto_InvokeBinding> : ZeltoRecordReflection<CZelto_InvokeBinding>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_RegisterMap ), ZELTO_MEMBER( m_FuncName ), ZELTO_MEMBER( m_nCellIndex ), ZELTO_MEMBER( m_nSrcChunk ),
			ZELTO_MEMBER( m_nSrcInstruction ) };
	}
};

template <> struct ZeltoReflection<CZelto_CallInfo> : ZeltoRecordReflection<CZelto_CallInfo>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_PortName ), ZELTO_MEMBER( m_nEditorNodeID ), ZELTO_MEMBER( m_RegisterMap ), ZELTO_MEMBER( m_CallMethodID ),
			ZELTO_MEMBER( m_nSrcChunk ), ZELTO_MEMBER( m_nSrcInstruction ) };
	}
};

template <> struct ZeltoReflection<CZelto_OutputConnection> : ZeltoRecordReflection<CZelto_OutputConnection>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_SourceOutput ), ZELTO_MEMBER( m_TargetEntity ), ZELTO_MEMBER( m_TargetInput ), ZELTO_MEMBER( m_Param ) };
	}
};

ZELTO_DEFINE_REFLECTED_RECORD( CZeltoRuntimeMethodArg )
ZELTO_DEFINE_REFLECTED_RECORD( CZelto_PublicOutput )
ZELTO_DEFINE_REFLECTED_RECORD( CZelto_InvokeBinding )
ZELTO_DEFINE_REFLECTED_RECORD( CZelto_CallInfo )
ZELTO_DEFINE_REFLECTED_RECORD( CZelto_OutputConnection )
