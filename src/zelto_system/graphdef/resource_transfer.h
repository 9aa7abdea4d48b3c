// Resource handles in documents: the transfer interfaces through which the host saves and resolves them, and the
// step that loads a handle to a graph-definition resource (a blackboard reference's resource).
//
// Rules to keep:
//  - a handle is written as its resource name, a text of subtype 1 (OV3_SUBTYPE_STRING_RESOURCE); an empty name
//    stands for the null handle;
//  - names are resolved only by the registered "IOV3TransferInterface_ResourceLoad" interface, never by this module
//    on its own.
#pragma once

#include <cstdint>

#include "foundation/ov3_node.h"
#include "zelto_system/graphdef/strong_handle.h"

class COV3TransferLoadContext;
class COV3TransferSaveContext;

// Registered under OV3_TRANSFER_INTERFACE_RESOURCE_LOAD. Sets the handle from the node (a name of the resource type
// code, 0 for any); false when it cannot.
class IOV3TransferInterface_ResourceLoad
{
public:
	virtual bool LoadResourceHandle( COV3TransferLoadContext &context, const Orvane3 &node, uint64_t nResourceType, CStrongHandle &handle ) = 0;

protected:
	~IOV3TransferInterface_ResourceLoad() = default;
};

// Registered under OV3_TRANSFER_INTERFACE_RESOURCE_SAVE. Writes the handle into the node as the host wants it.
class IOV3TransferInterface_ResourceSave
{
public:
	virtual void SaveResourceHandle( COV3TransferSaveContext &context, Orvane3 *pNode, uint64_t nResourceType, const CStrongHandle &handle ) = 0;

protected:
	~IOV3TransferInterface_ResourceSave() = default;
};

// Loads a handle to a graph-definition resource from a node: a node that is no text or an empty text releases the
// handle (null); any other text goes to the context's resource-load interface (required: when it is missing that is
// reported and the handle is left null).
void ZeltoLoadGraphResourceHandle( COV3TransferLoadContext &context, const Orvane3 &node, CStrongHandle &handle );
