// The system's no-operation transfer interfaces, for transfers the module runs itself where no host mapping exists:
// every id, time, vector and transform passes unchanged, entity handles are written as their 32-bit number. Also the
// readers of game times and graph-definition references built on the interfaces.
//
// Rules to keep:
//  - a bundle registers the pointers of its own bases, each cast to the interface it is registered as;
//  - a bundle neither owns nor is owned by its context: it must outlive every transfer that may look it up
//    (callers build both on the stack, the bundle after the context);
//  - the load bundle carries the empty resource-load interface without registering it: a caller that wants
//    resources resolved by name registers ResourceLoadInterface() itself.
#pragma once

#include <cstdint>

#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/handles/graph_handle.h"
#include "zelto_system/values/value_transfer_interfaces.h"

// ---- The no-operation interfaces ----

class CZeltoInstanceSaveAPI_NoOp : public IZeltoInstanceSaveAPI
{
public:
	uint32_t RemapGraphInstanceID( uint32_t nGraphID ) override { return nGraphID; }
};

class CZeltoInstanceLoadAPI_NoOp : public IZeltoInstanceLoadAPI
{
public:
	uint32_t RemapGraphInstanceID( uint32_t nGraphID ) override { return nGraphID; }
};

class COV3TransferInterface_GameTime_Save_NoOp : public IOV3TransferInterface_GameTime_Save
{
public:
	double ConvertGameTime( double flTime ) override { return flTime; }
};

class COV3TransferInterface_GameTime_Load_NoOp : public IOV3TransferInterface_GameTime_Load
{
public:
	double ConvertGameTime( double flTime ) override { return flTime; }
};

// The handle as an unsigned integer of subtype 23.
class COV3TransferInterface_EHandle_Save_NoOp : public IOV3TransferInterface_EHandle_Save
{
public:
	void SaveEHandle( COV3TransferSaveContext &ctx, Orvane3 *pNode, const uint32_t *pHandle ) override;
};

// An int node gives its low 32 bits; a uint node its low 32 bits, or 0 for the pointer subtype (27); every other node
// (null included) the invalid handle 0xFFFFFFFF.
class COV3TransferInterface_EHandle_Load_NoOp : public IOV3TransferInterface_EHandle_Load
{
public:
	void LoadEHandle( COV3TransferLoadContext &ctx, Orvane3 *pNode, uint32_t *pHandle, int32_t nFlags ) override;
};

class COV3TransferInterface_Worldspace_Save_NoOp : public IOV3TransferInterface_Worldspace_Save
{
public:
	Vector ConvertVector( const Vector &vValue ) override { return vValue; }
	CTransform ConvertTransform( const CTransform &value ) override { return value; }
};

class COV3TransferInterface_Worldspace_Load_NoOp : public IOV3TransferInterface_Worldspace_Load
{
public:
	Vector ConvertVector( const Vector &vValue ) override { return vValue; }
	CTransform ConvertTransform( const CTransform &value ) override { return value; }
};

// Resolves a resource name through the engine's resource service. The node's text (non-texts: the empty text): empty
// makes the handle null and succeeds; a name that does not normalise for the resource type, or normalises to
// nothing, makes it null and fails; otherwise the handle takes the service's binding of that name (null when the
// service knows none, or none is bound) and succeeds.
class COV3Transfer_EmptyResourceLoadInterface : public IOV3TransferInterface_ResourceLoad
{
public:
	bool LoadResourceHandle( COV3TransferLoadContext &ctx, Orvane3 *pNode, uint64_t nResourceType, CStrongHandle *pHandle ) override;
};

// ---- Bundles ----

// Registers, in this order, the instance save API, the game-time, entity-handle and world-space save interfaces on
// the context.
class CZeltoInterfaceHelpers_Save_NoOp : public CZeltoInstanceSaveAPI_NoOp,
										 public COV3TransferInterface_GameTime_Save_NoOp,
										 public COV3TransferInterface_EHandle_Save_NoOp,
										 public COV3TransferInterface_Worldspace_Save_NoOp
{
public:
	explicit CZeltoInterfaceHelpers_Save_NoOp( COV3TransferSaveContext &ctx );
	CZeltoInterfaceHelpers_Save_NoOp( const CZeltoInterfaceHelpers_Save_NoOp & ) = delete;
	CZeltoInterfaceHelpers_Save_NoOp &operator=( const CZeltoInterfaceHelpers_Save_NoOp & ) = delete;
};

// Registers, in this order, the instance load API, the game-time, entity-handle and world-space load interfaces on
// the context; the empty resource-load interface it also carries is not registered.
class CZeltoInterfaceHelpers_Load_NoOp : public CZeltoInstanceLoadAPI_NoOp,
										 public COV3TransferInterface_GameTime_Load_NoOp,
										 public COV3TransferInterface_EHandle_Load_NoOp,
										 public COV3TransferInterface_Worldspace_Load_NoOp,
										 public COV3Transfer_EmptyResourceLoadInterface
{
public:
	explicit CZeltoInterfaceHelpers_Load_NoOp( COV3TransferLoadContext &ctx );
	CZeltoInterfaceHelpers_Load_NoOp( const CZeltoInterfaceHelpers_Load_NoOp & ) = delete;
	CZeltoInterfaceHelpers_Load_NoOp &operator=( const CZeltoInterfaceHelpers_Load_NoOp & ) = delete;

	// The carried resource-load interface, for a caller that registers it under OV3_TRANSFER_INTERFACE_RESOURCE_LOAD.
	IOV3TransferInterface_ResourceLoad *ResourceLoadInterface() { return this; }
};

// ---- Readers built on the interfaces ----

// Reads a game time into *pflTime: the node as a double (texts parsed), through the context's game-time load
// interface (required: without one "Missing required transfer interface: %s" is reported and *pflTime keeps its
// value), narrowed to float.
void ZeltoLoadGameTime( COV3TransferLoadContext &ctx, const Orvane3 *pNode, float *pflTime );

// Reads a reference to a graph-definition resource (pNode null: no text). Without an owner object on the context an
// empty text makes the handle null and asks nothing; otherwise the context's resource-load interface (required: a
// missing one reports "Missing required transfer interface: %s" and leaves the handle null) loads it with the type
// code of graph definitions.
void ZeltoLoadGraphResourceHandle( COV3TransferLoadContext &ctx, Orvane3 *pNode, CStrongHandle *pHandle );
