// The cell-class registration list: one static node per cell class, naming the instance class it belongs to and the
// named records it carries (a name and metadata pairs; the loader reads their legacy names). Nodes are linked from
// the module initialiser, newest first, and never unlinked.
#pragma once

#include <cstdint>

#include "zelto_system/bindings/function_binding.h"

// A record a cell class describes by name (an outflow, an event) with its metadata.
struct ZeltoCellNamedRecord_t
{
	const char *m_pszName;
	uint16_t m_nMetadataCount;
	const ZeltoBindingMetadata_t *m_pMetadata;
};

struct ZeltoCellClassRegistration_t
{
	ZeltoCellClassRegistration_t *m_pNext;      // the node linked before this one
	const char *m_pszInstanceClassName;         // "CBaseZeltoGraphInstance" for the standard cells
	int32_t m_nNamedRecordCount;
	const ZeltoCellNamedRecord_t *m_pNamedRecords;
	const char *m_pszClassName;                 // the cell class
	const char *m_pszText;                      // empty for the standard cells
	uint8_t m_nFlags;                           // 1 for the standard cells
};

// Links a node at the head of the list; a node already in the list stays where it is.
void ZeltoRegisterCellClass( ZeltoCellClassRegistration_t *pNode );
// The newest node, or null.
ZeltoCellClassRegistration_t *ZeltoGetCellClassRegistrations();
