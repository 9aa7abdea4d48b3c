// Construction, destruction and moves of register maps; the connection that leads nowhere.
#include "zelto_system/graphdef/register_map.h"

#include "zelto_system/graphdef/record_nodes.h"

ZeltoRegisterMap_t::ZeltoRegisterMap_t()
{
	// The nodes must be null before anything is assigned to them, since both assignment operators
	// treat their targets as valid nodes.
	ZeltoInitRecordNode( m_Inparams );
	ZeltoInitRecordNode( m_InparamsWhichCanBeMoved );
	ZeltoInitRecordNode( m_Outparams );
}

ZeltoRegisterMap_t::~ZeltoRegisterMap_t()
{
	ZeltoReleaseRecordNode( m_Outparams );
	ZeltoReleaseRecordNode( m_InparamsWhichCanBeMoved );
	ZeltoReleaseRecordNode( m_Inparams );
}

// Delegating to the default constructor first gives the move assignment null nodes to release, not
// uninitialised ones.
ZeltoRegisterMap_t::ZeltoRegisterMap_t( ZeltoRegisterMap_t &&other ) noexcept : ZeltoRegisterMap_t()
{
	*this = static_cast<ZeltoRegisterMap_t &&>( other );
}

ZeltoRegisterMap_t::ZeltoRegisterMap_t( const ZeltoRegisterMap_t &other ) : ZeltoRegisterMap_t() { *this = other; }

ZeltoRegisterMap_t &ZeltoRegisterMap_t::operator=( const ZeltoRegisterMap_t &other )
{
	m_Inparams.CopyFrom( &other.m_Inparams );
	m_InparamsWhichCanBeMoved.CopyFrom( &other.m_InparamsWhichCanBeMoved );
	m_Outparams.CopyFrom( &other.m_Outparams );
	return *this;
}

ZeltoRegisterMap_t &ZeltoRegisterMap_t::operator=( ZeltoRegisterMap_t &&other ) noexcept
{
	// ZeltoMoveRecordNode skips a node moved onto itself, so assigning a map to itself keeps all
	// three tables.
	ZeltoMoveRecordNode( m_Inparams, other.m_Inparams );
	ZeltoMoveRecordNode( m_InparamsWhichCanBeMoved, other.m_InparamsWhichCanBeMoved );
	ZeltoMoveRecordNode( m_Outparams, other.m_Outparams );
	return *this;
}

const CZelto_OutflowConnection &ZeltoGetEmptyOutflowConnection()
{
	// Built on the first call and shared by all callers, so it is handed out as const; code that
	// needs to change a connection must take a copy.
	static const CZelto_OutflowConnection s_Empty;
	return s_Empty;
}
