// ZeltoNodeDynamicOutflows_t: a list of named outflows, each with the connection it leads to. The record is
// described to the schema service with its class defaults so editor data that carries it can be read and written;
// no cell of the module holds one.
//
// Rules to keep:
//  - an element's default is no outflow name and a connection that leads nowhere (no source name, chunk and
//    instruction -1, three null register tables);
//  - elements move bytewise (their names are symbols, their register tables free-standing nodes held by pointer).
#pragma once

#include <type_traits>

#include "engine/schema_interface.h"
#include "foundation/utlvector.h"
#include "kovo0/globalsymbol.h"
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/values/schema_glue.h"
#include "zelto_system/values/schema_vector_glue.h"

// One named outflow: the element of ZeltoNodeDynamicOutflows_t::m_Outflows (its schema name is
// "ZeltoNodeDynamicOutflows_t::DynamicOutflow_t").
struct ZeltoNodeDynamicOutflow_t
{
	CGlobalSymbol m_OutflowID;              // the outflow's name (interned)
	CZelto_OutflowConnection m_Connection;  // where it leads

	// "m_OutflowID" (left out when unset under a host's save filter), then "m_Connection" as a nested table.
	ZELTO_RECORD_GLUE_DECLS();
};

template <> struct CUtlBytewiseMovable<ZeltoNodeDynamicOutflow_t> : std::true_type
{
};

struct ZeltoNodeDynamicOutflows_t
{
	typedef ZeltoNodeDynamicOutflow_t DynamicOutflow_t;

	ZeltoNodeDynamicOutflows_t() = default;

	CUtlVector<DynamicOutflow_t> m_Outflows;

	// "m_Outflows": an array of one table per element (left out when empty under a host's save filter).
	ZELTO_RECORD_GLUE_DECLS();
};

// The element accessor of m_Outflows (the one its field is described with).
inline constexpr auto &ZeltoNodeDynamicOutflows_OutflowsVectorAccessor = ZeltoSchemaVectorAccessor<CUtlVector<ZeltoNodeDynamicOutflow_t>>;

ZELTO_DECLARE_SCHEMA_CLASS( ZeltoNodeDynamicOutflows_t );
ZELTO_DECLARE_SCHEMA_CLASS_AS( ZeltoNodeDynamicOutflow_t, ZeltoNodeDynamicOutflows_t_DynamicOutflow_t );
