// The cell-class registration list: one static node per cell class or domain instance class, naming the instance
// class (or domain) it belongs to and the signature records it carries whole (outflow signatures of cells, events of
// domains: names, editor texts, parameters, metadata; the loader reads their legacy names). Nodes are linked from the
// module initialiser, newest first, and never unlinked.
#pragma once

#include <cstdint>

#include "zelto_system/bindings/function_binding.h"

struct ZeltoCellClassRegistration_t
{
	ZeltoCellClassRegistration_t *m_pNext;      // the node linked before this one
	const char *m_pszInstanceClassName;         // "CBaseZeltoGraphInstance" for the standard cells
	int32_t m_nSignatureCount;
	const ZeltoFunctionBindingSignature_t *m_pSignatures; // m_nSignatureCount consecutive records
	const char *m_pszClassName;                 // the cell class
	const char *m_pszText;                      // empty for the standard cells
	uint8_t m_nFlags;                           // 1 for the standard cells
};

// Links a node at the head of the list; a node already in the list stays where it is.
void ZeltoRegisterCellClass( ZeltoCellClassRegistration_t *pNode );
// The newest node, or null.
ZeltoCellClassRegistration_t *ZeltoGetCellClassRegistrations();

// The two nodes one cell class of the base domain registers: its class node (instance class
// "CBaseZeltoGraphInstance", no signature records, flag 1) and the node of its inflow table (none for a cell the system
// enters rather than invokes).
struct ZeltoCellRegistration_t
{
	ZeltoCellClassRegistration_t m_ClassNode;
	ZeltoFunctionBindingRegistration_t m_BindingNode;
};

constexpr ZeltoCellRegistration_t ZeltoBaseDomainCell( const char *pszClassName, int32_t nBindings = 0, const ZeltoFunctionBinding_t *pBindings = nullptr )
{
	return ZeltoCellRegistration_t{
		ZeltoCellClassRegistration_t{ nullptr, "CBaseZeltoGraphInstance", 0, nullptr, pszClassName, "", 1 },
		ZeltoFunctionBindingRegistration_t{ nullptr, "BaseDomain", 0, nBindings, pBindings, 0, nullptr, pszClassName, ZELTO_BINDING_TABLE_KIND_CELL, 0, 0 },
	};
}
template <size_t N> constexpr ZeltoCellRegistration_t ZeltoBaseDomainCell( const char *pszClassName, const ZeltoFunctionBinding_t ( &bindings )[ N ] )
{
	return ZeltoBaseDomainCell( pszClassName, int32_t( N ), bindings );
}

// Links the class node, then the binding node, each at the head of its list.
void ZeltoRegisterCell( ZeltoCellRegistration_t &cell );
