// What a host sees of a turtle-graphics instance: the drawn segments, the listener told of each new one, and the
// entry point that starts the graph.
#pragma once

#include <cstddef>

#include "foundation/utlvector.h"
#include "kovo0/dbg.h"
#include "kovo0/vector_types.h"

class CBaseZeltoGraphInstance;

// One drawn segment, kept by value in drawing order.
struct ZeltoTurtleGraphicsLine_t
{
	Vector2D from;
	Vector2D to;
	Color colour;
};
static_assert( offsetof( ZeltoTurtleGraphicsLine_t, to ) == 8 && offsetof( ZeltoTurtleGraphicsLine_t, colour ) == 16 );
static_assert( sizeof( ZeltoTurtleGraphicsLine_t ) == 20 );

// The host's object told of each appended segment (the newest element of GetLines), after it is in the list.
class IZeltoTurtleGraphicsLineListener
{
public:
	virtual void OnLineAdded() = 0;

protected:
	~IZeltoTurtleGraphicsLineListener() = default;
};

class IZeltoGraphInstance_TurtleGraphics
{
public:
	// Destroying through the interface destroys the instance.
	virtual ~IZeltoGraphInstance_TurtleGraphics() = default;
	virtual CBaseZeltoGraphInstance *GetGraphInstance() = 0;
	// The segments in drawing order; valid until the next move or the instance's end.
	virtual const CUtlVector<ZeltoTurtleGraphicsLine_t> *GetLines() = 0;
	// Runs the graph's "CZeltoGraphInstance_TurtleGraphics::Go" hook (nothing when it has none).
	virtual void Go() = 0;
	// Installs the listener (null removes it); the instance never owns it.
	virtual void SetLineListener( IZeltoTurtleGraphicsLineListener *pListener ) = 0;
};
