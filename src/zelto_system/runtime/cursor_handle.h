// ZeltoCursorHandle_t: a yielded cursor named by value {instance id, cursor id, yield token}. Wake entries, events,
// observer lists, cells and saved documents hold handles, never cursor pointers: a handle resolves only while its
// cursor still sits in the same yield, so it never reaches a cursor that resumed, completed or was deleted.
#pragma once

#include <cstdint>

class CZeltoExecCursor;
class IZeltoHost_YieldingCursor;

struct ZeltoCursorHandle_t
{
	uint32_t m_nGraphInstanceID = 0; // 0: none
	int32_t m_nCursorID = -1;        // -1: none
	int32_t m_nYieldToken = -1;      // -1: none

	// The handle of a cursor's current yield: {instance id (0 without instance), cursor id, yield token}. A null
	// interface gives the null handle; a cursor that is not yielded has no yield token, so its handle carries -1
	// and never resolves.
	static ZeltoCursorHandle_t FromCursor( IZeltoHost_YieldingCursor *pCursor );

	// The cursor while it is still yielded with this token in the instance of this id, else null.
	CZeltoExecCursor *GetCursor() const;
	bool IsValid() const { return GetCursor() != nullptr; }

	bool operator==( const ZeltoCursorHandle_t & ) const = default;
};

static_assert( sizeof( ZeltoCursorHandle_t ) == 12 );

inline constexpr ZeltoCursorHandle_t ZELTO_NULL_CURSOR_HANDLE = {};
