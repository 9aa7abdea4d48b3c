// The transfer interfaces through which the host converts the values whose meaning depends on the running process
// (world-space positions, game times, entity handles, resources) while typed values are saved and loaded.
//
// Whoever creates a transfer context registers the implementations on it under the names of foundation/documents/ov3_transfer.h
// (OV3_TRANSFER_INTERFACE_*), each as a pointer to the interface class below (a class implementing several registers
// one pointer per interface, cast to that interface). The module's no-operation implementations are in
// zelto_system/values/transfer_interfaces.h.
//
// Rules to keep:
//  - the operations are in slot order; none of the interfaces owns or is owned by a context, and none is deleted
//    through an interface pointer (protected, non-virtual destructors);
//  - an implementation must outlive every transfer that may look it up.
#pragma once

#include <cstdint>

#include "kovo0/vector_types.h"

class COV3TransferSaveContext;
class COV3TransferLoadContext;
class CStrongHandle;
class Orvane3;

// "IOV3TransferInterface_Worldspace_Save": world-space vectors and transforms on their way into a document.
class IOV3TransferInterface_Worldspace_Save
{
public:
	virtual Vector ConvertVector( const Vector &vValue ) = 0;
	virtual CTransform ConvertTransform( const CTransform &value ) = 0;

protected:
	~IOV3TransferInterface_Worldspace_Save() = default;
};

// "IOV3TransferInterface_Worldspace_Load": world-space vectors and transforms read from a document.
class IOV3TransferInterface_Worldspace_Load
{
public:
	virtual Vector ConvertVector( const Vector &vValue ) = 0;
	virtual CTransform ConvertTransform( const CTransform &value ) = 0;

protected:
	~IOV3TransferInterface_Worldspace_Load() = default;
};

// "IOV3TransferInterface_GameTime_Save": the time to write for a game time.
class IOV3TransferInterface_GameTime_Save
{
public:
	virtual double ConvertGameTime( double flTime ) = 0;

protected:
	~IOV3TransferInterface_GameTime_Save() = default;
};

// "IOV3TransferInterface_GameTime_Load": the game time to use for a time read.
class IOV3TransferInterface_GameTime_Load
{
public:
	virtual double ConvertGameTime( double flTime ) = 0;

protected:
	~IOV3TransferInterface_GameTime_Load() = default;
};

// "IOV3TransferInterface_EHandle_Save": writes the 32-bit entity handle at pHandle into pNode.
class IOV3TransferInterface_EHandle_Save
{
public:
	virtual void SaveEHandle( COV3TransferSaveContext &ctx, Orvane3 *pNode, const uint32_t *pHandle ) = 0;

protected:
	~IOV3TransferInterface_EHandle_Save() = default;
};

// "IOV3TransferInterface_EHandle_Load": reads pNode into the 32-bit entity handle at pHandle. nFlags is 0 from every
// caller in the module.
class IOV3TransferInterface_EHandle_Load
{
public:
	virtual void LoadEHandle( COV3TransferLoadContext &ctx, Orvane3 *pNode, uint32_t *pHandle, int32_t nFlags ) = 0;

protected:
	~IOV3TransferInterface_EHandle_Load() = default;
};

// "IOV3TransferInterface_ResourceLoad": resolves the resource reference in pNode into *pHandle. nResourceType is the
// type code the resource must have (0: any). Returns false when the reference could not be used.
class IOV3TransferInterface_ResourceLoad
{
public:
	virtual bool LoadResourceHandle( COV3TransferLoadContext &ctx, Orvane3 *pNode, uint64_t nResourceType, CStrongHandle *pHandle ) = 0;

protected:
	~IOV3TransferInterface_ResourceLoad() = default;
};

// "IOV3TransferInterface_ResourceSave": writes the handle into pNode as the host wants it (a host's own save; the
// module's savers without a save filter write the resource name themselves).
class IOV3TransferInterface_ResourceSave
{
public:
	virtual void SaveResourceHandle( COV3TransferSaveContext &ctx, Orvane3 *pNode, uint64_t nResourceType, const CStrongHandle &handle ) = 0;

protected:
	~IOV3TransferInterface_ResourceSave() = default;
};
