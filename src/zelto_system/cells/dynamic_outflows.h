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

class COV3TransferLoadContext;
class COV3TransferSaveContext;
struct COV3ClassDefaults;

// One named outflow: the element of ZeltoNodeDynamicOutflows_t::m_Outflows (its schema name is
// "ZeltoNodeDynamicOutflows_t::DynamicOutflow_t").
struct ZeltoNodeDynamicOutflow_t
{
	CGlobalSymbol m_OutflowID;              // the outflow's name (interned)
	CZelto_OutflowConnection m_Connection;  // where it leads

	// "m_OutflowID" (left out when unset under a host's save filter), then "m_Connection" as a nested table.
	void SaveToOV3( COV3TransferSaveContext &context ) const;
	void LoadFromOV3( COV3TransferLoadContext &context );
	static const COV3ClassDefaults &GetOV3ClassDefaults();
	static intptr_t SchemaClassInfoCallback( uint32_t nOperation, void *pArgument );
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
	void SaveToOV3( COV3TransferSaveContext &context ) const;
	void LoadFromOV3( COV3TransferLoadContext &context );
	static const COV3ClassDefaults &GetOV3ClassDefaults();
	static intptr_t SchemaClassInfoCallback( uint32_t nOperation, void *pArgument );
};

// The element accessor of m_Outflows.
intptr_t ZeltoNodeDynamicOutflows_OutflowsVectorAccessor( uint32_t nOperation, void *pVector, int32_t i, int32_t n );

extern SchemaClassInfo_t g_SchemaClass_ZeltoNodeDynamicOutflows_t;
extern SchemaClassInfo_t g_SchemaClass_ZeltoNodeDynamicOutflows_t_DynamicOutflow_t;
