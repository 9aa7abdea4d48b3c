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

#include "foundation/documents/ov3_node.h"
#include "zelto_system/handles/strong_handle.h"
#include "zelto_system/values/value_transfer_interfaces.h"

class COV3TransferLoadContext;
class COV3TransferSaveContext;

// The member reader of a graph-definition resource handle (the blackboard reference's resource), in the shape the
// record loaders take: forwards to ZeltoLoadGraphResourceHandle (zelto_system/values/transfer_interfaces.h).
void ZeltoLoadGraphResourceHandleMember( COV3TransferLoadContext &context, const Orvane3 &node, CStrongHandle &handle );
