// Register maps and outflow connections: their members (reflected: schema descriptions and documents). Neither has
// class defaults, neither asks a save filter and neither is created through the schema service: whatever a document
// lacks reads as the null node. A map's tables are deep copies.
#include "zelto_system/graphdef/register_map.h"

#include "zelto_system/values/reflected_class.h"

namespace
{

// The movable set: written only when it is not null.
template <typename V> struct MovableSetKind : ZeltoDocumentKind<V>
{
	static SchemaType_t *SchemaType( const CZeltoSchemaFieldTypes &types ) { return types.Atomic( "COV3MemberNameSet", 16, 8 ); }
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const Orvane3 &set )
	{
		if ( !set.IsNull() )
			ZeltoAddMemberDocument( context, name, set );
	}
};

// A document without a destination leads nowhere rather than to the first instruction of the first chunk.
template <typename V> struct DestinationKind : ZeltoInt32Kind<V>
{
	static void Read( COV3TransferLoadContext &context, const Orvane3 &node, V &value )
	{
		ZeltoIntegerOf( value ) = node.IsNull() ? -1 : node.GetInt32Checked( &context );
	}
};

// The movable set alone does not make the map worth writing.
template <typename V> struct OutflowRegisterMapKind : ZeltoRecordKind<V>
{
	static void Write( COV3TransferSaveContext &context, const COV3MemberName &name, const ZeltoRegisterMap_t &map )
	{
		if ( !map.m_Inparams.IsNull() || !map.m_Outparams.IsNull() )
			ZeltoRecordKind<V>::Write( context, name, map );
	}
};

} // namespace

template <> struct ZeltoReflection<ZeltoRegisterMap_t> : ZeltoPlainReflection<ZeltoRegisterMap_t>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_Inparams ), ZELTO_MEMBER_AS( m_InparamsWhichCanBeMoved, MovableSetKind ), ZELTO_MEMBER( m_Outparams ) };
	}
};

template <> struct ZeltoReflection<CZelto_OutflowConnection> : ZeltoPlainReflection<CZelto_OutflowConnection>
{
	static constexpr auto Members()
	{
		return std::tuple{ ZELTO_MEMBER( m_SourceOutflowName ), ZELTO_MEMBER_AS( m_nDestChunk, DestinationKind ),
			ZELTO_MEMBER_AS( m_nInstruction, DestinationKind ), ZELTO_MEMBER_AS( m_OutflowRegisterMap, OutflowRegisterMapKind ) };
	}
};

ZELTO_DEFINE_REFLECTED_RECORD( ZeltoRegisterMap_t )
ZELTO_DEFINE_REFLECTED_RECORD( CZelto_OutflowConnection )
