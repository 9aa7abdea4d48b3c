// The documents of yielded cursors: a cursor's ids, its frames, the system's state for it and its control storage
// (observers, tags, observable scope), and the cursor-handle document other documents embed.
//
// A frame is named by the graph node and port it stands at, never by chunk and instruction: the active frame by the
// yielding cell's node and the invoke binding it waits in, a caller frame by the call info of its synchronous call.
// Restoring looks them up in the definition the instance has now, so a saved cursor survives a recompiled graph as
// long as its nodes and ports still exist. Only live registers are written, keyed by their origin names.
#pragma once

#include <cstdint>

#include "foundation/documents/ov3membername.h"

class COV3TransferLoadContext;
class COV3TransferSaveContext;
class CZeltoExecCursor;
class CZeltoRegisterFile;
class Orvane3;
struct ZeltoCursorHandle_t;

#define ZELTO_RELOAD_LISTENER_INTERFACE "IZeltoReloadListener"

// The key under which a load context may carry an IZeltoReloadListener (looked up as optional).
const COV3MemberName &ZeltoReloadListenerInterfaceKey();

// Writes one frame into the context's current node: a frame at a synchronous call with a call info as its call node
// and port, a frame at the invoke of a yielding cell as that cell's node, port, yield record and per-cursor state
// ("cell_info" holding "state"); then the frame's live registers. False, with a warning, for a frame at neither, or
// when the cell cannot save its state.
bool ZeltoSaveCursorFrame( const CZeltoExecCursor &cursor, COV3TransferSaveContext &context, const CZeltoRegisterFile &frame );

// Reads the active frame (bCallerFrame false: the cursor yields at the cell the document names, with the saved token
// and cancel request and the cell's state) or a caller frame (true: only a synchronous call's node and port are
// looked for) from the context's current node, then the live registers at the position found. False when no node
// and port of the definition match (a caller frame: *pbNoCall is set and nothing is reported), or when the cell
// cannot read its state.
bool ZeltoLoadCursorFrame( CZeltoExecCursor &cursor, COV3TransferLoadContext &context, CZeltoRegisterFile &frame, bool bCallerFrame,
	bool *pbNoCall = nullptr );

// A cursor handle into and out of the context's current node: "m_hGraph" (a graph handle, its id remapped by the
// instance save and load interfaces), "m_nCursorID", "m_nYieldToken". Absent members read 0.
void ZeltoSaveCursorHandle( const ZeltoCursorHandle_t &handle, COV3TransferSaveContext &context );
void ZeltoLoadCursorHandle( ZeltoCursorHandle_t &handle, COV3TransferLoadContext &context );

// Whether register r of the frame's chunk holds a value at instruction i: written before i, read at i or later (or
// never read), and not detached.
bool ZeltoIsRegisterLive( const CZeltoRegisterFile &frame, int r, int32_t i );
