// Graph handles in saved documents: a reference to a graph instance by its id, renumbered by the host on the way
// out through the save context's optional "IZeltoInstanceSaveAPI" interface, and on the way in through the load
// context's optional "IZeltoInstanceLoadAPI".
#pragma once

#include <cstdint>

#include "foundation/documents/ov3_transfer.h"

// A graph instance by id (0: none).
struct ZeltoGraphHandle_t
{
	uint32_t m_nGraphID;
};
static_assert( sizeof( ZeltoGraphHandle_t ) == 4 );

// The host's renumbering of instance ids while it saves: registered as an IZeltoInstanceSaveAPI pointer under
// OV3_TRANSFER_INTERFACE_INSTANCE_SAVE.
class IZeltoInstanceSaveAPI
{
public:
	// The id to write for an instance id.
	virtual uint32_t RemapGraphInstanceID( uint32_t nGraphID ) = 0;

protected:
	~IZeltoInstanceSaveAPI() = default;
};

// The host's renumbering of instance ids while it loads: registered as an IZeltoInstanceLoadAPI pointer under
// OV3_TRANSFER_INTERFACE_INSTANCE_LOAD.
class IZeltoInstanceLoadAPI
{
public:
	// The id to use for an instance id read from a document.
	virtual uint32_t RemapGraphInstanceID( uint32_t nGraphID ) = 0;

protected:
	~IZeltoInstanceLoadAPI() = default;
};

// Writes "m_nGraphID" (uint, subtype 21) into the context's current table: the handle's id, remapped when the
// context carries the instance save interface (optional: none writes the id unchanged). The save filter is not
// asked; a member already there reports "Double-save to Member '%s'" and is overwritten.
void ZeltoSaveGraphHandle( const ZeltoGraphHandle_t &handle, COV3TransferSaveContext &ctx );

// A graph handle as a nested record in pNode (an empty table; a null handle pointer makes the node null).
void ZeltoSaveGraphHandleNested( COV3TransferSaveContext &ctx, const ZeltoGraphHandle_t *pHandle, Orvane3 *pNode );

// Reads the context's current node into the handle: its "m_nGraphID" (a null node, or a table without it, reads 0;
// a node of any other kind reports "Class data is a '%s', not a table" and reads 0) as a checked unsigned 32-bit
// integer, remapped when the context carries the instance load interface (also for the 0 of an absent member).
void ZeltoLoadGraphHandle( ZeltoGraphHandle_t &handle, COV3TransferLoadContext &ctx );

// A graph handle read from pNode as a nested record (null: the global null node); at depth 64 "Stack depth limit
// hit (%d)" is reported and the handle keeps its id.
void ZeltoLoadGraphHandleNested( COV3TransferLoadContext &ctx, Orvane3 *pNode, ZeltoGraphHandle_t &handle );
