// Dynamic outflow lists: their members (reflected: schema descriptions, the element accessor and documents).
#include "zelto_system/cells/dynamic_outflows.h"

#include "zelto_system/values/reflected_class.h"

// Ties each record to its members for the shared reflection glue, so a list nests its elements and
// an element its connection.
template <> struct ZeltoReflection<ZeltoNodeDynamicOutflow_t> : ZeltoRecordReflection<ZeltoNodeDynamicOutflow_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_OutflowID ), ZELTO_MEMBER( m_Connection ) }; }
};

template <> struct ZeltoReflection<ZeltoNodeDynamicOutflows_t> : ZeltoRecordReflection<ZeltoNodeDynamicOutflows_t>
{
	static constexpr auto Members() { return std::tuple{ ZELTO_MEMBER( m_Outflows ) }; }
};

// The second argument is the name as an identifier, matching the header's declaration; the quoted
// one, with colons, could not serve there.
ZELTO_DEFINE_REFLECTED_RECORD_AS( ZeltoNodeDynamicOutflow_t, ZeltoNodeDynamicOutflows_t_DynamicOutflow_t, "ZeltoNodeDynamicOutflows_t::DynamicOutflow_t" )
ZELTO_DEFINE_REFLECTED_RECORD( ZeltoNodeDynamicOutflows_t )
